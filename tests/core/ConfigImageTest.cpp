#include "project/ConfigImage.h"

#include "comm/ParGen.h"
#include "common/Errors.h"
#include "eip/ConnectionRow.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <initializer_list>
#include <stdexcept>
#include <utility>

using namespace qx;

namespace
{

using Attrs = std::initializer_list<std::pair<const char*, const char*>>;

std::string row(Attrs attrs)
{
    std::string s = "<row";
    for (const auto& [k, v] : attrs)
        s += std::string(" ") + k + "=\"" + v + "\"";
    return s + "/>";
}

std::string rules(const std::string& rows)
{
    return "<EtherNetIP_Master_Access>" + rows + "</EtherNetIP_Master_Access><!--SW_VERSION = 1.003-->";
}

std::string defaultParGen()
{
    ParGenValues v;
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = kParGenDialogDefaults[i];
    return parGenXml(v);
}

// A project folder with the files given (an empty text: no such file).
struct ProjectDir
{
    test::TempDir dir;
    ProjectDir(const std::string& parGen, const std::string& rulesText)
    {
        std::filesystem::create_directories(dir.file("bin"));
        if (!parGen.empty())
            test::writeFile(parGenFile(), parGen);
        if (!rulesText.empty())
            test::writeFile(rulesFile(), rulesText);
    }
    std::string parGenFile() const { return pathToUtf8(ProjectPaths{dir.path()}.parGenFile()); }
    std::string rulesFile() const { return pathToUtf8(ProjectPaths{dir.path()}.rulesFile()); }
    Project project() const { return openProject(dir.path(), '.'); }
    std::string compile() const { return compileImage(project()); }
};

std::string compileRules(const std::string& rows)
{
    return ProjectDir("", rules(rows)).compile();
}

std::vector<uint8_t> at(const std::string& image, size_t offset, size_t count)
{
    std::vector<uint8_t> out;
    for (size_t i = offset; i < offset + count && i < image.size(); ++i)
        out.push_back(static_cast<uint8_t>(image[i]));
    return out;
}

uint32_t u32At(const std::string& image, size_t offset)
{
    return loadU32(reinterpret_cast<const uint8_t*>(image.data()) + offset);
}

uint16_t u16At(const std::string& image, size_t offset)
{
    return loadU16(reinterpret_cast<const uint8_t*>(image.data()) + offset);
}

size_t entry(int k)
{
    return kConnTableOffset + kConnEntrySize * static_cast<size_t>(k);
}

using Bytes = std::vector<uint8_t>;

const char* const kWorkedRow =
    "<row Enable=\"Y\" IP_Address=\"192.168.0.10\" Start_Input=\"2\" Num_Input=\"10\" Start_Output=\"4\" "
    "Num_Output=\"8\" Time_Poll=\"100\" Instance_T_O=\"101\" Connection_Point_T_O=\"102\" Instance_O_T=\"150\" "
    "Connection_Point_O_T=\"151\" Dim_Header_T_O=\"Default\" Dim_Header_O_T=\"Default\" "
    "EnableElectronicKey=\"Y\" ElectronicKey=\"1,0,12,0,34,0,1,2\" EnableDataSegment=\"N\" DataSegment=\"\" "
    "ResetData=\"Y\" Mnemonic=\"\"/>";

} // namespace

TEST(ConfigImage, EmptyProjectGivesTheFixedBlock)
{
    const std::string img = ProjectDir("", "").compile();
    ASSERT_EQ(img.size(), 2450u);
    std::string expected(2450, '\0');
    auto put = [&](size_t offset, Bytes b) {
        for (size_t i = 0; i < b.size(); ++i)
            expected[offset + i] = static_cast<char>(b[i]);
    };
    put(0x000, {0x90, 0xD0, 0x03, 0x00});
    put(0x00C, {0x80, 0x25, 0x00, 0x00});
    put(0x028, {192, 168, 2, 205, 255, 255, 255, 0, 255, 255, 255, 255});
    put(0x034, {0x10, 0x27, 0x11, 0x27, 0x11, 0x27});
    put(0x03C, {0x80, 0x25, 0x00, 0x00});
    put(0x27C, {0x00, 0x88, 0x06, 0x00});
    put(0x7FC, {0x12, 0x0D, 0x00, 0x00}); // 3346
    EXPECT_EQ(img, expected);
}

