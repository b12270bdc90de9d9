#include "cip/Requests.h"

#include "cip/Bytes.h"

namespace qx::cip
{

namespace
{

void appendLogical(std::vector<uint8_t>& path, uint8_t type, uint16_t value)
{
    if (value <= 0xFF) {
        path.push_back(type);
        path.push_back(static_cast<uint8_t>(value));
    } else {
        path.push_back(static_cast<uint8_t>(type | 0x01));
        path.push_back(0); // pad
        path.push_back(static_cast<uint8_t>(value));
        path.push_back(static_cast<uint8_t>(value >> 8));
    }
}

void appendCpf(ByteWriter& w, const std::vector<CpfItem>& items)
{
    w.u16(static_cast<uint16_t>(items.size()));
    for (const CpfItem& item : items) {
        w.u16(item.type).u16(static_cast<uint16_t>(item.data.size()));
        w.append(item.data);
    }
}

std::vector<uint8_t> connectionManagerPath()
{
    std::vector<uint8_t> path;
    appendClassSegment(path, kClassConnectionManager);
    appendInstanceSegment(path, 1);
    return path;
}

// Priority/tick time and time-out ticks of an unconnected request: 2^10 ms ticks, 15 of them.
constexpr uint8_t kPriorityTickTime = 0x0A;
constexpr uint8_t kTimeoutTicks = 0x0F;

} // namespace

void appendClassSegment(std::vector<uint8_t>& path, uint16_t cls)
{
    appendLogical(path, 0x20, cls);
}
void appendInstanceSegment(std::vector<uint8_t>& path, uint16_t instance)
{
    appendLogical(path, 0x24, instance);
}
void appendConnectionPointSegment(std::vector<uint8_t>& path, uint16_t point)
{
    appendLogical(path, 0x2C, point);
}
void appendAttributeSegment(std::vector<uint8_t>& path, uint16_t attribute)
{
    appendLogical(path, 0x30, attribute);
}

std::vector<uint8_t> encapsulation(EncapCommand command, uint32_t session, const SenderContext& context,
                                   std::span<const uint8_t> data)
{
    ByteWriter w;
    w.u16(static_cast<uint16_t>(command)).u16(static_cast<uint16_t>(data.size())).u32(session).u32(0);
    w.append(context).u32(0);
    w.append(data);
    return std::move(w.bytes());
}

std::vector<uint8_t> listIdentityRequest(uint16_t maxDelayMs, const SenderContext& context)
{
    SenderContext c = context;
    c[0] = static_cast<uint8_t>(maxDelayMs);
    c[1] = static_cast<uint8_t>(maxDelayMs >> 8);
    return encapsulation(EncapCommand::ListIdentity, 0, c, {});
}

std::vector<uint8_t> registerSessionRequest(const SenderContext& context)
{
    ByteWriter d;
    d.u16(1).u16(0); // protocol version 1, no options
    return encapsulation(EncapCommand::RegisterSession, 0, context, d.bytes());
}

std::vector<uint8_t> unregisterSessionRequest(uint32_t session, const SenderContext& context)
{
    return encapsulation(EncapCommand::UnRegisterSession, session, context, {});
}

std::vector<uint8_t> messageRouterRequest(uint8_t service, std::span<const uint8_t> path, std::span<const uint8_t> data)
{
    ByteWriter w;
    w.u8(service).u8(static_cast<uint8_t>(path.size() / 2)).append(path).append(data);
    return std::move(w.bytes());
}

std::vector<uint8_t> sendRRDataRequest(uint32_t session, const SenderContext& context,
                                       std::span<const uint8_t> mrRequest, const std::vector<CpfItem>& extraItems)
{
    ByteWriter d;
    d.u32(0).u16(10); // interface handle (CIP), time-out in seconds
    std::vector<CpfItem> items;
    items.push_back({kItemNullAddress, {}});
    items.push_back({kItemUnconnectedData, std::vector<uint8_t>(mrRequest.begin(), mrRequest.end())});
    items.insert(items.end(), extraItems.begin(), extraItems.end());
    appendCpf(d, items);
    return encapsulation(EncapCommand::SendRRData, session, context, d.bytes());
}

std::vector<uint8_t> getAttributesAllRequest(uint16_t cls, uint16_t instance)
{
    std::vector<uint8_t> path;
    appendClassSegment(path, cls);
    appendInstanceSegment(path, instance);
    return messageRouterRequest(kServiceGetAttributesAll, path);
}

std::vector<uint8_t> getAttributeSingleRequest(uint16_t cls, uint16_t instance, uint16_t attribute)
{
    std::vector<uint8_t> path;
    appendClassSegment(path, cls);
    appendInstanceSegment(path, instance);
    appendAttributeSegment(path, attribute);
    return messageRouterRequest(kServiceGetAttributeSingle, path);
}

bool needsLargeForwardOpen(const ForwardOpenParams& p)
{
    return p.otWireSize > kMaxForwardOpenSize || p.toWireSize > kMaxForwardOpenSize;
}

std::vector<uint8_t> forwardOpenRequest(const ForwardOpenParams& p)
{
    const bool large = needsLargeForwardOpen(p);
    ByteWriter d;
    d.u8(kPriorityTickTime).u8(kTimeoutTicks);
    d.u32(p.otConnectionId).u32(p.toConnectionId);
    d.u16(p.connectionSerial).u16(p.originatorVendorId).u32(p.originatorSerial);
    d.u8(p.timeoutMultiplier).zeros(3);
    // Point-to-point, scheduled priority, fixed size, in both directions.
    if (large) {
        d.u32(p.otRpiUs).u32(0x48000000u | p.otWireSize);
        d.u32(p.toRpiUs).u32(0x48000000u | p.toWireSize);
    } else {
        d.u32(p.otRpiUs).u16(static_cast<uint16_t>(0x4800u | (p.otWireSize & 0x1FFu)));
        d.u32(p.toRpiUs).u16(static_cast<uint16_t>(0x4800u | (p.toWireSize & 0x1FFu)));
    }
    d.u8(0x01); // class 1, cyclic, client
    d.u8(static_cast<uint8_t>(p.connectionPath.size() / 2)).append(p.connectionPath);
    return messageRouterRequest(large ? kServiceLargeForwardOpen : kServiceForwardOpen, connectionManagerPath(),
                                d.bytes());
}

std::vector<uint8_t> forwardCloseRequest(const ForwardOpenParams& p)
{
    ByteWriter d;
    d.u8(kPriorityTickTime).u8(kTimeoutTicks);
    d.u16(p.connectionSerial).u16(p.originatorVendorId).u32(p.originatorSerial);
    d.u8(static_cast<uint8_t>(p.connectionPath.size() / 2)).u8(0).append(p.connectionPath);
    return messageRouterRequest(kServiceForwardClose, connectionManagerPath(), d.bytes());
}

CpfItem sockaddrItem(uint16_t type, uint32_t address, uint16_t port)
{
    ByteWriter w;
    w.be16(2).be16(port).be32(address).zeros(8);
    return {type, std::move(w.bytes())};
}

std::vector<uint8_t> ioPacket(uint32_t connectionId, uint32_t encapSequence, uint16_t sequenceCount,
                              std::span<const uint8_t> payload)
{
    ByteWriter address;
    address.u32(connectionId).u32(encapSequence);
    ByteWriter data;
    data.u16(sequenceCount).append(payload);
    ByteWriter w;
    appendCpf(w, {{kItemSequencedAddress, address.bytes()}, {kItemConnectedData, data.bytes()}});
    return std::move(w.bytes());
}

} // namespace qx::cip
