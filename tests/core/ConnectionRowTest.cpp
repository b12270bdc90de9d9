#include "eip/ConnectionRow.h"
#include "eip/RulesFile.h"

#include <gtest/gtest.h>

using namespace qx;

namespace
{

std::optional<Ipv4Address> ip(uint8_t a, uint8_t b, uint8_t c, uint8_t d)
{
    return Ipv4Address{{a, b, c, d}};
}

ConnectionRule validRule()
{
    ConnectionRule r;
    r.texts[Attr_Enable] = "Y";
    r.texts[Attr_IP_Address] = "127.0.0.9";
    for (RuleAttr a : {Attr_Start_Input, Attr_Num_Input, Attr_Start_Output, Attr_Num_Output})
        r.texts[a] = "4";
    r.texts[Attr_Time_Poll] = "100";
    r.texts[Attr_Instance_T_O] = "101";
    r.texts[Attr_Connection_Point_T_O] = "102";
    r.texts[Attr_Instance_O_T] = "150";
    r.texts[Attr_Connection_Point_O_T] = "151";
    r.texts[Attr_Dim_Header_T_O] = "Default";
    r.texts[Attr_Dim_Header_O_T] = "Default";
    return r;
}

} // namespace

TEST(ConnectionRowReaders, AddressForms)
{
    const struct
    {
        const char* text;
        std::optional<Ipv4Address> address;
    } cases[] = {
        {"192.168.1.25", ip(192, 168, 1, 25)},
        {"192.168.1.25 ", ip(192, 168, 1, 25)}, // blanks around the text and its parts are dropped
        {" 192 . 168 . 1 . 25", ip(192, 168, 1, 25)},
        {"\t10.0.0.1\r\n", ip(10, 0, 0, 1)},
        {"+127.0.0.9", ip(127, 0, 0, 9)},
        {"127.000.000.009", ip(127, 0, 0, 9)},
        {"127.0.0.09", ip(127, 0, 0, 9)},
        {"-0.0.0.1", ip(0, 0, 0, 1)},
        {"255.255.255.255", ip(255, 255, 255, 255)},
        {"", std::nullopt},
        {"   ", std::nullopt},
        {"127.0.0", std::nullopt},
        {"127.0.0.9.", std::nullopt},
        {"127.0.0.9,", std::nullopt},
        {"127.0.0.9.1", std::nullopt},
        {"127..0.9", std::nullopt},
        {"127.0.0.256", std::nullopt},
        {"-1.0.0.1", std::nullopt},
        {"0x7F.0.0.1", std::nullopt},
        {"$7F.0.0.1", std::nullopt},
        {"\xEF\xBC\x91\x32\x37.0.0.1", std::nullopt}, // a full-width digit one
        {"127.0.0.+", std::nullopt},
        {"localhost", std::nullopt},
    };
    for (const auto& c : cases)
        EXPECT_EQ(readAddressCell(c.text), c.address) << '"' << c.text << '"';
    EXPECT_EQ(ip(127, 0, 0, 9)->value(), 0x7F000009u);
    EXPECT_EQ(Ipv4Address::fromValue(0xC0A80119u).text(), "192.168.1.25");
}

