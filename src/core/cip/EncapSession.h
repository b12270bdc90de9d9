#pragma once

// Internal to the EtherNet/IP client: one TCP encapsulation session with a device. Every call
// waits at most its time-out (and ends early when the cancel flag is set); replies are read by the
// bounded decoders and capped at kMaxEncapsulationMessage bytes.

#include "cip/Decoders.h"
#include "cip/Requests.h"
#include "cip/Wait.h"

#include <asio.hpp>

#include <atomic>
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
    Closed,    // the device closed the connection
    Malformed, // a reply that cannot be read, or one too large
    Failed,    // another error of the network
    Rejected,  // the device answered with an encapsulation status other than 0
    NoRoute,   // no route leads to the address (the network or host is unreachable)
};

class EncapSession
{
public:
    EncapSession(asio::io_context& io, const std::atomic<bool>* cancel);
    ~EncapSession();

    NetResult connect(uint32_t address, uint16_t port, std::chrono::milliseconds timeout);
    NetResult registerSession(std::chrono::milliseconds timeout);
    // SendRRData with an unconnected message; the reply's data item and socket addresses.
    NetResult request(std::span<const uint8_t> mrRequest, const std::vector<CpfItem>& extraItems,
                      std::chrono::milliseconds timeout, RRDataReply& reply);
    // ListIdentity over the session's TCP connection.
    NetResult listIdentity(std::chrono::milliseconds timeout, DeviceIdentity& identity);
    // A NOP (no reply), which keeps a quiet session from the device's inactivity time-out.
    NetResult nop();
    // UnRegisterSession (which has no reply) and close.
    void close();
    // The flag later waits watch; closing steps run without one, so that a stop still closes.
    void setCancel(const std::atomic<bool>* cancel) { m_cancel = cancel; }

    bool open() const { return m_socket.is_open() && m_session != 0; }
    uint32_t localAddress() const { return m_localAddress; }
    uint32_t encapsulationStatus() const { return m_lastStatus; }

private:
    NetResult exchange(const std::vector<uint8_t>& message, EncapCommand command, std::chrono::milliseconds timeout,
                       std::vector<uint8_t>& replyData);
    NetResult writeAll(const std::vector<uint8_t>& bytes, Clock::time_point deadline);
    NetResult readExactly(size_t n, Clock::time_point deadline);
    NetResult awaitTransfer(const OpStatePtr& st, Clock::time_point deadline);
    SenderContext nextContext();

    asio::io_context& m_io;
    const std::atomic<bool>* m_cancel;
    asio::ip::tcp::socket m_socket;
    std::vector<uint8_t> m_buffer;
    uint32_t m_session = 0;
    uint32_t m_localAddress = 0;
    uint32_t m_lastStatus = 0;
    uint64_t m_contextCounter = 0;
};

} // namespace qx::cip::detail
