#pragma once

#include "common/Converter.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

namespace qx
{

// The keys of ParGen.xml by their role, in the order the file is written.
enum class CommKey : size_t {
    Ip1,
    Ip2,
    Ip3,
    Ip4,
    Mask1,
    Mask2,
    Mask3,
    Mask4,
    Gateway1,
    Gateway2,
    Gateway3,
    Gateway4,
    GatewayEnabled,
    Port,
    StationAddress,
    FromMasterBytes, // PROFINET_NB_IN: the size of the area from the master (what it sends)
    ToMasterBytes,   // PROFINET_NB_OUT: the size of the area to the master (what it receives)
};
inline constexpr size_t kCommKeyCount = 17;

inline constexpr size_t keyIndex(CommKey key)
{
    return static_cast<size_t>(key);
}

// The element names of the keys, in the order of CommKey.
inline constexpr std::array<const char*, kCommKeyCount> kParGenKeys = {
    "EtherNetIP_Master_IP1",    "EtherNetIP_Master_IP2",  "EtherNetIP_Master_IP3",  "EtherNetIP_Master_IP4",
    "EtherNetIP_Master_SM1",    "EtherNetIP_Master_SM2",  "EtherNetIP_Master_SM3",  "EtherNetIP_Master_SM4",
    "EtherNetIP_Master_GAT1",   "EtherNetIP_Master_GAT2", "EtherNetIP_Master_GAT3", "EtherNetIP_Master_GAT4",
    "EtherNetIP_Master_EN_GAT", "EtherNetIP_Master_Port", "PROFIBUS_ID_Device",     "PROFINET_NB_IN",
    "PROFINET_NB_OUT"};

// What the communication settings dialog shows for a missing key or file, and what the image
// takes for a key that is missing or holds no number.
inline constexpr std::array<const char*, kCommKeyCount> kParGenDialogDefaults = {
    "192", "168", "0", "5", "255", "255", "255", "0", "192", "168", "0", "1", "0", "44818", "10", "244", "244"};

// The addresses of the three lines of the dialog, each four keys.
enum class CommAddress { Device, SubnetMask, Gateway };

// The communication settings of a project as ParGen.xml holds them: each key's text, nothing
// for a key the file lacks. Read once (readCommSettings, parseCommSettings in ParGen.h); every
// user asks it for the view it needs, with the defaults of that view.
class CommSettings
{
public:
    std::array<std::optional<std::string>, kCommKeyCount> texts;

    const std::optional<std::string>& text(CommKey key) const { return texts[keyIndex(key)]; }
    // The key read by the integer text rule; nothing when missing or not a number.
    std::optional<int32_t> number(CommKey key) const;
    // The key's number, or fallback when it is missing or not a number.
    int32_t number(CommKey key, int32_t fallback) const { return number(key).value_or(fallback); }
    // The text the dialog shows: the file's, or the dialog default for a missing key.
    std::string dialogText(CommKey key) const;
    // The key's number, the dialog default's when it is missing or not a number (the image's
    // reading of every key).
    int32_t numberOrDefault(CommKey key) const;
    // The gateway flag is on only for exactly "1".
    bool gatewayEnabled() const;
    // The four octets of one address, each as numberOrDefault reads it.
    std::array<int32_t, 4> address(CommAddress which) const;
    // The two areas' sizes; whenMissing for a key that is missing or not a number.
    AreaSizes areaSizes(int32_t whenMissing) const;
};

// The sizes the rules editor checks the totals against and the I/O map lays out: 244 each for a
// missing key, a text that is no number, or no file.
AreaSizes areaSizes(const std::optional<CommSettings>& settings);

// The settings as the device receives them in its image: the octets and the station address kept
// to their low 8 bits, the gateway 255.255.255.255 while it is off. Without settings, the
// converter's factory address with the mask 255.255.255.0, no gateway, station 0.
struct DeviceSettings
{
    std::array<uint8_t, 4> address = kFactoryAddress;
    std::array<uint8_t, 4> subnetMask = {255, 255, 255, 0};
    std::array<uint8_t, 4> gateway = {255, 255, 255, 255};
    uint8_t stationAddress = 0;
};
DeviceSettings deviceSettings(const std::optional<CommSettings>& settings);

} // namespace qx
