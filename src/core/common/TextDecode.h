#pragma once

#include <cstdint>
#include <filesystem>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

namespace qx
{

enum class TextId : int;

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
    // A file larger than maxBytes (by fstat, before anything is read) is refused with the limit
    // named.
    explicit RegularFileReader(const std::filesystem::path& path, size_t maxBytes = std::numeric_limits<size_t>::max());
    ~RegularFileReader();
    RegularFileReader(const RegularFileReader&) = delete;
    RegularFileReader& operator=(const RegularFileReader&) = delete;

    // The size fstat gave at the open.
    unsigned long long size() const { return m_size; }
    // Reads up to count bytes; 0 at the end of the file.
    size_t read(char* into, size_t count);

private:
    [[noreturn]] void fail(int err) const;
    [[noreturn]] void fail(TextId entry) const;
    [[noreturn]] void tooLarge(size_t maxBytes) const;
    std::string m_shown;
    int m_fd = -1;
    unsigned long long m_size = 0;
};

// The bytes the file readers of this thread have read (RegularFileReader). The tests read it to
// show that a file past its limit is refused without being read, on any machine under any load.
struct FileWork
{
    std::uint64_t bytesRead = 0;
};
inline thread_local FileWork fileWork;

// Reads a whole regular file; throws FileError with the system's message when it cannot, and
// for anything but a regular file (a device, a pipe, a folder) without waiting on it
// (RegularFileReader).
std::string readFileBytes(const std::filesystem::path& path);

// The same for a file that may hold at most maxBytes (common/Limits.h): a larger one throws
// FileError naming the limit, before it is read. A lack of memory is a FileError naming the file.
std::string readFileBytes(const std::filesystem::path& path, size_t maxBytes);

} // namespace qx
