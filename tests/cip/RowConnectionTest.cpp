#include "CipTestUtil.h"

#include <gtest/gtest.h>

using namespace qx;
using namespace qx::cip;
using namespace qx::cip::test;

TEST(RowConnection, ConnectionPathsFromTheRow)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<RuleAttr, std::string>> attrs;
        std::vector<uint8_t> path;
    };
    const std::vector<Case> cases = {
        // The defaults of the image compiler: configuration instance 1, O->T 101, T->O 100.
        {"defaults", {}, {0x20, 0x04, 0x24, 0x01, 0x2C, 0x65, 0x2C, 0x64}},
        {"a T->O instance of its own",
         {{AttrInstanceTO, "5"}},
         {0x20, 0x04, 0x24, 0x01, 0x2C, 0x65, 0x24, 0x05, 0x2C, 0x64}},
        {"numbers past 255 in the 16-bit form",
         {{AttrInstanceOT, "300"}, {AttrInstanceTO, "300"}, {AttrConnectionPointTO, "0x1234"}},
         {0x20, 0x04, 0x25, 0x00, 0x2C, 0x01, 0x2C, 0x65, 0x2D, 0x00, 0x34, 0x12}},
        {"key and data segment, the odd data padded to a whole word",
         {{AttrEnableElectronicKey, " y "},
          {AttrElectronicKey, "1,0,12,0,34,0,0x81,2"},
          {AttrEnableDataSegment, "Y"},
          {AttrDataSegment, "1,2,3"}},
         {0x34, 0x04, 1,    0,    12,   0,    34,   0,    0x81, 2, 0x20, 0x04,
          0x24, 0x01, 0x2C, 0x65, 0x2C, 0x64, 0x80, 0x02, 1,    2, 3,    0}},
        {"key and data segment not enabled",
         {{AttrElectronicKey, "1,0,12,0,34,0,1,2"}, {AttrDataSegment, "1"}},
         {0x20, 0x04, 0x24, 0x01, 0x2C, 0x65, 0x2C, 0x64}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RulesFileRow row = fileRow({{AttrIpAddress, "127.0.0.1"}});
        for (const auto& [a, v] : c.attrs)
            row.attrs[a] = v;
        EXPECT_EQ(connectionPath(rowConnection(row, 1)), c.path);
    }
}

TEST(RowConnection, HeaderCodesAndWireSizes)
{
    struct Case
    {
        std::optional<std::string> to, ot;
        RealTimeFormat formatTO, formatOT;
        uint16_t wireTO, wireOT; // for 10 data bytes each way
    };
    const std::vector<Case> cases = {
        {std::nullopt, std::nullopt, RealTimeFormat::Modeless, RealTimeFormat::RunIdleHeader, 12, 16},
        {"DEFAULT", "default", RealTimeFormat::Modeless, RealTimeFormat::RunIdleHeader, 12, 16},
        {"", "", RealTimeFormat::Modeless, RealTimeFormat::RunIdleHeader, 12, 16},
        {"4", "0", RealTimeFormat::RunIdleHeader, RealTimeFormat::Modeless, 16, 12},
        {"9", "2", RealTimeFormat::ZeroLength, RealTimeFormat::Heartbeat, 12, 12}, // 9 AND 7 is 1
    };
    for (const Case& c : cases) {
        RulesFileRow row = fileRow({{AttrIpAddress, "127.0.0.1"}});
        row.attrs[AttrDimHeaderTO] = c.to;
        row.attrs[AttrDimHeaderOT] = c.ot;
        const RowConnection rc = rowConnection(row, 1);
        EXPECT_EQ(rc.formatTO, c.formatTO);
        EXPECT_EQ(rc.formatOT, c.formatOT);
        EXPECT_EQ(wireSizeTO(rc, 10), c.wireTO);
        EXPECT_EQ(wireSizeOT(rc, 10), c.wireOT);
        EXPECT_EQ(dataSizeTO(rc, c.wireTO), 10);
        EXPECT_EQ(dataSizeOT(rc, c.wireOT), 10);
    }
}

