#pragma once

#include "common/TextId.h"

#include <string>
#include <vector>

namespace qx
{

// The editing rules the table editors' grids share: the kinds of their columns, the verdict on
// pasting a copied row, where Enter moves the cursor, when a double click fits a column.

// What kind of editor a grid column has. Only the check-box kind changes what the row operations
// do: a free row may still hold a check box's state, so those cells never make a row "in use".
enum class CellEditor {
    Fixed, // column 0: row numbers, never edited nor moved
    Text,
    CheckBox,     // "Y" / "N"
    DropDown,     // editable drop-down with fixed items
    CellDropDown, // a drop-down whose items depend on the cell
};

// What stands between a paste of a copied row and the target row. The caller shows the error
// (NothingCopied, WrongColumnCount) or asks the question (RowInUse) and then pastes the row.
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

// enterJumpTarget: where the cursor goes after a key. rowCount counts the title row; the data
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
EnterJump enterJumpTarget(bool enableJumpFieldTables, int key, int row, int column, int visibleColumnCount,
                          int rowCount);

// doubleClickAutoSizes: whether a double click on (row, column) fits the column to its widest
// text - only on a title (row 0) and only with the preference on.
bool doubleClickAutoSizes(bool doubleClickAutoSize, int row);

} // namespace qx
