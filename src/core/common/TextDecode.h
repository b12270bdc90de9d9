#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qx
{

// Turns the bytes of a text file into UTF-8. A byte-order mark selects UTF-8, UTF-16 LE or
// UTF-16 BE (the mark is dropped). Without a mark the bytes are taken as UTF-8 when they are
// valid UTF-8, else as Windows-1252, the code page such files are written in on the workstations.
std::string decodeTextFile(std::string_view bytes);

// Where the text starts when a file's bytes are UTF-8 as they stand: 3 after a UTF-8 byte-order
// mark, 0 for valid UTF-8 without a mark; nothing when decodeTextFile has to convert them. Lets
// a reader keep the bytes it has read instead of copying them.
std::optional<size_t> utf8TextOffset(std::string_view bytes);

// The one UTF-8 check of the program: whether the bytes are well-formed UTF-8 (no overlong
// forms, no surrogates, nothing past U+10FFFF, no cut-off sequence).
bool isValidUtf8(std::string_view bytes);

// The length of the well-formed UTF-8 sequence that starts at byte i (1 for ASCII), 0 when the
// bytes there are not one (or i is at the end). isValidUtf8 walks the text with it.
size_t utf8SequenceLength(std::string_view bytes, size_t i);

// A regular file open for reading that never waits: opened with O_NONBLOCK (a pipe without a
// writer, a file another program holds a lease on), refused unless fstat says it is a regular
// file (a device, a pipe, a folder), and read without waiting too, so that a file of the kernel's
// that looks regular but waits for data (/proc/kmsg, for root) is refused instead of blocking the
// reader for ever. Whatever the user: root passes permission checks, not these. FileError with
// the system's message naming the file.
class RegularFileReader
{
public:
    explicit RegularFileReader(const std::filesystem::path& path);
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    // The size fstat gave at the open.
    unsigned long long size() const { return m_size; }
    // Reads up to count bytes; 0 at the end of the file.
    size_t read(char* into, size_t count);

private:
    [[noreturn]] void fail(const std::string& why) const;
    std::string m_shown;
    int m_fd = -1;
    unsigned long long m_size = 0;
};

// Reads a whole regular file; throws FileError with the system's message when it cannot, and
// for anything but a regular file (a device, a pipe, a folder) without waiting on it
// (RegularFileReader).
std::string readFileBytes(const std::filesystem::path& path);

// The same for a file that may hold at most maxBytes: a larger one throws FileError.
std::string readFileBytes(const std::filesystem::path& path, size_t maxBytes);

} // namespace qx
