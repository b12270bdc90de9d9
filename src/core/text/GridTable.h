#pragma once

#include "text/TextId.h"

#include <string>
#include <vector>

namespace qx
{

// What kind of editor a grid column has. Only the check-box kind changes what the row operations
// do: a free row may still hold a check box's state, so those cells never make a row "in use".
enum class CellEditor {
    Fixed, // column 0: row numbers, never edited nor moved
    Text,
    CheckBox,     // "Y" / "N"
    DropDown,     // editable drop-down with fixed items
    CellDropDown, // a drop-down whose items depend on the cell
};

// The cell texts of an editor's grid: row 0 holds the titles, column 0 is the fixed column; the
// data columns are 1 .. N. The number of rows and columns never changes.
class GridTable
{
public:
    GridTable(int rowCount, std::vector<CellEditor> columnEditors);

    int rowCount() const { return static_cast<int>(m_cells.size()); }
    int columnCount() const { return static_cast<int>(m_editors.size()); }
    int dataColumnCount() const { return columnCount() - 1; }
    CellEditor editor(int column) const { return m_editors.at(column); }
    const std::vector<CellEditor>& editors() const { return m_editors; }

    const std::string& cell(int row, int column) const { return m_cells.at(row).at(column); }
    void setCell(int row, int column, std::string text) { m_cells.at(row).at(column) = std::move(text); }

    // Texts of the data columns 1 .. N of a row, in column order.
    std::vector<std::string> rowTexts(int row) const;

private:
    std::vector<CellEditor> m_editors;
    std::vector<std::vector<std::string>> m_cells;
};

// Grid_Delete_Row: the rows below r move up by one, the last row becomes empty.
void Grid_Delete_Row(GridTable& grid, int row);

// Grid_Insert_Row: the rows from r down move one place down (the last row's content is lost) and
// row r becomes empty; with checkFirst its column 1 receives "Y".
void Grid_Insert_Row(GridTable& grid, int row, bool checkFirst);

// Grid_Copy_Row: copiedRow (the program-wide Copied_Row) receives the data cells of row r.
void Grid_Copy_Row(const GridTable& grid, int row, std::vector<std::string>& copiedRow);

// The first half of Grid_Paste_Row: what stands between a paste and the target row. The caller
// shows the error (NothingCopied, WrongColumnCount) or asks the question (RowInUse) and then
// performs the paste with Grid_Paste_Row.
enum class PasteVerdict {
    NothingCopied,    // TextId::ErrorPasteNothingCopied
    WrongColumnCount, // TextId::ErrorPasteWrongColumns: the row was copied from a grid with another number of columns
    RowInUse,         // TextId::AskOverwriteRow: ask before overwriting
    Free,
};
// The text-table entry of the verdict's message; TextId{} (entry 0) for Free.
TextId pasteVerdictEntry(PasteVerdict verdict);

// A row is in use when a data cell whose column is not a check box holds more than blanks.
// texts[k - 1] is column k; editors[k] is column k's editor (column 0 included).
bool rowInUse(const std::vector<std::string>& texts, const std::vector<CellEditor>& editors);

PasteVerdict pasteVerdict(bool copied, const std::vector<std::string>& copiedRow,
                          const std::vector<std::string>& targetTexts, const std::vector<CellEditor>& editors);
PasteVerdict Grid_Paste_Check(const GridTable& grid, int row, bool copied, const std::vector<std::string>& copiedRow);

// The second half: writes copiedRow into the data columns of row r. copiedRow must hold N texts
// (Grid_Paste_Check said so); it is not emptied, so one copy can be pasted many times.
void Grid_Paste_Row(GridTable& grid, int row, const std::vector<std::string>& copiedRow);

// Grid_Enter_Jump: where the cursor goes after a key. rowCount counts the title row; the data
// rows are 1 .. rowCount - 1. With the preference on, Enter is always swallowed; it moves only
// from a data cell (row and column above 0).
inline constexpr int kEnterKey = 13;
struct EnterJump
{
    bool swallowed = false;
    bool moves = false;
    int row = 0;
    int column = 0;
};
EnterJump Grid_Enter_Jump(bool enableJumpFieldTables, int key, int row, int column, int visibleColumnCount,
                          int rowCount);

// Grid_DblClick_AutoSize: whether a double click on (row, column) fits the column to its widest
// text - only on a title (row 0) and only with the preference on.
bool Grid_DblClick_AutoSize(bool doubleClickAutoSize, int row);

} // namespace qx
