#pragma once

#include <cstddef>
#include <filesystem>
#include <vector>

namespace qx
{

// A folder with more entries than this (files of any name) is read no further: a search must not
// stall on it.
inline constexpr size_t kMaxEdsFolderEntries = 100000;

// The EDS files of a folder: its entries named "*.eds" (in any case) that are not folders,
// sorted by name. Everything of that name counts, also a pipe or a device, so that reading it is
// refused with its name instead of the file being passed over. A folder that is not there has no
// files; one that cannot be read throws FileError naming it with the system's reason.
std::vector<std::filesystem::path> listEdsFiles(const std::filesystem::path& folder);

} // namespace qx
