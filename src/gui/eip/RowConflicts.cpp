/*
 * Turns the rules table into network connections, compares their address and connection points,
 * and words one message for each row whose connection is held already.
 */
#include "gui/eip/RowConflicts.h"

#include "cip/CipTexts.h"
#include "cip/RowConnection.h"
#include "eip/RulesFile.h"
#include "eip/SharedConnections.h"
#include "gui/common/ProgramState.h"

namespace qx::gui
{

std::vector<RowConflict> rowConflicts(const RulesTable& rules, const Texts& texts)
{
    std::vector<qx::cip::RowConnection> rows;
    try {
        rows = qx::cip::rowConnections(rulesFileRows(rules));
    } catch (const std::exception&) {
        return {}; // rows that cannot be read are the check's to report
    }
    std::vector<ConnectionOwnerKey> keys;
    // A row without an IPv4 address or with a check fault gets no key, so it neither has a
    // conflict nor causes one.
    for (const qx::cip::RowConnection& c : rows)
        if (c.ipv4 && !c.checkFault)
            keys.push_back({c.row, *c.ipv4, c.connectionPointOT, c.connectionPointTO});
    const std::vector<std::vector<int>> holders = sharedConnections(keys);
    std::vector<RowConflict> conflicts;
    // holders[k] belongs to keys[k]. If rows 1 and 2 name the same device and points, row 1's list
    // is empty and row 2's holds 1, so only row 2 is reported.
    for (size_t k = 0; k < keys.size() && k < holders.size(); ++k)
        if (!holders[k].empty())
            conflicts.push_back({keys[k].row, holders[k],
                                 texts.text(TextId::RulesRowConflict)
                                     .arg(keys[k].row)
                                     .arg(qs(qx::cip::conflictMessage(holders[k], texts.textTable)))});
    return conflicts;
}

} // namespace qx::gui
