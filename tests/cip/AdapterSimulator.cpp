#include "AdapterSimulator.h"

#include "cip/Bytes.h"
#include "cip/Decoders.h"
#include "cip/Requests.h"

#include <asio.hpp>

#include <algorithm>
#include <future>
#include <list>
#include <mutex>
#include <optional>
#include <random>
#include <thread>

namespace qx::cip::sim
{

namespace
{

std::vector<uint8_t> mrReply(uint8_t service, uint8_t general, const std::vector<uint16_t>& additional,
                             std::span<const uint8_t> data = {})
{
    ByteWriter w;
    w.u8(static_cast<uint8_t>(service | 0x80)).u8(0).u8(general).u8(static_cast<uint8_t>(additional.size()));
    for (uint16_t a : additional)
        w.u16(a);
    w.append(data);
    return std::move(w.bytes());
}

std::vector<uint8_t> identityAttributes(const DeviceIdentity& id)
{
    ByteWriter w;
    w.u16(id.vendorId).u16(id.deviceType).u16(id.productCode).u8(id.majorRevision).u8(id.minorRevision);
    w.u16(id.status).u32(id.serialNumber);
    w.u8(static_cast<uint8_t>(id.productName.size()));
    w.append(std::span(reinterpret_cast<const uint8_t*>(id.productName.data()), id.productName.size()));
    return std::move(w.bytes());
}

// The parsed connection path of a Forward_Open.
struct ParsedPath
{
    std::optional<std::array<uint8_t, 8>> key;
    uint8_t keyFormat = 0;
    std::optional<uint16_t> cls;
    std::vector<uint16_t> points; // the configuration instance, then the connection points
    std::optional<std::vector<uint8_t>> data;
    bool bad = false;
};

ParsedPath parsePath(std::span<const uint8_t> path)
{
    ParsedPath p;
    ByteReader r(path);
    while (!r.atEnd()) {
        uint8_t seg = 0;
        r.u8(seg);
        uint8_t b = 0;
        uint16_t v = 0;
        switch (seg) {
        case 0x34: {
            std::span<const uint8_t> key;
            if (!r.u8(p.keyFormat) || !r.bytes(8, key)) {
                p.bad = true;
                return p;
            }
            std::array<uint8_t, 8> k{};
            std::copy(key.begin(), key.end(), k.begin());
            p.key = k;
            break;
        }
        case 0x20:
        case 0x24:
        case 0x2C:
            if (!r.u8(b)) {
                p.bad = true;
                return p;
            }
            (seg == 0x20 ? (void)(p.cls = b) : p.points.push_back(b));
            break;
        case 0x21:
        case 0x25:
        case 0x2D:
            if (!r.u8(b) || !r.u16(v)) {
                p.bad = true;
                return p;
            }
            (seg == 0x21 ? (void)(p.cls = v) : p.points.push_back(v));
            break;
        case 0x80: {
            std::span<const uint8_t> data;
            if (!r.u8(b) || !r.bytes(size_t(b) * 2, data)) {
                p.bad = true;
                return p;
            }
            p.data = std::vector<uint8_t>(data.begin(), data.end());
            break;
        }
        default:
            p.bad = true;
            return p;
        }
    }
    return p;
}

} // namespace

struct AdapterSimulator::Impl
{
    struct Connection
    {
        uint16_t serial = 0;
        uint16_t vendor = 0;
        uint32_t originatorSerial = 0;
        uint32_t otId = 0;
        uint32_t toId = 0;
        asio::ip::udp::endpoint originator;
        std::chrono::microseconds rpi{};
        std::chrono::microseconds watchdog{};
        std::unique_ptr<asio::steady_timer> produceTimer;
        std::unique_ptr<asio::steady_timer> watchdogTimer;
        uint32_t encapSequence = 0;
        uint16_t sequenceCount = 0;
        uint8_t counter = 0;
        std::vector<uint8_t> previous; // the last T->O packet sent
    };

