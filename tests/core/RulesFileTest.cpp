#include "eip/RulesFile.h"

#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "common/TextId.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <stdexcept>

using namespace qx;

namespace
{

ConnectionRule makeRule(const std::string& ip, const std::string& enable = "Y")
{
    ConnectionRule r;
    for (size_t a = 0; a < RuleAttrCount; ++a)
        r.texts[a] = std::string(kRuleAttrNames[a]) + "-v";
    r.texts[AttrEnable] = enable;
    r.texts[AttrIpAddress] = ip;
    return r;
}

ConfigDescription makeConfig()
{
    ConfigDescription c;
    c.FileName = "C:\\EDS\\adapter & co.eds";
    c.Size = "[Param3]";
    c.Format = "Assem151";
    c.aoName = "Config \"A\"";
    c.aoSizeBit = "";
    ConfigMember p;
    p.BitSize = "16";
    p.ParamName = "Param4";
    p.Name = "Mode <x>";
    p.DataSizeByte = 2;
    p.DataType = 0xC7;
    p.Min = -32768;
    p.Max = 9000000000LL;
    p.Default = -1;
    p.Value = 7;
    p.Enum = true;
    p.ListEnum = {{0, "Off"}, {-5, "Minus five"}, {1, ""}};
    p.EnumString = {"Off", "Minus five", ""};
    c.ListParamObject.push_back(p);
    ConfigMember r;
    r.BitSize = "32";
    r.ParamName = "Param5";
    r.Name = "Gain";
    r.DataSizeByte = 4;
    r.DataType = 202;
    r.MinReal = -1.5;
    r.MaxReal = 1E20;
    r.DefaultReal = 0.1;
    r.ValueReal = 1.23456789012346E17;
    c.ListParamObject.push_back(r);
    ConfigMember pad;
    pad.Empty = true;
    pad.BitSize = "8";
    c.ListParamObject.push_back(pad);
    return c;
}

RulesTable readXml(const std::string& xml, char sep = '.')
{
    RulesTable t;
    parseRulesXml(xml, t, sep);
    return t;
}

} // namespace

TEST(RulesFile, WriteReadWriteIsIdenticalWithDescriptions)
{
    for (char sep : {'.', ','}) {
        RulesTable t;
        t[0] = makeRule(" 10.0.0.1 ");
        t[0].config = makeConfig();
        t[1] = makeRule("10.0.0.2", "N");
        t[1].texts[AttrMnemonic] = "tab\there, newline\nand \xC3\xA9";
        t[2] = makeRule("10.0.0.3");
        t[2].config = ConfigDescription{}; // a description without members
        test::TempDir dir;
        const std::string path = dir.file("EtherNetIP_Master_Rules.xml");
        writeRulesFile(path, t, sep);
        const std::string first = test::readFile(path);

        RulesTable back;
        readRulesFile(path, back, sep);
        writeRulesFile(path, back, sep);
        EXPECT_EQ(test::readFile(path), first) << "separator " << sep;

        // What was read is what was written, apart from the padding flag, which is not stored.
        for (int k = 0; k < 3; ++k)
            EXPECT_EQ(back[k].texts, t[k].texts) << k;
        ASSERT_TRUE(back[0].config.has_value());
        const auto& m = back[0].config->ListParamObject;
        ASSERT_EQ(m.size(), 3u);
        EXPECT_EQ(back[0].config->FileName, "C:\\EDS\\adapter & co.eds");
        EXPECT_EQ(back[0].config->aoName, "Config \"A\"");
        EXPECT_EQ(m[0].Max, 9000000000LL);
        EXPECT_EQ(m[0].Min, -32768);
        EXPECT_TRUE(m[0].Enum);
        ASSERT_EQ(m[0].ListEnum.size(), 3u);
        EXPECT_EQ(m[0].ListEnum[1].Value, -5);
        EXPECT_EQ(m[0].EnumString, (std::vector<std::string>{"Off", "Minus five", ""}));
        EXPECT_DOUBLE_EQ(m[1].MinReal, -1.5);
        EXPECT_DOUBLE_EQ(m[1].MaxReal, 1E20);
        EXPECT_DOUBLE_EQ(m[1].DefaultReal, 0.1);
        EXPECT_FALSE(m[2].Empty);
        ASSERT_TRUE(back[2].config.has_value());
        EXPECT_TRUE(back[2].config->ListParamObject.empty());
        EXPECT_FALSE(back[1].config.has_value());
        for (int k = 3; k < kRuleCount; ++k) {
            EXPECT_EQ(back[k].texts[AttrEnable], "Y");
            EXPECT_FALSE(back[k].config.has_value());
        }
    }
}

