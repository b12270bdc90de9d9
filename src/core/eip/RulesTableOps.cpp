#include "eip/RulesTableOps.h"

#include "common/Strings.h"

#include <stdexcept>

namespace qx
{

const std::vector<CellEditor>& rulesColumnEditors()
{
    static const std::vector<CellEditor> editors = [] {
        std::vector<CellEditor> e(kRulesGridColumns, CellEditor::Text);
        e[0] = CellEditor::Fixed;
        for (RuleAttr a : {Attr_Enable, Attr_EnableElectronicKey, Attr_EnableDataSegment, Attr_ResetData})
            e[a + 1] = CellEditor::CheckBox;
        e[Attr_Dim_Header_T_O + 1] = CellEditor::DropDown;
        e[Attr_Dim_Header_O_T + 1] = CellEditor::DropDown;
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

ConnectionRule emptiedRule()
{
    ConnectionRule r;
    r.texts[Attr_Enable].clear();
    return r;
}

} // namespace

void deleteRule(RulesTable& rules, int row)
{
    for (size_t k = slot(row); k + 1 < rules.size(); ++k)
        rules[k] = std::move(rules[k + 1]);
    rules.back() = emptiedRule();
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
        if (!trim(rules[k].texts[Attr_IP_Address]).empty())
            continue;
        for (size_t j = k + 1; j < rules.size(); ++j)
            if (rowInUse(ruleRowTexts(rules[j]), rulesColumnEditors()))
                return static_cast<int>(k + 1);
        return std::nullopt;
    }
    return std::nullopt;
}

} // namespace qx