TEST(ConfigImage, DefaultsProject)
{
    const std::string img = ProjectDir(defaultParGen(), "").compile();
    ASSERT_EQ(img.size(), 2450u);
    for (size_t base : {size_t{0x028}, size_t{0x130}})
        EXPECT_EQ(at(img, base, 12), (Bytes{192, 168, 0, 5, 255, 255, 255, 0, 255, 255, 255, 255})) << base;
    EXPECT_EQ(at(img, 0x081, 1), Bytes{10});
    EXPECT_EQ(at(img, 0x074, 8), Bytes(8, 0)); // the data sizes of ParGen.xml do not reach the image
    EXPECT_EQ(at(img, 0x7FC, 4), (Bytes{0xB8, 0x14, 0x00, 0x00})); // 5304
}

TEST(ConfigImage, ParGenValues)
{
    struct Case
    {
        const char* gateway; // EN_GAT element, or nullptr for none
        const char* ip1;
        Bytes gatewayBytes;
        uint8_t ip1Byte;
    };
    const Case cases[] = {
        {"1", "192", {192, 168, 0, 1}, 192},
        {"0", "300", {255, 255, 255, 255}, 44}, // low 8 bits, no range check
        {"true", "0x0A", {255, 255, 255, 255}, 10},
        {" 1", "-1", {255, 255, 255, 255}, 255},
        {nullptr, "ten", {255, 255, 255, 255}, 192}, // not a number: the default
        {"1", "", {192, 168, 0, 1}, 192},
    };
    for (const Case& c : cases) {
        std::string xml = "<Par_Gen><EtherNetIP_Master_IP1>" + std::string(c.ip1) +
                          "</EtherNetIP_Master_IP1><EtherNetIP_Master_GAT1>192</EtherNetIP_Master_GAT1>"
                          "<EtherNetIP_Master_GAT2>168</EtherNetIP_Master_GAT2><EtherNetIP_Master_GAT3>0"
                          "</EtherNetIP_Master_GAT3>";
        if (c.gateway)
            xml += std::string("<EtherNetIP_Master_EN_GAT>") + c.gateway + "</EtherNetIP_Master_EN_GAT>";
        xml += "<PROFIBUS_ID_Device>0x7D</PROFIBUS_ID_Device></Par_Gen>";
        const std::string img = ProjectDir(xml, "").compile();
        EXPECT_EQ(at(img, 0x030, 4), c.gatewayBytes) << c.ip1;
        EXPECT_EQ(at(img, 0x138, 4), c.gatewayBytes) << c.ip1;
        EXPECT_EQ(at(img, 0x028, 1), Bytes{c.ip1Byte}) << c.ip1;
        EXPECT_EQ(at(img, 0x130, 1), Bytes{c.ip1Byte}) << c.ip1;
        EXPECT_EQ(at(img, 0x081, 1), Bytes{125});
        EXPECT_EQ(u32At(img, 0x7FC), paramBlockChecksum(reinterpret_cast<const uint8_t*>(img.data())));
    }
}

