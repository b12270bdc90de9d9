// A thousand projects from a seeded generator, each compiled and read by every user of its
// settings (the image, the GSD file, the I/O map, the project check), compared with the digests
// recorded in tests/fixtures/random-projects.txt. A change that alters a single byte of any of
// them for any of these projects shows here, with the project's number.
//
// The digests only say that nothing changed; they said nothing when a reading was wrong from the
// start. So a second thousand, with more ways of writing the cells, is judged by what the steps
// must agree on: a project the check accepts compiles; every enabled row reads, for the network
// client, as the image holds it; the I/O map puts every row where the image does; and a row the
// check refuses for one of its cells is one the map lists as refused.
//
// To record the digests anew (only when an output is meant to change), run the test with
// QX_RECORD_RANDOM_PROJECTS set to the fixture's path.

#include "TestUtil.h"

#include "cip/RowConnection.h"
#include "comm/GsdWriter.h"
#include "eip/ConnectionRow.h"
#include "eip/ConnectionRule.h"
#include "image/ImageDecoder.h"
#include "map/IoMap.h"
#include "project/ConfigImage.h"
#include "project/Project.h"
#include "project/ProjectCheck.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx
{
namespace
{

constexpr int kProjectCount = 1000;
constexpr uint64_t kSeed = 0x51A40917;

// splitmix64: the same numbers on every compiler and standard library (the distributions of
// <random> are not specified bit for bit).
class Generator
{
public:
    explicit Generator(uint64_t seed) : m_state(seed) {}
    uint64_t next()
    {
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // low..high, both included.
    int64_t range(int64_t low, int64_t high) { return low + static_cast<int64_t>(next() % uint64_t(high - low + 1)); }
    bool percent(int p) { return range(0, 99) < p; }
    template <class T, size_t N> const T& pick(const T (&items)[N]) { return items[range(0, N - 1)]; }

private:
    uint64_t m_state;
};

uint64_t fnv1a(const std::string& bytes)
{
    uint64_t h = 0xCBF29CE484222325ull;
    for (unsigned char c : bytes) {
        h ^= c;
        h *= 0x100000001B3ull;
    }
    return h;
}

std::string hex(uint64_t v)
{
    char buffer[17];
    std::snprintf(buffer, sizeof buffer, "%016llx", static_cast<unsigned long long>(v));
    return buffer;
}

// A number's text. A clean project holds what the dialogs write; the others also what a
// hand-edited or foreign file may hold: the other forms the integer text rule reads, numbers out
// of range, texts that are no number.
std::string numberText(Generator& g, bool clean, int64_t low, int64_t high, bool moreForms = false)
{
    const int64_t v = g.range(low, high);
    if (moreForms && g.percent(30)) {
        // Forms the integer text rule reads as v, and (not in a clean project) some it does not.
        static const char* const accepted[] = {"+", " ", "00", "\t"};
        static const char* const refused[] = {"\xEF\xBC\x91", "v", ".", ","};
        if (clean || g.percent(60))
            return g.pick(accepted) + std::to_string(v);
        return std::to_string(v) + g.pick(refused);
    }
    const int form = clean ? 0 : static_cast<int>(g.range(0, 99));
    if (form < 80)
        return std::to_string(v);
    if (form < 85) {
        std::ostringstream s;
        s << "0x" << std::hex << v;
        return s.str();
    }
    if (form < 90)
        return std::to_string(g.range(high + 1, high + 70000)); // out of range
    if (form < 93)
        return " " + std::to_string(v) + " ";
    if (form < 96)
        return "";
    return "x" + std::to_string(v);
}

std::string parGenXmlText(Generator& g, bool clean)
{
    static const char* const keys[] = {"EtherNetIP_Master_IP1",  "EtherNetIP_Master_IP2",  "EtherNetIP_Master_IP3",
                                       "EtherNetIP_Master_IP4",  "EtherNetIP_Master_SM1",  "EtherNetIP_Master_SM2",
                                       "EtherNetIP_Master_SM3",  "EtherNetIP_Master_SM4",  "EtherNetIP_Master_GAT1",
                                       "EtherNetIP_Master_GAT2", "EtherNetIP_Master_GAT3", "EtherNetIP_Master_GAT4"};
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<Par_Gen>\n";
    const auto element = [&](const char* key, const std::string& text) {
        if (clean || !g.percent(5)) // a key may be missing
            xml += std::string("  <") + key + ">" + text + "</" + key + ">\n";
    };
    // A clean project: a contiguous mask, an address that is neither the subnet's network nor its
    // broadcast address, a gateway inside the subnet.
    const int prefix = static_cast<int>(g.range(8, 30));
    const uint32_t mask = ~uint32_t{0} << (32 - prefix);
    const uint32_t hosts = ~mask;
    const uint32_t net = static_cast<uint32_t>(g.next()) & mask;
    const uint32_t ip = net | static_cast<uint32_t>(g.range(1, hosts - 1));
    const uint32_t gateway = net | static_cast<uint32_t>(g.range(1, hosts - 1));
    for (size_t k = 0; k < 12; ++k) {
        const uint32_t word = k < 4 ? ip : k < 8 ? mask : gateway;
        const uint32_t octet = (word >> (8 * (3 - k % 4))) & 0xFF;
        element(keys[k], clean || g.percent(70) ? std::to_string(octet) : numberText(g, false, 0, 255));
    }
    static const char* const flags[] = {"1", "0", "1 ", "yes", ""};
    element("EtherNetIP_Master_EN_GAT", clean || g.percent(80) ? (g.percent(50) ? "1" : "0") : g.pick(flags));
    element("EtherNetIP_Master_Port", clean || g.percent(90) ? "44818" : numberText(g, false, 0, 65535));
    element("PROFIBUS_ID_Device", numberText(g, clean, 1, 125));
    element("PROFINET_NB_IN", numberText(g, clean, 0, 244));
    element("PROFINET_NB_OUT", numberText(g, clean, 0, 244));
    return xml + "</Par_Gen>\n";
}

std::string byteList(Generator& g, bool clean, int64_t count)
{
    std::string list;
    for (int64_t i = 0; i < count; ++i) {
        if (i)
            list += clean || g.percent(90) ? "," : " , ";
        list += clean || g.percent(97) ? std::to_string(g.range(0, 255)) : std::to_string(g.range(256, 999));
    }
    return list;
}

std::string xmlAttr(const std::string& text)
{
    std::string out;
    for (char c : text)
        out += c == '"' ? std::string("&quot;") : c == '&' ? std::string("&amp;") : std::string(1, c);
    return out;
}

// An address of a row. moreForms: also the other forms the address reader takes (blanks, signs,
// leading zeros) and, not in a clean project, forms it refuses.
std::string addressText(Generator& g, bool clean, bool moreForms)
{
    const std::string plain = "192.168." + std::to_string(g.range(0, 255)) + "." + std::to_string(g.range(0, 255));
    if (!moreForms)
        return plain;
    const std::string last = std::to_string(g.range(1, 254));
    const std::string accepted[] = {plain,
                                    "127.0.0." + last + " ",
                                    " 127.0.0." + last,
                                    "+127.0.0." + last,
                                    "127.000.000." + last,
                                    "127.0.0.0" + last,
                                    "127 . 0 . 0 . " + last};
    const std::string refused[] = {"127.0.0." + last + ".", "127.0.0." + last + ",", "127.0." + last,
                                   "0x7F.0.0." + last,      "127.0.0.256",           "-1.0.0." + last,
                                   "127.0.0.\xEF\xBC\x91"};
    return clean || g.percent(60) ? g.pick(accepted) : g.pick(refused);
}

std::string rulesXmlText(Generator& g, bool clean, bool moreForms = false)
{
    // As the editor writes it: the root first (the reader takes the first node as the root), no
    // blanks between the rows.
    std::string xml = "<EtherNetIP_Master_Access>";
    // What the editor writes (up to ten rows, totals within the areas), or a file edited by other
    // means.
    const int64_t rows = clean || g.percent(85) ? g.range(0, 10) : g.range(11, 16);
    const int64_t maxBytes = clean ? 24 : 64;
    for (int64_t r = 0; r < rows; ++r) {
        std::array<std::string, RuleAttrCount> t;
        static const char* const yes[] = {"Y", "y", " Y", "N", "n", ""};
        static const char* const yesNo[] = {"Y", "N"};
        const auto flag = [&] { return clean ? std::string(g.pick(yesNo)) : std::string(g.pick(yes)); };
        t[AttrEnable] = clean || g.percent(75) ? "Y" : g.pick(yes);
        t[AttrIpAddress] = clean || g.percent(85) ? addressText(g, clean, moreForms)
                           : g.percent(50)        ? ""
                                                  : "10.0." + numberText(g, false, 0, 255) + ".300";
        t[AttrStartInput] = numberText(g, clean, 0, 400, moreForms);
        t[AttrNumInput] = numberText(g, clean, 0, maxBytes, moreForms);
        t[AttrStartOutput] = numberText(g, clean, 0, 400, moreForms);
        t[AttrNumOutput] = numberText(g, clean, 0, maxBytes, moreForms);
        t[AttrTimePoll] = numberText(g, clean, 1, 100000, moreForms);
        t[AttrInstanceTO] = numberText(g, clean, 0, 200, moreForms);
        t[AttrConnectionPointTO] = numberText(g, clean, 0, 200, moreForms);
        t[AttrInstanceOT] = numberText(g, clean, 0, 200, moreForms);
        t[AttrConnectionPointOT] = numberText(g, clean, 0, 200, moreForms);
        static const char* const headers[] = {"Default", "default", "DEFAULT", "0", "2", "4", "7", "9", "z"};
        static const char* const cleanHeaders[] = {"Default", "0", "2", "4", "6"};
        t[AttrDimHeaderTO] = clean ? g.pick(cleanHeaders) : g.pick(headers);
        t[AttrDimHeaderOT] = clean ? g.pick(cleanHeaders) : g.pick(headers);
        t[AttrEnableElectronicKey] = flag();
        t[AttrElectronicKey] =
            g.percent(20) && !clean ? "" : byteList(g, clean, clean || g.percent(94) ? 8 : g.range(90, 110));
        t[AttrEnableDataSegment] = flag();
        t[AttrDataSegment] = g.percent(20) && !clean
                                 ? ""
                                 : byteList(g, clean, clean || g.percent(95) ? g.range(1, 60) : g.range(990, 1010));
        t[AttrResetData] = flag();
        t[AttrMnemonic] = "dev" + std::to_string(g.range(0, 999));
        xml += "<row";
        for (int a = 0; a < RuleAttrCount; ++a)
            if (clean || !g.percent(4)) // an attribute may be missing
                xml += std::string(" ") + kRuleAttrNames[a] + "=\"" + xmlAttr(t[a]) + "\"";
        xml += "/>";
    }
    return xml + "</EtherNetIP_Master_Access><!--SW_VERSION = 1.003-->";
}

// What every user of the project makes of it, each as one digest.
struct Outputs
{
    std::string image; // the image's digest, or the refusal
    std::string gsd;   // the GSD text for the settings' sizes
    std::string map;   // the exported I/O map
    std::string check; // the project check's refusal, or "ok"

    std::string line(int number) const
    {
        return std::to_string(number) + " image=" + image + " gsd=" + gsd + " map=" + map + " check=" + check;
    }
};

std::string refusalText(TextId entry, const std::optional<int>& row, const std::optional<long>& number)
{
    std::string s = std::to_string(static_cast<int>(entry));
    if (row)
        s += "/row" + std::to_string(*row);
    if (number)
        s += "/" + std::to_string(*number);
    return s;
}

Outputs outputsOf(const Project& project)
{
    Outputs o;
    try {
        o.image = hex(fnv1a(compileImage(project)));
    } catch (const CompileError& e) {
        o.image = "refused:" + refusalText(e.entry(), std::nullopt, e.number());
    }
    if (project.commSettings) {
        const GsdSizes sizes = gsdSizes(*project.commSettings);
        try {
            o.gsd = hex(fnv1a(gsdText(sizes.toMaster, sizes.fromMaster)));
        } catch (const GsdSizeError&) {
            o.gsd = "none";
        }
    } else {
        o.gsd = "none";
    }
    o.map = hex(fnv1a(ioMapCsv(buildIoMap(project))));
    const auto refusal = checkProject(project);
    o.check = refusal ? refusalText(refusal->entry, refusal->row, refusal->number) : "ok";
    return o;
}

std::vector<std::string> recordedLines()
{
    std::ifstream in(std::string(QX_TEST_FIXTURES) + "/random-projects.txt");
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        if (!line.empty() && line[0] != '#')
            lines.push_back(line);
    return lines;
}

TEST(RandomProjects, EveryOutputAsRecorded)
{
    const char* record = std::getenv("QX_RECORD_RANDOM_PROJECTS");
    const std::vector<std::string> recorded = record ? std::vector<std::string>{} : recordedLines();
    if (!record) {
        ASSERT_EQ(recorded.size(), static_cast<size_t>(kProjectCount)) << "fixture random-projects.txt";
    }

    test::TempDir dir;
    const ProjectPaths paths{dir.path()};
    Generator g(kSeed);
    std::ostringstream fresh;
    std::map<std::string, int> kinds; // how many projects of each kind were compared
    int compared = 0;
    for (int i = 0; i < kProjectCount; ++i) {
        std::filesystem::remove(paths.parGenFile());
        std::filesystem::remove(paths.rulesFile());
        const bool cleanSettings = g.percent(60);
        const bool cleanRules = g.percent(40);
        if (cleanSettings || !g.percent(6))
            test::writeFile(paths.parGenFile().string(), parGenXmlText(g, cleanSettings));
        if (cleanRules || !g.percent(6))
            test::writeFile(paths.rulesFile().string(), rulesXmlText(g, cleanRules));
        const Project project = openProject(paths.folder, '.');
        const Outputs o = outputsOf(project);
        const std::string line = o.line(i);
        fresh << line << "\n";
        if (!record) {
            EXPECT_EQ(line, recorded[static_cast<size_t>(i)]);
            ++compared;
        }
        ++kinds[o.image.rfind("refused", 0) == 0 ? "image refused" : "image made"];
        ++kinds[o.check == "ok" ? "check passed" : "check refused"];
        ++kinds[o.gsd == "none" ? "no gsd" : "gsd"];
    }
    if (record) {
        std::ofstream out(record, std::ios::binary);
        out << "# project image gsd map check: FNV-1a 64 digests of the outputs of RandomProjectsTest's projects\n"
            << fresh.str();
        GTEST_SKIP() << "recorded into " << record;
    }
    EXPECT_EQ(compared, kProjectCount);
    // The generator reaches every branch worth comparing, not only the easy ones.
    for (const char* kind : {"image refused", "image made", "check passed", "check refused", "no gsd", "gsd"})
        EXPECT_GE(kinds[kind], 20) << kind;
}

// The agreement of the steps over one project.
void expectTheStepsAgree(const Project& project, int number)
{
    SCOPED_TRACE("project " + std::to_string(number));
    const std::vector<ConnectionRow> rows = readConnectionRows(project.connectionRules);
    const IoMap map = buildIoMap(project);
    const ProjectImage compiled = compileProject(project);
    if (compiled.refusal) {
        // A row refused for one of its cells is refused by the map too.
        const ProjectRefusal& r = *compiled.refusal;
        if (r.row && rows.at(static_cast<size_t>(*r.row - 1)).firstError()) {
            const bool listed = std::any_of(map.refused.begin(), map.refused.end(),
                                            [&](const CellError& e) { return e.row == *r.row; });
            EXPECT_TRUE(listed) << "row " << *r.row;
        }
        return;
    }
    EXPECT_TRUE(map.refused.empty());
    const DecodedImage image = decodeImage(compiled.image);
    ASSERT_TRUE(image.valid()) << image.Problems.front();
    size_t k = 0;
    for (size_t i = 0; i < rows.size(); ++i) {
        const ConnectionRow& row = rows[i];
        if (!row.enabled)
            continue;
        SCOPED_TRACE("row " + std::to_string(row.row));
        ASSERT_TRUE(row.readable());
        ASSERT_TRUE(row.address);
        ASSERT_LT(k, image.connectionCount);
        const DecodedEntry& e = image.connTable[k];
        // The network client reads the row as the image holds it.
        const cip::RowConnection c = cip::rowConnection(project.connectionRules[i], row.row);
        EXPECT_EQ(row.address->octets, e.ipAddress);
        EXPECT_EQ(c.address, ipText(e.ipAddress));
        if (c.ipv4) {
            EXPECT_EQ(Ipv4Address::fromValue(*c.ipv4).octets, e.ipAddress);
        }
        EXPECT_EQ(c.startInput, e.startInput);
        EXPECT_EQ(c.numInput, e.numInput);
        EXPECT_EQ(c.startOutput, e.startOutput);
        EXPECT_EQ(c.numOutput, e.numOutput);
        EXPECT_EQ(c.rpiMs, e.timePoll);
        EXPECT_EQ(c.instanceTO, e.instanceTO);
        EXPECT_EQ(c.connectionPointTO, e.connectionPointTO);
        EXPECT_EQ(c.instanceOT, e.instanceOT);
        EXPECT_EQ(c.connectionPointOT, e.connectionPointOT);
        EXPECT_EQ(c.headerCodeTO, e.dimHeaderTO());
        EXPECT_EQ(c.headerCodeOT, e.dimHeaderOT());
        EXPECT_EQ(c.electronicKey.has_value(), e.ElectronicKey.has_value());
        if (c.electronicKey && e.ElectronicKey) {
            EXPECT_EQ(*c.electronicKey, e.ElectronicKey->Data);
        }
        EXPECT_EQ(c.dataSegment.has_value(), e.DataSegment.has_value());
        if (c.dataSegment && e.DataSegment) {
            EXPECT_EQ(*c.dataSegment, e.DataSegment->Data);
        }
        // The map puts the row where the image does.
        const IoConnection& in = map.toMaster.connections.at(k);
        const IoConnection& out = map.fromMaster.connections.at(k);
        EXPECT_EQ(in.row, row.row);
        EXPECT_EQ(in.address, ipText(e.ipAddress));
        EXPECT_EQ(in.offset, e.inputOffset);
        EXPECT_EQ(in.length, e.numInput);
        EXPECT_EQ(in.adapterStart, e.startInput);
        EXPECT_EQ(out.offset, e.outputOffset);
        EXPECT_EQ(out.length, e.numOutput);
        EXPECT_EQ(out.adapterStart, e.startOutput);
        ++k;
    }
    EXPECT_EQ(k, image.connectionCount);
    EXPECT_EQ(map.toMaster.connections.size(), k);
    EXPECT_EQ(map.toMaster.total(), image.totalInput);
    EXPECT_EQ(map.fromMaster.total(), image.totalOutput);
}

TEST(RandomProjects, CheckCompileMapAndTheNetworkClientAgree)
{
    test::TempDir dir;
    const ProjectPaths paths{dir.path()};
    Generator g(kSeed ^ 0xA9EE);
    int accepted = 0;
    int enabledRows = 0;
    for (int i = 0; i < kProjectCount; ++i) {
        std::filesystem::remove(paths.parGenFile());
        std::filesystem::remove(paths.rulesFile());
        const bool cleanRules = g.percent(50);
        test::writeFile(paths.parGenFile().string(), parGenXmlText(g, true));
        test::writeFile(paths.rulesFile().string(), rulesXmlText(g, cleanRules, true));
        const Project project = openProject(paths.folder, '.');
        expectTheStepsAgree(project, i);
        if (!checkProject(project)) {
            ++accepted;
            for (const ConnectionRow& row : readConnectionRows(project.connectionRules))
                enabledRows += row.enabled ? 1 : 0;
        }
    }
    // Enough projects pass the check for the agreement to say something.
    EXPECT_GE(accepted, 200);
    EXPECT_GE(enabledRows, 800);
}

} // namespace
} // namespace qx
