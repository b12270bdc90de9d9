#include "eip/RulesTableOps.h"

#include "common/Strings.h"

#include <algorithm>
#include <stdexcept>

namespace qx
{

const std::vector<CellEditor>& rulesColumnEditors()
{
    static const std::vector<CellEditor> editors = [] {
        std::vector<CellEditor> e(kRulesGridColumns, CellEditor::Text);
        e[0] = CellEditor::Fixed;
        for (RuleAttr a : {AttrEnable, AttrEnableElectronicKey, AttrEnableDataSegment, AttrResetData})
            e[a + 1] = CellEditor::CheckBox;
        e[AttrDimHeaderTO + 1] = CellEditor::DropDown;
        e[AttrDimHeaderOT + 1] = CellEditor::DropDown;
        return e;
    }();
    return editors;
}

namespace
{

size_t slot(int row)
{
    if (row < 1 || row > kRuleCount)
        throw std::out_of_range("rule row out of range");
    return static_cast<size_t>(row - 1);
}

} // namespace

void deleteRule(RulesTable& rules, int row)
{
    for (size_t k = slot(row); k + 1 < rules.size(); ++k)
        rules[k] = std::move(rules[k + 1]);
    // Enabled like every other blank row, so that an address typed into it counts at once.
    rules.back() = ConnectionRule{};
}

void insertRule(RulesTable& rules, int row)
{
    const size_t first = slot(row);
    for (size_t k = rules.size() - 1; k > first; --k)
        rules[k] = std::move(rules[k - 1]);
    rules[first] = ConnectionRule{}; // enabled, empty, no description
}

std::vector<std::string> ruleRowTexts(const ConnectionRule& rule)
{
    return {rule.texts.begin(), rule.texts.end()};
}

void copyRule(const RulesTable& rules, int row, std::vector<std::string>& copiedRow)
{
    copiedRow = ruleRowTexts(rules[slot(row)]);
}

PasteVerdict pasteRuleCheck(const RulesTable& rules, int row, bool copied, const std::vector<std::string>& copiedRow)
{
    return pasteVerdict(copied, copiedRow, ruleRowTexts(rules[slot(row)]), rulesColumnEditors());
}

void pasteRule(RulesTable& rules, int row, const std::vector<std::string>& copiedRow)
{
    if (copiedRow.size() != RuleAttrCount)
        throw std::invalid_argument("the copied row does not fit the rules grid");
    auto& texts = rules[slot(row)].texts;
    for (size_t k = 0; k < texts.size(); ++k)
        texts[k] = copiedRow[k];
}

std::optional<int> rowEndingTheWrite(const RulesTable& rules)
{
    for (size_t k = 0; k < rules.size(); ++k) {
        if (!trim(rules[k].texts[AttrIpAddress]).empty())
            continue;
        for (size_t j = k + 1; j < rules.size(); ++j)
            if (rowInUse(ruleRowTexts(rules[j]), rulesColumnEditors()))
                return static_cast<int>(k + 1);
        return std::nullopt;
    }
    return std::nullopt;
}

CellBlock copyRuleCells(const RulesTable& rules, int firstRow, int lastRow, int firstColumn, int lastColumn)
{
    CellBlock block;
    firstColumn = std::max(firstColumn, 1);
    for (int r = std::max(firstRow, 1); r <= std::min(lastRow, kRuleCount); ++r) {
        std::vector<std::string> cells;
        for (int c = firstColumn; c <= std::min(lastColumn, kRulesGridColumns - 1); ++c)
            cells.push_back(rules[static_cast<size_t>(r - 1)].texts[static_cast<size_t>(c - 1)]);
        block.push_back(std::move(cells));
    }
    return block;
}

std::pair<int, int> pasteRuleCells(RulesTable& rules, int row, int column, const CellBlock& block)
{
    column = std::max(column, 1);
    int lastRow = 0;
    int lastColumn = 0;
    for (size_t i = 0; i < block.size(); ++i) {
        const int r = row + static_cast<int>(i);
        if (r < 1 || r > kRuleCount)
            break;
        for (size_t j = 0; j < block[i].size(); ++j) {
            const int c = column + static_cast<int>(j);
            if (c >= kRulesGridColumns)
                break;
            std::string text = block[i][j];
            if (rulesColumnEditors()[static_cast<size_t>(c)] == CellEditor::CheckBox)
                text = upperAscii(trim(text)) == "Y" ? "Y" : "N";
            rules[static_cast<size_t>(r - 1)].texts[static_cast<size_t>(c - 1)] = std::move(text);
            lastRow = std::max(lastRow, r);
            lastColumn = std::max(lastColumn, c);
        }
    }
    return {lastRow, lastColumn};
}

} // namespace qx
