#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace qx
{

// The platform's own path separator ("\" on Windows, "/" elsewhere).
char pathSeparator();

// a + separator + b, as plain concatenation (no normalisation).
std::string joinPath(std::string_view a, std::string_view b);

// Conversions between UTF-8 texts and file system paths.
std::filesystem::path utf8Path(std::string_view text);
std::string pathToUtf8(const std::filesystem::path& path);

bool fileExists(const std::string& path);
bool directoryExists(const std::string& path);

} // namespace qx
