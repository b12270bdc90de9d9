#include "text/HintText.h"

namespace qx
{

namespace
{

// Characters, not bytes: a UTF-8 continuation byte starts no character.
bool startsCharacter(char c)
{
    return (static_cast<unsigned char>(c) & 0xC0) != 0x80;
}

void wrapLine(std::string_view line, size_t maxColumns, std::string& out)
{
    size_t columns = 0;
    size_t lineStart = out.size();
    // Where the line can be broken in `out`: after a comma, or at a blank (which is dropped).
    size_t breakAt = std::string::npos;
    bool breakIsBlank = false;
    for (char c : line) {
        if (columns >= maxColumns && startsCharacter(c) && breakAt != std::string::npos) {
            if (breakIsBlank)
                out.erase(breakAt, 1);
            out.insert(breakAt, 1, '\n');
            lineStart = breakAt + 1;
            columns = 0;
            for (size_t i = lineStart; i < out.size(); ++i)
                columns += startsCharacter(out[i]);
            breakAt = std::string::npos;
        }
        // A blank right after a break would only indent the new line.
        if (c == ' ' && out.size() == lineStart && lineStart > 0 && out[lineStart - 1] == '\n' && columns == 0)
            continue;
        out += c;
        if (!startsCharacter(c))
            continue;
        ++columns;
        if (c == ',' || c == ' ') {
            breakIsBlank = c == ' ';
            breakAt = breakIsBlank ? out.size() - 1 : out.size();
        }
    }
}

} // namespace

std::string wrapHintText(std::string_view text, size_t maxColumns)
{
    std::string out;
    out.reserve(text.size() + text.size() / (maxColumns ? maxColumns : 1) + 1);
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = text.find('\n', start);
        const std::string_view line = text.substr(start, end == std::string_view::npos ? end : end - start);
        wrapLine(line, maxColumns == 0 ? 1 : maxColumns, out);
        if (end == std::string_view::npos)
            break;
        out += '\n';
        start = end + 1;
    }
    return out;
}

} // namespace qx
