#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qx
{

// The lenient integer rule used by every reader of numbers in files and fields: leading blanks,
// an optional sign, then decimal digits that fit the type, or hexadecimal digits after "$", "x",
// "X", "0x" or "0X" (at most 8 for 32 bits, 16 for 64 bits) taken as a two's-complement
// pattern. Nothing may follow the digits. Anything else is not a number.
std::optional<int32_t> intText(std::string_view text);
std::optional<int64_t> intText64(std::string_view text);

// The same with a fallback for a text that is not a number.
int32_t intTextOr(std::string_view text, int32_t fallback);
int64_t intText64Or(std::string_view text, int64_t fallback);

// The value of one hexadecimal digit (0-9, a-f, A-F), or -1 for any other character.
int hexDigit(char c);

} // namespace qx
