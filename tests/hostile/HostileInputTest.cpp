// Every reader of outside input under hostile input: each case runs in a child process of its
// own, so that its peak memory can be measured (and a blow-up or a hang ends the child, not the
// run). The bounds: peak memory within four times the input plus 64 MB, and work linear in the
// input: the instructions a reading executes (counted by valgrind's cachegrind, the same on an
// idle and on a loaded machine) may grow at most six times from an input to four times its size.
// ctest runs this program under an address-space limit.

#include "app/Settings.h"
#include "comm/ParGen.h"
#include "common/Errors.h"
#include "common/TextDecode.h"
#include "eip/RulesCheck.h"
#include "eip/RulesFile.h"

#include "../cli/CliTestUtil.h"
#include "../core/TestUtil.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qx;
using qx::cli::test::runTool;

namespace
{

constexpr size_t kMB = 1 << 20;

// A child that runs longer than this is killed: a guard against a hang, never the verdict.
constexpr int kChildTimeoutSeconds = 600;

struct Outcome
{
    bool ok = false;     // the child finished and its reader behaved as expected
    bool killed = false; // it ran past the hang guard
    double peakMb = 0;
};

// Runs child (which ends the process with its status) in a child process and waits for it.
Outcome inChild(const std::function<void()>& child)
{
    std::fflush(nullptr);
    const auto start = std::chrono::steady_clock::now();
    const pid_t pid = ::fork();
    if (pid == 0) {
        child();
        ::_exit(127);
    }
    Outcome o;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t r = ::wait4(pid, &status, WNOHANG, &usage);
        if (r == pid)
            break;
        if (std::chrono::steady_clock::now() - start > std::chrono::seconds(kChildTimeoutSeconds)) {
            ::kill(pid, SIGKILL);
            ::wait4(pid, &status, 0, &usage);
            o.killed = true;
            break;
        }
        ::usleep(2000);
    }
    o.peakMb = static_cast<double>(usage.ru_maxrss) / 1024.0;
    o.ok = !o.killed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    return o;
}

// Runs work in a child process; its exit status says whether work returned true.
Outcome bounded(const std::function<bool()>& work)
{
    return inChild([&] {
        bool ok = false;
        try {
            ok = work();
        } catch (const std::exception& e) {
            std::fprintf(stderr, "unexpected: %s\n", e.what());
        }
        std::fflush(nullptr);
        ::_exit(ok ? 0 : 1);
    });
}

// Writes head, then unit until the file holds about size bytes, then tail; in pieces, so that the
// test itself stays small.
void writeRepeated(const std::string& path, const std::string& head, const std::string& unit, size_t size,
                   const std::string& tail)
{
    std::ofstream out(path, std::ios::binary);
    out << head;
    std::string block;
    while (block.size() < kMB)
        block += unit;
    size_t written = head.size();
    while (written + block.size() <= size) {
        out << block;
        written += block.size();
    }
    while (written + unit.size() <= size) {
        out << unit;
        written += unit.size();
    }
    out << tail;
}

bool oneLine(const std::string& text)
{
    return !text.empty() && text.find('\n') == text.size() - 1;
}

// An XML reader behaves when it reads the file or refuses it in one line.
bool readsOrRefuses(const std::function<void()>& read)
{
    try {
        read();
    } catch (const XmlError& e) {
        return std::string(e.what()).find('\n') == std::string::npos;
    } catch (const FileError& e) {
        return std::string(e.what()).find('\n') == std::string::npos;
    }
    return true;
}

const std::string kParGen = "<Par_Gen><PROFIBUS_ID_Device>5</PROFIBUS_ID_Device><PROFINET_NB_IN>32</PROFINET_NB_IN>"
                            "<PROFINET_NB_OUT>32</PROFINET_NB_OUT></Par_Gen>";
const std::string kRow =
    "<row Enable=\"Y\" IP_Address=\"10.0.0.1\" Start_Input=\"0\" Num_Input=\"4\" Start_Output=\"0\" "
    "Num_Output=\"4\" Time_Poll=\"10\" Instance_T_O=\"1\" Connection_Point_T_O=\"100\" "
    "Instance_O_T=\"1\" Connection_Point_O_T=\"101\" EnableDataSegment=\"Y\" DataSegment=\"";

struct Case
{
    const char* reader;
    const char* input;
    size_t size;
    // Writes the input of about `size` bytes into the folder and returns the path to read.
    std::function<std::string(const std::string& folder, size_t size)> make;
    std::function<bool(const std::string& path)> read;
};

std::string projectWithRules(const std::string& folder, const std::string& head, const std::string& unit, size_t size,
                             const std::string& tail)
{
    std::filesystem::create_directories(folder + "/bin");
    test::writeFile(folder + "/ParGen.xml", kParGen);
    writeRepeated(folder + "/EtherNetIP_Master_Rules.xml", head, unit, size, tail);
    return folder;
}

