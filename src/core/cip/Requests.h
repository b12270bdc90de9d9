#pragma once

// The messages this client sends, built as bytes (pure functions; the simulator of the tests
// reads them with the same layouts).

#include "cip/Decoders.h"

#include <array>
#include <cstdint>
#include <optional>
#include <span>
#include <vector>

namespace qx::cip
{

using SenderContext = std::array<uint8_t, 8>;

// Services.
inline constexpr uint8_t kServiceGetAttributesAll = 0x01;
inline constexpr uint8_t kServiceGetAttributeSingle = 0x0E;
inline constexpr uint8_t kServiceForwardClose = 0x4E;
inline constexpr uint8_t kServiceForwardOpen = 0x54;
inline constexpr uint8_t kServiceLargeForwardOpen = 0x5B;
// Classes.
inline constexpr uint16_t kClassIdentity = 0x01;
inline constexpr uint16_t kClassAssembly = 0x04;
inline constexpr uint16_t kClassConnectionManager = 0x06;
inline constexpr uint8_t kAttributeAssemblySize = 4;
// A Forward_Open's sizes field holds at most this many bytes; larger needs Large_Forward_Open.
inline constexpr uint16_t kMaxForwardOpenSize = 511;

// The logical segments of an EPATH (8-bit form up to 255, else the 16-bit form with its pad byte).
void appendClassSegment(std::vector<uint8_t>& path, uint16_t cls);
void appendInstanceSegment(std::vector<uint8_t>& path, uint16_t instance);
void appendConnectionPointSegment(std::vector<uint8_t>& path, uint16_t point);
void appendAttributeSegment(std::vector<uint8_t>& path, uint16_t attribute);

// An encapsulation message: the 24-byte header and the data.
std::vector<uint8_t> encapsulation(EncapCommand command, uint32_t session, const SenderContext& context,
                                   std::span<const uint8_t> data);

// ListIdentity asking the device to answer within maxDelayMs (the first two bytes of the sender
// context; the rest of the context is the caller's).
std::vector<uint8_t> listIdentityRequest(uint16_t maxDelayMs, const SenderContext& context);
std::vector<uint8_t> registerSessionRequest(const SenderContext& context);
std::vector<uint8_t> unregisterSessionRequest(uint32_t session, const SenderContext& context);

// A Message Router request: service, the path's size in words, the path, the data.
std::vector<uint8_t> messageRouterRequest(uint8_t service, std::span<const uint8_t> path,
                                          std::span<const uint8_t> data = {});
// SendRRData with the unconnected message, and any further items (socket addresses).
std::vector<uint8_t> sendRRDataRequest(uint32_t session, const SenderContext& context,
                                       std::span<const uint8_t> messageRouterRequest,
                                       const std::vector<CpfItem>& extraItems = {});

std::vector<uint8_t> getAttributesAllRequest(uint16_t cls, uint16_t instance);
std::vector<uint8_t> getAttributeSingleRequest(uint16_t cls, uint16_t instance, uint16_t attribute);

// The parameters of a class 1, cyclic, point-to-point Forward_Open.
struct ForwardOpenParams
{
    uint32_t otConnectionId = 0;
    uint32_t toConnectionId = 0;
    uint16_t connectionSerial = 0;
    uint16_t originatorVendorId = 0;
    uint32_t originatorSerial = 0;
    uint8_t timeoutMultiplier = 2; // the code: 0 = x4, 1 = x8, 2 = x16, ...
    uint32_t otRpiUs = 0;
    uint32_t toRpiUs = 0;
    uint16_t otWireSize = 0; // with sequence count and run/idle header
    uint16_t toWireSize = 0;
    std::vector<uint8_t> connectionPath;
};
// Whether the sizes need Large_Forward_Open.
bool needsLargeForwardOpen(const ForwardOpenParams& p);
// The Message Router request (Forward_Open, or Large_Forward_Open where a size needs it).
std::vector<uint8_t> forwardOpenRequest(const ForwardOpenParams& p);
std::vector<uint8_t> forwardCloseRequest(const ForwardOpenParams& p);

// A socket address item (sin_family, port and address big-endian, 8 zero bytes).
CpfItem sockaddrItem(uint16_t type, uint32_t address, uint16_t port);

// A class 1 packet: the sequenced address item and the connected data item (sequence count, then
// the payload).
std::vector<uint8_t> ioPacket(uint32_t connectionId, uint32_t encapSequence, uint16_t sequenceCount,
                              std::span<const uint8_t> payload);

} // namespace qx::cip
