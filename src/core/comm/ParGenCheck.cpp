#include "comm/ParGenCheck.h"

#include "common/IntText.h"

namespace qx
{

namespace
{

// Indices into kParGenKeys of the keys that are not octets.
constexpr size_t kGatewayFlagKey = 12;
constexpr size_t kPortKey = 13;
constexpr size_t kStationKey = 14;
constexpr size_t kInputKey = 15;
constexpr size_t kOutputKey = 16;

bool inRange(const std::string& text, int32_t low, int32_t high)
{
    const int32_t n = intTextOr(text, -1);
    return n >= low && n <= high;
}

} // namespace

std::optional<TextId> Controllo_Dati(const ParGenFields& fields)
{
    // Address and mask octets (entries 450..457), then the gateway octets (458..461), whose
    // texts are kept but not judged while the gateway is off.
    const size_t checkedOctets = fields.gatewayEnabled ? 12 : 8;
    for (size_t i = 0; i < checkedOctets; ++i) {
        if (!inRange(fields.octets[i], 0, 255))
            return textIdAt(TextId::ErrorCommIpOctet1, static_cast<int>(i));
    }
    if (!inRange(fields.stationAddress, 1, 125))
        return TextId::ErrorCommIdDevice;
    if (!inRange(fields.inputSize, 0, 244))
        return TextId::ErrorCommBytesIn;
    if (!inRange(fields.outputSize, 0, 244))
        return TextId::ErrorCommBytesOut;
    return std::nullopt;
}

ParGenFields parGenFields(const std::optional<ParGenDoc>& doc)
{
    auto value = [&doc](size_t key) {
        if (doc) {
            if (auto t = doc->text(kParGenKeys[key]))
                return *t;
        }
        return std::string(kParGenDialogDefaults[key]);
    };
    ParGenFields f;
    for (size_t i = 0; i < f.octets.size(); ++i)
        f.octets[i] = value(i);
    f.gatewayEnabled = doc && doc->gatewayEnabled();
    f.port = kFixedEtherNetIPPort;
    f.stationAddress = value(kStationKey);
    f.inputSize = value(kInputKey);
    f.outputSize = value(kOutputKey);
    return f;
}

ParGenValues parGenValues(const ParGenFields& fields)
{
    ParGenValues v;
    for (size_t i = 0; i < fields.octets.size(); ++i)
        v[i] = fields.octets[i];
    v[kGatewayFlagKey] = fields.gatewayEnabled ? "1" : "0";
    v[kPortKey] = kFixedEtherNetIPPort;
    v[kStationKey] = fields.stationAddress;
    v[kInputKey] = fields.inputSize;
    v[kOutputKey] = fields.outputSize;
    return v;
}

} // namespace qx
