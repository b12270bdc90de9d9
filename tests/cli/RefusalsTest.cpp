// Files that are not what a command reads, files past their kind's size, inputs that cannot be
// read and the system's reasons: each is refused in one line from the text table, with status 1,
// never read whole, never reported as success, never by an exception's name.

#include "cli/Cli.h"
#include "common/Limits.h"
#include "common/Strings.h"
#include "common/TextDecode.h"
#include "common/TextId.h"
#include "text/TextTable.h"

#include "../core/TestUtil.h"

#include "CliTestUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using qx::cli::test::Result;
using qx::cli::test::runTool;
using qx::test::TempDir;
using qx::test::writeFile;

namespace
{

bool oneLine(const std::string& text)
{
    return !text.empty() && text.find('\n') == text.size() - 1;
}

// The built-in English message of an entry, as the tool prints it after "qx40917: ".
std::string message(qx::TextId entry, const std::vector<std::string>& arguments)
{
    return "qx40917: " + qx::fillPlaces(qx::defaultEnglishText(entry), arguments) + "\n";
}

// A file of size bytes that takes no room on the disk (a hole), as large as the test needs.
void makeSparse(const std::string& path, off_t size)
{
    const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    ASSERT_EQ(::ftruncate(fd, size), 0) << std::strerror(errno);
    ::close(fd);
}

// AddressSanitizer reserves terabytes of address space for its shadow: a program built with it
// cannot start under an address-space limit.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool kSanitized = true;
#else
constexpr bool kSanitized = false;
#endif

// The tool run as a program of its own under an address-space limit: what it printed on standard
// error and its exit status.
Result runLimited(const std::vector<std::string>& args, rlim_t addressSpace)
{
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return {-1, {}, std::strerror(errno)};
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::dup2(pipeFds[1], 2);
        ::close(pipeFds[0]);
        const int null = ::open("/dev/null", O_WRONLY);
        ::dup2(null, 1);
        const rlimit limit{addressSpace, addressSpace};
        ::setrlimit(RLIMIT_AS, &limit);
        std::vector<const char*> argv{QX_TOOL};
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        argv.push_back(nullptr);
        ::execv(QX_TOOL, const_cast<char* const*>(argv.data()));
        ::_exit(127);
    }
    ::close(pipeFds[1]);
    std::string err;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) != 0;) {
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            break;
        err.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    return {WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status), {}, err};
}

const std::string kParGen =
    "<Par_Gen><PROFINET_NB_IN>32</PROFINET_NB_IN><PROFINET_NB_OUT>32</PROFINET_NB_OUT></Par_Gen>";

// A program's first bytes: an ELF header and the zeros that follow it.
std::string programBytes()
{
    std::string bytes = "\x7f"
                        "ELF\x02\x01\x01";
    bytes.resize(4096, '\0');
    bytes += "GCC: (Debian) 12.2.0";
    bytes.resize(8192, '\0');
    return bytes;
}

} // namespace

TEST(Refusals, EdsFilesThatAreNoEdsTextAreRefusedInOneLine)
{
    TempDir dir;
    const struct
    {
        const char* name;
        std::string content;
        qx::TextId entry;
    } cases[] = {
        {"empty.eds", "", qx::TextId::ErrorNotEdsNoSections},
        {"program.eds", programBytes(), qx::TextId::ErrorNotEdsNotText},
        {"zeros.eds", std::string(4096, '\0'), qx::TextId::ErrorNotEdsNotText},
        {"notes.eds", "VendCode = 1;\nProdName = \"x\";\n", qx::TextId::ErrorNotEdsNoSections},
        {"nodevice.eds", "[File]\nDescText = \"x\";\n[Connection Manager]\n", qx::TextId::ErrorNotEdsNoDevice},
        {"commented.eds", "[File]\n$ [Device]\n", qx::TextId::ErrorNotEdsNoDevice},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string path = dir.file(c.name);
        writeFile(path, c.content);
        for (const std::vector<std::string>& args :
             {std::vector<std::string>{"eds", path}, std::vector<std::string>{"eds", path, "--json"},
              std::vector<std::string>{"eds", path, "--connection", "1"}}) {
            const Result r = runTool(args);
            EXPECT_EQ(r.status, 1);
            EXPECT_TRUE(r.out.empty()) << r.out;
            EXPECT_EQ(r.err, message(c.entry, {path}));
        }
    }
    // In the language of the file --language names.
    const std::string italian = dir.file("Italiano.lng");
    writeFile(italian, "STR2161 = \"%1\" non e' un file EDS: non ha sezioni\nSTR2198 = nessun file EDS \"%1\"\n");
    const Result translated = runTool({"eds", dir.file("empty.eds"), "--language", italian});
    EXPECT_EQ(translated.status, 1);
    EXPECT_EQ(translated.err, "qx40917: \"" + dir.file("empty.eds") + "\" non e' un file EDS: non ha sezioni\n");
    const Result missing = runTool({"eds", dir.file("missing.eds"), "--language", italian});
    EXPECT_EQ(missing.err, "qx40917: nessun file EDS \"" + dir.file("missing.eds") + "\"\n");

    // The smallest EDS text still reads.
    const std::string minimal = dir.file("minimal.eds");
    writeFile(minimal, "[Device]\nVendCode = 7;\n");
    const Result r = runTool({"eds", minimal});
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_NE(r.out.find("VendCode: 7\n"), std::string::npos) << r.out;
}

