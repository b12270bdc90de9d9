#include "comm/CommSettings.h"

#include "common/IntText.h"

namespace qx
{

std::optional<int32_t> CommSettings::number(CommKey key) const
{
    const auto& t = text(key);
    if (!t)
        return std::nullopt;
    return intText(*t);
}

std::string CommSettings::dialogText(CommKey key) const
{
    return text(key).value_or(kParGenDialogDefaults[keyIndex(key)]);
}

int32_t CommSettings::numberOrDefault(CommKey key) const
{
    return number(key, intTextOr(kParGenDialogDefaults[keyIndex(key)], 0));
}

bool CommSettings::gatewayEnabled() const
{
    return text(CommKey::GatewayEnabled).value_or("") == "1";
}

std::array<int32_t, 4> CommSettings::address(CommAddress which) const
{
    const size_t first = keyIndex(which == CommAddress::Device       ? CommKey::Ip1
                                  : which == CommAddress::SubnetMask ? CommKey::Mask1
                                                                     : CommKey::Gateway1);
    std::array<int32_t, 4> octets{};
    for (size_t i = 0; i < 4; ++i)
        octets[i] = numberOrDefault(static_cast<CommKey>(first + i));
    return octets;
}

AreaSizes CommSettings::areaSizes(int32_t whenMissing) const
{
    return {number(CommKey::ToMasterBytes, whenMissing), number(CommKey::FromMasterBytes, whenMissing)};
}

AreaSizes areaSizes(const std::optional<CommSettings>& settings)
{
    return settings ? settings->areaSizes(kDefaultAreaSize) : AreaSizes{};
}

DeviceSettings deviceSettings(const std::optional<CommSettings>& settings)
{
    DeviceSettings d;
    if (!settings)
        return d;
    // Stored as their low 8 bits, without a range check: the check in front of every image
    // refuses what is out of range.
    const auto low8 = [](const std::array<int32_t, 4>& octets) {
        std::array<uint8_t, 4> bytes{};
        for (size_t i = 0; i < 4; ++i)
            bytes[i] = static_cast<uint8_t>(octets[i]);
        return bytes;
    };
    d.address = low8(settings->address(CommAddress::Device));
    d.subnetMask = low8(settings->address(CommAddress::SubnetMask));
    if (settings->gatewayEnabled())
        d.gateway = low8(settings->address(CommAddress::Gateway));
    d.stationAddress = static_cast<uint8_t>(settings->numberOrDefault(CommKey::StationAddress));
    return d;
}

} // namespace qx
