#include "eip/RulesCheck.h"

#include "common/Errors.h"
#include "text/TextTable.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qx;

namespace
{

// A rule that passes every check.
ConnectionRule goodRule(const std::string& ip = "192.168.1.10")
{
    ConnectionRule r;
    auto& t = r.texts;
    t[AttrEnable] = "Y";
    t[AttrIpAddress] = ip;
    t[AttrStartInput] = "0";
    t[AttrNumInput] = "10";
    t[AttrStartOutput] = "0";
    t[AttrNumOutput] = "8";
    t[AttrTimePoll] = "100";
    t[AttrInstanceTO] = "1";
    t[AttrConnectionPointTO] = "100";
    t[AttrInstanceOT] = "1";
    t[AttrConnectionPointOT] = "101";
    t[AttrDimHeaderTO] = "Default";
    t[AttrDimHeaderOT] = "Default";
    t[AttrEnableElectronicKey] = "N";
    t[AttrEnableDataSegment] = "N";
    t[AttrResetData] = "N";
    return r;
}

std::string bytes(int n, const std::string& separator = ",")
{
    std::string s;
    for (int i = 0; i < n; ++i)
        s += (i ? separator : "") + std::to_string(i % 256);
    return s;
}

const std::string kImportKey = "0x01, 0x00, 0x0C, 0x00, 0x2A, 0x00, 0x01, 0x02";

} // namespace