// Files past their kind's limit are refused by their size, before anything of them is read (the
// bytes read are counted), and with the limit named.
TEST(Refusals, FilesPastTheirLimitAreRefusedBeforeTheyAreRead)
{
    TempDir dir;
    const std::string eds = dir.file("zeros.eds");
    makeSparse(eds, off_t{200} << 20);
    const std::string project = dir.file("p");
    std::filesystem::create_directories(project);
    makeSparse(project + "/ParGen.xml", off_t{4} << 30);
    const std::string language = dir.file("huge.lng");
    makeSparse(language, off_t{1} << 30);

    const struct
    {
        std::vector<std::string> args;
        std::string file;
        size_t limit;
    } cases[] = {
        {{"eds", eds}, eds, qx::kMaxEdsFileBytes},
        {{"check", project}, project + "/ParGen.xml", qx::kMaxSettingsFileBytes},
        {{"compile", project, "-o", dir.file("out.bin")}, project + "/ParGen.xml", qx::kMaxSettingsFileBytes},
        {{"texts", language}, language, qx::kMaxLanguageFileBytes},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.args.front());
        const std::uint64_t before = qx::fileWork.bytesRead;
        const Result r = runTool(c.args);
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, message(qx::TextId::ErrorFileTooLarge, {c.file, std::to_string(c.limit)}));
        EXPECT_EQ(qx::fileWork.bytesRead, before) << "bytes of a file past its limit were read";
    }
    EXPECT_FALSE(std::filesystem::exists(dir.file("out.bin")));

    // A real file of 10 MB is far below the EDS limit: it is read.
    const std::string large = dir.file("large.eds");
    std::string text = "[Device]\nVendCode = 9;\n[Params]\n";
    while (text.size() < (10u << 20))
        text += "$ a comment line of a large EDS file of a modular device, repeated\n";
    writeFile(large, text);
    const Result r = runTool({"eds", large});
    EXPECT_EQ(r.status, 0) << r.err;
}

// The 4 GB project file is refused within a quarter of a gigabyte of address space, as a program
// of its own: it is never read whole.
TEST(Refusals, AGigabyteProjectFileIsRefusedUnderAMemoryLimit)
{
    if (kSanitized)
        GTEST_SKIP() << "no address-space limit under AddressSanitizer";
    TempDir dir;
    const std::string project = dir.file("p");
    std::filesystem::create_directories(project);
    makeSparse(project + "/ParGen.xml", off_t{4} << 30);
    const Result r = runLimited({"check", project}, rlim_t{256} << 20);
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, message(qx::TextId::ErrorFileTooLarge,
                             {project + "/ParGen.xml", std::to_string(qx::kMaxSettingsFileBytes)}));
}

// Where memory runs out, the message says so in words of the table, not by an exception's name.
TEST(Refusals, NoMemoryIsSaidInWords)
{
    if (kSanitized)
        GTEST_SKIP() << "no address-space limit under AddressSanitizer";
    TempDir dir;
    const std::string project = dir.file("p");
    std::filesystem::create_directories(project);
    writeFile(project + "/ParGen.xml", kParGen);
    std::string rules =
        "<EtherNetIP_Master_Access><row Enable=\"Y\" IP_Address=\"10.0.0.1\"><TargetCong><ParamObjects>";
    while (rules.size() < (12u << 20))
        rules += "<ParamObject Name=\"member\" DataType=\"199\"/>";
    rules += "</ParamObjects></TargetCong></row></EtherNetIP_Master_Access>";
    writeFile(project + "/EtherNetIP_Master_Rules.xml", rules);
    const Result r = runLimited({"check", project}, rlim_t{60} << 20);
    ASSERT_NE(r.status, 127) << "the tool did not start under 60 MB: " << r.err;
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_TRUE(r.err == message(qx::TextId::ErrorNoMemoryToRead, {project + "/EtherNetIP_Master_Rules.xml"}) ||
                r.err == message(qx::TextId::ErrorNotEnoughMemory, {}))
        << r.err;
    EXPECT_EQ(r.err.find("std::"), std::string::npos) << r.err;
}

