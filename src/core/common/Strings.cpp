#include "common/Strings.h"

#include <algorithm>

namespace qx
{

namespace
{
bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}
char upper(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
char lower(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}
} // namespace

std::string_view trimView(std::string_view text)
{
    size_t b = 0, e = text.size();
    while (b < e && isBlank(text[b]))
        ++b;
    while (e > b && isBlank(text[e - 1]))
        --e;
    return text.substr(b, e - b);
}

std::string trim(std::string_view text)
{
    return std::string(trimView(text));
}

std::string upperAscii(std::string_view text)
{
    std::string r(text);
    for (char& c : r)
        c = upper(c);
    return r;
}

std::string lowerAscii(std::string_view text)
{
    std::string r(text);
    for (char& c : r)
        c = lower(c);
    return r;
}

bool equalsIgnoreCaseAscii(std::string_view a, std::string_view b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (upper(a[i]) != upper(b[i]))
            return false;
    return true;
}

bool lessIgnoreCaseAscii(std::string_view a, std::string_view b)
{
    const size_t n = std::min(a.size(), b.size());
    for (size_t i = 0; i < n; ++i) {
        const auto ca = static_cast<unsigned char>(upper(a[i]));
        const auto cb = static_cast<unsigned char>(upper(b[i]));
        if (ca != cb)
            return ca < cb;
    }
    return a.size() < b.size();
}

void sortIgnoreCaseAscii(std::vector<std::string>& names)
{
    std::sort(names.begin(), names.end(), [](const std::string& a, const std::string& b) {
        if (lessIgnoreCaseAscii(a, b))
            return true;
        if (lessIgnoreCaseAscii(b, a))
            return false;
        return a < b;
    });
}

bool startsWith(std::string_view text, std::string_view prefix)
{
    return text.substr(0, prefix.size()) == prefix;
}

bool endsWith(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() && text.substr(text.size() - suffix.size()) == suffix;
}

bool contains(std::string_view text, std::string_view part)
{
    return text.find(part) != std::string_view::npos;
}

std::vector<std::string> splitLines(std::string_view text)
{
    std::vector<std::string> lines;
    forEachLine(text, [&](std::string_view line) { lines.emplace_back(line); });
    return lines;
}

void forEachLine(std::string_view text, const std::function<void(std::string_view)>& visit)
{
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '\r' || text[i] == '\n') {
            visit(text.substr(start, i - start));
            if (text[i] == '\r' && i + 1 < text.size() && text[i + 1] == '\n')
                ++i;
            start = i + 1;
        }
    }
    if (start < text.size())
        visit(text.substr(start));
}

void forEachListPiece(std::string_view text, const std::function<bool(std::string_view)>& visit)
{
    auto trimmed = [](std::string_view v) {
        while (!v.empty() && isBlank(v.front()))
            v.remove_prefix(1);
        while (!v.empty() && isBlank(v.back()))
            v.remove_suffix(1);
        return v;
    };
    std::string_view rest = text;
    bool endTrimmed = false; // the end of what follows a comma needs trimming once only
    while (!rest.empty()) {
        std::string_view piece = rest;
        const size_t comma = rest.find(',');
        if (comma != std::string_view::npos) {
            piece = rest.substr(0, comma);
            rest.remove_prefix(comma + 1);
            while (!rest.empty() && isBlank(rest.front()))
                rest.remove_prefix(1);
            if (!endTrimmed) {
                while (!rest.empty() && isBlank(rest.back()))
                    rest.remove_suffix(1);
                endTrimmed = true;
            }
        } else {
            rest = {};
        }
        if (!visit(trimmed(piece)))
            return;
    }
}

std::string join(const std::vector<std::string>& parts, std::string_view separator)
{
    std::string r;
    for (size_t i = 0; i < parts.size(); ++i) {
        if (i)
            r += separator;
        r += parts[i];
    }
    return r;
}

std::string fillPlaces(std::string_view text, const std::vector<std::string>& args)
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

} // namespace qx
