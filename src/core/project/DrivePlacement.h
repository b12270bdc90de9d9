#pragma once

#include <cstddef>
#include <cstdint>

namespace qx
{

// Where a row's bytes lie in the two PROFIBUS areas (as the image's map places them): what the
// I/O map hands the drive, in plain numbers.
struct DrivePlacement
{
    int row = 0;
    // Bytes of the area from the master that go to the adapter's O->T data from outputStart on.
    size_t fromMasterOffset = 0, fromMasterLength = 0;
    uint16_t outputStart = 0;
    // Bytes of the adapter's T->O data from inputStart on that go to the area to the master.
    size_t toMasterOffset = 0, toMasterLength = 0;
    uint16_t inputStart = 0;
};

} // namespace qx
