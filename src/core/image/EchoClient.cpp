#include "image/EchoClient.h"

#include "common/TextId.h"
#include "text/ErrorText.h"
#include "text/IpAddress.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <random>
#include <vector>

namespace qx
{

namespace
{

constexpr std::uint8_t kEchoReplyType = 0;
constexpr std::uint8_t kUnreachableType = 3;
constexpr std::uint8_t kEchoRequestType = 8;
constexpr std::uint8_t kTimeExceededType = 11;
constexpr std::uint8_t kParameterProblemType = 12;
constexpr std::size_t kIcmpHeaderSize = 8;
// The largest packet the client takes in; bigger ones are cut and cannot be ours.
constexpr std::size_t kReceiveBufferSize = 2048;
constexpr int kIdleStepMs = 10;
constexpr int kMaxDroppedPackets = 1024;

std::uint16_t read16(const unsigned char* p)
{
    return static_cast<std::uint16_t>((p[0] << 8) | p[1]);
}

void write16(unsigned char* p, std::uint16_t v)
{
    p[0] = static_cast<unsigned char>(v >> 8);
    p[1] = static_cast<unsigned char>(v & 0xFF);
}

// The Internet checksum (RFC 1071) over the whole ICMP message.
std::uint16_t internetChecksum(const unsigned char* p, std::size_t size)
{
    std::uint32_t sum = 0;
    for (std::size_t i = 0; i + 1 < size; i += 2)
        sum += read16(p + i);
    if (size % 2)
        sum += static_cast<std::uint32_t>(p[size - 1]) << 8;
    while (sum >> 16)
        sum = (sum & 0xFFFF) + (sum >> 16);
    return static_cast<std::uint16_t>(~sum);
}

} // namespace

std::optional<std::uint32_t> parseDottedIpv4(std::string_view text)
{
    const Ipv4Text read = readIpv4(text, Ipv4Form::Strict);
    if (!read.valid)
        return std::nullopt;
    std::uint32_t address = 0;
    for (const std::uint8_t b : read.bytes)
        address = (address << 8) | b;
    return htonl(address);
}

SocketEchoClient::SocketEchoClient(SocketKind kind) : m_kind(kind)
{
    std::random_device rd;
    m_identifier = static_cast<std::uint16_t>(rd());
    m_sequence = static_cast<std::uint16_t>(rd());
}

SocketEchoClient::~SocketEchoClient()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void SocketEchoClient::open()
{
    if (m_fd >= 0)
        return;
    int datagramError = 0;
    if (m_kind != SocketKind::Raw) {
        // Unprivileged ICMP ("ping") socket: the kernel fills in the identifier and the checksum
        // and hands us only the replies to this socket.
        m_fd = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd >= 0) {
            m_opened = SocketKind::Datagram;
            return;
        }
        datagramError = errno;
    }
    if (m_kind != SocketKind::Datagram) {
        m_fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (m_fd >= 0) {
            m_opened = SocketKind::Raw;
            return;
        }
        const int rawError = errno;
        if (m_kind == SocketKind::Raw)
            throw EchoError(TextId::ErrorNoRawIcmpSocket, {}, rawError);
        throw EchoError(TextId::ErrorNoIcmpSocket, {systemReasonEnglish(datagramError), systemReasonEnglish(rawError)});
    }
    throw EchoError(TextId::ErrorNoIcmpDatagramSocket, {}, datagramError);
}

