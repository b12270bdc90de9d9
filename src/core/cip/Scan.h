#pragma once

#include "cip/Cancel.h"
#include "cip/CipTypes.h"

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
// directed broadcast. Nothing else is contacted. Replies count only from the port asked and from
// an address asked: a unicast target, or one inside a broadcast's subnet (at most
// kMaxScanAddresses devices for the broadcasts).
struct ScanRequest
{
    std::vector<std::string> targets;
    std::vector<std::string> broadcasts;
    uint16_t port = kEncapsulationPort;
    // How long answers are awaited after the last request: a device answers a unicast request at
    // once, but may take as long as the reply delay the request asks for (kListIdentityMaxDelayMs,
    // 500 ms), which the default allows. Without a broadcast the scan ends as soon as every target
    // has answered; a broadcast waits the reply delay and then this long.
    std::chrono::milliseconds timeout{500};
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

// Runs the scan; blocks until it ends (a cancel of the token ends it at once). TargetError for
// wrong targets; std::system_error when no socket can be opened.
ScanResult scan(const ScanRequest& request, const ScanProgress& progress = {}, CancelToken* cancel = nullptr);

// The subnet mask a directed broadcast address stands for: the netmask of the local interface
// with that broadcast address, else the widest subnet it can stand for (its trailing one bits as
// the host part); 0 for the limited broadcast 255.255.255.255.
uint32_t broadcastMask(uint32_t broadcast);

// The EDS file of folder (its *.eds files, not its subfolders) whose [Device] section names the
// identity's vendor, device type, product code and major revision; of several, the one with the
// highest minor revision. Files that cannot be read are passed over.
std::optional<std::filesystem::path> findEdsFor(const std::filesystem::path& folder, const DeviceIdentity& id);

} // namespace qx::cip
