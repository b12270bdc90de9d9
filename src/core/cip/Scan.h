#pragma once

#include "cip/CipTypes.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace qx::cip
{

// A target the user names is wrong (not an address, a range of more than 1024 addresses); the
// message names it.
class TargetError : public std::runtime_error
{
public:
    using std::runtime_error::runtime_error;
};

// At most this many addresses in one CIDR range.
inline constexpr size_t kMaxScanAddresses = 1024;

// What to ask. Every address of targets (an IPv4 address, or a range "a.b.c.d/n") gets one
// ListIdentity by UDP unicast; each broadcast address gets one ListIdentity sent to it as a
// directed broadcast. Nothing else is contacted.
struct ScanRequest
{
    std::vector<std::string> targets;
    std::vector<std::string> broadcasts;
    uint16_t port = kEncapsulationPort;
    // How long answers are awaited after the reply delay the requests ask for
    // (kListIdentityMaxDelayMs): the scan ends at the latest that long after its last request, or
    // as soon as every unicast target has answered when there is no broadcast.
    std::chrono::milliseconds timeout{400};
    // Where EDS files are looked for (empty: none).
    std::filesystem::path edsFolder;
};

// One device that answered.
struct ScannedDevice
{
    std::string address; // dotted decimal, the address the answer came from
    DeviceIdentity identity;
    // The EDS file of edsFolder for the identity (vendor, device type, product code, major
    // revision; of several, the newest minor revision), or nothing.
    std::optional<std::filesystem::path> eds;
};

struct ScanResult
{
    std::vector<ScannedDevice> devices; // by address, each address once
    size_t requestsSent = 0;
    size_t repliesIgnored = 0; // malformed, oversized or from an address not asked
};

// The addresses of a list of targets, in order, each once; TargetError for a target that is no
// address or range, or a range of more than kMaxScanAddresses addresses.
std::vector<uint32_t> expandTargets(const std::vector<std::string>& targets);

// Called from the scanning thread as each device answers.
using ScanProgress = std::function<void(const ScannedDevice&)>;

// Runs the scan; blocks until it ends (cancel, when given and set, ends it at the next wait
// slice, within 50 ms). TargetError for wrong targets; std::system_error when no socket can be
// opened.
ScanResult scan(const ScanRequest& request, const ScanProgress& progress = {},
                const std::atomic<bool>* cancel = nullptr);

// The EDS file of folder (its *.eds files, not its subfolders) whose [Device] section names the
// identity's vendor, device type, product code and major revision; of several, the one with the
// highest minor revision. Files that cannot be read are passed over.
std::optional<std::filesystem::path> findEdsFor(const std::filesystem::path& folder, const DeviceIdentity& id);

} // namespace qx::cip
