#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace qx
{

// What names a connection on its device: the device's address and the two connection points.
struct ConnectionOwnerKey
{
    int row = 0;                    // the row's number in the rules file
    uint32_t address = 0;           // the device's IPv4 address
    uint16_t connectionPointOT = 0; // the O>T connection point
    uint16_t connectionPointTO = 0; // the T>O connection point
};

// Rows that own a connection another row of the project already owns. The converter opens every
// row of a device together, so a device refuses the second owner of one connection (0x0106,
// ownership conflict) although each row alone would be accepted. For each row given, in order, the
// numbers of the earlier rows with the same address and the same two connection points (empty for
// the first owner). Runs before any test: the rules editor, the I/O map and verify ask it alike.
std::vector<std::vector<int>> sharedConnections(const std::vector<ConnectionOwnerKey>& rows);

} // namespace qx
