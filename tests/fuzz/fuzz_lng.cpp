// Language files: decoding (marks, UTF-16, Windows-1252) and every entry-line rule.
#include "common/TextDecode.h"
#include "text/TextTable.h"

#include <cstdint>
#include <string_view>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    qx::TextTable table;
    table.defaultTexts();
    table.applyLngText(qx::decodeTextFile(std::string_view(reinterpret_cast<const char*>(data), size)));
    if (table.size() != qx::TextTable::kEntryCount)
        __builtin_trap();
    return 0;
}
