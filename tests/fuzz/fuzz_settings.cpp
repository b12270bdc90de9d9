// The settings file: any document, well-formed or not, gives values or an XmlError.
#include "app/Settings.h"
#include "common/Errors.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        const qx::Settings s = qx::parseSettings(std::string(reinterpret_cast<const char*>(data), size));
        // What was read must survive a write and a read again.
        const qx::Settings again = qx::parseSettings(qx::settingsXml(s));
        if (again.enableInternet != s.enableInternet || again.doubleClickAutoSize != s.doubleClickAutoSize)
            __builtin_trap();
    } catch (const qx::XmlError&) {
    }
    return 0;
}