TEST(RowConnection, OnlyPlainDeviceAddressesAreContacted)
{
    for (const auto& [text, ok] : std::vector<std::pair<std::string, bool>>{{"192.168.0.10", true},
                                                                            {" 127.0.0.9 ", true},
                                                                            {"10.1.2", false},
                                                                            {"192.168.0.10.7", false},
                                                                            {"192.168.000.010", true},
                                                                            {"192.168.0.256", false},
                                                                            {"0x7f.0.0.1", false},
                                                                            {"224.0.0.1", false},
                                                                            {"255.255.255.255", false},
                                                                            {"0.0.0.0", false},
                                                                            {"", false}}) {
        const RowConnection c = rowConnection(fileRow({{AttrIpAddress, text}}), 1);
        EXPECT_EQ(c.ipv4.has_value(), ok) << text;
    }
}

TEST(RowConnection, EnabledRowsOrTheOneAsked)
{
    std::vector<RulesFileRow> rows = {fileRow({{AttrIpAddress, "127.0.0.1"}}),
                                      fileRow({{AttrIpAddress, "127.0.0.2"}, {AttrEnable, "N"}}),
                                      fileRow({{AttrIpAddress, "127.0.0.3"}, {AttrEnable, " y"}})};
    rows[1].attrs[AttrEnable] = "N";
    const auto enabled = rowConnections(rows);
    ASSERT_EQ(enabled.size(), 2u);
    EXPECT_EQ(enabled[0].row, 1);
    EXPECT_EQ(enabled[1].row, 3);
    const auto second = rowConnections(rows, 2);
    ASSERT_EQ(second.size(), 1u);
    EXPECT_EQ(second[0].address, "127.0.0.2");

    // The editor's table gives the same connections as the file.
    RulesTable table;
    table[0].texts[AttrIpAddress] = "127.0.0.1";
    table[0].texts[AttrNumInput] = "4";
    table[0].texts[AttrDimHeaderOT] = "Default";
    table[1].texts[AttrEnable] = "N";
    for (int i = 2; i < kRuleCount; ++i)
        table[i].texts[AttrEnable] = "N";
    const auto fromTable = rowConnections(table);
    ASSERT_EQ(fromTable.size(), 1u);
    EXPECT_EQ(fromTable[0].numInput, 4);
    EXPECT_EQ(fromTable[0].rpiMs, 1000u);
    EXPECT_EQ(fromTable[0].formatOT, RealTimeFormat::RunIdleHeader);
}

TEST(CipTexts, StatusMessagesCarryTheCodesBeforeTheWords)
{
    const TextTable t = englishTexts();
    EXPECT_EQ(statusMessage(0x01, 0x012F, t),
              "0x01/0x012F Connection failure: Inconsistent application path combination");
    EXPECT_EQ(statusMessage(0x05, std::nullopt, t), "0x05 Path destination unknown");
    EXPECT_EQ(statusMessage(0x01, 0x0999, t), "0x01/0x0999 Connection failure: unknown status");
    EXPECT_EQ(statusMessage(0x08, 0x0001, t), "0x08/0x0001 Service not supported");
    EXPECT_EQ(statusMessage(0x77, std::nullopt, t), "0x77 unknown status");
    EXPECT_EQ(verdictText(Verdict::Accepted, t), "Accepted");
    EXPECT_EQ(verdictText(Verdict::Refused, t), "Refused");
    EXPECT_EQ(verdictText(Verdict::Unreachable, t), "Unreachable");
    EXPECT_EQ(verdictText(Verdict::DoesNotFit, t), "Does not fit");
    // The whole table of the Connection Manager: every code has its own words.
    std::set<std::string> seen;
    for (uint16_t code : {0x0100, 0x0103, 0x0106, 0x0107, 0x0108, 0x0109, 0x0110, 0x0132, 0x0203, 0x0207,
                          0x0301, 0x0306, 0x0311, 0x0312, 0x0315, 0x031F, 0x0800, 0x0814, 0x0916, 0x091B}) {
        const std::string& text = extendedStatusText(code, t);
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_TRUE(seen.insert(text).second) << text;
    }
    EXPECT_TRUE(extendedStatusText(0x0101, t).empty());
    EXPECT_EQ(generalStatusText(0x2C, t), "Attribute not gettable");
    EXPECT_TRUE(generalStatusText(0x2D, t).empty());
}