    struct TcpClient : std::enable_shared_from_this<TcpClient>
    {
        TcpClient(Impl& impl, asio::ip::tcp::socket s) : impl(impl), socket(std::move(s))
        {
            std::lock_guard lock(impl.mutex);
            ++impl.tcpClients;
            impl.stats.mostTcpClients = std::max(impl.stats.mostTcpClients, impl.tcpClients);
        }
        ~TcpClient()
        {
            std::lock_guard lock(impl.mutex);
            --impl.tcpClients;
        }
        Impl& impl;
        asio::ip::tcp::socket socket;
        std::array<uint8_t, kEncapsulationHeaderSize> header{};
        std::vector<uint8_t> data;
        uint32_t session = 0;
        std::list<std::vector<uint8_t>> outgoing;

        void readHeader()
        {
            auto self = shared_from_this();
            asio::async_read(socket, asio::buffer(header), [self](const asio::error_code& ec, size_t) {
                if (ec)
                    return;
                const auto h = decodeEncapsulationHeader(self->header);
                if (!h || h->length > kMaxEncapsulationMessage) {
                    asio::error_code ignored;
                    self->socket.close(ignored);
                    return;
                }
                self->data.resize(h->length);
                asio::async_read(self->socket, asio::buffer(self->data),
                                 [self, h](const asio::error_code& ec2, size_t) {
                                     if (ec2)
                                         return;
                                     self->impl.handleTcp(*self, *h);
                                     if (self->socket.is_open())
                                         self->readHeader();
                                 });
            });
        }

        void send(std::vector<uint8_t> bytes)
        {
            outgoing.push_back(std::move(bytes));
            auto self = shared_from_this();
            asio::async_write(
                socket, asio::buffer(outgoing.back()),
                [self, it = std::prev(outgoing.end())](const asio::error_code&, size_t) { self->outgoing.erase(it); });
        }
    };

    explicit Impl(SimConfig c)
        : config(std::move(c)), acceptor(io), udp(io), ioSocket(io), broadcastSocket(io), random(std::random_device{}())
    {
        const auto address = asio::ip::make_address_v4(config.address);
        // One port for TCP and UDP: when the free TCP port is taken on UDP, another is tried.
        for (int attempt = 0;; ++attempt) {
            asio::ip::tcp::acceptor a(io);
            a.open(asio::ip::tcp::v4());
            a.set_option(asio::socket_base::reuse_address(true));
            a.bind(asio::ip::tcp::endpoint(address, config.port));
            const uint16_t p = a.local_endpoint().port();
            asio::ip::udp::socket u(io);
            u.open(asio::ip::udp::v4());
            asio::error_code ec;
            u.bind(asio::ip::udp::endpoint(address, p), ec);
            if (!ec) {
                a.listen();
                acceptor = std::move(a);
                udp = std::move(u);
                boundPort = p;
                break;
            }
            if (config.port != 0 || attempt > 20)
                throw std::system_error(ec);
        }
        if (!config.broadcastAddress.empty()) {
            broadcastSocket.open(asio::ip::udp::v4());
            broadcastSocket.set_option(asio::socket_base::reuse_address(true));
            broadcastSocket.bind(
                asio::ip::udp::endpoint(asio::ip::make_address_v4(config.broadcastAddress), boundPort));
            receiveBroadcast();
        }
        ioSocket.open(asio::ip::udp::v4());
        ioSocket.bind(asio::ip::udp::endpoint(address, config.ioPort));
        boundIoPort = ioSocket.local_endpoint().port();
        accept();
        receiveUdp();
        receiveIo();
        thread = std::thread([this] { io.run(); });
    }

    ~Impl() { stop(); }

    void stop()
    {
        io.stop();
        if (thread.joinable())
            thread.join();
    }

    void accept()
    {
        acceptor.async_accept([this](const asio::error_code& ec, asio::ip::tcp::socket s) {
            if (ec)
                return;
            std::make_shared<TcpClient>(*this, std::move(s))->readHeader();
            accept();
        });
    }

    std::vector<uint8_t> listIdentityData()
    {
        ByteWriter item;
        item.u16(1);
        item.be16(2).be16(boundPort).be32(asio::ip::make_address_v4(config.address).to_uint()).zeros(8);
        item.append(identityAttributes(config.identity));
        item.u8(config.identity.state);
        ByteWriter d;
        d.u16(1).u16(kItemListIdentity).u16(static_cast<uint16_t>(item.size())).append(item.bytes());
        return std::move(d.bytes());
    }

    void receiveUdp()
    {
        udp.async_receive_from(asio::buffer(udpBuffer), udpFrom, [this](const asio::error_code& ec, size_t n) {
            if (ec)
                return;
            answerListIdentity(n);
            receiveUdp();
        });
    }

