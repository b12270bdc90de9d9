#pragma once

#include <array>
#include <cstdint>

namespace qx
{

// What every part of the program knows of the converter itself.

// The address a converter answers on as it leaves the factory: what its image holds when the
// project has no communication settings, and the address the update dialog offers first.
inline constexpr const char* kFactoryAddressText = "192.168.2.205";
inline constexpr std::array<uint8_t, 4> kFactoryAddress = {192, 168, 2, 205};

// The two PROFIBUS data areas, named by the way their data travels, in every part of the program
// from the communication settings dialog to the GSD writer:
// - to the master: the bytes read from the adapters that the converter sends to the PROFIBUS
//   master (the master's input data, the GSD file's input modules; the key PROFINET_NB_OUT);
// - from the master: the bytes the master sends that are written to the adapters (the master's
//   output data, the GSD file's output modules; the key PROFINET_NB_IN).
enum class ProfibusArea { ToMaster, FromMaster };

inline constexpr int32_t kDefaultAreaSize = 244;
struct AreaSizes
{
    int32_t toMaster = kDefaultAreaSize;
    int32_t fromMaster = kDefaultAreaSize;
    bool operator==(const AreaSizes&) const = default;
};

} // namespace qx
