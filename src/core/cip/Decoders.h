#pragma once

// The readers of everything a device sends. Each is a pure function over the bytes received: it
// reads only inside the span, checks every length against it and against the limits below, and
// answers nothing (std::nullopt) for what it cannot read. They never throw.

#include "cip/CipTypes.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qx::cip
{

// The largest encapsulation message (header and data) that is read at all; longer replies are
// refused before they are received in full.
inline constexpr size_t kMaxEncapsulationMessage = 4096;
inline constexpr size_t kEncapsulationHeaderSize = 24;
// The largest class 1 packet read.
inline constexpr size_t kMaxIoPacket = 1500;

// Encapsulation commands.
enum class EncapCommand : uint16_t {
    Nop = 0x0000,
    ListIdentity = 0x0063,
    RegisterSession = 0x0065,
    UnRegisterSession = 0x0066,
    SendRRData = 0x006F,
};

struct EncapsulationHeader
{
    uint16_t command = 0;
    uint16_t length = 0; // bytes of data after the header
    uint32_t sessionHandle = 0;
    uint32_t status = 0;
    std::array<uint8_t, 8> senderContext{};
    uint32_t options = 0;
};

// The 24-byte header at the start of bytes (longer input is allowed: the data follows).
std::optional<EncapsulationHeader> decodeEncapsulationHeader(std::span<const uint8_t> bytes);

// One item of a common packet format list.
struct CpfItem
{
    uint16_t type = 0;
    std::vector<uint8_t> data;
};
// Item types.
inline constexpr uint16_t kItemNullAddress = 0x0000;
inline constexpr uint16_t kItemListIdentity = 0x000C;
inline constexpr uint16_t kItemConnectedAddress = 0x00A1;
inline constexpr uint16_t kItemSequencedAddress = 0x8002;
inline constexpr uint16_t kItemConnectedData = 0x00B1;
inline constexpr uint16_t kItemUnconnectedData = 0x00B2;
inline constexpr uint16_t kItemSockaddrOT = 0x8000;
inline constexpr uint16_t kItemSockaddrTO = 0x8001;
// At most this many items in one list.
inline constexpr size_t kMaxCpfItems = 16;

// An item count followed by the items, filling bytes exactly (Exact) or followed by bytes that are
// not read (MayFollow).
enum class CpfEnd { Exact, MayFollow };
std::optional<std::vector<CpfItem>> decodeCpf(std::span<const uint8_t> bytes, CpfEnd end = CpfEnd::Exact);

// The identity of a ListIdentity reply item (type 0x000C): protocol version, socket address,
// the identity attributes, the product name (a short string; characters outside printable ASCII
// read as "?") and the state.
std::optional<DeviceIdentity> decodeIdentityItem(std::span<const uint8_t> item);

// A whole ListIdentity reply (header and data): the identity of its first identity item.
std::optional<DeviceIdentity> decodeListIdentityReply(std::span<const uint8_t> message);

// The reply data of Get_Attributes_All of the Identity object (vendor, device type, product code,
// revision, status, serial number, product name, and the state where it follows; anything after
// that is ignored).
std::optional<DeviceIdentity> decodeIdentity(std::span<const uint8_t> data);

// A Message Router reply: the reply service (the request's service with bit 7 set), the status
// and the reply data.
struct MessageRouterReply
{
    uint8_t service = 0; // without the reply bit
    CipStatus status;
    std::vector<uint8_t> data;
};
std::optional<MessageRouterReply> decodeMessageRouterReply(std::span<const uint8_t> bytes);

// The data of a SendRRData reply (after the encapsulation header): the interface handle, the
// time-out, and the counted items (bytes after them are not read); the unconnected data item's
// bytes and any socket address items.
struct SockaddrInfo
{
    uint32_t address = 0; // host order
    uint16_t port = 0;    // host order
};
struct RRDataReply
{
    std::vector<uint8_t> unconnectedData;
    std::optional<SockaddrInfo> sockaddrOT;
    std::optional<SockaddrInfo> sockaddrTO;
};
std::optional<RRDataReply> decodeSendRRDataReply(std::span<const uint8_t> data);
std::optional<SockaddrInfo> decodeSockaddr(std::span<const uint8_t> item);

// The reply data of a successful Forward_Open (also Large_Forward_Open: the same layout).
struct ForwardOpenSuccess
{
    uint32_t otConnectionId = 0;
    uint32_t toConnectionId = 0;
    uint16_t connectionSerial = 0;
    uint16_t originatorVendorId = 0;
    uint32_t originatorSerial = 0;
    uint32_t otApiUs = 0;
    uint32_t toApiUs = 0;
    std::vector<uint8_t> applicationReply;
};
// The reply data of a refused Forward_Open (after the status).
struct ForwardOpenFailure
{
    uint16_t connectionSerial = 0;
    uint16_t originatorVendorId = 0;
    uint32_t originatorSerial = 0;
    uint8_t remainingPathSize = 0;
};
struct ForwardOpenReply
{
    CipStatus status;
    std::optional<ForwardOpenSuccess> success; // set when the status is 0
    std::optional<ForwardOpenFailure> failure; // set when it is not and the reply carries the data
};
// A Message Router reply to Forward_Open (0x54) or Large_Forward_Open (0x5B).
std::optional<ForwardOpenReply> decodeForwardOpenReply(std::span<const uint8_t> messageRouterReply);

// The size attribute (class 4, attribute 4) of Get_Attribute_Single's reply data: a UINT.
std::optional<uint16_t> decodeAssemblySize(std::span<const uint8_t> data);

// A class 1 packet on UDP 2222: a sequenced address item (connection ID, encapsulation sequence
// number) and a connected data item whose data begins with the 2-byte sequence count.
struct IoPacket
{
    uint32_t connectionId = 0;
    uint32_t encapSequence = 0;
    uint16_t sequenceCount = 0;
    std::vector<uint8_t> data; // after the sequence count
};
// Packets longer than maxBytes are not read (a connection's own size may exceed kMaxIoPacket).
std::optional<IoPacket> decodeIoPacket(std::span<const uint8_t> bytes, size_t maxBytes = kMaxIoPacket);

} // namespace qx::cip