    // Broadcast requests come in on a socket of their own; the answer goes out from the
    // device's own address.
    void receiveBroadcast()
    {
        broadcastSocket.async_receive_from(asio::buffer(udpBuffer), udpFrom,
                                           [this](const asio::error_code& ec, size_t n) {
                                               if (ec)
                                                   return;
                                               answerListIdentity(n);
                                               receiveBroadcast();
                                           });
    }

    void answerListIdentity(size_t n)
    {
        {
            const auto h = decodeEncapsulationHeader(std::span(udpBuffer.data(), n));
            if (h && h->command == static_cast<uint16_t>(EncapCommand::ListIdentity)) {
                const uint16_t asked = static_cast<uint16_t>(h->senderContext[0] | (h->senderContext[1] << 8));
                {
                    std::lock_guard lock(mutex);
                    ++stats.listIdentityUdp;
                    stats.lastListIdentityDelayAsked = asked;
                }
                SenderContext ctx;
                std::copy(h->senderContext.begin(), h->senderContext.end(), ctx.begin());
                auto reply = std::make_shared<std::vector<uint8_t>>(
                    encapsulation(EncapCommand::ListIdentity, 0, ctx, listIdentityData()));
                const auto to = udpFrom;
                const auto delay = std::min(config.listIdentityDelay, std::chrono::milliseconds(asked ? asked : 2000));
                auto timer = std::make_shared<asio::steady_timer>(io, delay);
                timer->async_wait([this, reply, to, timer](const asio::error_code&) {
                    asio::error_code ignored;
                    (config.listIdentityFromOtherPort ? ioSocket : udp).send_to(asio::buffer(*reply), to, 0, ignored);
                });
            }
        }
    }

    void handleTcp(TcpClient& client, const EncapsulationHeader& h)
    {
        SenderContext ctx;
        std::copy(h.senderContext.begin(), h.senderContext.end(), ctx.begin());
        const auto reply = [&](EncapCommand cmd, std::span<const uint8_t> data, uint32_t status = 0) {
            auto bytes = encapsulation(cmd, client.session, ctx, data);
            bytes[8] = static_cast<uint8_t>(status);
            bytes[9] = static_cast<uint8_t>(status >> 8);
            client.send(std::move(bytes));
        };
        if (static_cast<EncapCommand>(h.command) != EncapCommand::UnRegisterSession &&
            static_cast<EncapCommand>(h.command) != EncapCommand::Nop) {
            std::lock_guard lock(mutex);
            ++stats.requests;
        }
        switch (static_cast<EncapCommand>(h.command)) {
        case EncapCommand::ListIdentity: {
            {
                std::lock_guard lock(mutex);
                ++stats.listIdentityTcp;
            }
            reply(EncapCommand::ListIdentity, listIdentityData());
            return;
        }
        case EncapCommand::RegisterSession:
            client.session = static_cast<uint32_t>(random()) | 1u;
            {
                std::lock_guard lock(mutex);
                ++stats.sessionsRegistered;
            }
            reply(EncapCommand::RegisterSession, client.data);
            return;
        case EncapCommand::UnRegisterSession: {
            std::lock_guard lock(mutex);
            ++stats.sessionsUnregistered;
            asio::error_code ignored;
            client.socket.close(ignored);
            return;
        }
        case EncapCommand::Nop:
            return;
        case EncapCommand::SendRRData:
            break;
        default:
            reply(static_cast<EncapCommand>(h.command), {}, 0x0001);
            return;
        }
        if (client.session == 0 || h.sessionHandle != client.session) {
            reply(EncapCommand::SendRRData, {}, 0x0064);
            return;
        }
        if (config.sendRRDataStatus != 0) {
            reply(EncapCommand::SendRRData, {}, config.sendRRDataStatus);
            return;
        }
        const auto rr = decodeSendRRDataReply(client.data); // the request has the reply's layout
        if (!rr) {
            reply(EncapCommand::SendRRData, {}, 0x0003);
            return;
        }
        std::vector<CpfItem> extra;
        std::vector<uint8_t> answer = handleRequest(client, rr->unconnectedData, rr->sockaddrTO, extra);
        if (answer.empty())
            return; // not answered
        ByteWriter d;
        d.u32(0).u16(0).u16(static_cast<uint16_t>(2 + extra.size()));
        d.u16(kItemNullAddress).u16(0);
        d.u16(kItemUnconnectedData).u16(static_cast<uint16_t>(answer.size())).append(answer);
        for (const CpfItem& item : extra)
            d.u16(item.type).u16(static_cast<uint16_t>(item.data.size())).append(item.data);
        const bool refusedOpen = answer.size() >= 3 && (answer[0] == 0xD4 || answer[0] == 0xDB) && answer[2] != 0;
        if (config.uncountedSockaddrOnRefusal && refusedOpen && rr->sockaddrTO) {
            const CpfItem item = sockaddrItem(kItemSockaddrTO, rr->sockaddrTO->address, rr->sockaddrTO->port);
            d.u16(item.type).u16(static_cast<uint16_t>(item.data.size())).append(item.data);
        }
        reply(EncapCommand::SendRRData, d.bytes());
    }

