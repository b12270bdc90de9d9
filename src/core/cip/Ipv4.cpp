#include "cip/Ipv4.h"

#include <charconv>

namespace qx::cip
{

std::optional<uint32_t> parseIpv4(std::string_view text)
{
    uint32_t value = 0;
    size_t pos = 0;
    for (int part = 0; part < 4; ++part) {
        if (part > 0) {
            if (pos >= text.size() || text[pos] != '.')
                return std::nullopt;
            ++pos;
        }
        const size_t start = pos;
        while (pos < text.size() && pos - start < 3 && text[pos] >= '0' && text[pos] <= '9')
            ++pos;
        unsigned octet = 256;
        if (pos == start || std::from_chars(text.data() + start, text.data() + pos, octet).ec != std::errc() ||
            octet > 255)
            return std::nullopt;
        value = (value << 8) | octet;
    }
    if (pos != text.size())
        return std::nullopt;
    return value;
}

} // namespace qx::cip