// The connection's sizes an import keeps with a rule are two attributes after the 19, written
// only when known: a rule without them is written byte for byte as before.
TEST(RulesFile, TheImportedSizesAreOptionalAttributes)
{
    RulesTable t;
    t[0] = makeRule("10.0.0.1");
    t[1] = makeRule("10.0.0.2");
    const std::string without = rulesXml(t, '.');
    EXPECT_EQ(without.find("EDS_Size"), std::string::npos);
    t[1].edsSizeTO = "36";
    t[1].edsSizeOT = "0";
    t[1].config = ConfigDescription{};
    const std::string with = rulesXml(t, '.');
    EXPECT_NE(
        with.find("Mnemonic=\"" + t[1].texts[AttrMnemonic] + "\" EDS_Size_T_O=\"36\" EDS_Size_O_T=\"0\"><TargetCong"),
        std::string::npos)
        << with;
    RulesTable back;
    parseRulesXml(with, back, '.');
    EXPECT_EQ(back[1].edsSizeTO, "36");
    EXPECT_EQ(back[1].edsSizeOT, "0");
    EXPECT_EQ(back[0].edsSizeTO, "");
    EXPECT_EQ(rulesXml(back, '.'), with);
    // Only one of them known: only that one is written.
    back[1].edsSizeOT.clear();
    EXPECT_EQ(rulesXml(back, '.').find("EDS_Size_O_T"), std::string::npos);
    // The rows the image compiler and the map read do not see them as one of the 19.
    const std::vector<RulesFileRow> rows = parseRulesRows(with, '.');
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[1].edsSizeTO, std::optional<std::string>("36"));
    EXPECT_EQ(rows[0].edsSizeTO, std::nullopt);
}

TEST(RulesFile, DocumentShape)
{
    RulesTable t;
    t[0] = ConnectionRule();
    t[0].texts[AttrIpAddress] = "1.2.3.4";
    ConfigDescription c;
    c.FileName = "f";
    ConfigMember p;
    p.Name = "n";
    p.MinReal = 1.5;
    c.ListParamObject.push_back(p);
    t[0].config = c;
    t[1].texts[AttrIpAddress] = "5.6.7.8";
    ConfigDescription empty;
    t[1].config = empty;
    EXPECT_EQ(rulesXml(t, ','),
              "<EtherNetIP_Master_Access>"
              "<row Enable=\"Y\" IP_Address=\"1.2.3.4\" Start_Input=\"\" Num_Input=\"\" Start_Output=\"\" "
              "Num_Output=\"\" Time_Poll=\"\" Instance_T_O=\"\" Connection_Point_T_O=\"\" Instance_O_T=\"\" "
              "Connection_Point_O_T=\"\" Dim_Header_T_O=\"\" Dim_Header_O_T=\"\" EnableElectronicKey=\"\" "
              "ElectronicKey=\"\" EnableDataSegment=\"\" DataSegment=\"\" ResetData=\"\" Mnemonic=\"\">"
              "<TargetCong FileName=\"f\" Size=\"\" Format=\"\" AO_Name=\"\" AO_SizeBit=\"\"><ParamObjects>"
              "<ParamObject BitSize=\"\" ParamName=\"\" Name=\"n\" DataSizeByte=\"0\" DataType=\"0\" Min=\"0\" "
              "Max=\"0\" Default=\"0\" Value=\"0\" MinReal=\"1,5\" MaxReal=\"0\" DefaultReal=\"0\" ValueReal=\"0\" "
              "Enum=\"0\"><EnumList/></ParamObject></ParamObjects></TargetCong></row>"
              "<row Enable=\"Y\" IP_Address=\"5.6.7.8\" Start_Input=\"\" Num_Input=\"\" Start_Output=\"\" "
              "Num_Output=\"\" Time_Poll=\"\" Instance_T_O=\"\" Connection_Point_T_O=\"\" Instance_O_T=\"\" "
              "Connection_Point_O_T=\"\" Dim_Header_T_O=\"\" Dim_Header_O_T=\"\" EnableElectronicKey=\"\" "
              "ElectronicKey=\"\" EnableDataSegment=\"\" DataSegment=\"\" ResetData=\"\" Mnemonic=\"\">"
              "<TargetCong FileName=\"\" Size=\"\" Format=\"\" AO_Name=\"\" AO_SizeBit=\"\"><ParamObjects/>"
              "</TargetCong></row></EtherNetIP_Master_Access><!--SW_VERSION = 1.003-->");
}