TEST(ConnectionRowReaders, IntegerHeaderCodeByteListAndYesNo)
{
    // The integer text rule: leading blanks, a sign, hexadecimal; nothing after the digits.
    const struct
    {
        const char* text;
        std::optional<int64_t> value;
    } integers[] = {{"12", 12},
                    {" 12", 12},
                    {"+12", 12},
                    {"0x0C", 12},
                    {"$C", 12},
                    {"12 ", std::nullopt},
                    {"12.", std::nullopt},
                    {"12,", std::nullopt},
                    {"-1", std::nullopt},
                    {"65536", std::nullopt},
                    {"", std::nullopt},
                    {"\xEF\xBC\x91", std::nullopt}};
    for (const auto& c : integers)
        EXPECT_EQ(readIntegerCell(c.text, 0, 65535), c.value) << '"' << c.text << '"';

    EXPECT_EQ(readHeaderCodeCell(" dEfAuLt ", 4), 4);
    EXPECT_EQ(readHeaderCodeCell("7", 4), 7);
    EXPECT_EQ(readHeaderCodeCell("8", 4), std::nullopt);
    EXPECT_EQ(readHeaderCodeCell("", 4), std::nullopt);

    using Bytes = std::vector<uint8_t>;
    EXPECT_EQ(readByteListCell("0x01, 2 ,$FF"), (Bytes{1, 2, 255}));
    EXPECT_EQ(readByteListCell("1,2,"), (Bytes{1, 2})); // nothing after the last comma adds no piece
    EXPECT_EQ(readByteListCell("  "), Bytes{});
    EXPECT_EQ(readByteListCell("1,,2"), std::nullopt);
    EXPECT_EQ(readByteListCell(",1"), std::nullopt);
    EXPECT_EQ(readByteListCell("1,256"), std::nullopt);

    EXPECT_TRUE(readYesNoCell("Y"));
    EXPECT_TRUE(readYesNoCell(" y "));
    EXPECT_FALSE(readYesNoCell("N"));
    EXPECT_FALSE(readYesNoCell("Yes"));
}

TEST(ConnectionRow, ValuesOfAValidRule)
{
    ConnectionRule rule = validRule();
    rule.texts[Attr_IP_Address] = "192.168.1.25 ";
    rule.texts[Attr_Dim_Header_O_T] = "2";
    rule.texts[Attr_EnableElectronicKey] = "Y";
    rule.texts[Attr_ElectronicKey] = "1,0,12,0,34,0,1,2";
    rule.texts[Attr_ResetData] = "Y";
    const ConnectionRow r = readConnectionRow(rule, 3);
    EXPECT_TRUE(r.readable());
    EXPECT_EQ(r.row, 3);
    EXPECT_TRUE(r.enabled);
    EXPECT_EQ(r.address, ip(192, 168, 1, 25));
    EXPECT_EQ(r.imageAddress, (std::array<uint8_t, 4>{192, 168, 1, 25}));
    EXPECT_EQ(r.pollTimeMs, 100u);
    EXPECT_EQ(r.connectionPointOT, 151);
    EXPECT_EQ(r.headerCodeTO, 0);
    EXPECT_EQ(r.headerCodeOT, 2);
    EXPECT_EQ(r.electronicKey, (std::vector<uint8_t>{1, 0, 12, 0, 34, 0, 1, 2}));
    EXPECT_FALSE(r.dataSegment);
    EXPECT_EQ(r.imageFlags(), 0x110u);
}