TEST(RulesCheck, ByteLists)
{
    struct Case
    {
        const char* text;
        int key;
        int segment;
    };
    const Case cases[] = {
        {"0x01, 0x00, 0x0C, 0x00, 0x2A, 0x00, 0x01, 0x02", -1, -1},
        {"0x01, 0x00, 0x0C, 0x00, 0x2A, 0x00, 0x01, 0x02,", -1, -1}, // a final comma adds no piece
        {"1,2,3,4,5,6,7", 2, -1},
        {"1,2,3,4,5,6,7,8,9", 2, -1},
        {"1,2,3,4,5,6,7,256", 1, 1},
        {",1,2,3,4,5,6,7,8", 1, 1},
        {"1,,2,3,4,5,6,7,8", 1, 1},
        {"$FF, 255 ,0XfF,1,2,3,4,5", -1, -1},
        {"-1,2,3,4,5,6,7,8", 1, 1},
        {"1,2,3,4,5,6,7,a", 1, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(checkKeyBytes(c.text), c.key);
        EXPECT_EQ(checkSegmentBytes(c.text), c.segment);
    }
    EXPECT_EQ(checkSegmentBytes(bytes(510)), -1);
    EXPECT_EQ(checkSegmentBytes(bytes(511)), 2);
    EXPECT_EQ(checkSegmentBytes(bytes(511) + ",300"), 1); // a wrong byte wins over the count
}

TEST(RulesCheck, FirstFailureOfARow)
{
    using Edit = std::function<void(ConnectionRule&)>;
    auto set = [](RuleAttr a, std::string v) -> Edit { return [a, v](ConnectionRule& r) { r.texts[a] = v; }; };
    auto both = [](Edit a, Edit b) -> Edit {
        return [a, b](ConnectionRule& r) {
            a(r);
            b(r);
        };
    };
    struct Case
    {
        const char* name;
        Edit edit;
        int entry; // 0: passes
    };
    const Case cases[] = {
        {"as it is", set(AttrMnemonic, "x"), 0},
        {"three groups", set(AttrIpAddress, "192.168.1"), 832},
        {"last group 256", set(AttrIpAddress, "192.168.1.256"), 832},
        {"address with blanks around", set(AttrIpAddress, " 192.168.1.10 "), 0},
        {"start input in hex", set(AttrStartInput, "0x10"), 0},
        {"start input with a trailing blank", set(AttrStartInput, "10 "), 833},
        {"start input with a leading blank", set(AttrStartInput, " 10"), 0},
        {"start input empty", set(AttrStartInput, ""), 833},
        {"start input 65536", set(AttrStartInput, "65536"), 833},
        {"num input -1", set(AttrNumInput, "-1"), 834},
        {"start output", set(AttrStartOutput, "x"), 835},
        {"num output", set(AttrNumOutput, "70000"), 836},
        {"poll 0", set(AttrTimePoll, "0"), 837},
        {"poll 100000000", set(AttrTimePoll, "100000000"), 0},
        {"poll 100000001", set(AttrTimePoll, "100000001"), 837},
        {"instance T>O", set(AttrInstanceTO, ""), 845},
        {"point T>O", set(AttrConnectionPointTO, "65536"), 851},
        {"instance O>T", set(AttrInstanceOT, "-5"), 846},
        {"point O>T", set(AttrConnectionPointOT, "1.5"), 852},
        {"header default any case with blanks",
         both(set(AttrDimHeaderTO, "  dEfAuLt "), set(AttrDimHeaderOT, "DEFAULT")), 0},
        {"header 7", set(AttrDimHeaderTO, "7"), 0},
        {"header 8", set(AttrDimHeaderTO, "8"), 857},
        {"header T>O empty", set(AttrDimHeaderTO, ""), 857},
        {"header O>T empty", set(AttrDimHeaderOT, ""), 858},
        {"key disabled is not read", set(AttrElectronicKey, "junk"), 0},
        {"key of the import", both(set(AttrEnableElectronicKey, "Y"), set(AttrElectronicKey, kImportKey)), 0},
        {"key with trailing comma", both(set(AttrEnableElectronicKey, "y"), set(AttrElectronicKey, kImportKey + ",")),
         0},
        {"key of 7 bytes", both(set(AttrEnableElectronicKey, "Y"), set(AttrElectronicKey, "1,2,3,4,5,6,7")), 870},
        {"key with 256", both(set(AttrEnableElectronicKey, "Y"), set(AttrElectronicKey, "1,2,3,4,5,6,7,256")), 869},
        {"key enabled and empty", both(set(AttrEnableElectronicKey, "Y"), set(AttrElectronicKey, "  ")), 871},
        {"segment of 510", both(set(AttrEnableDataSegment, "Y"), set(AttrDataSegment, bytes(510))), 0},
        {"segment of 511", both(set(AttrEnableDataSegment, "Y"), set(AttrDataSegment, bytes(511))), 873},
        {"segment blank", both(set(AttrEnableDataSegment, "Y"), set(AttrDataSegment, " ")), 874},
        {"segment leading comma", both(set(AttrEnableDataSegment, "Y"), set(AttrDataSegment, ",1,2")), 872},
        {"first failing column wins", both(set(AttrTimePoll, "0"), set(AttrStartInput, "")), 833},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RulesTable rules;
        rules[0] = goodRule("10.0.0.1");
        rules[1] = goodRule();
        c.edit(rules[1]);
        const auto failure = checkRulesTable(rules, AreaSizes{});
        if (c.entry == 0) {
            EXPECT_FALSE(failure.has_value());
        } else {
            ASSERT_TRUE(failure.has_value());
            EXPECT_EQ(*failure, (RulesFailure{TextId{c.entry}, 2, std::nullopt}));
        }
    }
}

TEST(RulesCheck, WhichRowsAreExamined)
{
    ConnectionRule bad = goodRule();
    bad.texts[AttrTimePoll] = "0";
    {
        // An enabled row without an address ends the examination; nothing after it counts.
        RulesTable rules;
        rules[2] = bad;
        EXPECT_FALSE(checkRulesTable(rules, AreaSizes{}));
        EXPECT_TRUE(rulesCellFaults(rules).empty());
    }
    {
        // A disabled row is neither checked nor counted.
        RulesTable rules;
        rules[0] = goodRule();
        rules[1] = bad;
        rules[1].texts[AttrEnable] = "N";
        rules[1].texts[AttrNumInput] = "1000";
        rules[2] = goodRule();
        EXPECT_FALSE(checkRulesTable(rules, AreaSizes{}));
        EXPECT_EQ(rulesTotals(rules), (RulesTotals{20, 16}));
        // The enable test is trimmed, as the image's is: a row the image holds is checked.
        rules[1].texts[AttrEnable] = " Y";
        EXPECT_EQ(checkRulesTable(rules, AreaSizes{}), (RulesFailure{TextId::ErrorRulePollTime, 2, std::nullopt}));
        EXPECT_EQ(rulesTotals(rules), (RulesTotals{1020, 24}));
    }
    {
        // A lower-case y enables; row 3 fails.
        RulesTable rules;
        rules[0] = goodRule();
        rules[1] = goodRule();
        rules[2] = bad;
        rules[2].texts[AttrEnable] = "y";
        EXPECT_EQ(checkRulesTable(rules, AreaSizes{}), (RulesFailure{TextId{837}, 3, std::nullopt}));
    }
}

// A rule without an address before rules with data ends the file there; when it is enabled the
// check and the totals end there too. The editor says so in words.
TEST(RulesCheck, ARuleWithoutAddressBeforeRulesWithDataIsACut)
{
    TextTable texts;
    texts.defaultTexts();
    RulesTable rules;
    rules[0] = goodRule();
    EXPECT_EQ(rulesCut(rules), std::nullopt);
    rules[2] = goodRule(); // rule 2 stays blank and enabled
    ASSERT_EQ(rulesCut(rules), (RulesCut{2, true}));
    EXPECT_EQ(rulesTotals(rules), (RulesTotals{10, 8})) << "rule 3 is not counted";
    EXPECT_EQ(rulesCutMessage(*rulesCut(rules), texts),
              "Row 2 has no IP Address: the rows after it are not saved or counted");
    rules[1].texts[AttrEnable] = "N";
    ASSERT_EQ(rulesCut(rules), (RulesCut{2, false}));
    EXPECT_EQ(rulesTotals(rules), (RulesTotals{20, 16})) << "past a disabled rule the check goes on";
    EXPECT_EQ(rulesCutMessage(*rulesCut(rules), texts), "Row 2 has no IP Address: the rows after it are not saved");
    rules[1].texts[AttrIpAddress] = "10.0.0.2";
    EXPECT_EQ(rulesCut(rules), std::nullopt);
}

TEST(RulesCheck, Totals)
{
    RulesTable rules;
    rules[0] = goodRule();
    rules[1] = goodRule();
    rules[0].texts[AttrNumInput] = "200";
    rules[1].texts[AttrNumInput] = "100";
    auto failure = checkRulesTable(rules, AreaSizes{});
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, (RulesFailure{TextId{838}, std::nullopt, 244}));
    TextTable texts;
    texts.defaultTexts();
    EXPECT_EQ(rulesFailureMessage(*failure, texts),
              "Error!! The Total Number of Input Bytes must be between 0 and 244");
    EXPECT_EQ(rulesTotals(rules), (RulesTotals{300, 16}));

    // Output sum against fromMaster; the input sum is tested first.
    rules[1].texts[AttrNumInput] = "0";
    rules[0].texts[AttrNumOutput] = "60";
    rules[1].texts[AttrNumOutput] = "5";
    EXPECT_FALSE(checkRulesTable(rules, AreaSizes{200, 65}));
    failure = checkRulesTable(rules, AreaSizes{200, 64});
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, (RulesFailure{TextId{839}, std::nullopt, 64}));
    EXPECT_EQ(rulesFailureMessage(*failure, texts),
              "Error!! The Total Number of Output Bytes must be between 0 and 64");
    EXPECT_EQ(static_cast<int>(checkRulesTable(rules, AreaSizes{199, 64})->entry), 838);
}

