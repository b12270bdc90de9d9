#include "TestUtil.h"

#include "common/Errors.h"
#include "common/Strings.h"
#include "eip/EdsAssembly.h"
#include "eip/EdsReader.h"
#include "eip/EdsText.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qx;

namespace
{

EdsReader readText(const std::string& text)
{
    EdsReader eds;
    eds.readConnections(prepareEdsLines(text));
    return eds;
}

// A connection entry on one line with the given connection parameters and path text.
std::string entry(const std::string& params, const std::string& path, const std::string& name = "\"Conn\"")
{
    return "0x04010002," + params + ",,,Assem100,,,Assem101,,,4,Assem102," + name + ",\"\",\"" + path + "\";";
}

std::string connectionSection(const std::vector<std::string>& entries)
{
    std::string s = "[Connection Manager]\n";
    for (size_t i = 0; i < entries.size(); ++i)
        s += "Connection" + std::to_string(i + 1) + " = " + entries[i] + "\n";
    return s;
}

} // namespace

TEST(EdsReader, LineRules)
{
    const std::pair<const char*, const char*> cases[] = {
        {"  \tVendCode = 1;  \r", "VendCode = 1;"},
        {"0x04010002,   $ trigger and transport", "0x04010002,"},
        {"$ only a comment", ""},
        {"\"a $ inside quotes\",", "\"a"},
        {"   ", ""},
    };
    for (const auto& [in, out] : cases)
        EXPECT_EQ(prepareEdsLine(in), out) << in;
}

