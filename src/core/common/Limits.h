#pragma once

#include <cstddef>

namespace qx
{

// The largest file each reader reads, checked (fstat) before a byte of it is read. Every limit is
// far above any real file of its kind (those are kilobytes; an EDS file of a modular device a few
// megabytes), so that only a file that is no such file (a disk image, a file of zeros, a
// gigabyte of anything) is refused, in one line naming the limit, instead of being read whole.
// The README lists them.
inline constexpr size_t kMaxSettingsFileBytes = size_t{16} << 20; // ParGen.xml, Atelier.xml
inline constexpr size_t kMaxRulesFileBytes = size_t{64} << 20;    // the connection rules file
inline constexpr size_t kMaxLanguageFileBytes = size_t{16} << 20; // a language file (.lng)
inline constexpr size_t kMaxEdsFileBytes = size_t{64} << 20;      // an EDS file
inline constexpr size_t kMaxGsdFileBytes = size_t{1} << 20;       // a GSD file the report compares

} // namespace qx
