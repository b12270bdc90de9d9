#include "comm/ParGenCheck.h"

#include "common/IntText.h"

namespace qx
{

namespace
{

bool inRange(const std::string& text, int32_t low, int32_t high)
{
    const int32_t n = intTextOr(text, -1);
    return n >= low && n <= high;
}

} // namespace

bool isOctetText(std::string_view text)
{
    std::string_view digits = text;
    bool hex = false;
    for (std::string_view prefix : {"0x", "0X", "x", "X", "$"}) {
        if (digits.size() > prefix.size() && digits.substr(0, prefix.size()) == prefix) {
            digits.remove_prefix(prefix.size());
            hex = true;
            break;
        }
    }
    if (digits.empty() || digits.size() > 3)
        return false;
    for (char c : digits) {
        const bool decimal = c >= '0' && c <= '9';
        const bool hexLetter = (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
        if (!decimal && !(hex && hexLetter))
            return false;
    }
    return true;
}

std::optional<ParGenFailure> checkCommSettings(const ParGenFields& fields)
{
    // Address and mask octets, then the gateway octets, whose texts are kept but not judged
    // while the gateway is off. Each octet has an entry of its own in the two runs that begin at
    // ErrorCommIpOctet1 (the range) and ErrorCommIpOctet1Form (the digits).
    const size_t checkedOctets = fields.gatewayEnabled ? 12 : 8;
    for (size_t i = 0; i < checkedOctets; ++i) {
        const auto field = static_cast<ParGenField>(i);
        const int index = static_cast<int>(i);
        if (!inRange(fields.octets[i], 0, 255))
            return ParGenFailure{textIdAt(TextId::ErrorCommIpOctet1, index), field};
        // " 7" or "0007" reads as a number, but a device tool or a reader of the file may
        // not read it so.
        if (!isOctetText(fields.octets[i]))
            return ParGenFailure{textIdAt(TextId::ErrorCommIpOctet1Form, index), field};
    }

    auto address = [&fields](size_t first) {
        uint32_t a = 0;
        for (size_t i = first; i < first + 4; ++i)
            a = (a << 8) | static_cast<uint32_t>(intTextOr(fields.octets[i], 0));
        return a;
    };
    // The octet of a 32-bit address that holds bit `bit` counted from the left.
    auto octetOfBit = [](int bit) { return bit / 8; };
    const uint32_t ip = address(FieldIp1);
    const uint32_t mask = address(FieldMask1);

    int ones = 0;
    while (ones < 32 && (mask & (0x80000000u >> ones)))
        ++ones;
    const uint32_t contiguous = ones == 0 ? 0 : ~uint32_t{0} << (32 - ones);
    if (mask != contiguous) {
        // The first octet that differs from the run of ones the mask begins with.
        int bit = 0;
        while (((mask ^ contiguous) & (0x80000000u >> bit)) == 0)
            ++bit;
        return ParGenFailure{TextId::ErrorCommSubnetMaskForm, static_cast<ParGenField>(FieldMask1 + octetOfBit(bit))};
    }
    if (ones <= 30) {
        const uint32_t host = ~mask;
        if ((ip & host) == 0)
            return ParGenFailure{TextId::ErrorCommIpIsNetwork, FieldIp4};
        if ((ip & host) == host)
            return ParGenFailure{TextId::ErrorCommIpIsBroadcast, FieldIp4};
    }
    if (fields.gatewayEnabled) {
        const uint32_t gateway = address(FieldGateway1);
        if (const uint32_t differs = (gateway ^ ip) & mask) {
            int bit = 0;
            while ((differs & (0x80000000u >> bit)) == 0)
                ++bit;
            return ParGenFailure{TextId::ErrorCommGatewayOutsideSubnet,
                                 static_cast<ParGenField>(FieldGateway1 + octetOfBit(bit))};
        }
    }

    if (!inRange(fields.stationAddress, 1, 125))
        return ParGenFailure{TextId::ErrorCommIdDevice, FieldStationAddress};
    if (!inRange(fields.fromMasterSize, 0, 244))
        return ParGenFailure{TextId::ErrorCommBytesIn, FieldFromMasterSize};
    if (!inRange(fields.toMasterSize, 0, 244))
        return ParGenFailure{TextId::ErrorCommBytesOut, FieldToMasterSize};
    return std::nullopt;
}

ParGenFields parGenFields(const std::optional<CommSettings>& settings)
{
    // Without a file every field holds its dialog default, as for a key the file lacks.
    const CommSettings none;
    const CommSettings& s = settings ? *settings : none;
    ParGenFields f;
    for (size_t i = 0; i < f.octets.size(); ++i)
        f.octets[i] = s.dialogText(static_cast<CommKey>(keyIndex(CommKey::Ip1) + i));
    f.gatewayEnabled = s.gatewayEnabled();
    f.port = kFixedEtherNetIPPort;
    f.stationAddress = s.dialogText(CommKey::StationAddress);
    f.fromMasterSize = s.dialogText(CommKey::FromMasterBytes);
    f.toMasterSize = s.dialogText(CommKey::ToMasterBytes);
    return f;
}

ParGenValues parGenValues(const ParGenFields& fields)
{
    ParGenValues v;
    for (size_t i = 0; i < fields.octets.size(); ++i)
        v[keyIndex(CommKey::Ip1) + i] = fields.octets[i];
    v[keyIndex(CommKey::GatewayEnabled)] = fields.gatewayEnabled ? "1" : "0";
    v[keyIndex(CommKey::Port)] = kFixedEtherNetIPPort;
    v[keyIndex(CommKey::StationAddress)] = fields.stationAddress;
    v[keyIndex(CommKey::FromMasterBytes)] = fields.fromMasterSize;
    v[keyIndex(CommKey::ToMasterBytes)] = fields.toMasterSize;
    return v;
}

} // namespace qx
