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

// Reads a whole file; throws FileError with the system's message when it cannot.
std::string readFileBytes(const std::string& path);

} // namespace qx
