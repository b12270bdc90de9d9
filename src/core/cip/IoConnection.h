#pragma once

// Internal to the EtherNet/IP client: the I/O connection role, class 1 over UDP. One IoChannel
// per device holds the socket the device sends its T->O packets to; each accepted connection is
// an IoConnection on it that sends its O->T packets at its RPI and takes the T->O packets of its
// connection ID, newer sequence numbers only. The O->T packets say Idle; only an owner that asks
// for it in so many words (driveOutputs) makes them carry Run and data.

#include "cip/Operation.h"
#include "cip/Requests.h"
#include "cip/RowConnection.h"

#include <asio.hpp>

#include <chrono>
#include <functional>
#include <optional>
#include <span>
#include <vector>

namespace qx::cip::detail
{

class IoConnection;

class IoChannel
{
public:
    explicit IoChannel(asio::io_context& io) : m_socket(io) {}
    IoChannel(const IoChannel&) = delete;
    IoChannel& operator=(const IoChannel&) = delete;

    // Binds once (to the session's local address; port 0: an ephemeral one); false when it cannot.
    bool open(uint32_t localAddress, uint16_t port);
    uint16_t port() const;
    // Packets are taken from this device only.
    void setDevice(uint32_t address) { m_device = address; }
    void attach(IoConnection* c);
    void detach(IoConnection* c);
    void send(const std::vector<uint8_t>& packet, uint32_t address, uint16_t port);
    void close();

private:
    void receive();
    void dispatch(std::span<const uint8_t> bytes);

    asio::ip::udp::socket m_socket;
    asio::ip::udp::endpoint m_from;
    std::vector<uint8_t> m_buffer;
    uint32_t m_device = 0;
    bool m_receiving = false;
    std::vector<IoConnection*> m_connections;
};

// The intervals between T->O packets.
struct PacketIntervals
{
    size_t count = 0;
    Clock::duration min = Clock::duration::max();
    Clock::duration max{};
    Clock::duration total{};
};

class IoConnection
{
public:
    // The connection the device accepted, with the data sizes it carries (without sequence count
    // and header).
    IoConnection(IoChannel& channel, const RowConnection& row, const ForwardOpenParams& params,
                 const ForwardOpenSuccess& success, uint32_t device, uint16_t otPort, uint16_t otData);
    ~IoConnection();
    IoConnection(const IoConnection&) = delete;
    IoConnection& operator=(const IoConnection&) = delete;

    // Starts sending O->T packets (where the format lets Idle be said) and taking T->O packets.
    void start(asio::io_context& io);
    void stop();
    // From the next packet on, O->T carries Run and these bytes (the drive use case's explicit
    // request; nothing else calls it); idleOutputs goes back to Idle.
    void driveOutputs(std::span<const uint8_t> data);
    void idleOutputs();

    // Called on the io_context's thread for each new T->O packet: the data after the sequence
    // count and any header, and the sequence count.
    std::function<void(std::span<const uint8_t> data, uint16_t sequence)> onData;

    const ForwardOpenParams& params() const { return m_params; }
    // The O->T format has data but no run/idle header: nothing is sent, since the device would
    // take any data as outputs.
    bool outputsHeldBack() const { return !m_sendOutputs; }
    size_t packets() const { return m_packets; }
    size_t dropped() const { return m_dropped; }
    std::optional<Clock::time_point> lastPacketAt() const { return m_lastPacketAt; }
    const std::vector<uint8_t>& lastData() const { return m_lastData; }
    const PacketIntervals& intervals() const { return m_intervals; }
    uint32_t toConnectionId() const { return m_toConnectionId; }
    Clock::duration rpi() const { return m_rpi; }

private:
    friend class IoChannel;
    void take(const IoPacket& packet);
    void scheduleSend();
    void sendNow();

    IoChannel& m_channel;
    RealTimeFormat m_formatTO;
    RealTimeFormat m_formatOT;
    ForwardOpenParams m_params;
    uint32_t m_otConnectionId;
    uint32_t m_toConnectionId;
    uint32_t m_device;
    uint16_t m_otPort;
    uint16_t m_otData;
    std::vector<uint8_t> m_payload;
    bool m_sendOutputs = false;
    Clock::duration m_rpi;
    std::optional<asio::steady_timer> m_sendTimer;
    Clock::time_point m_nextSend{};
    uint32_t m_encapSequence = 0;
    uint16_t m_sequenceCount = 0;
    std::optional<uint32_t> m_lastSequence;
    size_t m_packets = 0;
    size_t m_dropped = 0;
    std::optional<Clock::time_point> m_lastPacketAt;
    std::vector<uint8_t> m_lastData;
    PacketIntervals m_intervals;
};

} // namespace qx::cip::detail
