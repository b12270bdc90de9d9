#pragma once

// Writers of the replies a device sends, kept apart from the client's own code, so that a fuzz
// target can check that what a decoder read from any bytes reads back the same once written in
// the canonical form: a decoder that takes a field from the wrong place, or keeps bytes it did
// not read, shows there.
#include "cip/CipTypes.h"

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>
#include <vector>

namespace qx::fuzz
{

using Bytes = std::vector<uint8_t>;

inline void put8(Bytes& b, uint8_t v)
{
    b.push_back(v);
}
inline void put16(Bytes& b, uint16_t v)
{
    b.push_back(uint8_t(v));
    b.push_back(uint8_t(v >> 8));
}
inline void put32(Bytes& b, uint32_t v)
{
    put16(b, uint16_t(v));
    put16(b, uint16_t(v >> 16));
}
inline void putBytes(Bytes& b, std::span<const uint8_t> s)
{
    b.insert(b.end(), s.begin(), s.end());
}

// The identity attributes as Get_Attributes_All of the Identity object answers them.
inline Bytes identityAttributes(const cip::DeviceIdentity& id)
{
    Bytes b;
    put16(b, id.vendorId);
    put16(b, id.deviceType);
    put16(b, id.productCode);
    put8(b, id.majorRevision);
    put8(b, id.minorRevision);
    put16(b, id.status);
    put32(b, id.serialNumber);
    put8(b, uint8_t(id.productName.size()));
    b.insert(b.end(), id.productName.begin(), id.productName.end());
    return b;
}

// A CIP identity item of a ListIdentity reply (type 0x000C), with its type and length.
inline Bytes identityItem(const cip::DeviceIdentity& id, uint32_t address = 0x7F000001)
{
    Bytes body;
    put16(body, 1); // encapsulation protocol version
    // The socket address is in network order.
    body.push_back(0);
    body.push_back(2);
    body.push_back(0xAF);
    body.push_back(0x12);
    for (int shift = 24; shift >= 0; shift -= 8)
        body.push_back(uint8_t(address >> shift));
    body.insert(body.end(), 8, 0);
    putBytes(body, identityAttributes(id));
    put8(body, id.state);
    Bytes item;
    put16(item, 0x000C);
    put16(item, uint16_t(body.size()));
    putBytes(item, body);
    return item;
}

// A Message Router reply: the service with the reply bit, a reserved byte, the status and its
// additional words, the data.
inline Bytes messageRouterReply(uint8_t service, const cip::CipStatus& status, std::span<const uint8_t> data)
{
    Bytes b;
    put8(b, uint8_t(service | 0x80));
    put8(b, 0);
    put8(b, status.general);
    put8(b, uint8_t(status.additional.size()));
    for (uint16_t w : status.additional)
        put16(b, w);
    putBytes(b, data);
    return b;
}

// Stops the fuzzer: a property of a decoder does not hold for this input.
[[noreturn]] inline void fail()
{
    __builtin_trap();
}
inline void require(bool condition)
{
    if (!condition)
        fail();
}

} // namespace qx::fuzz
