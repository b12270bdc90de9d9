// The connection rules file: whatever it reads, what it writes reads back to the same document.
#include "common/Errors.h"
#include "eip/RulesFile.h"

#include <cstdint>
#include <string>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    for (char separator : {'.', ','}) {
        qx::RulesTable rules;
        try {
            qx::parseRulesXml(std::string(reinterpret_cast<const char*>(data), size), rules, separator);
        } catch (const qx::XmlError&) {
            return 0;
        }
        const std::string written = qx::rulesXml(rules, separator);
        qx::RulesTable again;
        qx::parseRulesXml(written, again, separator);
        if (qx::rulesXml(again, separator) != written)
            __builtin_trap();
    }
    return 0;
}
