#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace qx
{

// The work the reading of EDS text has done on this thread: the bytes its scans looked at (each
// search, line walk, name match and field split over the text) and the assembly members it walked.
// The tests read it to show that an import stays linear in its file on any machine under any
// load, where a stopwatch would only show how busy the machine was. It costs an addition per
// scan, not per byte.
struct EdsWork
{
    std::uint64_t bytesLookedAt = 0;
    std::uint64_t membersWalked = 0;
};
inline thread_local EdsWork edsWork;

// One EDS file, read and decoded once into one buffer. Every reading of the file (device
// identity, connections, assemblies, parameters) walks its prepared lines as views into that
// buffer, so an import reads the file once and keeps no string per line.
class EdsText
{
public:
    EdsText() = default;
    // Takes decoded UTF-8 text.
    explicit EdsText(std::string text);

    // Decodes the bytes of a file as the makers write them (byte-order mark, UTF-8 or
    // Windows-1252); valid UTF-8, the common case, stays in place without a copy.
    static EdsText fromBytes(std::string bytes);
    // Reads a file once. A file that does not exist gives the empty text; one that cannot be
    // read throws FileError.
    static EdsText readFile(const std::filesystem::path& path);
    // Prepared lines given one by one (tests): joined so that they prepare to themselves.
    static EdsText fromLines(const std::vector<std::string>& lines);

    std::string_view text() const
    {
        return (m_raw ? std::string_view(m_raw.get(), m_rawSize) : std::string_view(m_text)).substr(m_offset);
    }
    size_t size() const { return text().size(); }

    // The offset of the line after the first prepared line that contains title (a section
    // header such as "[Params]"); npos when no line does. Found once, then remembered.
    size_t sectionBody(std::string_view title) const;

    // The start of the first line at or after the line start pos whose raw text holds c; size()
    // when none does. Lines without c are skipped at the speed of memchr.
    size_t nextLineWith(char c, size_t pos) const;
    // The start of the first line at or after the line start pos whose prepared text contains
    // title; size() when none does. The raw text is searched for the title itself, and a hit is
    // taken unless a "$" before it on its line makes it a comment.
    size_t nextLineContaining(std::string_view title, size_t pos) const;
    // The position of the first c at or after pos, size() when there is none.
    size_t find(char c, size_t pos) const;
    // The start of the line that holds position at, not before the line start notBefore.
    size_t lineStart(size_t at, size_t notBefore) const;

private:
    struct Free
    {
        void operator()(char* p) const { std::free(p); }
    };
    // The file's bytes as read, when they are the text (valid UTF-8); else the decoded text.
    std::unique_ptr<char, Free> m_raw;
    size_t m_rawSize = 0;
    std::string m_text;
    size_t m_offset = 0; // a UTF-8 byte-order mark stays in the buffer, skipped
    mutable std::map<std::string, size_t, std::less<>> m_sections;
};

// Walks the prepared lines of a text from a line start: trimmed (blanks and control characters
// at both ends), everything from the first "$" on removed and trimmed again. Lines end at CR LF,
// LF or CR.
class EdsLines
{
public:
    explicit EdsLines(const EdsText& text, size_t pos = 0);
    explicit EdsLines(std::string_view text, size_t pos = 0);

    // The next prepared line; false at the end of the text.
    bool next(std::string_view& line);
    // The start of the line next() returns.
    size_t position() const { return m_pos; }
    // Continues at the line start pos (not before the current position).
    void skipTo(size_t pos) { m_pos = pos; }

private:
    std::string_view m_text;
    size_t m_pos;
    size_t m_lf = 0; // the next LF at or after m_pos, or the end; found once per stretch
    bool m_lfValid = false;
};

// The line rules on one raw line (a view into the same text).
std::string_view prepareEdsLineView(std::string_view line);

} // namespace qx