SocketEchoClient::Packet SocketEchoClient::classify(const unsigned char* packet, std::size_t size, std::uint32_t from,
                                                    std::string& data) const
{
    const unsigned char* icmp = packet;
    std::size_t icmpSize = size;
    if (m_opened == SocketKind::Raw) {
        // A raw socket sees every ICMP packet of the host, with its IP header.
        if (size < 20)
            return Packet::Foreign;
        const std::size_t ipHeader = static_cast<std::size_t>(packet[0] & 0x0F) * 4;
        if (ipHeader < 20 || size < ipHeader)
            return Packet::Foreign;
        icmp = packet + ipHeader;
        icmpSize = size - ipHeader;
    }
    if (icmpSize < kIcmpHeaderSize)
        return Packet::Foreign;
    const std::uint8_t type = icmp[0];
    const bool raw = m_opened == SocketKind::Raw;
    if (type == kEchoReplyType) {
        // The datagram socket's identifier is the kernel's; it already filtered on it.
        if ((raw && read16(icmp + 4) != m_identifier) || read16(icmp + 6) != m_sequence || from != m_target)
            return Packet::Foreign;
        if (raw && internetChecksum(icmp, icmpSize) != 0)
            return Packet::Foreign;
        data.assign(reinterpret_cast<const char*>(icmp + kIcmpHeaderSize), icmpSize - kIcmpHeaderSize);
        return Packet::Reply;
    }
    if (raw && (type == kUnreachableType || type == kTimeExceededType || type == kParameterProblemType)) {
        // An error reply quotes the IP header and the first 8 bytes of the request it is about.
        const unsigned char* quoted = icmp + kIcmpHeaderSize;
        const std::size_t quotedSize = icmpSize - kIcmpHeaderSize;
        if (quotedSize < 20)
            return Packet::Foreign;
        const std::size_t quotedHeader = static_cast<std::size_t>(quoted[0] & 0x0F) * 4;
        if (quotedHeader < 20 || quotedSize < quotedHeader + kIcmpHeaderSize)
            return Packet::Foreign;
        std::uint32_t quotedTarget;
        std::memcpy(&quotedTarget, quoted + 16, 4);
        const unsigned char* request = quoted + quotedHeader;
        if (quoted[9] != IPPROTO_ICMP || quotedTarget != m_target || request[0] != kEchoRequestType ||
            read16(request + 4) != m_identifier || read16(request + 6) != m_sequence)
            return Packet::Foreign;
        return Packet::ErrorReply;
    }
    return Packet::Foreign;
}

EchoReply SocketEchoClient::echo(const std::string& address, std::string_view data, int timeoutMs,
                                 const std::function<void()>& idle, const std::atomic<bool>* cancel)
{
    const std::optional<std::uint32_t> target = parseDottedIpv4(address);
    if (!target)
        throw EchoError(TextId::ErrorNotIpv4Address, {address});
    open();
    m_target = *target;
    ++m_sequence;

    std::vector<unsigned char> request(kIcmpHeaderSize + data.size());
    request[0] = kEchoRequestType;
    write16(request.data() + 4, m_identifier);
    write16(request.data() + 6, m_sequence);
    std::memcpy(request.data() + kIcmpHeaderSize, data.data(), data.size());
    write16(request.data() + 2, internetChecksum(request.data(), request.size()));

    // Replies to earlier requests that came too late are of no interest any more. Under other
    // ICMP traffic the socket may never run dry: at most what its buffer can hold is dropped (the
    // sequence number keeps late replies apart anyway).
    unsigned char buffer[kReceiveBufferSize];
    for (int dropped = 0; dropped < kMaxDroppedPackets && ::recv(m_fd, buffer, sizeof buffer, MSG_DONTWAIT) >= 0;
         ++dropped) {
    }

    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = m_target;
    if (::sendto(m_fd, request.data(), request.size(), 0, reinterpret_cast<const sockaddr*>(&to), sizeof to) < 0) {
        const int err = errno;
        throw EchoError(TextId::ErrorEchoNotSent, {address}, err);
    }

    using Clock = std::chrono::steady_clock;
    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    // A raw socket receives every ICMP packet of the host: under other traffic it may never be
    // empty, so the deadline and the cancel are looked at before every packet, not only when the
    // socket has run dry.
    const auto over = [&] { return (cancel && cancel->load()) || Clock::now() >= deadline; };
    for (;;) {
        for (;;) {
            if (over())
                return {};
            sockaddr_in from{};
            socklen_t fromSize = sizeof from;
            const ssize_t n =
                ::recvfrom(m_fd, buffer, sizeof buffer, MSG_DONTWAIT, reinterpret_cast<sockaddr*>(&from), &fromSize);
            if (n < 0) {
                if (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)
                    break;
                // An error the system reports for this socket (an ICMP error for the request).
                return {};
            }
            EchoReply reply;
            switch (classify(buffer, static_cast<std::size_t>(n), from.sin_addr.s_addr, reply.data)) {
            case Packet::Reply:
                reply.replied = true;
                return reply;
            case Packet::ErrorReply:
                return {};
            case Packet::Foreign:
                break;
            }
        }
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        if (left <= 0)
            return {};
        pollfd p{m_fd, POLLIN, 0};
        ::poll(&p, 1, static_cast<int>(std::min<long long>(left, kIdleStepMs)));
        if (idle)
            idle();
    }
}

} // namespace qx
