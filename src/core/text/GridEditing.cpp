#include "text/GridEditing.h"

#include "common/Strings.h"

namespace qx
{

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

EnterJump enterJumpTarget(bool enableJumpFieldTables, int key, int row, int column, int visibleColumnCount,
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

bool doubleClickAutoSizes(bool doubleClickAutoSize, int row)
{
    return doubleClickAutoSize && row == 0;
}

} // namespace qx
