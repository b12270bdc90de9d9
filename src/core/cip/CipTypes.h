#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qx::cip
{

// The encapsulation port of EtherNet/IP (TCP and UDP) and the port of class 1 I/O (UDP).
inline constexpr uint16_t kEncapsulationPort = 44818;
inline constexpr uint16_t kIoPort = 2222;

// The shortest reply delay a ListIdentity may ask for: a device that is asked for less (1 to 500
// ms) waits up to 500 ms anyway, and one asked for 0 waits up to 2 s.
inline constexpr uint16_t kListIdentityMaxDelayMs = 500;

// What a device says about itself: the Identity object's attributes as ListIdentity and
// Get_Attributes_All of class 1, instance 1 carry them.
struct DeviceIdentity
{
    uint16_t vendorId = 0;
    uint16_t deviceType = 0;
    uint16_t productCode = 0;
    uint8_t majorRevision = 0;
    uint8_t minorRevision = 0;
    uint16_t status = 0;
    uint32_t serialNumber = 0;
    std::string productName;
    // The state byte ListIdentity adds (0xFF when the reply has none).
    uint8_t state = 0xFF;

    bool operator==(const DeviceIdentity&) const = default;
};

// "MAJ.MIN", the form the tools print.
std::string revisionText(const DeviceIdentity& id);
// The serial number as 8 upper-case hexadecimal digits.
std::string serialText(const DeviceIdentity& id);

// The electronic key a row sends: the 8 bytes of the key segment after its format byte.
struct ElectronicKey
{
    uint16_t vendorId = 0;
    uint16_t deviceType = 0;
    uint16_t productCode = 0;
    uint8_t majorRevision = 0; // without the compatibility bit
    bool compatibility = false;
    uint8_t minorRevision = 0;
};

// The outcome of a CIP request: the general status and the additional status words (the first
// of which is the extended status of the Connection Manager's replies).
struct CipStatus
{
    uint8_t general = 0;
    std::vector<uint16_t> additional;

    bool ok() const { return general == 0; }
    std::optional<uint16_t> extended() const
    {
        return additional.empty() ? std::nullopt : std::optional<uint16_t>(additional.front());
    }
};

} // namespace qx::cip
