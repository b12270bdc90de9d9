#pragma once

// Internal to the EtherNet/IP client: the encapsulation session role, one TCP session with a
// device. Every call is one step of the runner: it waits at most its time-out and ends early on
// the run's cancel (closing steps pass Cancellable::No and are capped instead); replies are read
// by the bounded decoders and capped at kMaxEncapsulationMessage bytes. A reply must name the
// command, the sender context and (after RegisterSession) the session of its request.

#include "cip/Decoders.h"
#include "cip/Operation.h"
#include "cip/Requests.h"

#include <asio.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

namespace qx::cip::detail
{

enum class NetResult {
    Ok,
    TimedOut,
    Cancelled,
    Refused,   // the connection was refused (nothing listens there)
    NoRoute,   // the network or the host cannot be reached from here
    Closed,    // the device closed the connection
    Malformed, // a reply that cannot be read, or one too large
    Failed,    // another error of the network
    Rejected,  // the device answered with an encapsulation status other than 0
};

class EncapSession
{
public:
    explicit EncapSession(OperationRunner& runner);
    ~EncapSession();

    NetResult connect(uint32_t address, uint16_t port, std::chrono::milliseconds timeout,
                      Cancellable cancellable = Cancellable::Yes);
    NetResult registerSession(std::chrono::milliseconds timeout, Cancellable cancellable = Cancellable::Yes);
    // SendRRData with an unconnected message; the reply's data item and socket addresses.
    NetResult request(std::span<const uint8_t> mrRequest, const std::vector<CpfItem>& extraItems,
                      std::chrono::milliseconds timeout, RRDataReply& reply,
                      Cancellable cancellable = Cancellable::Yes);
    // ListIdentity over the session's TCP connection.
    NetResult listIdentity(std::chrono::milliseconds timeout, DeviceIdentity& identity);
    // A NOP (no reply), which keeps a quiet session from the device's inactivity time-out.
    NetResult nop();
    // UnRegisterSession (which has no reply) and close.
    void close();
    // How many requests went out on this session and the ones before (ListIdentity, requests).
    size_t exchanges() const { return m_exchanges; }

    // Connects and registers unless the session is open; a failed step leaves it closed.
    NetResult ensureOpen(uint32_t address, uint16_t port, std::chrono::milliseconds timeout,
                         Cancellable cancellable = Cancellable::Yes);

    bool open() const { return m_socket.is_open() && m_session != 0; }
    uint32_t localAddress() const { return m_localAddress; }
    uint32_t encapsulationStatus() const { return m_lastStatus; }

private:
    NetResult exchange(const std::vector<uint8_t>& message, EncapCommand command, std::chrono::milliseconds timeout,
                       Cancellable cancellable, std::vector<uint8_t>& replyData);
    NetResult writeAll(const std::vector<uint8_t>& bytes, Clock::time_point deadline, Cancellable cancellable);
    NetResult readExactly(size_t n, Clock::time_point deadline, Cancellable cancellable);
    NetResult transfer(bool write, Clock::time_point deadline, Cancellable cancellable,
                       const std::vector<uint8_t>* bytes);
    SenderContext nextContext();

    OperationRunner& m_runner;
    asio::ip::tcp::socket m_socket;
    std::vector<uint8_t> m_buffer;
    uint32_t m_session = 0;
    uint32_t m_localAddress = 0;
    uint32_t m_lastStatus = 0;
    uint64_t m_contextCounter = 0;
    size_t m_exchanges = 0;
};

} // namespace qx::cip::detail
