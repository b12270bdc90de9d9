#pragma once

#include "eip/ConnectionRule.h"
#include "text/CellBlock.h"
#include "text/GridEditing.h"

#include <optional>
#include <string>
#include <vector>

namespace qx
{

// The connection editor's grid: column 0 the row number, columns 1..19 the rule's attributes.
inline constexpr int kRulesGridColumns = RuleAttrCount + 1;
inline constexpr int kRulesGridRows = kRuleCount + 1; // with the title row
const std::vector<CellEditor>& rulesColumnEditors();

// The grid's row operations on the table of rules. A row is a whole rule, so its configuration
// description moves with its texts; rows are numbered 1..10 as in the grid.

// Delete: rules below move up with their descriptions; rule 10 becomes a blank rule, enabled as
// the blank rules of a new table are.
void deleteRule(RulesTable& rules, int row);
// Insert: rules from row down move one place down, rule 10 (and its description) is lost; the new
// rule is enabled, otherwise empty and without description.
void insertRule(RulesTable& rules, int row);
// The 19 texts of a rule in column order.
std::vector<std::string> ruleRowTexts(const ConnectionRule& rule);
void copyRule(const RulesTable& rules, int row, std::vector<std::string>& copiedRow);
PasteVerdict pasteRuleCheck(const RulesTable& rules, int row, bool copied, const std::vector<std::string>& copiedRow);
// Pastes the texts only: the target keeps its own description.
void pasteRule(RulesTable& rules, int row, const std::vector<std::string>& copiedRow);

// Copy and paste of a block of cells (rows 1..10, columns 1..19 of the grid; column 0 is never
// copied or written). The block holds the cells' texts as they stand.
CellBlock copyRuleCells(const RulesTable& rules, int firstRow, int lastRow, int firstColumn, int lastColumn);
// Writes the block's texts from (row, column) on, as a spreadsheet does: what falls outside the
// grid is dropped, a check-box cell becomes "Y" for a "Y" in any case and "N" otherwise, and the
// rules keep their descriptions. The last row and column written, or {0, 0} when nothing was.
std::pair<int, int> pasteRuleCells(RulesTable& rules, int row, int column, const CellBlock& block);

// The writer stops at the first rule without an address. When a rule after that one still holds
// data (a non-blank cell other than a check box), that data would silently not be saved: the
// number of the rule without an address, else nothing.
std::optional<int> rowEndingTheWrite(const RulesTable& rules);

} // namespace qx