    std::vector<uint8_t> handleRequest(TcpClient& client, std::span<const uint8_t> mr,
                                       const std::optional<SockaddrInfo>& toSockaddr, std::vector<CpfItem>& extra)
    {
        ByteReader r(mr);
        uint8_t service = 0, pathWords = 0;
        std::span<const uint8_t> path;
        if (!r.u8(service) || !r.u8(pathWords) || !r.bytes(size_t(pathWords) * 2, path))
            return mrReply(service, 0x04, {});
        const ParsedPath p = parsePath(path);
        const uint16_t cls = p.cls.value_or(0);
        const uint16_t inst = p.points.empty() ? 0 : p.points.front();
        if (service == kServiceGetAttributesAll && cls == kClassIdentity && inst == 1) {
            auto data = identityAttributes(config.identity);
            data.push_back(config.identity.state);
            return mrReply(service, 0, {}, data);
        }
        if (service == kServiceGetAttributeSingle && cls == kClassAssembly) {
            // The attribute comes as an attribute segment: its number is the path's last byte.
            const uint8_t attribute = path.size() >= 2 && path[path.size() - 2] == 0x30 ? path.back() : 0;
            if (!config.offersAssemblySize || attribute != kAttributeAssemblySize)
                return mrReply(service, 0x14, {});
            auto size = assemblySize(inst);
            if (size && inst == config.inputInstance && config.reportedInputSize != 0)
                size = config.reportedInputSize;
            if (!size)
                return mrReply(service, 0x05, {});
            ByteWriter w;
            w.u16(*size);
            return mrReply(service, 0, {}, w.bytes());
        }
        if ((service == kServiceForwardOpen || service == kServiceLargeForwardOpen) && p.cls == kClassConnectionManager)
            return forwardOpen(client, service, r.rest(), toSockaddr, extra);
        if (service == kServiceForwardClose && p.cls == kClassConnectionManager)
            return forwardClose(r.rest());
        return mrReply(service, 0x08, {});
    }

    std::optional<uint16_t> assemblySize(uint16_t instance) const
    {
        if (instance == config.inputInstance)
            return config.inputSize;
        if (instance == config.outputInstance)
            return config.outputSize;
        if (instance == config.configInstance)
            return config.configSize;
        return std::nullopt;
    }

