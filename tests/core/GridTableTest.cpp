#include "text/GridTable.h"

#include <gtest/gtest.h>

using namespace qx;

namespace
{

// A grid of 1 title row + dataRows, columns: fixed, check box, text, text, check box.
GridTable makeGrid(int dataRows)
{
    GridTable g(dataRows + 1, {CellEditor::Fixed, CellEditor::CheckBox, CellEditor::Text, CellEditor::DropDown,
                               CellEditor::CheckBox});
    for (int c = 0; c < g.columnCount(); ++c)
        g.setCell(0, c, "T" + std::to_string(c));
    for (int r = 1; r <= dataRows; ++r) {
        g.setCell(r, 0, std::to_string(r));
        for (int c = 1; c < g.columnCount(); ++c)
            g.setCell(r, c, "r" + std::to_string(r) + "c" + std::to_string(c));
    }
    return g;
}

// Column 1..N texts of each data row joined with '|', rows separated by ';'.
std::string dump(const GridTable& g)
{
    std::string s;
    for (int r = 1; r < g.rowCount(); ++r) {
        if (r > 1)
            s += ";";
        for (int c = 1; c < g.columnCount(); ++c)
            s += (c > 1 ? "|" : "") + g.cell(r, c);
    }
    return s;
}

} // namespace

TEST(GridTable, DeleteAndInsertKeepTitlesAndFixedColumn)
{
    struct Case
    {
        const char* name;
        int dataRows;
        bool insert;
        int row;
        bool checkFirst;
        std::string expected;
    };
    const Case cases[] = {
        {"delete first", 3, false, 1, false, "r2c1|r2c2|r2c3|r2c4;r3c1|r3c2|r3c3|r3c4;|||"},
        {"delete middle", 3, false, 2, false, "r1c1|r1c2|r1c3|r1c4;r3c1|r3c2|r3c3|r3c4;|||"},
        {"delete last only empties it", 3, false, 3, false, "r1c1|r1c2|r1c3|r1c4;r2c1|r2c2|r2c3|r2c4;|||"},
        {"delete the only row", 1, false, 1, false, "|||"},
        {"insert first pushes the last out", 3, true, 1, false, "|||;r1c1|r1c2|r1c3|r1c4;r2c1|r2c2|r2c3|r2c4"},
        {"insert first, checked", 3, true, 1, true, "Y|||;r1c1|r1c2|r1c3|r1c4;r2c1|r2c2|r2c3|r2c4"},
        {"insert at last empties it", 3, true, 3, true, "r1c1|r1c2|r1c3|r1c4;r2c1|r2c2|r2c3|r2c4;Y|||"},
        {"insert into the only row", 1, true, 1, false, "|||"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        GridTable g = makeGrid(c.dataRows);
        if (c.insert)
            Grid_Insert_Row(g, c.row, c.checkFirst);
        else
            Grid_Delete_Row(g, c.row);
        EXPECT_EQ(dump(g), c.expected);
        for (int col = 0; col < g.columnCount(); ++col)
            EXPECT_EQ(g.cell(0, col), "T" + std::to_string(col));
        for (int r = 1; r < g.rowCount(); ++r)
            EXPECT_EQ(g.cell(r, 0), std::to_string(r));
    }
}

TEST(GridTable, CopyThenPasteIntoSeveralRows)
{
    GridTable g = makeGrid(3);
    std::vector<std::string> copied{"old"};
    Grid_Copy_Row(g, 2, copied);
    EXPECT_EQ(copied, (std::vector<std::string>{"r2c1", "r2c2", "r2c3", "r2c4"}));
    Grid_Paste_Row(g, 1, copied);
    Grid_Paste_Row(g, 3, copied);
    EXPECT_EQ(copied.size(), 4u); // pasting does not use the copy up
    EXPECT_EQ(dump(g), "r2c1|r2c2|r2c3|r2c4;r2c1|r2c2|r2c3|r2c4;r2c1|r2c2|r2c3|r2c4");
    EXPECT_EQ(g.cell(1, 0), "1");
}

TEST(GridTable, PasteVerdicts)
{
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
        GridTable g = makeGrid(2);
        for (int k = 1; k <= 4; ++k)
            g.setCell(2, k, c.target[static_cast<size_t>(k - 1)]);
        const PasteVerdict v = Grid_Paste_Check(g, 2, c.copied, c.copiedRow);
        EXPECT_EQ(v, c.expected);
        EXPECT_EQ(static_cast<int>(pasteVerdictEntry(v)), c.entry);
    }
}

TEST(GridTable, PasteOfAnUnfittingRowIsRefused)
{
    GridTable g = makeGrid(2);
    EXPECT_THROW(Grid_Paste_Row(g, 1, {"a", "b"}), std::invalid_argument);
    EXPECT_EQ(g.cell(1, 1), "r1c1");
}

TEST(GridTable, EnterJump)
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
        const EnterJump j = Grid_Enter_Jump(c.enabled, c.key, c.row, c.column, 4, 4);
        EXPECT_EQ(j.swallowed, c.expected.swallowed);
        EXPECT_EQ(j.moves, c.expected.moves);
        if (j.moves) {
            EXPECT_EQ(j.row, c.expected.row);
            EXPECT_EQ(j.column, c.expected.column);
        }
    }
}

TEST(GridTable, DoubleClickAutoSizeOnlyOnTitlesWithThePreference)
{
    EXPECT_TRUE(Grid_DblClick_AutoSize(true, 0));
    EXPECT_FALSE(Grid_DblClick_AutoSize(true, 1));
    EXPECT_FALSE(Grid_DblClick_AutoSize(false, 0));
}
