#include "TestUtil.h"

#include "eip/EdsAssembly.h"
#include "eip/EdsImport.h"

#include <gtest/gtest.h>

using namespace qx;

namespace
{

EdsReader identity(uint16_t vend, uint16_t type, uint16_t code, uint8_t maj, uint8_t min)
{
    EdsReader eds;
    eds.VendCode = vend;
    eds.ProdType = type;
    eds.ProdCode = code;
    eds.MajRev = maj;
    eds.MinRev = min;
    return eds;
}

EdsConnection connection(uint8_t headerOT, uint8_t headerTO, const std::string& format = "",
                         const std::string& size = "")
{
    EdsConnection c;
    c.ConnIndex = 1;
    c.InstanceOT = 151;
    c.ConnPointOT = 150;
    c.InstanceTO = 152;
    c.ConnPointTO = 100;
    c.DimHeaderOT = headerOT;
    c.DimHeaderTO = headerTO;
    c.TargetConfFormat = format;
    c.TargetConfSize = size;
    return c;
}

} // namespace

TEST(EdsImport, ElectronicKey)
{
    EXPECT_EQ(electronicKeyText(identity(1, 12, 34, 2, 1)), "0x01, 0x00, 0x0C, 0x00, 0x22, 0x00, 0x82, 0x01");
    EXPECT_EQ(electronicKeyText(identity(0xABCD, 0x0102, 0xFFFF, 200, 255)),
              "0xCD, 0xAB, 0x02, 0x01, 0xFF, 0xFF, 0x148, 0xFF");
    EXPECT_EQ(electronicKeyText(identity(0, 0, 0, 0, 1)), "0x00, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x01");
    EXPECT_EQ(electronicKeyText(identity(0, 0, 0, 0, 0)), "");
}

TEST(EdsImport, FreeRow)
{
    RulesTable rules;
    EXPECT_EQ(findFreeRow(rules), 0);
    rules[0].texts[AttrIpAddress] = "10.0.0.1";
    rules[1].texts[AttrIpAddress] = "  ";
    rules[1].texts[AttrInstanceTO] = "5"; // an instance alone makes the row taken
    rules[2].texts[AttrIpAddress] = " \t";
    EXPECT_EQ(findFreeRow(rules), 2);
    for (ConnectionRule& r : rules)
        r.texts[AttrInstanceTO] = "1";
    EXPECT_EQ(findFreeRow(rules), -1);
}

TEST(EdsImport, CopiedTexts)
{
    struct Case
    {
        uint8_t ot, to;
        const char* textOT;
        const char* textTO;
    } cases[] = {{4, 0, "Default", "Default"}, {0, 4, "0", "4"}, {3, 7, "3", "7"}};
    for (const auto& c : cases) {
        ConnectionRule rule;
        rule.texts[AttrElectronicKey] = "typed";
        rule.texts[AttrDataSegment] = "0x01";
        rule.texts[AttrMnemonic] = "kept";
        rule.texts[AttrEnableDataSegment] = "Y";
        rule.config = ConfigDescription{};
        importConnection(rule, identity(0, 0, 0, 0, 0), connection(c.ot, c.to), "x.eds", '.');
        EXPECT_EQ(rule.texts[AttrInstanceOT], "151");
        EXPECT_EQ(rule.texts[AttrConnectionPointOT], "150");
        EXPECT_EQ(rule.texts[AttrInstanceTO], "152");
        EXPECT_EQ(rule.texts[AttrConnectionPointTO], "100");
        EXPECT_EQ(rule.texts[AttrDimHeaderOT], c.textOT);
        EXPECT_EQ(rule.texts[AttrDimHeaderTO], c.textTO);
        // All-zero identity keeps the key; no format empties the segment and drops the description.
        EXPECT_EQ(rule.texts[AttrElectronicKey], "typed");
        EXPECT_EQ(rule.texts[AttrDataSegment], "");
        EXPECT_FALSE(rule.config.has_value());
        EXPECT_EQ(rule.texts[AttrMnemonic], "kept");
        EXPECT_EQ(rule.texts[AttrEnableDataSegment], "Y");
        EXPECT_EQ(rule.texts[AttrEnable], "Y");
    }
}

