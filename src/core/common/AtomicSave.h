#pragma once

#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace qx
{

// Writes bytes to path atomically: a temporary file in the same folder is written, flushed to
// disk and renamed over the target. On any failure the temporary file is removed, the old file
// stays as it was, and FileError carries the system's message.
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