TEST(EdsReader, deviceValue)
{
    struct Case
    {
        const char* line;
        const char* key;
        int32_t value;
    } cases[] = {
        {"VENDCODE = 55512;", "VENDCODE =", 55512}, {"VENDCODE = 0X1A;", "VENDCODE =", 26},
        {"VENDCODE =   12  ;  ", "VENDCODE =", 12}, {"VENDCODE = 12", "VENDCODE =", 0}, // no ";"
        {"VENDCODE = ABC;", "VENDCODE =", 0},                                           // not a number
        {"VENDCODE =7;", "VENDCODE =", 0}, // the character after "=" is skipped: "7" is lost
        {"MAJREV = -1;", "MAJREV =", -1},           {"VENDCODE =", "VENDCODE =", 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(EdsReader::deviceValue(c.line, c.key), c.value) << c.line;
}

TEST(EdsReader, DeviceSection)
{
    struct Case
    {
        const char* text;
        uint16_t vend, type, code;
        uint8_t maj, min;
    } cases[] = {
        {"[Device]\nVendCode = 1;\nProdType = 12;\nProdCode = 34;\nMajRev = 2;\nMinRev = 1;\n", 1, 12, 34, 2, 1},
        // Keys in any letter case are read; the header itself must be exact.
        {"[Device]\nvendcode = 5;\n", 5, 0, 0, 0, 0},
        {"[DEVICE]\nVendCode = 5;\n", 0, 0, 0, 0, 0},
        // The blank before "=" is required; ProdTypeStr does not set ProdType.
        {"[Device]\nVendCode=1;\nProdTypeStr = \"Generic\";\nProdType = 7;\n", 0, 7, 0, 0, 0},
        // Values are cut to their low bits.
        {"[Device]\nVendCode = 65537;\nMajRev = 0x1FF;\nMinRev = -1;\n", 1, 0, 0, 255, 255},
        // A later section ends the device section.
        {"[Device]\nVendCode = 3;\n[File]\nProdCode = 9;\n", 3, 0, 0, 0, 0},
        {"VendCode = 3;\n", 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        const EdsReader eds = readText(c.text);
        EXPECT_EQ(eds.VendCode, c.vend) << c.text;
        EXPECT_EQ(eds.ProdType, c.type) << c.text;
        EXPECT_EQ(eds.ProdCode, c.code) << c.text;
        EXPECT_EQ(eds.MajRev, c.maj) << c.text;
        EXPECT_EQ(eds.MinRev, c.min) << c.text;
    }
}

TEST(EdsReader, SplitConnectionFields)
{
    using F = std::vector<std::string>;
    EXPECT_EQ(EdsReader::splitConnectionFields("a,b;c"), (F{"a", "b", "c"}));
    EXPECT_EQ(EdsReader::splitConnectionFields("a,,b;"), (F{"a", "", "b"}));
    EXPECT_EQ(EdsReader::splitConnectionFields("\"x, y; z\",1"), (F{"\"x, y; z\"", "1"}));
    EXPECT_EQ(EdsReader::splitConnectionFields(",,"), (F{"", ""}));
    EXPECT_EQ(EdsReader::splitConnectionFields(""), F{});
    // A single-line entry ending with ";" gives exactly 15 fields.
    EXPECT_EQ(EdsReader::splitConnectionFields(entry("0x44640405", "20 04 24 97 2C 96 2C 64")).size(), 15u);
}

namespace
{

// A connection path and the instances and connection points it gives (or that it gives none).
struct PathCase
{
    const char* path;
    bool yields;
    uint32_t instOT, cpOT, instTO, cpTO;
};

void expectPath(const EdsReader& eds, const PathCase& c)
{
    ASSERT_EQ(eds.connectionList.size(), c.yields ? 1u : 0u) << c.path;
    if (!c.yields)
        return;
    const EdsConnection& d = eds.connectionList[0];
    EXPECT_EQ(d.InstanceOT, c.instOT) << c.path;
    EXPECT_EQ(d.ConnPointOT, c.cpOT) << c.path;
    EXPECT_EQ(d.InstanceTO, c.instTO) << c.path;
    EXPECT_EQ(d.ConnPointTO, c.cpTO) << c.path;
}

} // namespace

TEST(EdsReader, PathDecoding)
{
    const PathCase cases[] = {
        {"20 04 24 97 2C 96 2C 64", true, 151, 150, 151, 100},
        // 16-bit instance with its pad byte.
        {"20 04 25 00 96 00 2C 64 2C 65", true, 150, 100, 150, 101},
        // An 8-bit instance whose value is 0x2C is not a connection point segment.
        {"20 04 24 2C 2C 96 2C 64", true, 44, 150, 44, 100},
        // A second instance segment before the last connection point sets InstanceTO only.
        {"20 04 24 01 2C 65 24 02 2C 66", true, 1, 101, 2, 102},
        // 16-bit class (position 4), 16-bit connection points with pad bytes.
        {"21 00 04 00 25 00 01 03 2D 00 00 03 2C C7", true, 769, 768, 769, 199},
        // 32-bit class starts at position 8; 32-bit instance aligned to 4.
        {"22 00 00 00 04 00 00 00 26 00 00 00 78 56 34 12 2C 01 2C 02", true, 0x12345678, 1, 0x12345678, 2},
        // An unknown segment where the instance belongs: value 1, the scans restart at position 1.
        {"20 04 30 64 2C 65 2C 66", true, 1, 101, 1, 102},
        // No class segment first.
        {"24 01 2C 65 2C 66 00", false, 0, 0, 0, 0},
        // The path ends before the second connection point.
        {"20 04 24 01 2C 65 2C", false, 0, 0, 0, 0},
        {"20 04 24 01 2C FF 2C [Param9]", false, 0, 0, 0, 0},
        // Fewer than 6 path bytes.
        {"20 04 24 01 2C", false, 0, 0, 0, 0},
        // Prefixed or oversized pieces add nothing; the rest is joined.
        {"20 04 24 05 0x2C 2C 123 96 2C 64", true, 5, 150, 5, 100},
        // A parameter the file does not hold drops the connection.
        {"20 04 24 05 [Param6] 2C 96 2C 64", false, 0, 0, 0, 0},
        // Several blanks between the bytes.
        {"20  04 24   97 2C 96 2C 64", true, 151, 150, 151, 100},
    };
    for (const auto& c : cases)
        expectPath(readText(connectionSection({entry("0x44640405", c.path)})), c);
}

TEST(EdsReader, PathsWithParameters)
{
    // [ParamN] stands for the default value of parameter N, little-endian, as many bytes as its
    // data size (1 when empty). [Params] may stand before or after the connections.
    auto param = [](int n, const std::string& size, const std::string& def) {
        return "Param" + std::to_string(n) + " = 0,,,0x0000,0xC7," + size + ",\"P\",\"\",\"TimeBase [ms]\",0,65535," +
               def + ",,,,,,,,,0;\n";
    };
    const std::string params = "[Params]\n" + param(1, "1", "0x96") + param(2, "2", "0x0203") + param(3, "", "0x65") +
                               param(4, "8", "1") + param(5, "4", "0x12345678") + "Param6 = 0,,,0x0000,0xC7,1;\n";
    const PathCase cases[] = {
        {"20 04 24 01 2C [Param1] 2C [Param3]", true, 1, 150, 1, 101},
        // A 2-byte parameter fills a 16-bit segment with its pad byte.
        {"20 04 24 01 2D 00 [Param2] 2C 64", true, 1, 0x0203, 1, 100},
        {"20 04 26 00 [Param5] 2C 01 2C 02", true, 0x12345678, 1, 0x12345678, 2},
        // Wider than 4 bytes, missing, or incomplete (fewer than 12 fields): no connection.
        {"20 04 24 01 2C [Param4] 2C 64", false, 0, 0, 0, 0},
        {"20 04 24 01 2C [Param9] 2C 64", false, 0, 0, 0, 0},
        {"20 04 24 01 2C [Param6] 2C 64", false, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        for (bool paramsFirst : {true, false}) {
            const std::string conns = connectionSection({entry("0x44640405", c.path)});
            expectPath(readText(paramsFirst ? params + conns : conns + params), c);
        }
    }
}

TEST(EdsReader, SegmentReadersStayInsideTheBuffer)
{
    EdsReader eds;
    eds.Path.fill(0);
    eds.Path[EdsReader::kPathSize - 1] = 0x26;
    long i = EdsReader::kPathSize - 1;
    EdsConnection c;
    eds.readInstance(i, true, true, c);
    EXPECT_EQ(c.InstanceOT, 0u);
    EXPECT_EQ(i, EdsReader::kPathSize + 6); // aligned past the end, every byte read as 0
    // A 16-bit value in the last byte: its high byte lies outside and reads 0.
    eds.Path[EdsReader::kPathSize - 2] = 0x2D;
    i = EdsReader::kPathSize - 2;
    EXPECT_EQ(eds.readConnectionPoint(i), 0x26u);
    EXPECT_EQ(i, EdsReader::kPathSize);
    EXPECT_EQ(eds.pathByte(-1), 0);
    EXPECT_EQ(eds.pathByte(EdsReader::kPathSize), 0);

    // A path of more than 1001 bytes: the bytes beyond the buffer are dropped.
    std::string longPath = "20 04 24 05";
    for (int k = 0; k < 1200; ++k)
        longPath += " 00";
    longPath += " 2C 01 2C 02";
    EXPECT_TRUE(readText(connectionSection({entry("0x44640405", longPath)})).connectionList.empty());
    std::string fullPath = "20 04 24 05 2C 07";
    for (int k = 0; k < 1200; ++k)
        fullPath += " 2C 09";
    const EdsReader full = readText(connectionSection({entry("0x44640405", fullPath)}));
    ASSERT_EQ(full.connectionList.size(), 1u);
    EXPECT_EQ(full.connectionList[0].ConnPointTO, 9u);
}

TEST(EdsReader, ConnectionFieldsAndHeaders)
{
    struct Case
    {
        const char* params;
        uint8_t ot, to;
    } cases[] = {
        {"0x44640405", 4, 0}, {"0x44643405", 4, 3}, {"0x44647205", 2, 7}, {"nonsense", 7, 7}, {"  0x4464 ", 4, 4},
    };
    for (const auto& c : cases) {
        const EdsReader eds = readText(connectionSection({entry(c.params, "20 04 24 01 2C 65 2C 66")}));
        ASSERT_EQ(eds.connectionList.size(), 1u);
        EXPECT_EQ(eds.connectionList[0].DimHeaderOT, c.ot) << c.params;
        EXPECT_EQ(eds.connectionList[0].DimHeaderTO, c.to) << c.params;
    }

    const EdsReader eds =
        readText(connectionSection({"0x1,0x44640405,,,,,,,, ,  Param9 , Assem7 , \"Owner, main\" ,\"Help; text\", "
                                    "\"20 04 24 01 2C 65 2C 66\";"}));
    ASSERT_EQ(eds.connectionList.size(), 1u);
    const EdsConnection& d = eds.connectionList[0];
    EXPECT_EQ(d.ConnIndex, 1);
    EXPECT_EQ(d.TargetConfSize, "Param9");
    EXPECT_EQ(d.TargetConfFormat, "Assem7");
    EXPECT_EQ(d.ConnName, "\"Owner, main\"");
    EXPECT_EQ(d.HelpStr, "\"Help; text\"");
    // Fewer than 15 fields: no connection.
    EXPECT_TRUE(readText(connectionSection({"0x1,0x44640405,,,,,,,,,,,\"a\",\"20 04 24 01 2C 65 2C 66\";"}))
                    .connectionList.empty());
}

TEST(EdsReader, EntriesOverSeveralLines)
{
    const std::string text =
        "[Device]\n"
        "VendCode = 1;\n"
        "[Connection Manager]\n"
        "Revision = 1;\n"
        "Connection1 =\n"
        "   0x04010002,   $ trigger\n"
        "   0x44640405,\n"
        "   ,,Assem100,\n"
        "   ,,Assem101,\n"
        "   ,,\n"
        "   10,Assem151,\n"
        "   \"Exclusive Owner\",\n"
        "   \"\",\n"
        "   \"20 04 24 97 2C 96 2C 64\";\n"
        "Object_Name = \"ignored\";\n"
        "Connection2 = 0x01010002, 0x44640305,,,,,,,,,,,\"Split\",\"\",\n"
        "   \"20 04 24 97 2C 98\"\n" // joined without the blank: 982C is no byte
        "   \"2C 64\";\n"
        "Connection3 = 0x01010002, 0x44640305,,,,,,,,,,,\"Listen\",\"\",\n"
        "   \"20 04 24 97 2C 9\"\n" // split inside a byte: joined back to 98
        "   \"8 2C 64\";\n"
        "[Capacity]\n"
        "Connection3 = 0x01010002, 0x44640305,,,,,,,,,,,\"After\",\"\",\"20 04 24 01 2C 01 2C 02\";\n";
    const EdsReader eds = readText(text);
    ASSERT_EQ(eds.connectionList.size(), 2u);
    EXPECT_EQ(eds.VendCode, 1);
    EXPECT_EQ(eds.connectionList[0].ConnName, "\"Exclusive Owner\"");
    EXPECT_EQ(eds.connectionList[0].TargetConfSize, "10");
    EXPECT_EQ(eds.connectionList[0].TargetConfFormat, "Assem151");
    EXPECT_EQ(eds.connectionList[0].ConnPointTO, 100u);
    EXPECT_EQ(eds.connectionList[1].ConnIndex, 2);
    EXPECT_EQ(eds.connectionList[1].DimHeaderOT, 3);
    EXPECT_EQ(eds.connectionList[1].ConnPointOT, 0x98u);
    EXPECT_EQ(eds.connectionList[1].ConnName, "\"Listen\"");
    EXPECT_EQ(eds.connectionList[1].ConnPointTO, 100u);
}

TEST(EdsReader, FilesAsMakersWriteThem)
{
    test::TempDir dir;
    // Byte-order mark, Windows-1252 name, lone CR line ends, and a missing file.
    const std::string body = "[Device]\rVendCode = 7;\r[Connection Manager]\rConnection1 = " +
                             entry("0x44640405", "20 04 24 01 2C 65 2C 66", "\"Ventil \xE4\"") + "\r";
    test::writeFile(dir.file("cp1252.eds"), body);
    test::writeFile(dir.file("bom.eds"), "\xEF\xBB\xBF" + body);
    EdsReader eds;
    eds.readEdsFile(dir.file("cp1252.eds"));
    ASSERT_EQ(eds.connectionList.size(), 1u);
    EXPECT_EQ(eds.connectionList[0].ConnName, "\"Ventil \xC3\xA4\"");
    eds.readEdsFile(dir.file("bom.eds"));
    EXPECT_EQ(eds.VendCode, 7);
    ASSERT_EQ(eds.connectionList.size(), 1u);
    // Each reading forgets the previous one.
    eds.readEdsFile(dir.file("missing.eds"));
    EXPECT_EQ(eds.VendCode, 0);
    EXPECT_TRUE(eds.connectionList.empty());
}

TEST(EdsReader, WhatIsThereButIsNoRegularFileIsRefusedNotTakenAsMissing)
{
    // A pipe would block the reading or give bytes without end, a folder or a loop of links
    // holds no connections: each is said in one line, while only a missing file reads as none.
    test::TempDir dir;
    ASSERT_EQ(::mkfifo(dir.file("pipe.eds").c_str(), 0644), 0);
    std::filesystem::create_directory(dir.file("folder.eds"));
    std::filesystem::create_symlink("loop.eds", dir.file("loop.eds"));
    for (const auto& [name, reason] :
         std::vector<std::pair<std::string, std::string>>{{"pipe.eds", "not a regular file"},
                                                          {"folder.eds", "not a regular file"},
                                                          {"loop.eds", "Too many levels of symbolic links"}}) {
        EdsReader eds;
        try {
            eds.readEdsFile(dir.file(name));
            ADD_FAILURE() << name << " was read as an EDS file";
        } catch (const FileError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(dir.file(name)), std::string::npos) << what;
            EXPECT_NE(what.find(reason), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
        EXPECT_THROW(EdsText::readFile(dir.file(name)), FileError) << name;
    }
    EXPECT_EQ(EdsText::readFile(dir.file("missing.eds")).size(), 0u);
}

namespace
{

struct RealFile
{
    const char* name;
    size_t connections;
    uint16_t vend, type, code;
    uint8_t maj, min;
    size_t probe; // index of the connection checked below
    uint32_t instOT, cpOT, instTO, cpTO;
    uint8_t headerOT, headerTO;
    const char* format;
};

// Worked out from the files. Connection points chosen by a parameter ("2C [Param14]") take the
// parameter's default value: the vision sensor lists 19 connections (none without them), the
// modular I/O blocks 22 and 95 (12 and 19 without), the netX device 3 (0 without).
const RealFile kRealFiles[] = {
    {"AGSweeney__EthernetIP-Scale__ESP32P4_OPENER__file_object_data.eds", 3, 55512, 43, 1, 1, 1, 0, 151, 150, 151, 100,
     4, 0, "Assem151"},
    {"EIPStackGroup__OpENer__opener_sample_app.eds", 3, 1, 12, 65001, 2, 3, 2, 151, 153, 151, 100, 3, 0, ""},
    {"Hilscher-North-America__EIP-FI-X90__EIS_V5_EXTENDED_CONFIG_DEMO.eds", 3, 12, 14, 31, 1, 1, 1, 102, 192, 102, 101,
     3, 0, "Assem102"},
    {"JonasFernandezGITHUB__SICK-Inspector-Ethernet-IP-guide__InspectorPI50_Kamera.eds", 19, 808, 12, 131, 1, 1, 1, 1,
     100, 1, 103, 4, 0, ""},
    {"KamWisa__ABB_Mitsubishi-PLC-Interface-Configuration-via-EtherNetIP__ENIP_FA.eds", 5, 75, 12, 28, 2, 5, 1, 5, 3, 5,
     100, 3, 0, ""},
    {"ME-Catalyst__iodd-manager__55514_MVK_ME_FDI6_FDO2_DIO4_IOL2_M12L_5P.eds", 22, 640, 35, 55514, 1, 2, 1, 769, 199,
     769, 770, 5, 5, "Assem769"},
    {"ME-Catalyst__iodd-manager__55544_MVK_ME_DIO12_DIO4_IOL4_4P_V1_15.eds", 95, 640, 7, 55544, 1, 15, 0, 172, 140, 172,
     100, 4, 0, "Assem172"},
    {"ME-Catalyst__iodd-manager__56525_Cube67_EIP_BN.eds", 1, 640, 12, 56525, 1, 1, 0, 128, 112, 128, 100, 4, 0,
     "Assem128"},
    {"ME-Catalyst__iodd-manager__Cube67_BNEIP_56535_V2_06.eds", 1, 640, 12, 56535, 2, 6, 0, 128, 112, 128, 100, 4, 0,
     "Assem128"},
    {"ME-Catalyst__iodd-manager__STBNIC2212.eds", 6, 243, 12, 2213, 2, 1, 0, 3, 254, 3, 101, 3, 0, ""},
    {"ME-Catalyst__iodd-manager__TM221_Generic.eds", 3, 243, 14, 4099, 1, 4, 0, 3, 150, 3, 198, 4, 3, ""},
    {"omidbimo__eds_pie__netx.eds", 3, 283, 12, 297, 1, 1, 1, 1, 192, 1, 101, 3, 4, ""},
};

} // namespace

TEST(EdsReader, RealFiles)
{
    size_t seen = 0;
    for (const RealFile& f : kRealFiles) {
        const std::string path = std::string(QX_TEST_FIXTURES) + "/eds/" + f.name;
        ASSERT_TRUE(fileExists(path)) << path;
        ++seen;
        EdsReader eds;
        eds.readEdsFile(path);
        EXPECT_EQ(eds.VendCode, f.vend) << f.name;
        EXPECT_EQ(eds.ProdType, f.type) << f.name;
        EXPECT_EQ(eds.ProdCode, f.code) << f.name;
        EXPECT_EQ(eds.MajRev, f.maj) << f.name;
        EXPECT_EQ(eds.MinRev, f.min) << f.name;
        ASSERT_EQ(eds.connectionList.size(), f.connections) << f.name;
        for (size_t k = 0; k < eds.connectionList.size(); ++k)
            EXPECT_EQ(eds.connectionList[k].ConnIndex, static_cast<int32_t>(k + 1));
        if (f.connections == 0)
            continue;
        const EdsConnection& c = eds.connectionList[f.probe];
        EXPECT_EQ(c.InstanceOT, f.instOT) << f.name;
        EXPECT_EQ(c.ConnPointOT, f.cpOT) << f.name;
        EXPECT_EQ(c.InstanceTO, f.instTO) << f.name;
        EXPECT_EQ(c.ConnPointTO, f.cpTO) << f.name;
        EXPECT_EQ(c.DimHeaderOT, f.headerOT) << f.name;
        EXPECT_EQ(c.DimHeaderTO, f.headerTO) << f.name;
        EXPECT_EQ(c.TargetConfFormat, f.format) << f.name;
    }
    // Every file of the folder is in the table.
    size_t files = 0;
    for (const auto& e : std::filesystem::directory_iterator(std::string(QX_TEST_FIXTURES) + "/eds"))
        files += e.path().extension() == ".eds";
    EXPECT_EQ(files, seen);
}

// The data sizes of the real files' connections, as each file declares them: a number in the
// entry, the default of the parameter it names, or the size of the assembly it names.
TEST(EdsReader, DataSizesOfRealFiles)
{
    struct SizeCase
    {
        const char* file;
        size_t connection;
        const char* prodName;
        std::optional<uint32_t> ot;
        std::optional<uint32_t> to;
    };
    const SizeCase cases[] = {
        {"EIPStackGroup__OpENer__opener_sample_app.eds", 0, "OpENer PC", 32, 32},     // both from assemblies
        {"EIPStackGroup__OpENer__opener_sample_app.eds", 1, "OpENer PC", 0, 32},      // numbers
        {"ME-Catalyst__iodd-manager__TM221_Generic.eds", 1, "TM221_Generic", 40, 40}, // parameters
        {"JonasFernandezGITHUB__SICK-Inspector-Ethernet-IP-guide__InspectorPI50_Kamera.eds", 0, "InspectorPI50", 32,
         36},
        {"Hilscher-North-America__EIP-FI-X90__EIS_V5_EXTENDED_CONFIG_DEMO.eds", 0, "Factory Interface", 8, 8},
        {"ME-Catalyst__iodd-manager__55544_MVK_ME_DIO12_DIO4_IOL4_4P_V1_15.eds", 0, "MVK-ME DIO12 DIO4/IOL4 4P", 2, 10},
        // A safety connection names no assembly for one direction: nothing is known there.
        {"ME-Catalyst__iodd-manager__55514_MVK_ME_FDI6_FDO2_DIO4_IOL2_M12L_5P.eds", 0,
         "MVK ME FDI6 FDO2 DIO4 IOL2 M12L", 1, std::nullopt},
    };
    for (const SizeCase& c : cases) {
        SCOPED_TRACE(std::string(c.file) + " connection " + std::to_string(c.connection + 1));
        EdsReader eds;
        eds.readEdsFile(std::string(QX_TEST_FIXTURES) + "/eds/" + c.file);
        ASSERT_GT(eds.connectionList.size(), c.connection);
        EXPECT_EQ(eds.ProdName, c.prodName);
        const EdsConnection& conn = eds.connectionList[c.connection];
        EXPECT_EQ(conn.DataSizeOT, c.ot);
        EXPECT_EQ(conn.DataSizeTO, c.to);
    }
}

// The rules of the sizes on small files: an assembly without a size counts its members' bits,
// a parameter gives its default, anything the file does not resolve stays unknown.
TEST(EdsReader, DataSizesFromEntriesParametersAndAssemblies)
{
    auto sizes = [](const std::string& ot, const std::string& to, const std::string& sections) {
        const std::string text = "[Device]\nProdName = \"  Valve \"\"X\"\" \";\n" + sections +
                                 "[Connection Manager]\nConnection1 = 0x1,0x44640405,," + ot + ",," + to +
                                 ",,,,,\"Owner\",\"\",\"20 04 24 05 2C 96 2C 64\";\n";
        EdsReader eds;
        eds.readConnections(prepareEdsLines(text));
        EXPECT_EQ(eds.connectionList.size(), 1u);
        return eds.connectionList.empty()
                   ? std::make_pair(std::optional<uint32_t>(), std::optional<uint32_t>())
                   : std::make_pair(eds.connectionList[0].DataSizeOT, eds.connectionList[0].DataSizeTO);
    };
    using P = std::pair<std::optional<uint32_t>, std::optional<uint32_t>>;
    const std::string assemblies = "[Assembly]\nAssem1 = \"a\",\"\",,,,,8,Param1,4,,12,;\n"
                                   "Assem2 = \"b\",\"\",6,,,,8,Param1;\nAssem3 = \"c\",\"\",,,,,8,Assem2;\n";
    const std::string params = "[Params]\nParam1 = 0,,,0,0xC7,2,\"Size\",\"\",\"\",0,500,0x1F4,,,,,,,,,0;\n"
                               "Param2 = 0,,,0,0xC7,2,\"Size\",\"\",\"\",0,500,70000,,,,,,,,,0;\n";
    EXPECT_EQ(sizes("16,", "0x10,", ""), (P{16, 16}));
    EXPECT_EQ(sizes(",Assem1", ",Assem2", assemblies), (P{3, 6})) << "24 bits, then the size field";
    EXPECT_EQ(sizes(",Assem3", ",Assem9", assemblies), (P{1, std::nullopt}))
        << "a member counts its bits, whatever it names";
    EXPECT_EQ(sizes("Param1,", "Param2,", params), (P{500, std::nullopt})) << "70000 is past a connection's size";
    EXPECT_EQ(sizes("Param7,Assem2", "-1,", params + assemblies), (P{std::nullopt, std::nullopt}));
    EXPECT_EQ(sizes(",", ",", ""), (P{std::nullopt, std::nullopt}));

    EdsReader eds;
    eds.readConnections(prepareEdsLines("[Device]\nProdName = \"  Valve \";\n"));
    EXPECT_EQ(eds.ProdName, "Valve");
    EXPECT_EQ(edsDisplayText(" \"Exclusive Owner \" "), "Exclusive Owner");
    EXPECT_EQ(edsDisplayText("\""), "\"");
    EXPECT_EQ(edsDisplayText("plain"), "plain");
}

TEST(EdsReader, TruncatedFilesNeverCrash)
{
    for (const RealFile& f : kRealFiles) {
        const std::string text = decodeTextFile(readFileBytes(std::string(QX_TEST_FIXTURES) + "/eds/" + f.name));
        size_t full = 0;
        // Cuts at many places, also inside entries, quotes and paths.
        const size_t step = std::max<size_t>(1, text.size() / 97);
        for (size_t cut = 0; cut <= text.size(); cut += step) {
            const EdsReader eds = readText(text.substr(0, cut));
            EXPECT_LE(eds.connectionList.size(), f.connections + 1) << f.name << " cut at " << cut;
            full = eds.connectionList.size();
        }
        EXPECT_LE(full, f.connections);
        EXPECT_EQ(readText(text).connectionList.size(), f.connections);
    }
}

TEST(EdsReader, LineViewsFollowTheLineRules)
{
    // The views into one buffer give exactly the lines of the rules, split and prepared one by
    // one: every line ending, blanks, comments, empty lines, and every real file.
    auto reference = [](const std::string& text) {
        std::vector<std::string> lines = splitLines(text);
        for (std::string& l : lines) {
            l = trim(l);
            const size_t dollar = l.find('$');
            if (dollar != std::string::npos)
                l = trim(l.substr(0, dollar));
        }
        return lines;
    };
    std::vector<std::string> texts = {
        "",
        "a",
        "a\r\nb\nc\rd",
        "a\n\rb\r\r\n\n",
        "  \t x = 1; $ note\r\n$ all comment\r\n  \"q $ in quotes\" \n\x01y\x7f\n",
        std::string("lone\r"),
        "[Params]\n\n\nParam1 = 1;",
    };
    for (const auto& e : std::filesystem::directory_iterator(std::string(QX_TEST_FIXTURES) + "/eds"))
        if (e.path().extension() == ".eds")
            texts.push_back(decodeTextFile(readFileBytes(e.path().string())));
    for (const std::string& t : texts)
        EXPECT_EQ(prepareEdsLines(t), reference(t)) << t.substr(0, 40);
}

TEST(EdsReader, ManyLinesInBoundedMemory)
{
    // 16 MB of line ends, as a damaged disk might give: read without a string per line, within
    // four times the input plus 64 MB, measured in a child process of its own. AddressSanitizer's
    // shadow memory makes any such figure meaningless, so sanitizer builds leave it out.
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "peak memory is not measured under AddressSanitizer";
#endif
    test::TempDir dir;
    const std::string path = dir.file("newlines.eds");
    const size_t size = 16u << 20;
    test::writeFile(path, "[Device]\n[Connection Manager]\n" + std::string(size, '\n'));
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        EdsReader eds;
        eds.readEdsFile(path);
        ConfigDescription tc;
        tc.Format = "Assem1";
        decodeTargetConf(tc, *eds.Text, '.');
        _exit(eds.connectionList.empty() && tc.ListParamObject.empty() ? 0 : 3);
    }
    int status = 0;
    rusage usage{};
    ASSERT_EQ(wait4(child, &status, 0, &usage), child);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
    const long peakKiB = usage.ru_maxrss;
    EXPECT_LT(peakKiB, static_cast<long>((4 * size + (64u << 20)) / 1024)) << peakKiB << " KiB";
}

// The default RPI of a connection: the T>O field first, else the O>T one, each a number of
// microseconds or a parameter whose default value is one.
TEST(EdsReader, DefaultRpiFromEntriesAndParameters)
{
    auto rpi = [](const std::string& ot, const std::string& to, const std::string& sections) {
        const std::string text = sections + "[Connection Manager]\nConnection1 = 0x1,0x44640405," + ot + ",16,," + to +
                                 ",16,,,,,,\"Owner\",\"\",\"20 04 24 05 2C 96 2C 64\";\n";
        EdsReader eds;
        eds.readConnections(prepareEdsLines(text));
        EXPECT_EQ(eds.connectionList.size(), 1u);
        return eds.connectionList.empty() ? std::optional<uint32_t>() : eds.connectionList[0].DefaultRpiUs;
    };
    // An RPI parameter: minimum 1000, maximum 3200000, default 20000 (microseconds); one whose
    // default is 0, and one whose default is past 32 bits.
    const std::string params = "[Params]\nParam1 = 0,,,0,0xC8,4,\"RPI\",\"us\",\"\",1000,3200000,20000,,,,,,,,,0;\n"
                               "Param2 = 0,,,0,0xC8,4,\"RPI\",\"us\",\"\",0,0,0,,,,,,,,,0;\n"
                               "Param3 = 0,,,0,0xC8,4,\"RPI\",\"us\",\"\",0,0,5000000000,,,,,,,,,0;\n";
    EXPECT_EQ(rpi("10000", "2500", ""), 2500u) << "T>O first";
    EXPECT_EQ(rpi("10000", "", ""), 10000u) << "else O>T";
    EXPECT_EQ(rpi("Param1", "Param1", params), 20000u);
    EXPECT_EQ(rpi("", "Param1", params), 20000u);
    EXPECT_EQ(rpi("Param1", "Param2", params), 20000u) << "a default of 0 is no RPI";
    EXPECT_EQ(rpi("", "Param3", params), std::nullopt) << "past 32 bits";
    EXPECT_EQ(rpi("", "Param9", params), std::nullopt) << "a parameter the file lacks";
    EXPECT_EQ(rpi("", "", ""), std::nullopt);
    EXPECT_EQ(rpi("-5", "x", ""), std::nullopt);
}

// The names [Device] gives the vendor and the device type, as written, without quotes.
TEST(EdsReader, VendorAndTypeNames)
{
    const EdsReader eds = readText("[Device]\nVendName = \" Trelmo Srl \";\nProdTypeStr = \"Generic Device\";"
                                   "\nProdType = 12;\n[Other]\nVendName = \"Later\";\n");
    EXPECT_EQ(eds.VendName, "Trelmo Srl");
    EXPECT_EQ(eds.ProdTypeStr, "Generic Device");
    EXPECT_EQ(eds.ProdType, 12);
    const EdsReader none = readText("[Device]\nVendCode = 1;\n");
    EXPECT_EQ(none.VendName, "");
    EXPECT_EQ(none.ProdTypeStr, "");
}
