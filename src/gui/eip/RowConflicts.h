#pragma once

#include "eip/ConnectionRule.h"

#include <QString>

#include <vector>

namespace qx::gui
{

struct Texts;

// A row that owns a connection an earlier row of the project owns already: the device refuses
// it when the converter opens the rows together.
struct RowConflict
{
    int row = 0;
    std::vector<int> holders; // the earlier rows with the same device and connection points
    QString message;          // "Row 2: row 1 of this project holds this connection"
};

// The conflicts of the table as the converter would meet them, known before any test: the rows
// the file holds, enabled, that the check accepts, as the network client reads them.
std::vector<RowConflict> rowConflicts(const RulesTable& rules, const Texts& texts);

} // namespace qx::gui