    std::vector<uint8_t> forwardOpen(TcpClient& client, uint8_t service, std::span<const uint8_t> body,
                                     const std::optional<SockaddrInfo>& toSockaddr, std::vector<CpfItem>& extra)
    {
        const bool large = service == kServiceLargeForwardOpen;
        {
            std::lock_guard lock(mutex);
            ++stats.forwardOpens;
            if (large)
                ++stats.largeForwardOpens;
        }
        if (config.silentForwardOpen)
            return {};
        ByteReader r(body);
        uint8_t tick = 0, ticks = 0, multiplier = 0, transport = 0, pathWords = 0;
        uint32_t otId = 0, toId = 0, origSerial = 0, otRpi = 0, toRpi = 0, otParams = 0, toParams = 0;
        uint16_t serial = 0, vendor = 0, p16 = 0;
        std::span<const uint8_t> path;
        bool ok = r.u8(tick) && r.u8(ticks) && r.u32(otId) && r.u32(toId) && r.u16(serial) && r.u16(vendor) &&
                  r.u32(origSerial) && r.u8(multiplier) && r.skip(3) && r.u32(otRpi);
        if (ok && large)
            ok = r.u32(otParams);
        else if (ok) {
            ok = r.u16(p16);
            otParams = p16;
        }
        ok = ok && r.u32(toRpi);
        if (ok && large)
            ok = r.u32(toParams);
        else if (ok) {
            ok = r.u16(p16);
            toParams = p16;
        }
        ok = ok && r.u8(transport) && r.u8(pathWords) && r.bytes(size_t(pathWords) * 2, path);
        // The refusal's data: the triad and the remaining path size.
        const auto refuse = [&](uint16_t ext, std::optional<uint16_t> expected = std::nullopt) {
            ByteWriter w;
            w.u16(serial).u16(vendor).u32(origSerial).u8(0).u8(0);
            std::vector<uint16_t> additional{ext};
            if (expected)
                additional.push_back(*expected);
            return mrReply(service, 0x01, additional, w.bytes());
        };
        if (!ok)
            return mrReply(service, 0x13, {});
        {
            std::lock_guard lock(mutex);
            stats.lastForwardOpenPath.assign(path.begin(), path.end());
        }
        const ParsedPath p = parsePath(path);
        if (p.bad)
            return refuse(0x0315);
        if (p.key) {
            if (p.keyFormat != 4)
                return refuse(0x0315);
            const auto& k = *p.key;
            const uint16_t kv = static_cast<uint16_t>(k[0] | (k[1] << 8));
            const uint16_t kt = static_cast<uint16_t>(k[2] | (k[3] << 8));
            const uint16_t kp = static_cast<uint16_t>(k[4] | (k[5] << 8));
            const uint8_t kmaj = k[6] & 0x7F;
            const bool compat = (k[6] & 0x80) != 0;
            const uint8_t kmin = k[7];
            const DeviceIdentity& id = config.identity;
            if ((kv != 0 && kv != id.vendorId) || (kp != 0 && kp != id.productCode))
                return refuse(0x0114);
            if (kt != 0 && kt != id.deviceType)
                return refuse(0x0115);
            if (kmaj != 0) {
                const bool revOk = compat ? kmaj == id.majorRevision && (kmin == 0 || kmin <= id.minorRevision)
                                          : kmaj == id.majorRevision && (kmin == 0 || kmin == id.minorRevision);
                if (!revOk)
                    return refuse(0x0116);
            }
        }
        if (p.cls != kClassAssembly || p.points.size() < 3)
            return refuse(0x0315);
        const uint16_t configInst = p.points.front();
        const uint16_t ot = p.points[1];
        const uint16_t to = p.points.back();
        if (configInst != config.configInstance || ot != config.outputInstance || to != config.inputInstance)
            return refuse(0x0315);
        if ((transport & 0x0F) != 1 || (transport & 0x70) != 0)
            return refuse(0x0103);
        if (otRpi == 0 || toRpi == 0)
            return refuse(0x0111);
        // The configuration data: exactly the configuration assembly's size (as the open stack
        // answers: an invalid configuration application path).
        const size_t configBytes = p.data ? p.data->size() : 0;
        if ((config.configSize != 0 || p.data) && configBytes != config.configSize &&
            !(p.data && configBytes == size_t(config.configSize) + 1 && config.configSize % 2))
            return refuse(0x0129);
        const uint16_t otSize = static_cast<uint16_t>(large ? (otParams & 0xFFFF) : (otParams & 0x1FF));
        const uint16_t toSize = static_cast<uint16_t>(large ? (toParams & 0xFFFF) : (toParams & 0x1FF));
        {
            std::lock_guard lock(mutex);
            stats.lastOtWireSize = otSize;
            stats.lastToWireSize = toSize;
        }
        const uint16_t expectOt = static_cast<uint16_t>(config.outputSize + 2 + (config.outputRunIdleHeader ? 4 : 0));
        const uint16_t expectTo = static_cast<uint16_t>(config.inputSize + 2);
        if (otSize != expectOt)
            return refuse(config.sizeRefusalCode == 0x0109 ? 0x0109 : 0x0127, expectOt);
        if (toSize != expectTo)
            return refuse(config.sizeRefusalCode == 0x0109 ? 0x0109 : 0x0128, expectTo);
        // One owner of the consumed assembly at a time; the same triad again is a duplicate.
        for (const auto& c : connections) {
            if (c->serial == serial && c->vendor == vendor && c->originatorSerial == origSerial)
                return refuse(0x0100);
            if (config.exclusiveOwner)
                return refuse(0x0106);
        }

        auto c = std::make_unique<Connection>();
        c->serial = serial;
        c->vendor = vendor;
        c->originatorSerial = origSerial;
        c->otId = static_cast<uint32_t>(random()) | 0x10000u;
        c->toId = toId;
        asio::error_code ec;
        const auto peer = client.socket.remote_endpoint(ec);
        c->originator =
            asio::ip::udp::endpoint(peer.address(), toSockaddr && toSockaddr->port ? toSockaddr->port : kIoPort);
        {
            std::lock_guard lock(mutex);
            stats.lastOriginatorPort = c->originator.port();
        }
        c->rpi = std::chrono::microseconds(std::max<uint32_t>(toRpi, 2000));
        c->watchdog = std::chrono::microseconds(uint64_t(std::max<uint32_t>(otRpi, 1000)) * (4u << (multiplier & 7)));
        Connection* raw = c.get();
        connections.push_back(std::move(c));
        {
            std::lock_guard lock(mutex);
            stats.openConnections = connections.size();
            stats.mostOpenConnections = std::max(stats.mostOpenConnections, connections.size());
        }
        raw->produceTimer = std::make_unique<asio::steady_timer>(io);
        raw->watchdogTimer = std::make_unique<asio::steady_timer>(io);
        // The first packet goes one RPI after the reply, as devices do.
        scheduleProduce(raw);
        armWatchdog(raw);

        extra.push_back(
            sockaddrItem(kItemSockaddrOT, asio::ip::make_address_v4(config.address).to_uint(), boundIoPort));
        ByteWriter w;
        const uint16_t replySerial = config.foreignReplySerial ? static_cast<uint16_t>(serial + 1) : serial;
        w.u32(raw->otId).u32(raw->toId).u16(replySerial).u16(vendor).u32(origSerial).u32(otRpi).u32(toRpi).u8(0).u8(0);
        if (config.cutForwardOpenReply)
            return mrReply(service, 0, {}, std::vector<uint8_t>(w.bytes().begin(), w.bytes().begin() + 10));
        return mrReply(service, 0, {}, w.bytes());
    }

