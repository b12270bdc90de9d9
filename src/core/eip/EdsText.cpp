#include "eip/EdsText.h"

#include "common/Errors.h"
#include "common/Limits.h"
#include "common/Path.h"
#include "common/Strings.h"
#include "common/TextDecode.h"
#include "common/TextId.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <new>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace qx
{

namespace
{

// A buffer for a file of size bytes, not cleared (the reading fills it). Large buffers ask for
// huge pages on Linux: a 10 MB file then costs a handful of page faults instead of thousands.
char* allocateBuffer(size_t size)
{
    void* p = nullptr;
#if defined(__linux__)
    constexpr size_t kHuge = size_t{2} << 20;
    if (size >= 2 * kHuge && posix_memalign(&p, kHuge, size) == 0) {
        // Only whole huge pages: the tail keeps small pages, so memory stays the file's size.
        madvise(p, size / kHuge * kHuge, MADV_HUGEPAGE);
        return static_cast<char*>(p);
    }
#endif
    p = std::malloc(size == 0 ? 1 : size);
    if (!p)
        throw std::bad_alloc();
    return static_cast<char*>(p);
}

} // namespace

std::string_view prepareEdsLineView(std::string_view line)
{
    edsWork.bytesLookedAt += line.size();
    std::string_view s = trimView(line);
    const size_t dollar = s.find('$');
    if (dollar != std::string_view::npos)
        s = trimView(s.substr(0, dollar));
    return s;
}

EdsText::EdsText(std::string text) : m_text(std::move(text)) {}

EdsText EdsText::fromBytes(std::string bytes)
{
    if (const auto offset = utf8TextOffset(bytes)) {
        EdsText t(std::move(bytes));
        t.m_offset = *offset;
        return t;
    }
    return EdsText(decodeTextFile(bytes));
}

EdsText EdsText::readFile(const std::filesystem::path& path)
{
    // Only a file that is not there reads as none; one that cannot be looked at, a pipe or a
    // folder is refused below, not taken as an EDS file without connections.
    if (!presentFile(path))
        return {};
    // A device or pipe could give bytes without end; an EDS file is a regular file, read without
    // waiting on anything.
    RegularFileReader file(path, kMaxEdsFileBytes);
    const size_t size = static_cast<size_t>(file.size());
    EdsText t;
    try {
        t.m_raw.reset(allocateBuffer(size));
    } catch (const std::bad_alloc&) {
        throw FileError(TextId::ErrorNoMemoryToRead, {pathToUtf8(path)});
    }
    // A file that shrank meanwhile is read as it is now; one that grew, to its size at the open.
    size_t have = 0;
    while (have < size) {
        const size_t n = file.read(t.m_raw.get() + have, size - have);
        if (n == 0)
            break;
        have += n;
    }
    t.m_rawSize = have;
    const std::string_view bytes(t.m_raw.get(), t.m_rawSize);
    if (const auto offset = utf8TextOffset(bytes)) {
        t.m_offset = *offset;
        return t;
    }
    // Another encoding: decoded once into a text of its own, the bytes given back.
    try {
        EdsText decoded(decodeTextFile(bytes));
        return decoded;
    } catch (const std::bad_alloc&) {
        throw FileError(TextId::ErrorNoMemoryToRead, {pathToUtf8(path)});
    }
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
    const size_t at = hit ? static_cast<size_t>(static_cast<const char*>(hit) - t.data()) : t.size();
    edsWork.bytesLookedAt += at - pos;
    return at;
}

size_t EdsText::lineStart(size_t at, size_t notBefore) const
{
    const std::string_view t = text();
    if (at >= t.size())
        return t.size();
    const size_t from = at;
    while (at > notBefore && t[at - 1] != '\n' && t[at - 1] != '\r')
        --at;
    edsWork.bytesLookedAt += from - at;
    return at;
}

size_t EdsText::nextLineWith(char c, size_t pos) const
{
    return lineStart(find(c, pos), pos);
}

size_t EdsText::nextLineContaining(std::string_view title, size_t pos) const
{
    const std::string_view t = text();
    if (title.empty())
        return std::min(pos, t.size());
    size_t from = pos;
    while (from + title.size() <= t.size()) {
        // The title's first character by memchr, then the rest (titles are short).
        const void* hit = std::memchr(t.data() + from, title.front(), t.size() - title.size() + 1 - from);
        if (!hit) {
            edsWork.bytesLookedAt += t.size() - from;
            break;
        }
        const size_t at = static_cast<size_t>(static_cast<const char*>(hit) - t.data());
        edsWork.bytesLookedAt += at - from + title.size();
        if (t.compare(at, title.size(), title) != 0) {
            from = at + 1;
            continue;
        }
        const size_t start = lineStart(at, pos);
        edsWork.bytesLookedAt += at - start;
        // Trimming keeps the title (it holds no blank at its ends); only a comment removes it.
        if (std::memchr(t.data() + start, '$', at - start) == nullptr)
            return start;
        from = at + 1;
    }
    return t.size();
}

size_t EdsText::sectionBody(std::string_view title) const
{
    if (const auto it = m_sections.find(title); it != m_sections.end())
        return it->second;
    size_t result = std::string_view::npos;
    EdsLines lines(*this, nextLineContaining(title, 0));
    std::string_view line;
    if (!title.empty() && lines.next(line))
        result = lines.position();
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
        edsWork.bytesLookedAt += m_lf - m_pos;
    }
    size_t end = m_lf;
    size_t next = m_lf < n ? m_lf + 1 : n;
    edsWork.bytesLookedAt += m_lf - m_pos; // the search for a CR
    if (const void* cr = std::memchr(m_text.data() + m_pos, '\r', m_lf - m_pos)) {
        end = static_cast<size_t>(static_cast<const char*>(cr) - m_text.data());
        next = end + 1 < n && m_text[end + 1] == '\n' ? end + 2 : end + 1;
    }
    line = prepareEdsLineView(m_text.substr(m_pos, end - m_pos));
    m_pos = next;
    return true;
}

} // namespace qx
