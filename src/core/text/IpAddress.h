#pragma once

#include <array>
#include <string>
#include <string_view>

namespace qx
{

// Split_IP_Address: the four parts of a dotted IPv4 text, each trimmed and kept as written.
// valid only when there are four parts, each a decimal number 0..255. The parts may be partly
// set for an invalid address; callers use them only when valid.
struct SplitIpResult
{
    bool valid = false;
    std::array<std::string, 4> parts;
};
SplitIpResult Split_IP_Address(std::string_view text);

} // namespace qx