TEST(RulesFile, WritingStopsAtTheFirstBlankAddress)
{
    struct Case
    {
        const char* blank;
        size_t rows;
    };
    for (const Case c : {Case{"", 2}, Case{"  ", 2}, Case{"\t", 2}}) {
        RulesTable t;
        for (int k = 0; k < kRuleCount; ++k)
            t[k] = makeRule("10.0.0." + std::to_string(k + 1));
        t[0].texts[AttrEnable] = "N";
        t[2].texts[AttrIpAddress] = c.blank;
        const RulesTable back = readXml(rulesXml(t, '.'));
        EXPECT_EQ(back[0].texts[AttrEnable], "N"); // a disabled rule with an address is written
        EXPECT_EQ(back[1].texts[AttrIpAddress], "10.0.0.2");
        for (int k = 2; k < kRuleCount; ++k) {
            EXPECT_EQ(back[k].texts[AttrIpAddress], "") << k;
            EXPECT_EQ(back[k].texts[AttrEnable], "Y") << k; // untouched, not read
        }
    }
    RulesTable none;
    EXPECT_EQ(rulesXml(none, '.'), "<EtherNetIP_Master_Access/><!--SW_VERSION = 1.003-->");
}

TEST(RulesFile, ReadingDefaultsAndEdgeCases)
{
    // A root without children leaves every rule as it was: enabled, empty.
    for (const char* xml : {"<EtherNetIP_Master_Access/>", "<Anything></Anything><!--x-->",
                            "<EtherNetIP_Master_Access>\n  \n</EtherNetIP_Master_Access>"}) {
        const RulesTable t = readXml(xml);
        for (const ConnectionRule& r : t) {
            EXPECT_EQ(r.texts[AttrEnable], "Y") << xml;
            EXPECT_EQ(r.texts[AttrDimHeaderTO], "") << xml;
            EXPECT_FALSE(r.config.has_value());
        }
    }

    const RulesTable t = readXml("<R>\n  <row IP_Address=\" 1.2.3.4 \" Dim_Header_T_O=\"\"/>\n"
                                 "  <other Enable=\"y\"/>\n</R>");
    struct Expect
    {
        int rule;
        RuleAttr attr;
        const char* text;
    };
    for (const Expect e :
         {Expect{0, AttrEnable, "N"}, Expect{0, AttrIpAddress, " 1.2.3.4 "}, Expect{0, AttrDimHeaderTO, ""},
          Expect{0, AttrDimHeaderOT, "Default"}, Expect{0, AttrEnableElectronicKey, "N"},
          Expect{0, AttrEnableDataSegment, "N"}, Expect{0, AttrResetData, "N"}, Expect{0, AttrTimePoll, ""},
          Expect{1, AttrEnable, "y"}, Expect{1, AttrDimHeaderTO, "Default"}, Expect{2, AttrEnable, "Y"},
          Expect{2, AttrDimHeaderOT, ""}})
        EXPECT_EQ(t[e.rule].texts[e.attr], e.text) << e.rule << " " << kRuleAttrNames[e.attr];
}

TEST(RulesFile, EleventhChildIsIgnored)
{
    std::string xml = "<R>";
    for (int k = 1; k <= 12; ++k)
        xml += "<row IP_Address=\"10.0.0." + std::to_string(k) + "\"/>";
    xml += "</R>";
    const RulesTable t = readXml(xml);
    EXPECT_EQ(t[9].texts[AttrIpAddress], "10.0.0.10");
}