std::vector<Case> cases()
{
    auto file = [](const std::string& name, std::string head, std::string unit, std::string tail) {
        return [=](const std::string& folder, size_t size) {
            const std::string path = folder + "/" + name;
            writeRepeated(path, head, unit, size, tail);
            return path;
        };
    };
    const auto rules = [](std::string head, std::string unit, std::string tail) {
        return [=](const std::string& folder, size_t size) {
            return projectWithRules(folder + "/p", head, unit, size, tail);
        };
    };
    const auto readRules = [](const std::string& project) {
        return readsOrRefuses([&] {
            RulesTable t;
            readRulesFile(project + "/EtherNetIP_Master_Rules.xml", t, '.');
        });
    };
    const auto toolFails = [](std::vector<std::string> args) {
        const auto r = runTool(std::move(args));
        return r.status == 1 && oneLine(r.err);
    };
    const auto repeat = [](const std::string& unit, size_t n) {
        std::string r;
        for (size_t k = 0; k < n; ++k)
            r += unit;
        return r;
    };
    const std::string rulesHead = "<EtherNetIP_Master_Access>" + kRow + "1\"><TargetCong><ParamObjects>";
    const std::string rulesTail = "</ParamObjects></TargetCong></row></EtherNetIP_Master_Access>";
    const std::string segmentHead = "<EtherNetIP_Master_Access>" + kRow;
    const std::string segmentTail = "1\"/></EtherNetIP_Master_Access>";
    return {
        {"dump", "zero bytes", 10 * kMB, file("zero.bin", "", std::string(4096, '\0'), ""),
         [=](const std::string& p) {
             return toolFails({"dump", p, "--json"});
         }},
        {"dump", "/dev/zero", 0, [](const std::string&, size_t) { return std::string("/dev/zero"); },
         [=](const std::string& p) {
             return toolFails({"dump", p});
         }},
        {"texts", "newlines", 10 * kMB, file("nl.lng", "", "\n", ""),
         [](const std::string& p) {
             return runTool({"texts", p}).status == 0;
         }},
        {"texts", "CR LF lines of one entry", 10 * kMB, file("crlf.lng", "", "STR7 = x\r\n", ""),
         [](const std::string& p) {
             return runTool({"texts", p, "--json"}).status == 0;
         }},
        {"texts", "one line", 10 * kMB, file("long.lng", "STR7 = ", "x", ""),
         [](const std::string& p) {
             return runTool({"texts", p}).status == 0;
         }},
        {"Atelier.xml", "empty elements", 10 * kMB, file("Atelier.xml", "<Conf_Settings>", "<a/>", "</Conf_Settings>"),
         [](const std::string& p) { return readsOrRefuses([&] { readSettingsFile(p); }); }},
        {"ParGen.xml", "empty elements", 10 * kMB, file("ParGen.xml", "<Par_Gen>", "<a/>", "</Par_Gen>"),
         [](const std::string& p) { return readsOrRefuses([&] { readCommSettings(p); }); }},
        {"ParGen.xml", "nested elements", 10 * kMB, file("ParGen.xml", "<Par_Gen>", "<a>", "</Par_Gen>"),
         [](const std::string& p) { return readsOrRefuses([&] { readCommSettings(p); }); }},
        {"ParGen.xml", "attributes of one element", 10 * kMB, file("ParGen.xml", "<Par_Gen ", "a='' ", "/>"),
         [](const std::string& p) { return readsOrRefuses([&] { readCommSettings(p); }); }},
        {"ParGen.xml", "comments after the root", 10 * kMB, file("ParGen.xml", "<Par_Gen/>", "<!---->", ""),
         [](const std::string& p) { return readsOrRefuses([&] { readCommSettings(p); }); }},
        {"rules file", "empty ParamObjects", 10 * kMB, rules(rulesHead, "<ParamObject/>", rulesTail), readRules},
        {"rules file", "enumeration entries", 10 * kMB,
         rules(rulesHead + "<ParamObject Enum=\"1\"><EnumList>", "<Enum Value=\"1\"/>",
               "</EnumList></ParamObject>" + rulesTail),
         readRules},
        {"rules file", "rows", 10 * kMB, rules("<EtherNetIP_Master_Access>", "<row/>", "</EtherNetIP_Master_Access>"),
         readRules},
        // Below the size at which the XML reader refuses so many elements.
        {"rules file", "rows", 2 * kMB, rules("<EtherNetIP_Master_Access>", "<row/>", "</EtherNetIP_Master_Access>"),
         [=](const std::string& p) {
             return readRules(p) && toolFails({"compile", p, "-o", p + "/out.bin"});
         }},
        {"rules file", "descriptions of rows beyond the table", 10 * kMB,
         rules("<EtherNetIP_Master_Access>",
               "<row><TargetCong><ParamObjects>" + repeat("<ParamObject/>", 4000) +
                   "</ParamObjects></TargetCong></row>",
               "</EtherNetIP_Master_Access>"),
         readRules},
        {"compile", "DataSegment byte list", 8 * kMB, rules(segmentHead, "1,", segmentTail),
         [=](const std::string& p) {
             return toolFails({"compile", p, "-o", p + "/out.bin"});
         }},
        {"check", "DataSegment byte list", 8 * kMB, rules(segmentHead, "1,", segmentTail),
         [](const std::string& p) {
             return runTool({"check", p}).status == 1;
         }},
        {"check", "ElectronicKey byte list", 8 * kMB,
         rules("<EtherNetIP_Master_Access>" + kRow + "1\" EnableElectronicKey=\"Y\" ElectronicKey=\"", " 1 ,",
               "1\"/></EtherNetIP_Master_Access>"),
         [](const std::string& p) {
             return runTool({"check", p}).status == 1;
         }},
    };
}