TEST(ConfigImage, WorkedEntryAndKeyItem)
{
    const std::string img = compileRules(kWorkedRow);
    ASSERT_EQ(img.size(), 2450u + 12u);
    EXPECT_EQ(at(img, entry(0), 40),
              (Bytes{0xC0, 0xA8, 0x00, 0x0A, 0x02, 0x00, 0x0A, 0x00, 0x00, 0x00, 0x04, 0x00, 0x08, 0x00,
                     0x00, 0x00, 0x65, 0x00, 0x66, 0x00, 0x96, 0x00, 0x97, 0x00, 0x64, 0x00, 0x00, 0x00,
                     0x20, 0x01, 0x00, 0x00, 0x92, 0x89, 0x06, 0x00, 0x90, 0x89, 0x06, 0x00}));
    EXPECT_EQ(at(img, 2450, 12), (Bytes{0x0A, 0x00, 0x34, 0x04, 0x01, 0x00, 0x0C, 0x00, 0x22, 0x00, 0x01, 0x02}));
    EXPECT_EQ(at(img, entry(1), 360), Bytes(360, 0));
    EXPECT_EQ(at(img, 2448, 2), Bytes(2, 0));
    EXPECT_EQ(u32At(img, 0x278), 1u);
    EXPECT_EQ(u32At(img, 0x074), 10u);
    EXPECT_EQ(u32At(img, 0x078), 8u);
}

TEST(ConfigImage, SegmentItems)
{
    EXPECT_EQ(segmentItem(0x80, {1, 2, 3}), (Bytes{0x05, 0x00, 0x80, 0x02, 0x01, 0x02, 0x03}));
    EXPECT_EQ(segmentItem(0x34, {}), (Bytes{0x02, 0x00, 0x34, 0x00}));

    const std::string img = compileRules(
        row({{"Enable", "Y"}, {"IP_Address", "1.2.3.4"}, {"EnableDataSegment", "y"}, {"DataSegment", "1,2,3"}}));
    EXPECT_EQ(at(img, 2450, 100), (Bytes{0x05, 0x00, 0x80, 0x02, 0x01, 0x02, 0x03}));
    EXPECT_EQ(u32At(img, entry(0) + 32), kEmptyItemAddress);
    EXPECT_EQ(u32At(img, entry(0) + 36), 0x68992u);
}

