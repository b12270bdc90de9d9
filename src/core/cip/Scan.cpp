#include "cip/Scan.h"

#include "cip/Decoders.h"
#include "cip/Ipv4.h"
#include "cip/Operation.h"
#include "cip/Requests.h"
#include "eip/EdsReader.h"

#include <asio.hpp>

#include <algorithm>
#include <charconv>
#include <map>
#include <random>
#include <set>

#if defined(__unix__)
#include <arpa/inet.h>
#include <ifaddrs.h>
#include <netinet/in.h>
#endif

namespace qx::cip
{

namespace
{

using namespace detail;

std::string ipText(uint32_t a)
{
    return std::to_string(a >> 24) + "." + std::to_string((a >> 16) & 0xFF) + "." + std::to_string((a >> 8) & 0xFF) +
           "." + std::to_string(a & 0xFF);
}

bool deviceAddress(uint32_t a)
{
    return (a >> 24) != 0 && (a >> 24) < 224;
}

// The identities of the EDS files of a folder, read once per scan.
struct EdsEntry
{
    uint16_t vendor = 0, type = 0, product = 0;
    uint8_t major = 0, minor = 0;
    std::filesystem::path path;
};

// A folder with more files than this is read no further: the scan must not stall on it.
constexpr size_t kMaxEdsFiles = 10000;

std::vector<EdsEntry> readEdsFolder(const std::filesystem::path& folder)
{
    std::vector<EdsEntry> entries;
    if (folder.empty())
        return entries;
    std::error_code ec;
    std::vector<std::filesystem::path> files;
    for (std::filesystem::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        std::string ext = it->path().extension().string();
        std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
        std::error_code fec;
        if (ext == ".eds" && it->is_regular_file(fec))
            files.push_back(it->path());
        if (files.size() >= kMaxEdsFiles)
            break;
    }
    std::sort(files.begin(), files.end());
    for (const auto& f : files) {
        try {
            EdsReader r;
            r.readEdsFile(f);
            entries.push_back({r.VendCode, r.ProdType, r.ProdCode, r.MajRev, r.MinRev, f});
        } catch (const std::exception&) {
            // A file that cannot be read names no device.
        }
    }
    return entries;
}

std::optional<std::filesystem::path> matchEds(const std::vector<EdsEntry>& entries, const DeviceIdentity& id)
{
    const EdsEntry* best = nullptr;
    for (const EdsEntry& e : entries)
        if (e.vendor == id.vendorId && e.type == id.deviceType && e.product == id.productCode &&
            e.major == id.majorRevision && (!best || e.minor > best->minor))
            best = &e;
    if (!best)
        return std::nullopt;
    return best->path;
}

} // namespace

std::vector<uint32_t> expandTargets(const std::vector<std::string>& targets)
{
    std::vector<uint32_t> out;
    std::set<uint32_t> seen;
    for (const std::string& t : targets) {
        const size_t slash = t.find('/');
        const auto base = parseIpv4(std::string_view(t).substr(0, slash));
        if (!base)
            throw TargetError("not an IPv4 address or range: \"" + t + "\"");
        uint32_t first = *base, last = *base;
        if (slash != std::string::npos) {
            const std::string_view bits = std::string_view(t).substr(slash + 1);
            unsigned n = 99;
            const auto parsed = std::from_chars(bits.data(), bits.data() + bits.size(), n);
            // The whole prefix length must be digits: "1.2.3.4/3x" is no range at all.
            if (bits.empty() || bits.size() > 2 || parsed.ec != std::errc() ||
                parsed.ptr != bits.data() + bits.size() || n > 32)
                throw TargetError("not an IPv4 address or range: \"" + t + "\"");
            const uint64_t count = uint64_t(1) << (32 - n);
            if (count > kMaxScanAddresses)
                throw TargetError("the range \"" + t + "\" holds more than " + std::to_string(kMaxScanAddresses) +
                                  " addresses");
            const uint32_t mask = n == 0 ? 0 : ~uint32_t(0) << (32 - n);
            first = *base & mask;
            last = first + static_cast<uint32_t>(count - 1);
            // The network and broadcast addresses of a range are no devices; a unicast request
            // to the broadcast address would be a broadcast nobody asked for.
            if (n <= 30) {
                ++first;
                --last;
            }
        } else if (!deviceAddress(*base)) {
            throw TargetError("not a device address: \"" + t + "\" (use --broadcast for a broadcast)");
        }
        for (uint64_t a = first; a <= last; ++a)
            if (deviceAddress(static_cast<uint32_t>(a)) && seen.insert(static_cast<uint32_t>(a)).second)
                out.push_back(static_cast<uint32_t>(a));
        if (out.size() > kMaxScanAddresses)
            throw TargetError("the targets hold more than " + std::to_string(kMaxScanAddresses) + " addresses");
    }
    return out;
}

std::optional<std::filesystem::path> findEdsFor(const std::filesystem::path& folder, const DeviceIdentity& id)
{
    return matchEds(readEdsFolder(folder), id);
}

uint32_t broadcastMask(uint32_t broadcast)
{
    // A directed broadcast is its subnet with every host bit set: the host part lies within its
    // trailing ones. A local interface with that broadcast address tells the subnet exactly.
    if (broadcast == 0xFFFFFFFFu)
        return 0;
#if defined(__unix__)
    ifaddrs* list = nullptr;
    if (getifaddrs(&list) == 0) {
        std::optional<uint32_t> mask;
        for (const ifaddrs* i = list; i && !mask; i = i->ifa_next) {
            if (!i->ifa_addr || i->ifa_addr->sa_family != AF_INET || !i->ifa_netmask)
                continue;
            const uint32_t address = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_addr)->sin_addr.s_addr);
            const uint32_t m = ntohl(reinterpret_cast<const sockaddr_in*>(i->ifa_netmask)->sin_addr.s_addr);
            if ((address | ~m) == broadcast && m != 0xFFFFFFFFu)
                mask = m;
        }
        freeifaddrs(list);
        if (mask)
            return *mask;
    }