TEST(Refusals, EmptyAndBinaryProjectFilesAreNotOfTheirKind)
{
    const struct
    {
        const char* file;
        std::string content;
        qx::TextId entry;
    } cases[] = {
        {"ParGen.xml", "", qx::TextId::ErrorNotXmlEmpty},
        {"ParGen.xml", " \r\n\t", qx::TextId::ErrorNotXmlEmpty},
        {"ParGen.xml", programBytes(), qx::TextId::ErrorNotXmlNotText},
        {"EtherNetIP_Master_Rules.xml", "", qx::TextId::ErrorNotXmlEmpty},
        {"EtherNetIP_Master_Rules.xml", std::string(100, '\0'), qx::TextId::ErrorNotXmlNotText},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        TempDir dir;
        const std::string project = dir.file("p");
        std::filesystem::create_directories(project);
        writeFile(project + "/ParGen.xml", kParGen);
        writeFile(project + "/EtherNetIP_Master_Rules.xml", "<EtherNetIP_Master_Access/>");
        const std::string path = project + "/" + c.file;
        writeFile(path, c.content);
        const Result r = runTool({"check", project});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, message(c.entry, {path, c.file}));
    }
}

TEST(Refusals, APathTooLongForTheSystemSaysSo)
{
    TempDir dir;
    std::string path = dir.path();
    while (path.size() < 5000)
        path += "/" + std::string(200, 'd');
    const std::string tooLong = qx::defaultEnglishText(qx::TextId::ReasonPathTooLong);
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"check", path}, std::vector<std::string>{"compile", path},
          std::vector<std::string>{"map", path}, std::vector<std::string>{"eds", path + "/x.eds"},
          std::vector<std::string>{"texts", path + "/x.lng"}}) {
        SCOPED_TRACE(args.front());
        const Result r = runTool(args);
        EXPECT_EQ(r.status, 1);
        EXPECT_TRUE(oneLine(r.err)) << r.err;
        EXPECT_NE(r.err.find(tooLong), std::string::npos) << r.err;
    }
}

// An EDS file of the folder that cannot be read ends the scan with its name, before anything is
// sent; a file of another kind in the folder names no device.
TEST(Refusals, ScanSaysWhichEdsFileCannotBeRead)
{
    TempDir dir;
    const std::string folder = dir.file("eds");
    std::filesystem::create_directories(folder);
    writeFile(folder + "/readme.eds", "not an EDS file");
    const std::string fifo = folder + "/held.eds";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0) << std::strerror(errno);
    const Result r = runTool({"scan", "127.0.0.1", "--eds-folder", folder, "--timeout", "1"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qx40917: scan: " +
                         qx::fillPlaces(qx::defaultEnglishText(qx::TextId::ErrorNotRegularFile), {fifo}) + "\n");
}

// A folder the user cannot read is named with the system's reason. Root reads every folder, so
// as root the scan runs in a child that has given up root for "nobody".
TEST(Refusals, ScanSaysWhichEdsFolderCannotBeRead)
{
    TempDir dir;
    const std::string folder = dir.file("eds");
    std::filesystem::create_directories(folder);
    writeFile(folder + "/dev.eds", "[Device]\n");
    ASSERT_EQ(::chmod(dir.path().c_str(), 0755), 0);
    ASSERT_EQ(::chmod(folder.c_str(), 0), 0);
    const std::string expected =
        "qx40917: scan: " +
        qx::fillPlaces(qx::defaultEnglishText(qx::TextId::ErrorCannotReadFolder), {folder, std::strerror(EACCES)}) +
        "\n";
    if (::geteuid() != 0) {
        const Result r = runTool({"scan", "127.0.0.1", "--eds-folder", folder, "--timeout", "1"});
        EXPECT_EQ(r.status, 1);
        EXPECT_EQ(r.err, expected);
        ::chmod(folder.c_str(), 0755);
        return;
    }
    int pipeFds[2];
    ASSERT_EQ(::pipe(pipeFds), 0);
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid == 0) {
        constexpr uid_t kNobody = 65534;
        if (::setgid(kNobody) != 0 || ::setuid(kNobody) != 0)
            ::_exit(77);
        const Result r = runTool({"scan", "127.0.0.1", "--eds-folder", folder, "--timeout", "1"});
        const std::string report = std::to_string(r.status) + "\n" + r.err;
        ssize_t written = ::write(pipeFds[1], report.data(), report.size());
        ::_exit(written == static_cast<ssize_t>(report.size()) ? 0 : 1);
    }
    ::close(pipeFds[1]);
    std::string report;
    char buffer[4096];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        report.append(buffer, static_cast<size_t>(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    ::chmod(folder.c_str(), 0755);
    if (WIFEXITED(status) && WEXITSTATUS(status) == 77)
        GTEST_SKIP() << "root could not become nobody to be refused the folder";
    ASSERT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << report;
    EXPECT_EQ(report, "1\n" + expected);
}
