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
    r.texts[AttrEnable] = "Y";
    r.texts[AttrIpAddress] = "127.0.0.9";
    for (RuleAttr a : {AttrStartInput, AttrNumInput, AttrStartOutput, AttrNumOutput})
        r.texts[a] = "4";
    r.texts[AttrTimePoll] = "100";
    r.texts[AttrInstanceTO] = "101";
    r.texts[AttrConnectionPointTO] = "102";
    r.texts[AttrInstanceOT] = "150";
    r.texts[AttrConnectionPointOT] = "151";
    r.texts[AttrDimHeaderTO] = "Default";
    r.texts[AttrDimHeaderOT] = "Default";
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
    rule.texts[AttrIpAddress] = "192.168.1.25 ";
    rule.texts[AttrDimHeaderOT] = "2";
    rule.texts[AttrEnableElectronicKey] = "Y";
    rule.texts[AttrElectronicKey] = "1,0,12,0,34,0,1,2";
    rule.texts[AttrResetData] = "Y";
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
        {AttrIpAddress, "10.1.2", TextId::ErrorRuleIpAddress},
        {AttrStartInput, "10 ", TextId::ErrorRuleStartInput},
        {AttrNumOutput, "65536", TextId::ErrorRuleNumOutput},
        {AttrTimePoll, "0", TextId::ErrorRulePollTime},
        {AttrConnectionPointOT, "abc", TextId::ErrorRuleConnPointOT},
        {AttrDimHeaderTO, "", TextId::ErrorRuleDimHeaderTO},
        {AttrDimHeaderOT, "9", TextId::ErrorRuleDimHeaderOT},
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
        {AttrEnableElectronicKey, AttrElectronicKey, " ", TextId::ErrorRuleKeyEmpty},
        {AttrEnableElectronicKey, AttrElectronicKey, "1,2,x", TextId::ErrorRuleKeyByteWrong},
        {AttrEnableElectronicKey, AttrElectronicKey, "1,2,3,4,5,6,7", TextId::ErrorRuleKeyByteCount},
        {AttrEnableDataSegment, AttrDataSegment, "", TextId::ErrorRuleSegmentEmpty},
        {AttrEnableDataSegment, AttrDataSegment, ",1", TextId::ErrorRuleSegmentByteWrong},
        {AttrEnableDataSegment, AttrDataSegment, "1,2,3", std::nullopt},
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
    longSegment.texts[AttrEnableDataSegment] = "Y";
    longSegment.texts[AttrDataSegment] = "1";
    for (int k = 0; k < 510; ++k)
        longSegment.texts[AttrDataSegment] += ",1";
    EXPECT_EQ(readConnectionRow(longSegment, 1).error(AttrDataSegment)->entry, TextId::ErrorRuleSegmentTooLong);
}

TEST(ConnectionRow, FileRowsTakeTheImageDefaultsForMissingCells)
{
    // Every attribute missing but Enable: the image's values, and the numbers do not read (the
    // editor's reader fills them in empty).
    RulesFileRow bare;
    bare.attrs[AttrEnable] = "Y";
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
    EXPECT_EQ(r.firstError()->attr, AttrStartInput);
    EXPECT_FALSE(r.error(AttrDimHeaderTO)); // a missing header code is "Default"

    // A text that does not read: the value the image has always taken for it.
    RulesFileRow odd = bare;
    odd.attrs[AttrIpAddress] = "10.1.2";
    odd.attrs[AttrNumInput] = "65537";
    odd.attrs[AttrTimePoll] = "abc";
    odd.attrs[AttrDimHeaderOT] = "9";
    odd.attrs[AttrEnableElectronicKey] = "Y";
    odd.attrs[AttrElectronicKey] = "abc, 3";
    const ConnectionRow o = readConnectionRow(odd, 1);
    EXPECT_EQ(o.imageAddress, (std::array<uint8_t, 4>{10, 1, 0, 2}));
    EXPECT_EQ(o.numInput, 1);
    EXPECT_EQ(o.pollTimeMs, 1000u);
    EXPECT_EQ(o.headerCodeOT, 1);
    EXPECT_EQ(o.electronicKey, std::vector<uint8_t>{3});
    for (RuleAttr a : {AttrIpAddress, AttrNumInput, AttrTimePoll, AttrDimHeaderOT, AttrElectronicKey})
        EXPECT_NE(o.error(a), nullptr) << kRuleAttrNames[a];
}
