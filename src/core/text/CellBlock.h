#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace qx
{

// A block of grid cells as spreadsheets put it on the clipboard and take it from there: one line
// per row, the cells of a row separated by tabs.
using CellBlock = std::vector<std::vector<std::string>>;

// Rows joined by "\n", cells by "\t". A cell holding a tab, a line break or a double quote is
// written in double quotes with its quotes doubled, as spreadsheets do.
std::string formatCellBlock(const CellBlock& block);

// Reads such a block: lines end with "\n" or "\r\n" (a final line break adds no row), cells are
// separated by tabs, a cell that starts with a double quote runs to its closing quote (a doubled
// quote inside stands for one). An empty text gives no rows.
CellBlock parseCellBlock(std::string_view text);

} // namespace qx
