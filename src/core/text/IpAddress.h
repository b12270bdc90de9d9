#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace qx
{

// How a dotted IPv4 text is read. The callers differ on purpose: the connection editor's check
// and the update dialog are forgiving about blanks, the echo test must not hand the system a text
// that its resolver would read differently, and the image keeps the old compiler's byte rule for
// files written by hand.
enum class Ipv4Form {
    // splitIpAddress: the text and each part trimmed, four parts needed, each a decimal number
    // with an optional sign that lies in 0..255.
    Split,
    // Exactly four groups of one to three decimal digits, 0..255 each, nothing else: no blanks,
    // no signs, no host names, no octal or hexadecimal forms.
    Strict,
};

struct Ipv4Text
{
    bool valid = false;
    // The parts as they were written (trimmed in the Split form). When the text is not valid,
    // some parts may be set; callers use them only when valid.
    std::array<std::string, 4> parts;
    // The four numbers in the order written; meaningful when valid.
    std::array<uint8_t, 4> bytes{};
};

// The one reader of dotted IPv4 texts, in the form the caller needs.
Ipv4Text readIpv4(std::string_view text, Ipv4Form form);

// splitIpAddress: the four parts of a dotted IPv4 text, each trimmed and kept as written.
// valid only when there are four parts, each a decimal number 0..255.
struct SplitIpResult
{
    bool valid = false;
    std::array<std::string, 4> parts;
};
SplitIpResult splitIpAddress(std::string_view text);

} // namespace qx