// The sizes the file declares fill the empty cells of the data areas, from byte 0; the product
// and connection names fill an empty Mnemonic. Typed cells stay, the flags stay.
TEST(EdsImport, SizesAndNamesFillTheEmptyCells)
{
    EdsReader eds = identity(1, 12, 34, 2, 1);
    eds.ProdName = "Valve Island";
    EdsConnection conn = connection(4, 0);
    conn.ConnName = "\"Exclusive Owner \"";
    conn.DataSizeTO = 36;
    conn.DataSizeOT = 0;

    ConnectionRule rule;
    importConnection(rule, eds, conn, "x.eds", '.');
    EXPECT_EQ(rule.texts[AttrStartInput], "0");
    EXPECT_EQ(rule.texts[AttrNumInput], "36");
    EXPECT_EQ(rule.texts[AttrStartOutput], "0");
    EXPECT_EQ(rule.texts[AttrNumOutput], "0");
    EXPECT_EQ(rule.texts[AttrMnemonic], "Valve Island - Exclusive Owner");
    EXPECT_EQ(rule.edsSizeTO, "36");
    EXPECT_EQ(rule.edsSizeOT, "0");
    EXPECT_EQ(rule.texts[AttrEnable], "Y");
    EXPECT_EQ(rule.texts[AttrEnableElectronicKey], "");
    EXPECT_EQ(rule.texts[AttrEnableDataSegment], "");
    EXPECT_EQ(rule.texts[AttrTimePoll], "");

    ConnectionRule typed;
    typed.texts[AttrStartInput] = "2";
    typed.texts[AttrNumInput] = " ";
    typed.texts[AttrNumOutput] = "4";
    typed.texts[AttrMnemonic] = "pump";
    importConnection(typed, eds, conn, "x.eds", '.');
    EXPECT_EQ(typed.texts[AttrStartInput], "2");
    EXPECT_EQ(typed.texts[AttrNumInput], "36"); // a blank cell counts as empty
    EXPECT_EQ(typed.texts[AttrStartOutput], "0");
    EXPECT_EQ(typed.texts[AttrNumOutput], "4");
    EXPECT_EQ(typed.texts[AttrMnemonic], "pump");

    // A connection whose sizes the file does not say: the cells stay empty, and a row imported
    // again forgets the sizes of its earlier connection.
    EdsConnection unknown = connection(4, 0);
    unknown.ConnName = "\"\"";
    importConnection(rule, eds, unknown, "x.eds", '.');
    EXPECT_EQ(rule.edsSizeTO, "");
    EXPECT_EQ(rule.edsSizeOT, "");
    ConnectionRule fresh;
    importConnection(fresh, eds, unknown, "x.eds", '.');
    EXPECT_EQ(fresh.texts[AttrStartInput], "");
    EXPECT_EQ(fresh.texts[AttrNumInput], "");
    EXPECT_EQ(fresh.texts[AttrMnemonic], "Valve Island");
    eds.ProdName.clear();
    EXPECT_EQ(importMnemonic(eds, conn), "Exclusive Owner");
}

// Time_Poll, where the cell is empty, from the connection's default RPI, rounded up to whole
// milliseconds; a typed poll time stays, and a connection without an RPI leaves the cell empty.
TEST(EdsImport, TimePollFromTheDefaultRpi)
{
    const std::pair<uint32_t, const char*> rounding[] = {
        {1, "1"}, {999, "1"}, {1000, "1"}, {1001, "2"}, {2500, "3"}, {20000, "20"}, {4294967295u, "4294968"}};
    for (const auto& [us, ms] : rounding)
        EXPECT_EQ(timePollText(us), ms) << us;

    const EdsReader eds = identity(1, 12, 34, 2, 1);
    EdsConnection conn = connection(4, 0);
    conn.DefaultRpiUs = 2500;
    ConnectionRule rule;
    importConnection(rule, eds, conn, "x.eds", '.');
    EXPECT_EQ(rule.texts[AttrTimePoll], "3");
    ConnectionRule typed;
    typed.texts[AttrTimePoll] = "50";
    importConnection(typed, eds, conn, "x.eds", '.');
    EXPECT_EQ(typed.texts[AttrTimePoll], "50");
    ConnectionRule blank;
    blank.texts[AttrTimePoll] = "  ";
    importConnection(blank, eds, conn, "x.eds", '.');
    EXPECT_EQ(blank.texts[AttrTimePoll], "3");
    conn.DefaultRpiUs.reset();
    ConnectionRule without;
    importConnection(without, eds, conn, "x.eds", '.');
    EXPECT_EQ(without.texts[AttrTimePoll], "");
}