#endif
    uint32_t hostBits = 0;
    while (hostBits < 31 && (broadcast >> hostBits) & 1u)
        ++hostBits;
    return hostBits == 0 ? 0xFFFFFFFFu : ~uint32_t(0) << hostBits;
}

ScanResult scan(const ScanRequest& request, const ScanProgress& progress, CancelToken* cancel)
{
    const std::vector<uint32_t> unicast = expandTargets(request.targets);
    std::vector<uint32_t> broadcasts;
    for (const std::string& b : request.broadcasts) {
        const auto a = parseIpv4(b);
        if (!a || *a == 0 || ((*a >> 24) >= 224 && *a != 0xFFFFFFFFu))
            throw TargetError("not a broadcast address: \"" + b + "\"");
        broadcasts.push_back(*a);
    }
    const std::vector<EdsEntry> eds = readEdsFolder(request.edsFolder);

    asio::io_context io;
    OperationRunner runner(io, cancel);
    asio::ip::udp::socket socket(io);
    socket.open(asio::ip::udp::v4());
    socket.bind(asio::ip::udp::endpoint(asio::ip::address_v4::any(), 0));
    if (!broadcasts.empty())
        socket.set_option(asio::socket_base::broadcast(true));

    // Replies echo the sender context: its last six bytes tell this scan's replies from others'.
    SenderContext context{};
    std::random_device rd;
    for (size_t i = 2; i < context.size(); ++i)
        context[i] = static_cast<uint8_t>(rd());
    const std::vector<uint8_t> message = listIdentityRequest(kListIdentityMaxDelayMs, context);

    ScanResult result;
    const auto send = [&](uint32_t address) {
        asio::error_code ec;
        socket.send_to(asio::buffer(message), asio::ip::udp::endpoint(asio::ip::address_v4(address), request.port), 0,
                       ec);
        if (!ec)
            ++result.requestsSent;
    };
    for (uint32_t a : unicast) {
        if (runner.cancelled())
            break;
        send(a);
    }
    for (uint32_t a : broadcasts)
        send(a);

    // A device answers a unicast request at once; only a broadcast asks it to spread its reply
    // over the reply delay, which is then awaited as well.
    const auto deadline =
        Clock::now() + request.timeout +
        (broadcasts.empty() ? std::chrono::milliseconds(0) : std::chrono::milliseconds(kListIdentityMaxDelayMs));
    const std::set<uint32_t> asked(unicast.begin(), unicast.end());
    const auto inBroadcastSubnet = [&broadcasts](uint32_t source) {
        return std::any_of(broadcasts.begin(), broadcasts.end(), [source](uint32_t b) {
            const uint32_t mask = broadcastMask(b);
            return (source & mask) == (b & mask) && source != b;
        });
    };
    std::map<uint32_t, ScannedDevice> found;
    std::vector<uint8_t> buffer(kMaxEncapsulationMessage + 1);
    asio::ip::udp::endpoint from;
    while (Clock::now() < deadline) {
        // Without a broadcast every device that can answer was asked by name.
        if (broadcasts.empty() && found.size() == asked.size())
            break;
        if (!broadcasts.empty() && found.size() >= kMaxScanAddresses)
            break;
        asio::error_code received;
        size_t bytesReceived = 0;
        const WaitResult w = runner.run(
            deadline - Clock::now(),
            [&](auto done) {
                socket.async_receive_from(asio::buffer(buffer), from,
                                          [&received, &bytesReceived, done](const asio::error_code& ec, size_t n) {
                                              received = ec;
                                              bytesReceived = n;
                                              done();
                                          });
            },
            [&socket] {
                asio::error_code ignored;
                socket.cancel(ignored);
            });
        if (w != WaitResult::Done)
            break;
        if (received)
            continue;
        const uint32_t source = from.address().is_v4() ? from.address().to_v4().to_uint() : 0;
        const std::span<const uint8_t> bytes(buffer.data(), bytesReceived);
        const auto header = decodeEncapsulationHeader(bytes);
        const auto identity = bytesReceived <= kMaxEncapsulationMessage ? decodeListIdentityReply(bytes) : std::nullopt;
        const bool ours = header && std::equal(context.begin() + 2, context.end(), header->senderContext.begin() + 2);
        // A device answers from the port it was asked on, and from an address that was asked.
        const bool fromAsked = asked.count(source) || inBroadcastSubnet(source);
        if (!identity || !ours || from.port() != request.port || !fromAsked || found.count(source)) {
            ++result.repliesIgnored;
            continue;
        }
        ScannedDevice d{ipText(source), *identity, matchEds(eds, *identity)};
        if (progress)
            progress(d);
        found.emplace(source, std::move(d));
    }
    for (auto& [address, device] : found)
        result.devices.push_back(std::move(device));
    return result;
}

} // namespace qx::cip
