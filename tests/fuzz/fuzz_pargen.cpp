// ParGen.xml with its numeric readers.
#include "comm/ParGen.h"
#include "common/Errors.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qx::CommSettings settings;
    try {
        settings = qx::parseCommSettings(std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const qx::XmlError&) {
        return 0;
    }
    for (size_t k = 0; k < qx::kCommKeyCount; ++k) {
        (void)settings.text(static_cast<qx::CommKey>(k));
        (void)settings.numberOrDefault(static_cast<qx::CommKey>(k));
    }
    (void)settings.gatewayEnabled();
    (void)qx::areaSizes(settings);
    (void)qx::deviceSettings(settings);
    return 0;
}
