#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace qx
{

// The platform's own path separator ("\" on Windows, "/" elsewhere).
char pathSeparator();

// Conversions between UTF-8 texts and file system paths.
std::filesystem::path utf8Path(std::string_view text);
std::string pathToUtf8(const std::filesystem::path& path);

bool fileExists(const std::filesystem::path& path);

// Whether name names one entry inside a folder: no path separator ("/" or the platform's), no
// NUL, not dots only. Empty counts as not a name.
bool isPlainName(std::string_view name);

// Whether anything is at path, for files that may be absent: false only when the system says
// there is no such file; every other failure to look (no permission on a folder, a loop of links,
// a name too long) throws FileError naming the file, as such a file is not missing.
bool presentFile(const std::filesystem::path& path);

// The entries of a folder, at most maxEntries of them, in the order the system lists them. A
// folder that is not there has none; one that cannot be read (no permission, not a folder, a
// name too long, a failure while it is listed) throws FileError naming it with the system's
// reason, as such a folder is not empty.
std::vector<std::filesystem::directory_entry> readFolder(const std::filesystem::path& folder, size_t maxEntries);
bool directoryExists(const std::filesystem::path& path);

} // namespace qx
