#include "text/GridTable.h"

#include "common/Strings.h"

#include <stdexcept>

namespace qx
{

GridTable::GridTable(int rowCount, std::vector<CellEditor> columnEditors) : m_editors(std::move(columnEditors))
{
    if (rowCount < 1 || m_editors.empty())
        throw std::invalid_argument("a grid needs its title row and fixed column");
    m_cells.assign(static_cast<size_t>(rowCount), std::vector<std::string>(m_editors.size()));
}

std::vector<std::string> GridTable::rowTexts(int row) const
{
    const auto& cells = m_cells.at(row);
    return {cells.begin() + 1, cells.end()};
}

void Grid_Delete_Row(GridTable& grid, int row)
{
    const int last = grid.rowCount() - 1;
    for (int i = row; i <= last - 1; ++i)
        for (int c = 1; c < grid.columnCount(); ++c)
            grid.setCell(i, c, grid.cell(i + 1, c));
    for (int c = 1; c < grid.columnCount(); ++c)
        grid.setCell(last, c, {});
}

void Grid_Insert_Row(GridTable& grid, int row, bool checkFirst)
{
    for (int i = grid.rowCount() - 2; i >= row; --i)
        for (int c = 1; c < grid.columnCount(); ++c)
            grid.setCell(i + 1, c, grid.cell(i, c));
    for (int c = 1; c < grid.columnCount(); ++c)
        grid.setCell(row, c, {});
    if (checkFirst && grid.columnCount() > 1)
        grid.setCell(row, 1, "Y");
}

void Grid_Copy_Row(const GridTable& grid, int row, std::vector<std::string>& copiedRow)
{
    copiedRow = grid.rowTexts(row);
}

TextId pasteVerdictEntry(PasteVerdict verdict)
{
    switch (verdict) {
    case PasteVerdict::NothingCopied:
        return TextId::ErrorPasteNothingCopied;
    case PasteVerdict::WrongColumnCount:
        return TextId::ErrorPasteWrongColumns;
    case PasteVerdict::RowInUse:
        return TextId::AskOverwriteRow;
    case PasteVerdict::Free:
        break;
    }
    return TextId{};
}

bool rowInUse(const std::vector<std::string>& texts, const std::vector<CellEditor>& editors)
{
    for (size_t k = 1; k <= texts.size(); ++k) {
        if (k < editors.size() && editors[k] == CellEditor::CheckBox)
            continue;
        if (!trim(texts[k - 1]).empty())
            return true;
    }
    return false;
}

PasteVerdict pasteVerdict(bool copied, const std::vector<std::string>& copiedRow,
                          const std::vector<std::string>& targetTexts, const std::vector<CellEditor>& editors)
{
    if (!copied)
        return PasteVerdict::NothingCopied;
    if (copiedRow.size() != targetTexts.size())
        return PasteVerdict::WrongColumnCount;
    return rowInUse(targetTexts, editors) ? PasteVerdict::RowInUse : PasteVerdict::Free;
}

PasteVerdict Grid_Paste_Check(const GridTable& grid, int row, bool copied, const std::vector<std::string>& copiedRow)
{
    return pasteVerdict(copied, copiedRow, grid.rowTexts(row), grid.editors());
}

void Grid_Paste_Row(GridTable& grid, int row, const std::vector<std::string>& copiedRow)
{
    if (static_cast<int>(copiedRow.size()) != grid.dataColumnCount())
        throw std::invalid_argument("the copied row does not fit the grid");
    for (int k = 1; k <= grid.dataColumnCount(); ++k)
        grid.setCell(row, k, copiedRow[static_cast<size_t>(k - 1)]);
}

EnterJump Grid_Enter_Jump(bool enableJumpFieldTables, int key, int row, int column, int visibleColumnCount,
                          int rowCount)
{
    EnterJump jump;
    if (!enableJumpFieldTables || key != kEnterKey)
        return jump;
    jump.swallowed = true;
    if (column > 0 && row > 0) {
        jump.moves = true;
        if (column < visibleColumnCount - 1) {
            jump.row = row;
            jump.column = column + 1;
        } else {
            jump.row = row < rowCount - 1 ? row + 1 : 1;
            jump.column = 1;
        }
    }
    return jump;
}

bool Grid_DblClick_AutoSize(bool doubleClickAutoSize, int row)
{
    return doubleClickAutoSize && row == 0;
}

} // namespace qx
