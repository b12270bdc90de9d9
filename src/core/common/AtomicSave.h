#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qx
{

// Writes bytes to path atomically: a temporary file in the same folder is written, flushed to
// disk and renamed over the target. On any failure the temporary file is removed, the old file
// stays as it was, and FileError carries the system's message. A path that is a symbolic link
// (or a chain of them) is followed: the file it ends at is replaced in its own folder and the link
// stays; a loop of links or a link to nothing is refused. The new file keeps the owner, group and
// mode of the old one where the saver may give them. Only regular files are replaced. The first
// save makes the process ignore SIGXFSZ (when nobody handles it), so that a file size limit is a
// failed write, not the end of the program.
void saveFileAtomic(const std::filesystem::path& path, std::string_view bytes);

// Test seam: when set, called after the temporary file is written and before the rename; a
// throw from it is handled like a failed write. Tests use it to show that a failed save keeps
// the old file. Scoped by ScopedSaveFault.
class ScopedSaveFault
{
public:
    explicit ScopedSaveFault(std::function<void()> fault);
    ~ScopedSaveFault();
    ScopedSaveFault(const ScopedSaveFault&) = delete;
    ScopedSaveFault& operator=(const ScopedSaveFault&) = delete;
};

} // namespace qx