TEST(RulesFile, MemberAttributes)
{
    const std::string xml =
        "<R><row><TargetCong><ParamObjects>"
        "<ParamObject DataSizeByte=\"0x0A\" DataType=\"$CA\" Min=\" -7\" Max=\"0x7FFFFFFFFFFFFFFF\" Default=\"abc\" "
        "Value=\"1.5\" MinReal=\"1,5\" MaxReal=\"2.5\" DefaultReal=\" 1\" ValueReal=\"1E3\" Enum=\" 1\">"
        "<EnumList><Enum Value=\"x3\" Description=\"three\"/><Enum/></EnumList></ParamObject>"
        "<ParamObject Enum=\"1\"/>"
        "<ParamObject Enum=\"yes\"/>"
        "</ParamObjects></TargetCong></row>"
        "<row><TargetCong FileName=\"a.eds\"/></row></R>";
    for (char sep : {'.', ','}) {
        const RulesTable t = readXml(xml, sep);
        ASSERT_TRUE(t[0].config.has_value());
        const ConfigDescription& c = *t[0].config;
        EXPECT_EQ(c.FileName, "");
        ASSERT_EQ(c.ListParamObject.size(), 3u);
        const ConfigMember& p = c.ListParamObject[0];
        EXPECT_EQ(p.DataSizeByte, 10);
        EXPECT_EQ(p.DataType, 202);
        EXPECT_EQ(p.Min, -7);
        EXPECT_EQ(p.Max, INT64_MAX);
        EXPECT_EQ(p.Default, 0);
        EXPECT_EQ(p.Value, 0);
        EXPECT_EQ(p.BitSize, "");
        EXPECT_DOUBLE_EQ(p.MinReal, 1.5); // "," and "." read alike on both systems
        EXPECT_DOUBLE_EQ(p.MaxReal, 2.5);
        EXPECT_DOUBLE_EQ(p.DefaultReal, 0.0);
        EXPECT_DOUBLE_EQ(p.ValueReal, 1000.0);
        EXPECT_FALSE(p.Enum);
        ASSERT_EQ(p.ListEnum.size(), 2u);
        EXPECT_EQ(p.ListEnum[0].Value, 3);
        EXPECT_EQ(p.ListEnum[1].Value, 0);
        EXPECT_EQ(p.ListEnum[1].Description, "");
        EXPECT_EQ(p.EnumString, (std::vector<std::string>{"three", ""}));
        EXPECT_TRUE(c.ListParamObject[1].Enum);
        EXPECT_FALSE(c.ListParamObject[2].Enum);
        ASSERT_TRUE(t[1].config.has_value());
        EXPECT_EQ(t[1].config->FileName, "a.eds");
        EXPECT_TRUE(t[1].config->ListParamObject.empty());
    }
}

TEST(RulesFile, RealsFromASystemWithTheOtherSeparatorKeepTheirValues)
{
    // A file written on a "," system opened on a "." system, and the other way round: the values
    // stay, and the file written back has the reader's separator.
    for (const auto& [writer, reader] : {std::pair{',', '.'}, std::pair{'.', ','}}) {
        RulesTable t;
        t[0] = makeRule("10.0.0.1");
        t[0].config = makeConfig();
        ConfigMember& m = t[0].config->ListParamObject[1];
        m.ValueReal = -2.75;
        m.MaxReal = 1.25E-7;
        const std::string written = rulesXml(t, writer);
        ASSERT_NE(written.find(std::string("ValueReal=\"-2") + writer + "75\""), std::string::npos) << written;

        RulesTable back;
        parseRulesXml(written, back, reader);
        ASSERT_TRUE(back[0].config.has_value());
        const ConfigMember& r = back[0].config->ListParamObject[1];
        EXPECT_DOUBLE_EQ(r.MinReal, -1.5) << writer;
        EXPECT_DOUBLE_EQ(r.MaxReal, 1.25E-7) << writer;
        EXPECT_DOUBLE_EQ(r.DefaultReal, 0.1) << writer;
        EXPECT_DOUBLE_EQ(r.ValueReal, -2.75) << writer;
        EXPECT_EQ(rulesXml(back, reader), rulesXml(t, reader)) << writer;
    }
}