TEST(ConfigImage, ParseByteList)
{
    const std::pair<const char*, Bytes> cases[] = {
        {"1, 2,x,300,3", {1, 2, 3}},
        {",5", {5}},
        {"1,2,", {1, 2}},
        {"", {}},
        {"abc", {}},
        {"0x0A, $ff ,255,256,-1, 0X1f", {10, 255, 255, 31}},
        {" 7 ", {7}},
        {"1,,2", {1, 2}},
        {"0x01, 0x00, 0x0C", {1, 0, 12}},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(lenientByteList(text), bytes) << text;
}

TEST(ConfigImage, IpTextToBytes)
{
    const std::pair<const char*, std::array<uint8_t, 4>> cases[] = {
        {"192.168.0.10", {0xC0, 0xA8, 0x00, 0x0A}},
        {"10.1.2", {0x0A, 0x01, 0x00, 0x02}},
        {"192.168.0.10.7", {0xC0, 0xA8, 0x00, 0x00}},
        {" 10. 1.2.3", {10, 1, 2, 3}},
        {"10 .1.2.3 ", {0, 1, 2, 0}},
        {"256.0x10.-1.$FF", {0, 16, 0, 255}},
        {"", {0, 0, 0, 0}},
        {"7", {0, 0, 0, 7}},
        {"a.b.c.d", {0, 0, 0, 0}},
    };
    for (const auto& [text, bytes] : cases)
        EXPECT_EQ(lenientAddressBytes(text), bytes) << text;
}

TEST(ConfigImage, FlagsWord)
{
    struct Case
    {
        std::string attrs;
        uint32_t flags;
    };
    const Case cases[] = {
        {"", 0x20},
        {"Dim_Header_T_O=\"DEFAULT\" Dim_Header_O_T=\"default\"", 0x20},
        {"Dim_Header_T_O=\"\" Dim_Header_O_T=\"\"", 0x20},
        {"Dim_Header_T_O=\"9\"", 0x21},
        {"Dim_Header_O_T=\"2\"", 0x10},
        {"Dim_Header_T_O=\"7\" Dim_Header_O_T=\"7\"", 0x3F},
        {"Dim_Header_T_O=\" Default\" Dim_Header_O_T=\"x\"", 0x20}, // untrimmed: not DEFAULT, not a number
        {"Dim_Header_T_O=\"-1\"", 0x27},
        {"ResetData=\"Y\"", 0x120},
        {"ResetData=\"y\"", 0x120},
        {"ResetData=\" Y\"", 0x20},
        {"ResetData=\"N\"", 0x20},
    };
    for (const Case& c : cases) {
        const std::string img = compileRules("<row Enable=\"Y\" IP_Address=\"1.1.1.1\" " + c.attrs + "/>");
        EXPECT_EQ(u32At(img, entry(0) + 28), c.flags) << c.attrs;
    }
}

TEST(ConfigImage, EnabledRowsOffsetsAndTotals)
{
    const std::string img =
        compileRules(row({{"Enable", "N"}, {"IP_Address", "9.9.9.9"}, {"Num_Input", "99"}, {"Num_Output", "99"}}) +
                     row({{"Enable", " y "}, {"IP_Address", "1.0.0.1"}, {"Num_Input", "10"}, {"Num_Output", "1"}}) +
                     "<!-- a comment is a child without attributes -->" +
                     row({{"IP_Address", "9.9.9.8"}, {"Num_Input", "99"}}) + // no Enable: skipped
                     row({{"Enable", "Y"}, {"IP_Address", "1.0.0.2"}, {"Num_Input", "0x14"}, {"Num_Output", "2"}}) +
                     row({{"Enable", "YES"}, {"IP_Address", "9.9.9.7"}, {"Num_Input", "99"}}) +
                     row({{"Enable", "Y"}, {"IP_Address", "1.0.0.3"}, {"Num_Input", "30"}, {"Num_Output", "3"}}));
    EXPECT_EQ(u32At(img, 0x278), 3u);
    struct Expect
    {
        Bytes ip;
        uint16_t num, inOffset, outOffset;
    };
    const Expect ex[] = {{{1, 0, 0, 1}, 10, 0, 0}, {{1, 0, 0, 2}, 20, 10, 1}, {{1, 0, 0, 3}, 30, 30, 3}};
    for (int k = 0; k < 3; ++k) {
        EXPECT_EQ(at(img, entry(k), 4), ex[k].ip) << k;
        EXPECT_EQ(u16At(img, entry(k) + 6), ex[k].num) << k;
        EXPECT_EQ(u16At(img, entry(k) + 8), ex[k].inOffset) << k;
        EXPECT_EQ(u16At(img, entry(k) + 14), ex[k].outOffset) << k;
    }
    EXPECT_EQ(at(img, entry(3), 280), Bytes(280, 0));
    EXPECT_EQ(u32At(img, 0x074), 60u);
    EXPECT_EQ(u32At(img, 0x078), 6u);
}

TEST(ConfigImage, IntegerAttributesAndDefaults)
{
    const std::string img =
        compileRules(row({{"Enable", "Y"}}) + // every attribute missing: the compiler's own defaults
                     row({{"Enable", "Y"},
                          {"IP_Address", ""},
                          {"Start_Input", "0x0A"},
                          {"Num_Input", "65537"},
                          {"Start_Output", " 12"},
                          {"Num_Output", "12 "},
                          {"Time_Poll", "-1"},
                          {"Instance_T_O", "$FFFF1"},
                          {"Connection_Point_T_O", "abc"},
                          {"Instance_O_T", ""},
                          {"Connection_Point_O_T", "+7"}}));
    // Row 1: no address is 255.255.255.255; Time_Poll 1000, instances 1/100/1/101; no items.
    EXPECT_EQ(at(img, entry(0), 40),
              (Bytes{255, 255, 255, 255, 0,    0,    0, 0, 0,    0, 0, 0, 0,    0,    0,    0, 1,    0,    100,  0,
                     1,   0,   101, 0,   0xE8, 0x03, 0, 0, 0x20, 0, 0, 0, 0x90, 0x89, 0x06, 0, 0x90, 0x89, 0x06, 0}));
    // Row 2: an empty address is 0.0.0.0; hexadecimal forms; low 16 bits; text that is not a
    // number (a trailing blank included) gives the default.
    EXPECT_EQ(at(img, entry(1), 32), (Bytes{0,    0,    0,   0, 10, 0, 1, 0, 0,    0,    12,   0,    0,    0, 0, 0,
                                            0xF1, 0xFF, 100, 0, 1,  0, 7, 0, 0xFF, 0xFF, 0xFF, 0xFF, 0x20, 0, 0, 0}));
    EXPECT_EQ(u32At(img, 0x074), 1u);
}

TEST(ConfigImage, ItemAddresses)
{
    // An enabled key with an empty text points to Empty_Item and adds nothing; "abc" gives an
    // item without data; the next connection's key follows the first one's 12 bytes.
    const std::string img = compileRules(
        row({{"Enable", "Y"}, {"IP_Address", "1.1.1.1"}, {"EnableElectronicKey", "Y"}, {"ElectronicKey", ""}}) +
        row({{"Enable", "Y"}, {"IP_Address", "1.1.1.2"}, {"EnableElectronicKey", "Y"}, {"ElectronicKey", "abc"}}) +
        row({{"Enable", "Y"},
             {"IP_Address", "1.1.1.3"},
             {"EnableElectronicKey", " y"},
             {"ElectronicKey", "1,2,3,4,5,6,7,8"},
             {"EnableDataSegment", "Y"},
             {"DataSegment", "0x10, 0x20"}}) +
        row({{"Enable", "Y"},
             {"IP_Address", "1.1.1.4"},
             {"EnableElectronicKey", "N"},
             {"ElectronicKey", "1,2,3,4,5,6,7,8"},
             {"EnableDataSegment", "Y"}}) +
        row({{"Enable", "Y"},
             {"IP_Address", "1.1.1.5"},
             {"EnableElectronicKey", "Y"},
             {"ElectronicKey", "8,7,6,5,4,3,2,1"}}));
    const uint32_t expected[][2] = {
        {0x68990, 0x68990}, {0x68992, 0x68990}, {0x68996, 0x689A2}, {0x68990, 0x68990}, {0x689A8, 0x68990}};
    for (int k = 0; k < 5; ++k) {
        EXPECT_EQ(u32At(img, entry(k) + 32), expected[k][0]) << k;
        EXPECT_EQ(u32At(img, entry(k) + 36), expected[k][1]) << k;
    }
    EXPECT_EQ(at(img, 2450, 100), (Bytes{0x02, 0x00, 0x34, 0x00,                                  // "abc"
                                         0x0A, 0x00, 0x34, 0x04, 1,    2,    3, 4, 5, 6, 7, 8,    // key of row 3
                                         0x04, 0x00, 0x80, 0x01, 0x10, 0x20,                      // segment of row 3
                                         0x0A, 0x00, 0x34, 0x04, 8,    7,    6, 5, 4, 3, 2, 1})); // key of row 5
    // Every address is the device address of the item it names.
    for (int k = 0; k < 5; ++k)
        for (size_t field : {size_t{32}, size_t{36}}) {
            const uint32_t a = u32At(img, entry(k) + field);
            ASSERT_GE(a, kImageBaseAddress + kEmptyItemOffset);
            ASSERT_LT(a - kImageBaseAddress, img.size());
        }

    // Two connections with keys, the first without data segment: 0x68992 + 12.
    const std::string two = compileRules(row({{"Enable", "Y"},
                                              {"IP_Address", "1.1.1.1"},
                                              {"EnableElectronicKey", "Y"},
                                              {"ElectronicKey", "1,2,3,4,5,6,7,8"}}) +
                                         row({{"Enable", "Y"},
                                              {"IP_Address", "1.1.1.2"},
                                              {"EnableElectronicKey", "Y"},
                                              {"ElectronicKey", "1,2,3,4,5,6,7,8"}}));
    EXPECT_EQ(u32At(two, entry(1) + 32), 0x6899Eu);
}

TEST(ConfigImage, RefusalsAndLimits)
{
    auto enabledRows = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += row({{"Enable", "Y"}, {"IP_Address", "1.1.1.1"}});
        return s;
    };
    auto list = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += (i ? "," : "") + std::to_string(i % 256);
        return s;
    };
    const std::string longKey = list(98), okKey = list(97), longSeg = list(998), okSeg = list(997);
    struct Case
    {
        std::string rows;
        int entry; // 0: accepted
        long number;
    };
    const std::string disabled = row({{"Enable", "N"}, {"IP_Address", "1.1.1.1"}});
    const Case cases[] = {
        {enabledRows(10) + disabled + disabled, 0, 0},
        {enabledRows(11), 27, 11},
        {disabled + enabledRows(12), 27, 12},
        {disabled + disabled +
             row({{"Enable", "Y"},
                  {"IP_Address", "1.1.1.1"},
                  {"EnableElectronicKey", "Y"},
                  {"ElectronicKey", longKey.c_str()}}),
         28, 3},
        {row({{"Enable", "Y"},
              {"IP_Address", "1.1.1.1"},
              {"EnableElectronicKey", "Y"},
              {"ElectronicKey", okKey.c_str()}}),
         0, 0},
        {row({{"Enable", "Y"}, {"EnableElectronicKey", "N"}, {"ElectronicKey", longKey.c_str()}}), 0, 0},
        {disabled + row({{"Enable", "Y"}, {"EnableDataSegment", "Y"}, {"DataSegment", longSeg.c_str()}}), 29, 2},
        {row({{"Enable", "Y"}, {"EnableDataSegment", "Y"}, {"DataSegment", okSeg.c_str()}}), 0, 0},
    };
    for (const Case& c : cases) {
        ProjectDir p("", rules(c.rows));
        ConfigImage img;
        img.compile(Project{});
        const std::string before = img.bytes();
        if (c.entry == 0) {
            EXPECT_NO_THROW(img.compile(p.project()));
            continue;
        }
        try {
            img.compile(p.project());
            ADD_FAILURE() << "accepted, expected entry " << c.entry;
        } catch (const CompileError& e) {
            EXPECT_EQ(static_cast<int>(e.entry()), c.entry);
            EXPECT_EQ(e.number(), c.number);
            EXPECT_NE(std::string(e.what()).find(std::to_string(c.number)), std::string::npos);
        }
        EXPECT_EQ(img.bytes(), before); // a refused project leaves the last image
    }
    EXPECT_EQ(std::string(CompileError(TextId::ErrorImageTooManyConnections, 11).what()),
              "Error!! The configuration image holds at most 10 enabled connections. Rows enabled: 11");

    // 997 data bytes fill the record's buffer exactly: item length 999, 499 words.
    const std::string full =
        compileRules(row({{"Enable", "Y"}, {"EnableDataSegment", "Y"}, {"DataSegment", okSeg.c_str()}}));
    EXPECT_EQ(full.size(), 2450u + 1001u);
    EXPECT_EQ(at(full, 2450, 4), (Bytes{0xE7, 0x03, 0x80, 0xF3}));
}

TEST(ConfigImage, FreshStateOnEveryCompile)
{
    ProjectDir big("", rules(kWorkedRow + row({{"Enable", "Y"}, {"EnableDataSegment", "Y"}, {"DataSegment", "1"}})));
    ProjectDir empty("", "");
    ConfigImage img;
    img.compile(big.project());
    EXPECT_GT(img.imageLength(), 2450u);
    img.compile(empty.project());
    EXPECT_EQ(img.bytes(), empty.compile());
    EXPECT_EQ(img.imageLength(), 2450u);
}

TEST(ConfigImage, MalformedFilesThrowAndNothingIsWritten)
{
    for (int which = 0; which < 2; ++which) {
        ProjectDir p(which == 0 ? "<Par_Gen><PROFIBUS_ID_Device>1</Par_Gen>" : "",
                     which == 1 ? "<EtherNetIP_Master_Access><row Enable=\"Y\"></EtherNetIP_Master_Access>" : "");
        EXPECT_THROW(compileImage(p.project()), XmlError);
    }
}
