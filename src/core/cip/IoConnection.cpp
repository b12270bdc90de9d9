#include "cip/IoConnection.h"

#include <algorithm>

namespace qx::cip::detail
{

namespace
{
// The sequenced address and connected data items around a packet's data.
constexpr size_t kIoPacketOverhead = 2 + 4 + 8 + 4 + 2;
} // namespace

bool IoChannel::open(uint32_t localAddress, uint16_t port)
{
    if (m_socket.is_open())
        return true;
    asio::error_code ec;
    m_socket.open(asio::ip::udp::v4(), ec);
    if (ec)
        return false;
    m_socket.bind(asio::ip::udp::endpoint(asio::ip::address_v4(localAddress), port), ec);
    if (ec) {
        m_socket.close(ec);
        return false;
    }
    return true;
}

uint16_t IoChannel::port() const
{
    asio::error_code ec;
    const auto ep = m_socket.local_endpoint(ec);
    return ec ? kIoPort : ep.port();
}

void IoChannel::attach(IoConnection* c)
{
    m_connections.push_back(c);
    // T->O packets up to the largest connection's own size (Large_Forward_Open allows 65535).
    size_t largest = kMaxIoPacket;
    for (const IoConnection* o : m_connections)
        largest = std::max<size_t>(largest, size_t(o->params().toWireSize) + kIoPacketOverhead);
    if (m_buffer.size() < largest + 1 && !m_receiving)
        m_buffer.resize(largest + 1);
    if (!m_receiving)
        receive();
}

void IoChannel::detach(IoConnection* c)
{
    std::erase(m_connections, c);
}

void IoChannel::send(const std::vector<uint8_t>& packet, uint32_t address, uint16_t port)
{
    asio::error_code ec;
    m_socket.send_to(asio::buffer(packet), asio::ip::udp::endpoint(asio::ip::address_v4(address), port), 0, ec);
}

void IoChannel::close()
{
    asio::error_code ignored;
    m_socket.close(ignored);
    m_connections.clear();
}

void IoChannel::receive()
{
    if (!m_socket.is_open())
        return;
    m_receiving = true;
    m_socket.async_receive_from(asio::buffer(m_buffer), m_from, [this](const asio::error_code& ec, size_t n) {
        if (ec == asio::error::operation_aborted || !m_socket.is_open()) {
            m_receiving = false;
            return;
        }
        if (!ec && m_from.address().is_v4() && m_from.address().to_v4().to_uint() == m_device && n < m_buffer.size())
            dispatch(std::span<const uint8_t>(m_buffer.data(), n));
        m_receiving = false;
        // A connection attached meanwhile may need a larger buffer.
        size_t largest = m_buffer.size();
        for (const IoConnection* o : m_connections)
            largest = std::max<size_t>(largest, size_t(o->params().toWireSize) + kIoPacketOverhead + 1);
        m_buffer.resize(largest);
        receive();
    });
}

void IoChannel::dispatch(std::span<const uint8_t> bytes)
{
    const auto packet = decodeIoPacket(bytes, m_buffer.size());
    if (!packet)
        return;
    for (IoConnection* c : m_connections)
        if (packet->connectionId == c->toConnectionId())
            c->take(*packet);
}

IoConnection::IoConnection(IoChannel& channel, const RowConnection& row, const ForwardOpenParams& params,
                           const ForwardOpenSuccess& success, uint32_t device, uint16_t otPort, uint16_t otData)
    : m_channel(channel), m_formatTO(row.formatTO), m_formatOT(row.formatOT), m_params(params),
      m_otConnectionId(success.otConnectionId), m_toConnectionId(success.toConnectionId), m_device(device),
      m_otPort(otPort), m_otData(otData), m_rpi(std::chrono::microseconds(std::max<uint32_t>(params.otRpiUs, 1000)))
{
    // Outputs never run unless asked: with a run/idle header every packet says Idle; a format
    // without header but with data would be taken as outputs, so nothing is sent at all.
    switch (m_formatOT) {
    case RealTimeFormat::RunIdleHeader:
        m_payload.assign(4 + size_t(m_otData), 0); // header 0: Idle
        m_sendOutputs = true;
        break;
    case RealTimeFormat::ZeroLength:
    case RealTimeFormat::Heartbeat:
        m_sendOutputs = true; // no data: Idle, or the heartbeat
        break;
    case RealTimeFormat::Modeless:
        m_sendOutputs = m_otData == 0;
        break;
    }
}

IoConnection::~IoConnection()
{
    // Asio's cancel may throw (a system error); a destructor must not let it out.
    try {
        stop();
    } catch (...) {
    }
}

void IoConnection::start(asio::io_context& io)
{
    m_channel.attach(this);
    if (!m_sendOutputs)
        return;
    m_sendTimer.emplace(io);
    m_nextSend = Clock::now();
    sendNow();
    scheduleSend();
}

void IoConnection::stop()
{
    m_channel.detach(this);
    if (m_sendTimer)
        m_sendTimer->cancel();
}

void IoConnection::driveOutputs(std::span<const uint8_t> data)
{
    if (m_formatOT == RealTimeFormat::RunIdleHeader) {
        m_payload.assign(4 + size_t(m_otData), 0);
        m_payload[0] = 1; // Run
        std::copy_n(data.begin(), std::min<size_t>(data.size(), m_otData), m_payload.begin() + 4);
    } else if (m_formatOT == RealTimeFormat::Modeless) {
        m_payload.assign(m_otData, 0);
        std::copy_n(data.begin(), std::min<size_t>(data.size(), m_otData), m_payload.begin());
        m_sendOutputs = true;
    }
}

void IoConnection::idleOutputs()
{
    if (m_formatOT == RealTimeFormat::RunIdleHeader)
        m_payload.assign(4 + size_t(m_otData), 0);
    else if (m_formatOT == RealTimeFormat::Modeless)
        m_sendOutputs = m_otData == 0;
}

void IoConnection::sendNow()
{
    if (!m_sendOutputs)
        return;
    ++m_encapSequence;
    ++m_sequenceCount;
    if (m_formatOT == RealTimeFormat::RunIdleHeader && !m_payload.empty() && (m_payload[0] & 1))
        ++m_runPackets;
    m_channel.send(ioPacket(m_otConnectionId, m_encapSequence, m_sequenceCount, m_payload), m_device, m_otPort);
}

void IoConnection::scheduleSend()
{
    m_nextSend += m_rpi;
    const auto now = Clock::now();
    if (m_nextSend < now)
        m_nextSend = now + m_rpi;
    m_sendTimer->expires_at(m_nextSend);
    m_sendTimer->async_wait([this](const asio::error_code& ec) {
        if (ec)
            return; // stopped: the connection may be gone
        sendNow();
        scheduleSend();
    });
}

void IoConnection::take(const IoPacket& packet)
{
    // Class 1 sequence numbers only grow (modulo 2^32): an old or repeated packet is not news.
    if (m_lastSequence && static_cast<int32_t>(packet.encapSequence - *m_lastSequence) <= 0) {
        ++m_dropped;
        return;
    }
    m_lastSequence = packet.encapSequence;
    const auto now = Clock::now();
    if (m_lastPacketAt) {
        const auto gap = now - *m_lastPacketAt;
        ++m_intervals.count;
        m_intervals.min = std::min(m_intervals.min, gap);
        m_intervals.max = std::max(m_intervals.max, gap);
        m_intervals.total += gap;
    }
    m_lastPacketAt = now;
    ++m_packets;
    std::span<const uint8_t> data(packet.data);
    const size_t skip = headerBytes(m_formatTO);
    data = data.size() >= skip ? data.subspan(skip) : std::span<const uint8_t>();
    m_lastData.assign(data.begin(), data.end());
    if (onData)
        onData(data, packet.sequenceCount);
}

} // namespace qx::cip::detail
