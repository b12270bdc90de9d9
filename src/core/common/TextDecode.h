#pragma once

#include <string>
#include <string_view>

namespace qx
{

// Turns the bytes of a text file into UTF-8. A byte-order mark selects UTF-8, UTF-16 LE or
// UTF-16 BE (the mark is dropped). Without a mark the bytes are taken as UTF-8 when they are
// valid UTF-8, else as Windows-1252, the code page such files are written in on the workstations.
std::string decodeTextFile(std::string_view bytes);

bool isValidUtf8(std::string_view bytes);

// Reads a whole regular file; throws FileError with the system's message when it cannot, and
// for anything but a regular file (a device, a pipe, a folder) without waiting on it.
std::string readFileBytes(const std::string& path);

// The same for a file that may hold at most maxBytes: a larger one throws FileError.
std::string readFileBytes(const std::string& path, size_t maxBytes);

} // namespace qx
