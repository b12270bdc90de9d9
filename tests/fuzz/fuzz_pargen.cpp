// ParGen.xml with its numeric readers.
#include "comm/ParGen.h"
#include "common/Errors.h"
#include "common/Xml.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qx::ParGenDoc doc;
    try {
        qx::loadXmlText(doc.document(), std::string_view(reinterpret_cast<const char*>(data), size));
    } catch (const qx::XmlError&) {
        return 0;
    }
    for (const char* key : qx::kParGenKeys) {
        (void)doc.text(key);
        (void)doc.number(key, 244);
    }
    (void)doc.gatewayEnabled();
    return 0;
}