TEST(ConnectionRow, EachFieldCarriesItsOwnError)
{
    const struct
    {
        RuleAttr attr;
        const char* text;
        TextId entry;
    } cases[] = {
        {Attr_IP_Address, "10.1.2", TextId::ErrorRuleIpAddress},
        {Attr_Start_Input, "10 ", TextId::ErrorRuleStartInput},
        {Attr_Num_Output, "65536", TextId::ErrorRuleNumOutput},
        {Attr_Time_Poll, "0", TextId::ErrorRulePollTime},
        {Attr_Connection_Point_O_T, "abc", TextId::ErrorRuleConnPointOT},
        {Attr_Dim_Header_T_O, "", TextId::ErrorRuleDimHeaderTO},
        {Attr_Dim_Header_O_T, "9", TextId::ErrorRuleDimHeaderOT},
    };
    for (const auto& c : cases) {
        ConnectionRule rule = validRule();
        rule.texts[c.attr] = c.text;
        const ConnectionRow r = readConnectionRow(rule, 2);
        ASSERT_EQ(r.errors.size(), 1u) << c.text;
        EXPECT_EQ(r.errors[0], (CellError{c.entry, {}, 2, c.attr})) << c.text;
        EXPECT_EQ(r.error(c.attr), &r.errors[0]);
    }

    // Key and segment are judged only when sent.
    const struct
    {
        RuleAttr enable;
        RuleAttr list;
        const char* text;
        std::optional<TextId> entry;
    } lists[] = {
        {Attr_EnableElectronicKey, Attr_ElectronicKey, " ", TextId::ErrorRuleKeyEmpty},
        {Attr_EnableElectronicKey, Attr_ElectronicKey, "1,2,x", TextId::ErrorRuleKeyByteWrong},
        {Attr_EnableElectronicKey, Attr_ElectronicKey, "1,2,3,4,5,6,7", TextId::ErrorRuleKeyByteCount},
        {Attr_EnableDataSegment, Attr_DataSegment, "", TextId::ErrorRuleSegmentEmpty},
        {Attr_EnableDataSegment, Attr_DataSegment, ",1", TextId::ErrorRuleSegmentByteWrong},
        {Attr_EnableDataSegment, Attr_DataSegment, "1,2,3", std::nullopt},
    };
    for (const auto& c : lists) {
        ConnectionRule rule = validRule();
        rule.texts[c.list] = c.text;
        EXPECT_TRUE(readConnectionRow(rule, 1).readable()) << c.text; // not enabled
        rule.texts[c.enable] = "Y";
        const ConnectionRow r = readConnectionRow(rule, 1);
        if (c.entry) {
            ASSERT_NE(r.error(c.list), nullptr) << c.text;
            EXPECT_EQ(r.error(c.list)->entry, *c.entry) << c.text;
        } else {
            EXPECT_TRUE(r.readable()) << c.text;
        }
    }
    ConnectionRule longSegment = validRule();
    longSegment.texts[Attr_EnableDataSegment] = "Y";
    longSegment.texts[Attr_DataSegment] = "1";
    for (int k = 0; k < 510; ++k)
        longSegment.texts[Attr_DataSegment] += ",1";
    EXPECT_EQ(readConnectionRow(longSegment, 1).error(Attr_DataSegment)->entry, TextId::ErrorRuleSegmentTooLong);
}

TEST(ConnectionRow, FileRowsTakeTheImageDefaultsForMissingCells)
{
    // Every attribute missing but Enable: the image's values, and the numbers do not read (the
    // editor's reader fills them in empty).
    RulesFileRow bare;
    bare.attrs[Attr_Enable] = "Y";
    const ConnectionRow r = readConnectionRow(bare, 4);
    EXPECT_TRUE(r.enabled);
    EXPECT_TRUE(r.addressBlank);
    EXPECT_FALSE(r.address);
    EXPECT_EQ(r.imageAddress, (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(r.pollTimeMs, 1000u);
    EXPECT_EQ(r.instanceTO, 1);
    EXPECT_EQ(r.connectionPointTO, 100);
    EXPECT_EQ(r.instanceOT, 1);
    EXPECT_EQ(r.connectionPointOT, 101);
    EXPECT_EQ(r.imageFlags(), 0x20u);
    EXPECT_EQ(r.errors.size(), 9u);
    EXPECT_EQ(r.firstError()->attr, Attr_Start_Input);
    EXPECT_FALSE(r.error(Attr_Dim_Header_T_O)); // a missing header code is "Default"

    // A text that does not read: the value the image has always taken for it.
    RulesFileRow odd = bare;
    odd.attrs[Attr_IP_Address] = "10.1.2";
    odd.attrs[Attr_Num_Input] = "65537";
    odd.attrs[Attr_Time_Poll] = "abc";
    odd.attrs[Attr_Dim_Header_O_T] = "9";
    odd.attrs[Attr_EnableElectronicKey] = "Y";
    odd.attrs[Attr_ElectronicKey] = "abc, 3";
    const ConnectionRow o = readConnectionRow(odd, 1);
    EXPECT_EQ(o.imageAddress, (std::array<uint8_t, 4>{10, 1, 0, 2}));
    EXPECT_EQ(o.numInput, 1);
    EXPECT_EQ(o.pollTimeMs, 1000u);
    EXPECT_EQ(o.headerCodeOT, 1);
    EXPECT_EQ(o.electronicKey, std::vector<uint8_t>{3});
    for (RuleAttr a : {Attr_IP_Address, Attr_Num_Input, Attr_Time_Poll, Attr_Dim_Header_O_T, Attr_ElectronicKey})
        EXPECT_NE(o.error(a), nullptr) << kRuleAttrNames[a];
}
