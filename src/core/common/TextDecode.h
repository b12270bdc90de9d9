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

// Reads a whole regular file; throws FileError with the system's message when it cannot, and
// for anything but a regular file (a device, a pipe, a folder) without waiting on it.
std::string readFileBytes(const std::filesystem::path& path);

// The same for a file that may hold at most maxBytes: a larger one throws FileError.
std::string readFileBytes(const std::filesystem::path& path, size_t maxBytes);

} // namespace qx
