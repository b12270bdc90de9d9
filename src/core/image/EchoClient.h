#pragma once

#include "common/Errors.h"
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>

#include <stdexcept>
#include <string>
#include <string_view>

namespace qx
{

// The data every echo request of the device test carries, and how long each one waits.
inline constexpr std::string_view kEchoData = "abcdefghijklmnopqrstuvwa";
inline constexpr int kEchoReplyTimeoutMs = 400;

// The echo request could not be sent: the target is not a dotted IPv4 address, the system
// permits no ICMP socket, or the send itself failed.
class EchoError : public Failure
{
public:
    using Failure::Failure;
};

// The outcome of one echo request: a reply that carried data, or none (the time-out passed or
// an error reply came back for the request).
struct EchoReply
{
    bool replied = false;
    std::string data; // the reply's data when replied
};

// Sends ICMP echo requests for IPv4.
class EchoClient
{
public:
    virtual ~EchoClient() = default;
    // Sends one echo request with `data` to `address` (dotted IPv4) and waits at most timeoutMs
    // for its reply, however much other traffic arrives meanwhile. While waiting it calls `idle`
    // about every 10 ms, so that a window can keep processing its events, and gives up (no reply)
    // within about 10 ms once `cancel` is set. Throws EchoError when the request cannot be sent.
    virtual EchoReply echo(const std::string& address, std::string_view data, int timeoutMs,
                           const std::function<void()>& idle = {}, const std::atomic<bool>* cancel = nullptr) = 0;
};

// The four bytes of a dotted IPv4 address in network order: exactly four decimal groups of one
// to three digits, each 0..255, nothing else (no blanks, no host names, no octal or hex forms,
// which the system's resolvers would read differently): readIpv4 in its Strict form.
std::optional<std::uint32_t> parseDottedIpv4(std::string_view text);

// The operating system's ICMP: an unprivileged ICMP datagram socket when the system permits
// one, else a raw ICMP socket (which needs privileges).
class SocketEchoClient : public EchoClient
{
public:
    enum class SocketKind {
        Any,      // datagram first, raw as fallback
        Datagram, // only the unprivileged datagram socket
        Raw       // only the raw socket
    };
    explicit SocketEchoClient(SocketKind kind = SocketKind::Any);
    ~SocketEchoClient() override;
    SocketEchoClient(const SocketEchoClient&) = delete;
    SocketEchoClient& operator=(const SocketEchoClient&) = delete;

    EchoReply echo(const std::string& address, std::string_view data, int timeoutMs,
                   const std::function<void()>& idle = {}, const std::atomic<bool>* cancel = nullptr) override;

    // The kind of socket in use, after the first request (Any before).
    SocketKind openedKind() const { return m_opened; }

private:
    void open();
    // One received packet: the reply to the current request, an error reply to it, or foreign.
    enum class Packet { Foreign, Reply, ErrorReply };
    Packet classify(const unsigned char* packet, std::size_t size, std::uint32_t from, std::string& data) const;

    SocketKind m_kind;
    SocketKind m_opened = SocketKind::Any;
    int m_fd = -1;
    std::uint16_t m_identifier = 0;
    std::uint16_t m_sequence = 0;
    std::uint32_t m_target = 0;
};

} // namespace qx
