#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace qx::cip
{

// Four dot-separated decimal numbers 0..255 (one to three digits each) and nothing else, in host
// order. Anything looser is not contacted, so that no address is guessed from a mistyped text.
std::optional<uint32_t> parseIpv4(std::string_view text);

} // namespace qx::cip
