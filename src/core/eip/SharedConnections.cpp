#include "eip/SharedConnections.h"

namespace qx
{

std::vector<std::vector<int>> sharedConnections(const std::vector<ConnectionOwnerKey>& rows)
{
    std::vector<std::vector<int>> holders(rows.size());
    for (std::size_t i = 0; i < rows.size(); ++i)
        for (std::size_t j = 0; j < i; ++j)
            if (rows[j].address == rows[i].address && rows[j].connectionPointOT == rows[i].connectionPointOT &&
                rows[j].connectionPointTO == rows[i].connectionPointTO)
                holders[i].push_back(rows[j].row);
    return holders;
}

} // namespace qx