TEST(RulesCheck, RowMessageReadsAsTheBox)
{
    TextTable texts;
    texts.defaultTexts();
    EXPECT_EQ(rulesFailureMessage(RulesFailure{TextId{833}, 2, std::nullopt}, texts),
              "Error row 2!! Start Input must be major or equal to 0");
}

TEST(RulesCheck, CellFaultsListEveryRefusedCellOfTheExaminedRows)
{
    RulesTable rules;
    rules[0] = goodRule();
    rules[0].texts[AttrIpAddress] = "1.2.3";
    rules[0].texts[AttrTimePoll] = "0";
    rules[1] = goodRule();
    rules[2] = goodRule();
    rules[2].texts[AttrEnableDataSegment] = "Y";
    rules[2].texts[AttrDataSegment] = ",";
    rules[2].texts[AttrDimHeaderOT] = "9";
    rules[3] = goodRule();
    rules[3].texts[AttrIpAddress] = " ";
    rules[4] = goodRule();
    rules[4].texts[AttrTimePoll] = "0"; // after the row without address: not examined
    const std::vector<RulesCellFault> expected = {
        {1, 2, TextId{832}}, {1, 7, TextId{837}}, {3, 13, TextId{858}}, {3, 17, TextId{872}}};
    EXPECT_EQ(rulesCellFaults(rules), expected);
}

TEST(RulesCheck, SizesFromParGen)
{
    test::TempDir dir;
    const std::string path = dir.file("ParGen.xml");
    struct Case
    {
        const char* name;
        const char* xml; // nullptr: no file
        AreaSizes expected;
    };
    const Case cases[] = {
        {"no file", nullptr, {244, 244}},
        {"both sizes, crossed",
         "<Par_Gen><PROFINET_NB_IN>32</PROFINET_NB_IN><PROFINET_NB_OUT>16</PROFINET_NB_OUT></Par_Gen>",
         {16, 32}},
        {"missing and not a number", "<Par_Gen><PROFINET_NB_IN>x</PROFINET_NB_IN></Par_Gen>", {244, 244}},
        {"hex and leading blanks",
         "<Par_Gen><PROFINET_NB_IN>  0x10</PROFINET_NB_IN><PROFINET_NB_OUT> 8</PROFINET_NB_OUT></Par_Gen>",
         {8, 16}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(path);
        if (c.xml)
            test::writeFile(path, c.xml);
        const AreaSizes s = areaSizesFromFile(path);
        EXPECT_EQ(s.toMaster, c.expected.toMaster);
        EXPECT_EQ(s.fromMaster, c.expected.fromMaster);
    }
    test::writeFile(path, "<Par_Gen><PROFINET_NB_IN>");
    EXPECT_THROW(areaSizesFromFile(path), XmlError);
}

TEST(RulesCheck, ProfinetNbInLimitsTheOutputs)
{
    test::TempDir dir;
    test::writeFile(dir.file("ParGen.xml"),
                    "<Par_Gen><PROFINET_NB_IN>10</PROFINET_NB_IN><PROFINET_NB_OUT>100</PROFINET_NB_OUT></Par_Gen>");
    RulesTable rules;
    rules[0] = goodRule();
    rules[0].texts[AttrNumInput] = "100";
    rules[0].texts[AttrNumOutput] = "11";
    const auto failure = checkRulesTable(rules, areaSizesFromFile(dir.file("ParGen.xml")));
    ASSERT_TRUE(failure);
    EXPECT_EQ(*failure, (RulesFailure{TextId{839}, std::nullopt, 10}));
}
