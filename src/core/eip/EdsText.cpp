#include "eip/EdsText.h"

#include "common/Errors.h"
#include "common/Path.h"
#include "common/TextDecode.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fstream>

namespace qx
{

namespace
{

bool isBlank(char c)
{
    return static_cast<unsigned char>(c) <= 32;
}

std::string_view trimView(std::string_view s)
{
    size_t b = 0, e = s.size();
    while (b < e && isBlank(s[b]))
        ++b;
    while (e > b && isBlank(s[e - 1]))
        --e;
    return s.substr(b, e - b);
}

// The bytes of a regular file in one buffer of its size (no growing copies on the way).
std::string readWhole(const std::string& path)
{
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec))
        return readFileBytes(path);
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in)
        throw FileError("Cannot open file \"" + path + "\": " + std::strerror(errno));
    const std::streamoff size = in.tellg();
    if (size < 0)
        return readFileBytes(path);
    std::string bytes(static_cast<size_t>(size), '\0');
    in.seekg(0);
    in.read(bytes.data(), size);
    if (in.bad())
        throw FileError("Cannot read file \"" + path + "\": " + std::strerror(errno));
    bytes.resize(static_cast<size_t>(in.gcount()));
    return bytes;
}

} // namespace

std::string_view prepareEdsLineView(std::string_view line)
{
    std::string_view s = trimView(line);
    const size_t dollar = s.find('$');
    if (dollar != std::string_view::npos)
        s = trimView(s.substr(0, dollar));
    return s;
}

EdsText::EdsText(std::string text) : m_text(std::move(text)) {}

EdsText EdsText::fromBytes(std::string bytes)
{
    const auto byte = [&](size_t i) { return static_cast<unsigned char>(bytes[i]); };
    if (bytes.size() >= 3 && byte(0) == 0xEF && byte(1) == 0xBB && byte(2) == 0xBF) {
        EdsText t(std::move(bytes));
        t.m_offset = 3;
        return t;
    }
    const bool utf16 =
        bytes.size() >= 2 && ((byte(0) == 0xFF && byte(1) == 0xFE) || (byte(0) == 0xFE && byte(1) == 0xFF));
    if (!utf16 && isValidUtf8(bytes))
        return EdsText(std::move(bytes));
    return EdsText(decodeTextFile(bytes));
}

EdsText EdsText::readFile(const std::string& path)
{
    if (!fileExists(path))
        return {};
    return fromBytes(readWhole(path));
}

EdsText EdsText::fromLines(const std::vector<std::string>& lines)
{
    std::string text;
    for (const std::string& line : lines) {
        text += line;
        text += '\n';
    }
    return EdsText(std::move(text));
}

size_t EdsText::find(char c, size_t pos) const
{
    const std::string_view t = text();
    if (pos >= t.size())
        return t.size();
    const void* hit = std::memchr(t.data() + pos, c, t.size() - pos);
    return hit ? static_cast<size_t>(static_cast<const char*>(hit) - t.data()) : t.size();
}

size_t EdsText::lineStart(size_t at, size_t notBefore) const
{
    const std::string_view t = text();
    if (at >= t.size())
        return t.size();
    while (at > notBefore && t[at - 1] != '\n' && t[at - 1] != '\r')
        --at;
    return at;
}

size_t EdsText::nextLineWith(char c, size_t pos) const
{
    return lineStart(find(c, pos), pos);
}

size_t EdsText::sectionBody(std::string_view title) const
{
    if (const auto it = m_sections.find(title); it != m_sections.end())
        return it->second;
    size_t result = std::string_view::npos;
    if (!title.empty()) {
        // Only lines that hold the title's first character can hold the title.
        size_t pos = 0;
        while (pos < size()) {
            EdsLines lines(*this, nextLineWith(title.front(), pos));
            std::string_view line;
            if (!lines.next(line))
                break;
            if (line.find(title) != std::string_view::npos) {
                result = lines.position();
                break;
            }
            pos = lines.position();
        }
    }
    m_sections.emplace(std::string(title), result);
    return result;
}

EdsLines::EdsLines(const EdsText& text, size_t pos) : m_text(text.text()), m_pos(pos) {}

EdsLines::EdsLines(std::string_view text, size_t pos) : m_text(text), m_pos(pos) {}

bool EdsLines::next(std::string_view& line)
{
    const size_t n = m_text.size();
    if (m_pos >= n)
        return false;
    if (!m_lfValid || m_lf < m_pos) {
        const void* lf = std::memchr(m_text.data() + m_pos, '\n', n - m_pos);
        m_lf = lf ? static_cast<size_t>(static_cast<const char*>(lf) - m_text.data()) : n;
        m_lfValid = true;
    }
    size_t end = m_lf;
    size_t next = m_lf < n ? m_lf + 1 : n;
    if (const void* cr = std::memchr(m_text.data() + m_pos, '\r', m_lf - m_pos)) {
        end = static_cast<size_t>(static_cast<const char*>(cr) - m_text.data());
        next = end + 1 < n && m_text[end + 1] == '\n' ? end + 2 : end + 1;
    }
    line = prepareEdsLineView(m_text.substr(m_pos, end - m_pos));
    m_pos = next;
    return true;
}

} // namespace qx
