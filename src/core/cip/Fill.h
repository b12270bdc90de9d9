#pragma once

// Internal: a text of the table with its places "%1" to "%9" filled in order of their numbers
// (a translation may put them in any order).

#include <string>
#include <string_view>
#include <vector>

namespace qx::cip::detail
{

inline std::string fill(std::string_view text, const std::vector<std::string>& args)
{
    std::string out;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '%' && i + 1 < text.size() && text[i + 1] >= '1' && text[i + 1] <= '9') {
            const size_t n = static_cast<size_t>(text[i + 1] - '1');
            if (n < args.size()) {
                out += args[n];
                ++i;
                continue;
            }
        }
        out += text[i];
    }
    return out;
}

} // namespace qx::cip::detail
