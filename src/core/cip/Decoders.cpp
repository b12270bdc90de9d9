#include "cip/Decoders.h"

#include "cip/Bytes.h"

namespace qx::cip
{

namespace
{

// A product name goes to the terminal and into JSON: only printable ASCII passes as it is.
bool shortString(ByteReader& r, std::string& out)
{
    uint8_t length = 0;
    std::span<const uint8_t> chars;
    if (!r.u8(length) || !r.bytes(length, chars))
        return false;
    out.clear();
    for (uint8_t c : chars)
        out.push_back(c >= 0x20 && c < 0x7F ? static_cast<char>(c) : '?');
    return true;
}

// The identity attributes from vendor ID to product name, common to both replies.
bool identityAttributes(ByteReader& r, DeviceIdentity& id)
{
    return r.u16(id.vendorId) && r.u16(id.deviceType) && r.u16(id.productCode) && r.u8(id.majorRevision) &&
           r.u8(id.minorRevision) && r.u16(id.status) && r.u32(id.serialNumber) && shortString(r, id.productName);
}

} // namespace

std::optional<EncapsulationHeader> decodeEncapsulationHeader(std::span<const uint8_t> bytes)
{
    ByteReader r(bytes);
    EncapsulationHeader h;
    std::span<const uint8_t> context;
    if (!r.u16(h.command) || !r.u16(h.length) || !r.u32(h.sessionHandle) || !r.u32(h.status) || !r.bytes(8, context) ||
        !r.u32(h.options))
        return std::nullopt;
    std::copy(context.begin(), context.end(), h.senderContext.begin());
    return h;
}

std::optional<std::vector<CpfItem>> decodeCpf(std::span<const uint8_t> bytes, CpfEnd end)
{
    ByteReader r(bytes);
    uint16_t count = 0;
    if (!r.u16(count) || count > kMaxCpfItems)
        return std::nullopt;
    std::vector<CpfItem> items;
    items.reserve(count);
    for (uint16_t i = 0; i < count; ++i) {
        CpfItem item;
        uint16_t length = 0;
        std::span<const uint8_t> data;
        if (!r.u16(item.type) || !r.u16(length) || !r.bytes(length, data))
            return std::nullopt;
        item.data.assign(data.begin(), data.end());
        items.push_back(std::move(item));
    }
    if (end == CpfEnd::Exact && !r.atEnd())
        return std::nullopt;
    return items;
}

std::optional<DeviceIdentity> decodeIdentityItem(std::span<const uint8_t> item)
{
    ByteReader r(item);
    uint16_t version = 0;
    DeviceIdentity id;
    // The protocol version and the socket address (16 bytes) come before the attributes.
    if (!r.u16(version) || !r.skip(16) || !identityAttributes(r, id) || !r.u8(id.state))
        return std::nullopt;
    return id;
}

std::optional<DeviceIdentity> decodeListIdentityReply(std::span<const uint8_t> message)
{
    const auto header = decodeEncapsulationHeader(message);
    if (!header || header->command != static_cast<uint16_t>(EncapCommand::ListIdentity) || header->status != 0 ||
        message.size() != kEncapsulationHeaderSize + header->length)
        return std::nullopt;
    const auto items = decodeCpf(message.subspan(kEncapsulationHeaderSize));
    if (!items)
        return std::nullopt;
    for (const CpfItem& item : *items)
        if (item.type == kItemListIdentity)
            return decodeIdentityItem(item.data);
    return std::nullopt;
}

std::optional<DeviceIdentity> decodeIdentity(std::span<const uint8_t> data)
{
    ByteReader r(data);
    DeviceIdentity id;
    if (!identityAttributes(r, id))
        return std::nullopt;
    // The state follows where the device returns it; what comes after it is not read.
    if (!r.u8(id.state))
        id.state = 0xFF;
    return id;
}

std::optional<MessageRouterReply> decodeMessageRouterReply(std::span<const uint8_t> bytes)
{
    ByteReader r(bytes);
    MessageRouterReply reply;
    uint8_t service = 0, reserved = 0, additionalWords = 0;
    if (!r.u8(service) || !r.u8(reserved) || !r.u8(reply.status.general) || !r.u8(additionalWords))
        return std::nullopt;
    if ((service & 0x80) == 0)
        return std::nullopt;
    reply.service = service & 0x7F;
    for (uint8_t i = 0; i < additionalWords; ++i) {
        uint16_t word = 0;
        if (!r.u16(word))
            return std::nullopt;
        reply.status.additional.push_back(word);
    }
    const auto rest = r.rest();
    reply.data.assign(rest.begin(), rest.end());
    return reply;
}

std::optional<SockaddrInfo> decodeSockaddr(std::span<const uint8_t> item)
{
    ByteReader r(item);
    uint16_t family = 0;
    SockaddrInfo info;
    if (item.size() != 16 || !r.be16(family) || !r.be16(info.port) || !r.be32(info.address))
        return std::nullopt;
    if (family != 2) // AF_INET as the item carries it
        return std::nullopt;
    return info;
}

std::optional<RRDataReply> decodeSendRRDataReply(std::span<const uint8_t> data)
{
    ByteReader r(data);
    uint32_t interfaceHandle = 0;
    uint16_t timeout = 0;
    if (!r.u32(interfaceHandle) || !r.u16(timeout))
        return std::nullopt;
    // Some adapters append to a refusal the socket address item of the request without counting
    // it; the counted items are the reply.
    const auto items = decodeCpf(r.rest(), CpfEnd::MayFollow);
    if (!items)
        return std::nullopt;
    RRDataReply reply;
    bool haveData = false;
    for (const CpfItem& item : *items) {
        if (item.type == kItemUnconnectedData && !haveData) {
            reply.unconnectedData = item.data;
            haveData = true;
        } else if (item.type == kItemSockaddrOT) {
            reply.sockaddrOT = decodeSockaddr(item.data);
            if (!reply.sockaddrOT)
                return std::nullopt;
        } else if (item.type == kItemSockaddrTO) {
            reply.sockaddrTO = decodeSockaddr(item.data);
            if (!reply.sockaddrTO)
                return std::nullopt;
        }
    }
    if (!haveData)
        return std::nullopt;
    return reply;
}

std::optional<ForwardOpenReply> decodeForwardOpenReply(std::span<const uint8_t> messageRouterReply)
{
    const auto mr = decodeMessageRouterReply(messageRouterReply);
    if (!mr || (mr->service != 0x54 && mr->service != 0x5B))
        return std::nullopt;
    ForwardOpenReply reply;
    reply.status = mr->status;
    ByteReader r(mr->data);
    if (mr->status.ok()) {
        ForwardOpenSuccess s;
        uint8_t replyWords = 0, reserved = 0;
        std::span<const uint8_t> app;
        if (!r.u32(s.otConnectionId) || !r.u32(s.toConnectionId) || !r.u16(s.connectionSerial) ||
            !r.u16(s.originatorVendorId) || !r.u32(s.originatorSerial) || !r.u32(s.otApiUs) || !r.u32(s.toApiUs) ||
            !r.u8(replyWords) || !r.u8(reserved) || !r.bytes(size_t(replyWords) * 2, app))
            return std::nullopt;
        s.applicationReply.assign(app.begin(), app.end());
        reply.success = std::move(s);
        return reply;
    }
    // A refusal carries the connection's triad and the remaining path size; some devices leave
    // them out, which still says everything the status says.
    ForwardOpenFailure f;
    uint8_t reserved = 0;
    if (r.u16(f.connectionSerial) && r.u16(f.originatorVendorId) && r.u32(f.originatorSerial) &&
        r.u8(f.remainingPathSize) && r.u8(reserved))
        reply.failure = f;
    return reply;
}

std::optional<uint16_t> decodeAssemblySize(std::span<const uint8_t> data)
{
    ByteReader r(data);
    uint16_t size = 0;
    if (!r.u16(size) || !r.atEnd())
        return std::nullopt;
    return size;
}

std::optional<IoPacket> decodeIoPacket(std::span<const uint8_t> bytes, size_t maxBytes)
{
    if (bytes.size() > maxBytes)
        return std::nullopt;
    const auto items = decodeCpf(bytes);
    if (!items || items->size() != 2)
        return std::nullopt;
    const CpfItem& address = (*items)[0];
    const CpfItem& data = (*items)[1];
    if (address.type != kItemSequencedAddress || address.data.size() != 8 || data.type != kItemConnectedData)
        return std::nullopt;
    IoPacket packet;
    ByteReader a(address.data);
    a.u32(packet.connectionId);
    a.u32(packet.encapSequence);
    ByteReader d(data.data);
    if (!d.u16(packet.sequenceCount))
        return std::nullopt;
    const auto rest = d.rest();
    packet.data.assign(rest.begin(), rest.end());
    return packet;
}

} // namespace qx::cip
