#include "text/GridEditing.h"

#include <gtest/gtest.h>

using namespace qx;

TEST(GridEditing, PasteVerdicts)
{
    // Columns: fixed, check box, text, drop-down, check box.
    const std::vector<CellEditor> editors{CellEditor::Fixed, CellEditor::CheckBox, CellEditor::Text,
                                          CellEditor::DropDown, CellEditor::CheckBox};
    const std::vector<std::string> four{"a", "b", "c", "d"};
    struct Case
    {
        const char* name;
        bool copied;
        std::vector<std::string> copiedRow;
        std::vector<std::string> target; // columns 1..4 of the target row
        PasteVerdict expected;
        int entry;
    };
    const Case cases[] = {
        {"nothing copied, even with a fitting list", false, four, {"", "", "", ""}, PasteVerdict::NothingCopied, 1102},
        {"copied from a wider grid",
         true,
         {"a", "b", "c", "d", "e"},
         {"", "", "", ""},
         PasteVerdict::WrongColumnCount,
         1101},
        {"copied from a narrower grid", true, {"a"}, {"x", "x", "x", "x"}, PasteVerdict::WrongColumnCount, 1101},
        {"empty target", true, four, {"", "", "", ""}, PasteVerdict::Free, 0},
        {"only check boxes set counts as free", true, four, {"Y", "", "", "N"}, PasteVerdict::Free, 0},
        {"blanks count as empty", true, four, {"", "  \t", " ", ""}, PasteVerdict::Free, 0},
        {"text cell in use", true, four, {"", "10", "", ""}, PasteVerdict::RowInUse, 1100},
        {"drop-down cell in use", true, four, {"N", "", "Default", ""}, PasteVerdict::RowInUse, 1100},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const PasteVerdict v = pasteVerdict(c.copied, c.copiedRow, c.target, editors);
        EXPECT_EQ(v, c.expected);
        EXPECT_EQ(static_cast<int>(pasteVerdictEntry(v)), c.entry);
    }
}

TEST(GridEditing, EnterJump)
{
    // 4 visible columns (0..3), rows 0..3.
    struct Case
    {
        const char* name;
        bool enabled;
        int key;
        int row, column;
        EnterJump expected;
    };
    const Case cases[] = {
        {"preference off keeps the key", false, kEnterKey, 1, 1, {false, false, 0, 0}},
        {"another key keeps its effect", true, 'a', 1, 1, {false, false, 0, 0}},
        {"next column", true, kEnterKey, 2, 1, {true, true, 2, 2}},
        {"last visible column goes to the next row", true, kEnterKey, 2, 3, {true, true, 3, 1}},
        {"bottom right wraps to top left", true, kEnterKey, 3, 3, {true, true, 1, 1}},
        {"beyond the visible columns also wraps", true, kEnterKey, 3, 5, {true, true, 1, 1}},
        {"column 0 is swallowed without moving", true, kEnterKey, 2, 0, {true, false, 0, 0}},
        {"row 0 is swallowed without moving", true, kEnterKey, 0, 2, {true, false, 0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const EnterJump j = enterJumpTarget(c.enabled, c.key, c.row, c.column, 4, 4);
        EXPECT_EQ(j.swallowed, c.expected.swallowed);
        EXPECT_EQ(j.moves, c.expected.moves);
        if (j.moves) {
            EXPECT_EQ(j.row, c.expected.row);
            EXPECT_EQ(j.column, c.expected.column);
        }
    }
}

TEST(GridEditing, DoubleClickAutoSizeOnlyOnTitlesWithThePreference)
{
    EXPECT_TRUE(doubleClickAutoSizes(true, 0));
    EXPECT_FALSE(doubleClickAutoSizes(true, 1));
    EXPECT_FALSE(doubleClickAutoSizes(false, 0));
}