// The instructions the reading of case index executes on the input at path: this program run
// again under cachegrind, reading that one input (see main). Nothing when the reading failed.
std::optional<std::uint64_t> instructionsOf(size_t index, const std::string& path)
{
    test::TempDir out;
    const std::string counts = out.path() + "/cachegrind.out";
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    const std::string outFile = "--cachegrind-out-file=" + counts;
    const std::string which = std::to_string(index);
    const std::string messages = out.path() + "/valgrind.err";
    const Outcome o = inChild([&] {
        // Valgrind's notes about the machine's caches go to a file, shown if the run fails.
        if (std::FILE* err = std::fopen(messages.c_str(), "w"))
            ::dup2(::fileno(err), 2);
        const char* argv[] = {QX_VALGRIND,  "-q",          "--tool=cachegrind", "--cache-sim=no", outFile.c_str(),
                              self.c_str(), "--read-case", which.c_str(),       path.c_str(),     nullptr};
        ::execv(QX_VALGRIND, const_cast<char* const*>(argv));
        std::perror(QX_VALGRIND);
        ::_exit(127);
    });
    if (!o.ok) {
        std::ifstream err(messages);
        std::fprintf(stderr, "%s", std::string(std::istreambuf_iterator<char>(err), {}).c_str());
        return std::nullopt;
    }
    // The counts' summary line: "summary: <instructions>".
    std::ifstream in(counts);
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("summary:", 0) == 0)
            return std::stoull(line.substr(8));
    return std::nullopt;
}

} // namespace

TEST(HostileInput, EveryReaderStaysWithinItsBounds)
{
    std::printf("| reader | input | size | peak memory | bound |\n");
    for (const Case& c : cases()) {
        test::TempDir dir;
        const std::string path = c.make(dir.path(), c.size);
        const double mb = static_cast<double>(c.size) / kMB;
        const double bound = 4 * mb + 64;
        const Outcome full = bounded([&] { return c.read(path); });
        std::printf("| %s | %s | %.0f MB | %.0f MB | %.0f MB |\n", c.reader, c.input, mb, full.peakMb, bound);
        EXPECT_TRUE(full.ok) << c.reader << ", " << c.input << (full.killed ? ": hung" : ": failed");
        EXPECT_LE(full.peakMb, bound) << c.reader << ", " << c.input;
    }
}

// Counted, not timed (benchmarks/ has the timings): a reading that costs its input's size
// squared executes sixteen times the instructions on four times the input, a linear one four
// times (and a little less, for what every run costs).
TEST(HostileInput, EveryReaderWorksInLinearTime)
{
    std::printf("| reader | input | size | instructions | at a quarter | growth |\n");
    const std::vector<Case> all = cases();
    for (size_t k = 0; k < all.size(); ++k) {
        const Case& c = all[k];
        if (!c.size)
            continue;
        // A quarter and a sixteenth of the memory test's size: under cachegrind every
        // instruction costs some fifty, and the growth shows at any size.
        test::TempDir large, small;
        const std::string largePath = c.make(large.path(), c.size / 4);
        const std::string smallPath = c.make(small.path(), c.size / 16);
        const std::optional<std::uint64_t> atLarge = instructionsOf(k, largePath);
        const std::optional<std::uint64_t> atSmall = instructionsOf(k, smallPath);
        ASSERT_TRUE(atLarge && atSmall) << c.reader << ", " << c.input << ": the counted reading failed";
        const double growth = static_cast<double>(*atLarge) / static_cast<double>(*atSmall);
        std::printf("| %s | %s | %.1f MB | %llu | %llu | x%.2f |\n", c.reader, c.input,
                    static_cast<double>(c.size / 4) / kMB, static_cast<unsigned long long>(*atLarge),
                    static_cast<unsigned long long>(*atSmall), growth);
        EXPECT_LE(growth, 6.0) << c.reader << ", " << c.input << ": " << *atSmall << " instructions at " << c.size / 16
                               << " bytes, " << *atLarge << " at " << c.size / 4;
    }
}

// `--read-case INDEX PATH` reads one input as its case does and ends with status 0 when the
// reader behaved (the counted run above); anything else runs the tests.
int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "--read-case") == 0) {
        const std::vector<Case> all = cases();
        const size_t index = std::stoul(argv[2]);
        if (index >= all.size())
            return 2;
        try {
            return all[index].read(argv[3]) ? 0 : 1;
        } catch (const std::exception& e) {
            std::fprintf(stderr, "unexpected: %s\n", e.what());
            return 1;
        }
    }
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
