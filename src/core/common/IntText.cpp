#include "common/IntText.h"

namespace qx
{

int hexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

namespace
{

// Reads the rule for a signed integer of `bits` width (32 or 64).
std::optional<int64_t> parse(std::string_view s, int bits)
{
    size_t i = 0;
    while (i < s.size() && s[i] == ' ')
        ++i;
    bool negative = false;
    if (i < s.size() && (s[i] == '+' || s[i] == '-')) {
        negative = s[i] == '-';
        ++i;
    }
    if (i >= s.size())
        return std::nullopt;

    bool hex = false;
    if (s[i] == '$' || s[i] == 'x' || s[i] == 'X') {
        hex = true;
        ++i;
    } else if (s[i] == '0' && i + 1 < s.size() && (s[i + 1] == 'x' || s[i + 1] == 'X')) {
        hex = true;
        i += 2;
    }
    if (i >= s.size())
        return std::nullopt;

    if (hex) {
        const size_t maxDigits = static_cast<size_t>(bits / 4);
        if (s.size() - i > maxDigits)
            return std::nullopt;
        uint64_t v = 0;
        for (; i < s.size(); ++i) {
            const int d = hexDigit(s[i]);
            if (d < 0)
                return std::nullopt;
            v = (v << 4) | static_cast<uint64_t>(d);
        }
        int64_t pattern =
            bits == 32 ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(v))) : static_cast<int64_t>(v);
        if (negative) {
            // Negating the pattern wraps like the two's-complement register it stands for.
            const uint64_t neg = ~static_cast<uint64_t>(pattern) + 1;
            pattern = bits == 32 ? static_cast<int64_t>(static_cast<int32_t>(static_cast<uint32_t>(neg)))
                                 : static_cast<int64_t>(neg);
        }
        return pattern;
    }

    const uint64_t limit = bits == 32 ? (negative ? 2147483648ULL : 2147483647ULL)
                                      : (negative ? 9223372036854775808ULL : 9223372036854775807ULL);
    uint64_t v = 0;
    for (; i < s.size(); ++i) {
        if (s[i] < '0' || s[i] > '9')
            return std::nullopt;
        const uint64_t d = static_cast<uint64_t>(s[i] - '0');
        if (v > (limit - d) / 10)
            return std::nullopt;
        v = v * 10 + d;
    }
    if (negative)
        return v == 9223372036854775808ULL ? INT64_MIN : -static_cast<int64_t>(v);
    return static_cast<int64_t>(v);
}

} // namespace

std::optional<int32_t> intText(std::string_view text)
{
    const auto v = parse(text, 32);
    if (!v)
        return std::nullopt;
    return static_cast<int32_t>(*v);
}

std::optional<int64_t> intText64(std::string_view text)
{
    return parse(text, 64);
}

int32_t intTextOr(std::string_view text, int32_t fallback)
{
    return intText(text).value_or(fallback);
}

int64_t intText64Or(std::string_view text, int64_t fallback)
{
    return intText64(text).value_or(fallback);
}

} // namespace qx
