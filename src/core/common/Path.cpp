#include "common/Path.h"

#include "common/Errors.h"
#include "common/TextId.h"

#include <cerrno>
#include <cstring>
#include <filesystem>

#include <sys/stat.h>

namespace qx
{

char pathSeparator()
{
    return static_cast<char>(std::filesystem::path::preferred_separator);
}

std::filesystem::path utf8Path(std::string_view text)
{
    return std::filesystem::path(std::u8string(reinterpret_cast<const char8_t*>(text.data()), text.size()));
}

std::string pathToUtf8(const std::filesystem::path& path)
{
    const std::u8string s = path.u8string();
    return std::string(reinterpret_cast<const char*>(s.data()), s.size());
}

bool fileExists(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::is_regular_file(path, ec);
}

bool isPlainName(std::string_view name)
{
    return name.find_first_not_of('.') != std::string_view::npos && name.find('/') == std::string_view::npos &&
           name.find(pathSeparator()) == std::string_view::npos && name.find('\0') == std::string_view::npos;
}

bool presentFile(const std::filesystem::path& path)
{
    struct stat st
    {
    };
    if (::stat(path.c_str(), &st) == 0)
        return true;
    const int err = errno; // before the message's text is put together
    if (err == ENOENT)
        return false;
    throw FileError(TextId::ErrorCannotOpenFile, {pathToUtf8(path)}, err);
}

std::vector<std::filesystem::directory_entry> readFolder(const std::filesystem::path& folder, size_t maxEntries)
{
    namespace fs = std::filesystem;
    std::vector<fs::directory_entry> entries;
    std::error_code ec;
    fs::directory_iterator it(folder, ec);
    if (ec) {
        if (ec == std::errc::no_such_file_or_directory)
            return entries;
        throw FileError(TextId::ErrorCannotReadFolder, {pathToUtf8(folder)}, ec.value());
    }
    for (const fs::directory_iterator end; !ec && it != end && entries.size() < maxEntries; it.increment(ec))
        entries.push_back(*it);
    // A failure part way through the listing is one too: a list cut short would look complete.
    if (ec)
        throw FileError(TextId::ErrorCannotReadFolder, {pathToUtf8(folder)}, ec.value());
    return entries;
}

bool directoryExists(const std::filesystem::path& path)
{
    std::error_code ec;
    return std::filesystem::is_directory(path, ec);
}

} // namespace qx
