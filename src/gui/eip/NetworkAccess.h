#pragma once

#include "cip/CipTypes.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qx::gui
{

struct Session;

// How the windows reach the adapters on the network: the devices' encapsulation port (simulated
// adapters in the tests listen on ports of their own), how long each step waits, and the program
// folder whose EDS folder holds the adapters' EDS files.
struct NetworkAccess
{
    uint16_t port = qx::cip::kEncapsulationPort;
    // Each wait of a connection test (connecting, each reply).
    std::chrono::milliseconds verifyTimeout{2000};
    // How long a search waits for answers after the reply delay it asks for.
    std::chrono::milliseconds scanTimeout{500};
    // Empty: no program folder (its EDS folder is not searched).
    std::filesystem::path programFolder;

    // The folders that EDS files are looked for in, in this order: the folder of the last EDS
    // file opened, then "EDS" in the program folder; each once, only those that exist.
    std::vector<std::filesystem::path> edsFolders(const Session& session) const;
    // The same folders whether they exist or not: every place EDS files are looked for.
    std::vector<std::filesystem::path> edsFolderCandidates(const Session& session) const;
};

// The EDS file of the first folder that has one for the identity (vendor, device type, product
// code, major revision; the newest minor revision of that folder).
std::optional<std::filesystem::path> findEdsIn(const std::vector<std::filesystem::path>& folders,
                                               const qx::cip::DeviceIdentity& identity);

} // namespace qx::gui