TEST(RulesFile, FileAbsentMalformedAndFailedWrite)
{
    test::TempDir dir;
    const std::string path = dir.file("EtherNetIP_Master_Rules.xml");
    RulesTable t;
    readRulesFile(path, t, '.');
    EXPECT_EQ(t[0].texts[AttrEnable], "Y");

    test::writeFile(path, "<R><row IP_Address=\"1\"></R>");
    EXPECT_THROW(readRulesFile(path, t, '.'), XmlError);

    RulesTable w;
    w[0] = makeRule("10.0.0.1");
    writeRulesFile(path, w, '.');
    const std::string before = test::readFile(path);
    w[0].texts[AttrMnemonic] = "changed";
    {
        ScopedSaveFault fault([] { throw std::runtime_error("disk full"); });
        EXPECT_THROW(writeRulesFile(path, w, '.'), FileError);
    }
    EXPECT_EQ(test::readFile(path), before);
}

TEST(RulesFile, DescriptionsStopAtWhatADataSegmentCarries)
{
    auto file = [](size_t members, size_t entries) {
        std::string x = "<EtherNetIP_Master_Access><row IP_Address=\"10.0.0.1\"/><row IP_Address=\"10.0.0.2\">"
                        "<TargetCong><ParamObjects>";
        for (size_t m = 0; m < members; ++m)
            x += "<ParamObject/>";
        x += "<ParamObject Enum=\"1\"><EnumList>";
        for (size_t e = 0; e < entries; ++e)
            x += "<Enum Value=\"1\"/>";
        return x + "</EnumList></ParamObject></ParamObjects></TargetCong></row></EtherNetIP_Master_Access>";
    };
    struct Case
    {
        size_t members, entries;
        const char* refusal; // nothing when the file reads
    };
    const Case cases[] = {
        {4079, 4096, nullptr},
        {4080, 1, "row 2 describes more than 4080 members"},
        {100000, 0, "row 2 describes more than 4080 members"},
        {0, 4097, "row 2 has an enumeration of more than 4096 entries"},
    };
    for (const Case& c : cases) {
        RulesTable t;
        try {
            parseRulesXml(file(c.members, c.entries), t, '.');
            EXPECT_EQ(c.refusal, nullptr) << c.members << " members were read";
            EXPECT_EQ(t[1].config->ListParamObject.size(), c.members + 1);
            EXPECT_EQ(t[1].config->ListParamObject.back().ListEnum.size(), c.entries);
        } catch (const XmlError& e) {
            ASSERT_NE(c.refusal, nullptr) << e.what();
            EXPECT_NE(std::string(e.what()).find(c.refusal), std::string::npos) << e.what();
            EXPECT_EQ(std::string(e.what()).find('\n'), std::string::npos);
        }
    }
}

TEST(RulesFile, RowsBeyondTheTableCostLittleAndAreBounded)
{
    // The descriptions of rows beyond the tenth are used by nobody (the table has no room for
    // them, the image compiler and the I/O map read only the attributes), so they are not read;
    // the rows themselves end at a limit, as every row costs memory whatever its size in the file.
    std::string x = "<EtherNetIP_Master_Access>";
    for (int k = 1; k <= 12; ++k)
        x += "<row IP_Address=\"10.0.0." + std::to_string(k) +
             "\"><TargetCong FileName=\"a.eds\"><ParamObjects><ParamObject/></ParamObjects></TargetCong></row>";
    const std::vector<RulesFileRow> rows = parseRulesRows(x + "</EtherNetIP_Master_Access>", '.');
    ASSERT_EQ(rows.size(), 12u);
    for (size_t k = 0; k < rows.size(); ++k) {
        EXPECT_EQ(rows[k].attrs[AttrIpAddress], "10.0.0." + std::to_string(k + 1));
        EXPECT_EQ(rows[k].config.has_value(), k < static_cast<size_t>(kRuleCount)) << k;
    }

    auto many = [](size_t n) {
        std::string r = "<R>";
        for (size_t k = 0; k < n; ++k)
            r += "<row/>";
        return r + "</R>";
    };
    EXPECT_EQ(parseRulesRows(many(kMaxRulesRows), '.').size(), kMaxRulesRows);
    try {
        parseRulesRows(many(kMaxRulesRows + 1), '.');
        ADD_FAILURE() << "a row past the limit was read";
    } catch (const XmlError& e) {
        EXPECT_EQ(e.entry(), TextId::ErrorRulesTooManyRows);
        EXPECT_EQ(e.arguments().at(1), std::to_string(kMaxRulesRows + 1));
        EXPECT_EQ(e.arguments().at(2), std::to_string(kMaxRulesRows));
    }
}