    std::vector<uint8_t> forwardClose(std::span<const uint8_t> body)
    {
        ByteReader r(body);
        uint8_t tick = 0, ticks = 0;
        uint16_t serial = 0, vendor = 0;
        uint32_t origSerial = 0;
        {
            std::lock_guard lock(mutex);
            ++stats.forwardCloses;
        }
        if (!r.u8(tick) || !r.u8(ticks) || !r.u16(serial) || !r.u16(vendor) || !r.u32(origSerial))
            return mrReply(kServiceForwardClose, 0x13, {});
        ByteWriter w;
        w.u16(serial).u16(vendor).u32(origSerial);
        const auto it = std::find_if(connections.begin(), connections.end(), [&](const auto& c) {
            return c->serial == serial && c->vendor == vendor && c->originatorSerial == origSerial;
        });
        if (it == connections.end()) {
            w.u8(0).u8(0);
            return mrReply(kServiceForwardClose, 0x01, {0x0107}, w.bytes());
        }
        remove(it->get());
        w.u8(0).u8(0);
        return mrReply(kServiceForwardClose, 0, {}, w.bytes());
    }

    void remove(Connection* c)
    {
        const auto it =
            std::find_if(connections.begin(), connections.end(), [c](const auto& p) { return p.get() == c; });
        if (it == connections.end())
            return;
        (*it)->produceTimer->cancel();
        (*it)->watchdogTimer->cancel();
        // The timers' handlers may still be queued: they find the connection gone by its ID.
        retired.push_back(std::move(*it));
        connections.erase(it);
        std::lock_guard lock(mutex);
        stats.openConnections = connections.size();
    }

    bool alive(const Connection* c) const
    {
        return std::any_of(connections.begin(), connections.end(), [c](const auto& p) { return p.get() == c; });
    }

