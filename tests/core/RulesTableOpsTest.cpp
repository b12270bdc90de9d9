#include "eip/RulesTableOps.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

using namespace qx;

namespace
{

// Rule k (1..10) carries "k" in every text and a description named "cfg k".
RulesTable fullTable()
{
    RulesTable rules;
    for (int k = 1; k <= kRuleCount; ++k) {
        auto& r = rules[static_cast<size_t>(k - 1)];
        for (auto& t : r.texts)
            t = std::to_string(k);
        r.texts[AttrEnable] = "Y";
        r.config = ConfigDescription{};
        r.config->FileName = "cfg " + std::to_string(k);
    }
    return rules;
}

// "ip/cfg" of each rule, e.g. "2/cfg 2", "-/-" for an empty rule without description.
std::string dump(const RulesTable& rules)
{
    std::string s;
    for (const auto& r : rules) {
        s += (s.empty() ? "" : " ");
        s += (r.texts[AttrIpAddress].empty() ? "-" : r.texts[AttrIpAddress]) + "/" +
             (r.config ? r.config->FileName : "-");
    }
    return s;
}

} // namespace

TEST(RulesTableOps, DescriptionsMoveWithTheirRows)
{
    struct Case
    {
        const char* name;
        bool insert;
        int row;
        std::string expected;
    };
    const Case cases[] = {
        {"delete 1", false, 1, "2/cfg 2 3/cfg 3 4/cfg 4 5/cfg 5 6/cfg 6 7/cfg 7 8/cfg 8 9/cfg 9 10/cfg 10 -/-"},
        {"delete 10", false, 10, "1/cfg 1 2/cfg 2 3/cfg 3 4/cfg 4 5/cfg 5 6/cfg 6 7/cfg 7 8/cfg 8 9/cfg 9 -/-"},
        {"insert 1", true, 1, "-/- 1/cfg 1 2/cfg 2 3/cfg 3 4/cfg 4 5/cfg 5 6/cfg 6 7/cfg 7 8/cfg 8 9/cfg 9"},
        {"insert 10", true, 10, "1/cfg 1 2/cfg 2 3/cfg 3 4/cfg 4 5/cfg 5 6/cfg 6 7/cfg 7 8/cfg 8 9/cfg 9 -/-"},
        {"insert 4", true, 4, "1/cfg 1 2/cfg 2 3/cfg 3 -/- 4/cfg 4 5/cfg 5 6/cfg 6 7/cfg 7 8/cfg 8 9/cfg 9"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RulesTable rules = fullTable();
        if (c.insert)
            insertRule(rules, c.row);
        else
            deleteRule(rules, c.row);
        EXPECT_EQ(dump(rules), c.expected);
    }
    // The row freed by a delete is blank and enabled, as a new table's rows and an inserted row are.
    RulesTable rules = fullTable();
    deleteRule(rules, 1);
    EXPECT_EQ(rules[9].texts[AttrEnable], "Y");
    for (size_t a = 1; a < RuleAttrCount; ++a)
        EXPECT_EQ(rules[9].texts[a], "");
    EXPECT_FALSE(rules[9].config);
    insertRule(rules, 2);
    EXPECT_EQ(rules[1].texts[AttrEnable], "Y");
    for (size_t a = 1; a < RuleAttrCount; ++a)
        EXPECT_EQ(rules[1].texts[a], "");
}

TEST(RulesTableOps, PasteCopiesTextsAndLeavesTheDescription)
{
    RulesTable rules = fullTable();
    std::vector<std::string> copied;
    copyRule(rules, 3, copied);
    ASSERT_EQ(copied.size(), static_cast<size_t>(RuleAttrCount));
    EXPECT_EQ(copied[AttrEnable], "Y");
    EXPECT_EQ(copied[AttrIpAddress], "3");

    EXPECT_EQ(pasteRuleCheck(rules, 5, false, copied), PasteVerdict::NothingCopied);
    EXPECT_EQ(pasteRuleCheck(rules, 5, true, std::vector<std::string>(5)), PasteVerdict::WrongColumnCount);
    EXPECT_EQ(pasteRuleCheck(rules, 5, true, copied), PasteVerdict::RowInUse);

    // A row whose check boxes only are set is free.
    rules[6] = ConnectionRule{};
    rules[6].texts[AttrEnableDataSegment] = "Y";
    rules[6].texts[AttrResetData] = "N";
    rules[6].texts[AttrMnemonic] = "   ";
    EXPECT_EQ(pasteRuleCheck(rules, 7, true, copied), PasteVerdict::Free);

    pasteRule(rules, 5, copied);
    EXPECT_EQ(rules[4].texts[AttrIpAddress], "3");
    ASSERT_TRUE(rules[4].config);
    EXPECT_EQ(rules[4].config->FileName, "cfg 5");
    EXPECT_EQ(rules[2].config->FileName, "cfg 3");
    // One copy pastes into several rows.
    pasteRule(rules, 8, copied);
    EXPECT_EQ(rules[7].texts[AttrIpAddress], "3");

    // A row copied from another grid is refused and the target stays as it was.
    EXPECT_THROW(pasteRule(rules, 2, {"a", "b"}), std::invalid_argument);
    EXPECT_EQ(rules[1].texts[AttrIpAddress], "2");
}

TEST(RulesTableOps, RowEndingTheWrite)
{
    struct Case
    {
        const char* name;
        std::function<void(RulesTable&)> edit;
        std::optional<int> expected;
    };
    const Case cases[] = {
        {"new table", [](RulesTable&) {}, std::nullopt},
        {"all rows with addresses", [](RulesTable& r) { r = fullTable(); }, std::nullopt},
        {"rows after the gap are empty but checked",
         [](RulesTable& r) {
             r[0].texts[AttrIpAddress] = "1.1.1.1";
             r[3].texts[AttrResetData] = "Y";
         },
         std::nullopt},
        {"data below a blank address",
         [](RulesTable& r) {
             r[0].texts[AttrIpAddress] = "1.1.1.1";
             r[1].texts[AttrIpAddress] = "  ";
             r[5].texts[AttrMnemonic] = "pump";
         },
         2},
        {"data on the gap row itself only", [](RulesTable& r) { r[0].texts[AttrNumInput] = "4"; }, std::nullopt},
        {"a disabled row below with an address",
         [](RulesTable& r) {
             r[9].texts[AttrEnable] = "N";
             r[9].texts[AttrIpAddress] = "1.1.1.1";
         },
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RulesTable rules;
        c.edit(rules);
        EXPECT_EQ(rowEndingTheWrite(rules), c.expected);
    }
}

TEST(RulesTableOps, CellBlocksAreCopiedAndPastedAsASpreadsheetDoes)
{
    RulesTable rules = fullTable();
    // Column 0 (the row number) is never copied; the block starts at column 1.
    const CellBlock copied = copyRuleCells(rules, 2, 3, 0, 2);
    EXPECT_EQ(copied, (CellBlock{{"Y", "2"}, {"Y", "3"}}));
    EXPECT_EQ(copyRuleCells(rules, 10, 12, 19, 25), (CellBlock{{"10"}}));

    // Check-box cells take "Y" for a "Y" in any case, "N" for anything else; the rest is kept as
    // it stands; what falls outside the grid is dropped; the descriptions stay.
    const auto last = pasteRuleCells(rules, 9, 0, {{" y ", "10.0.0.9 ", "x"}, {"maybe", "10.0.0.10"}, {"Y", "lost"}});
    EXPECT_EQ(last, std::make_pair(10, 3));
    EXPECT_EQ(rules[8].texts[AttrEnable], "Y");
    EXPECT_EQ(rules[8].texts[AttrIpAddress], "10.0.0.9 ");
    EXPECT_EQ(rules[8].texts[AttrStartInput], "x");
    EXPECT_EQ(rules[9].texts[AttrEnable], "N");
    EXPECT_EQ(rules[9].texts[AttrIpAddress], "10.0.0.10");
    EXPECT_EQ(rules[9].config->FileName, "cfg 10");
    // Past the last column, past the last row, or above the first: nothing is written.
    EXPECT_EQ(pasteRuleCells(rules, 1, 19, {{"m", "beyond"}}), std::make_pair(1, 19));
    EXPECT_EQ(rules[0].texts[AttrMnemonic], "m");
    EXPECT_EQ(pasteRuleCells(rules, 11, 1, {{"Y"}}), std::make_pair(0, 0));
    EXPECT_EQ(pasteRuleCells(rules, 0, 1, {{"Y"}, {"N"}}), std::make_pair(0, 0));
}