// The key of a device's own identity reads as the key of an EDS file of that identity.
TEST(EdsImport, ElectronicKeyOfAnIdentity)
{
    EXPECT_EQ(electronicKeyText(0x0123, 12, 0x0456, 2, 7), electronicKeyText(identity(0x0123, 12, 0x0456, 2, 7)));
    EXPECT_EQ(electronicKeyText(0x0123, 12, 0x0456, 2, 7), "0x23, 0x01, 0x0C, 0x00, 0x56, 0x04, 0x82, 0x07");
    EXPECT_EQ(electronicKeyText(0, 0, 0, 0, 0), "");
}

TEST(EdsImport, DescriptionAndErrorPath)
{
    test::TempDir dir;
    const std::string eds = dir.file("dev.eds");
    test::writeFile(eds, "[Assembly]\n"
                         "Assem5 = \"Cfg\",\"\",24,,,,16,Param1,8,Param2;\n"
                         "Assem6 = \"Bad\",\"\",8,,,,8,Param9;\n"
                         "[Params]\n"
                         "Param1 = 0,,,0,0xC7,2,\"Speed\",\"\",\"\",0,1000,500,,,,,,,,,0;\n"
                         "Param2 = 0,,,0,0xC6,1,\"Mode\",\"\",\"\",0,3,3,,,,,,,,,0;\n");
    ConnectionRule rule;
    importConnection(rule, identity(1, 12, 34, 2, 1), connection(4, 0, "Assem5", "4"), eds, '.');
    ASSERT_TRUE(rule.config.has_value());
    EXPECT_EQ(rule.config->FileName, eds);
    EXPECT_EQ(rule.config->Format, "Assem5");
    EXPECT_EQ(rule.config->Size, "4");
    EXPECT_EQ(rule.config->ListParamObject.size(), 2u);
    EXPECT_EQ(rule.texts[AttrDataSegment], "0xF4,0x01,0x03,0x00");
    EXPECT_EQ(rule.texts[AttrElectronicKey], "0x01, 0x00, 0x0C, 0x00, 0x22, 0x00, 0x82, 0x01");

    // A description that cannot be completed: the error reaches the caller, the copied texts and
    // the key stay, the segment is empty and the old description is gone.
    EXPECT_THROW(importConnection(rule, identity(3, 0, 0, 0, 0), connection(2, 5, "Assem6", "4"), eds, '.'), EdsError);
    EXPECT_EQ(rule.texts[AttrDimHeaderOT], "2");
    EXPECT_EQ(rule.texts[AttrDimHeaderTO], "5");
    EXPECT_EQ(rule.texts[AttrElectronicKey], "0x03, 0x00, 0x00, 0x00, 0x00, 0x00, 0x80, 0x00");
    EXPECT_EQ(rule.texts[AttrDataSegment], "");
    EXPECT_FALSE(rule.config.has_value());

    // A format that names no entry: a description without members, only the padding.
    importConnection(rule, identity(0, 0, 0, 0, 0), connection(4, 0, "Assem77", "2"), eds, '.');
    ASSERT_TRUE(rule.config.has_value());
    EXPECT_TRUE(rule.config->ListParamObject.empty());
    EXPECT_EQ(rule.texts[AttrDataSegment], "0x00,0x00");
}

TEST(EdsImport, OneReadingForConnectionsAndDescription)
{
    // The description comes from the same reading as the connections: a file changed or gone
    // after the chooser read it does not change what is imported.
    test::TempDir dir;
    const std::string path = dir.file("device.eds");
    const std::string source = std::string(QX_TEST_FIXTURES) + "/eds/EIPStackGroup__OpENer__opener_sample_app.eds";
    test::writeFile(path, readFileBytes(source));
    EdsReader eds;
    eds.readEdsFile(path);
    ASSERT_TRUE(eds.Text);
    ASSERT_EQ(eds.connectionList.size(), 3u);
    EdsConnection conn = eds.connectionList[0];
    conn.TargetConfFormat = "Assem151";
    conn.TargetConfSize = "10";
    test::writeFile(path, "");
    ConnectionRule rule;
    importConnection(rule, eds, conn, path, '.');
    ASSERT_TRUE(rule.config.has_value());
    EXPECT_EQ(rule.config->ListParamObject.size(), 10u);
    EXPECT_EQ(rule.config->FileName, path);
    EXPECT_EQ(rule.text(AttrDataSegment), "0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00");
}