    void produce(Connection* c)
    {
        // Data that changes from packet to packet: byte i is the packet counter plus i.
        std::vector<uint8_t> data(config.inputSize);
        for (size_t i = 0; i < data.size(); ++i)
            data[i] = static_cast<uint8_t>(c->counter + i);
        ++c->counter;
        ++c->encapSequence;
        ++c->sequenceCount;
        const auto packet = ioPacket(c->toId, c->encapSequence, c->sequenceCount, data);
        asio::error_code ec;
        if (config.produces)
            ioSocket.send_to(asio::buffer(packet), c->originator, 0, ec);
        if (config.produces && config.repeatsOldPackets && !c->previous.empty())
            ioSocket.send_to(asio::buffer(c->previous), c->originator, 0, ec);
        c->previous = packet;
        if (config.produces) {
            std::lock_guard lock(mutex);
            ++stats.ioPacketsProduced;
            if (config.repeatsOldPackets)
                ++stats.ioPacketsRepeated;
        }
        scheduleProduce(c);
    }

    void scheduleProduce(Connection* c)
    {
        c->produceTimer->expires_after(c->rpi);
        c->produceTimer->async_wait([this, c](const asio::error_code& e) {
            if (!e && alive(c))
                produce(c);
        });
    }

    void armWatchdog(Connection* c)
    {
        c->watchdogTimer->expires_after(c->watchdog);
        c->watchdogTimer->async_wait([this, c](const asio::error_code& e) {
            if (e || !alive(c))
                return;
            {
                std::lock_guard lock(mutex);
                ++stats.connectionsTimedOut;
            }
            remove(c);
        });
    }

    void receiveIo()
    {
        ioSocket.async_receive_from(asio::buffer(ioBuffer), ioFrom, [this](const asio::error_code& ec, size_t n) {
            if (ec)
                return;
            if (const auto packet = decodeIoPacket(std::span(ioBuffer.data(), n))) {
                for (const auto& c : connections) {
                    if (c->otId != packet->connectionId)
                        continue;
                    std::lock_guard lock(mutex);
                    ++stats.ioPacketsConsumed;
                    stats.lastConsumedPayload = packet->data;
                    if (config.outputRunIdleHeader && packet->data.size() >= 4 && (packet->data[0] & 1))
                        ++stats.runPacketsConsumed;
                    armWatchdog(c.get());
                }
            }
            receiveIo();
        });
    }

    SimConfig config;
    asio::io_context io;
    asio::ip::tcp::acceptor acceptor;
    asio::ip::udp::socket udp;
    asio::ip::udp::socket ioSocket;
    asio::ip::udp::socket broadcastSocket;
    uint16_t boundPort = 0;
    uint16_t boundIoPort = 0;
    std::array<uint8_t, 2048> udpBuffer{};
    asio::ip::udp::endpoint udpFrom;
    std::array<uint8_t, 2048> ioBuffer{};
    asio::ip::udp::endpoint ioFrom;
    std::vector<std::unique_ptr<Connection>> connections;
    std::vector<std::unique_ptr<Connection>> retired;
    std::mt19937 random;
    std::thread thread;
    mutable std::mutex mutex;
    SimStats stats;
    size_t tcpClients = 0;
};

AdapterSimulator::AdapterSimulator(SimConfig config) : m_impl(std::make_unique<Impl>(std::move(config))) {}

AdapterSimulator::~AdapterSimulator() = default;

const SimConfig& AdapterSimulator::config() const
{
    return m_impl->config;
}

uint16_t AdapterSimulator::port() const
{
    return m_impl->boundPort;
}

uint16_t AdapterSimulator::ioPort() const
{
    return m_impl->boundIoPort;
}

SimStats AdapterSimulator::stats() const
{
    std::lock_guard lock(m_impl->mutex);
    return m_impl->stats;
}

bool AdapterSimulator::waitFor(const std::function<bool(const SimStats&)>& done, std::chrono::milliseconds limit) const
{
    const auto end = std::chrono::steady_clock::now() + limit;
    for (;;) {
        if (done(stats()))
            return true;
        if (std::chrono::steady_clock::now() >= end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void AdapterSimulator::restart()
{
    std::promise<void> done;
    asio::post(m_impl->io, [this, &done] {
        while (!m_impl->connections.empty())
            m_impl->remove(m_impl->connections.front().get());
        done.set_value();
    });
    done.get_future().wait();
}

void AdapterSimulator::stop()
{
    m_impl->stop();
}

} // namespace qx::cip::sim
