#pragma once

#include "comm/CommSettings.h"

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace qx
{

using ParGenValues = std::array<std::string, kCommKeyCount>;

// ParGen.xml read into its settings: each key the text of the root's first direct child of its
// name. Nothing when no file exists at path; XmlError when it is not well-formed.
std::optional<CommSettings> readCommSettings(const std::filesystem::path& path);

// The sizes the rules' totals are checked against, from the file at path (areaSizes of its
// settings); 244 each when there is no file. XmlError when not well-formed.
AreaSizes areaSizesFromFile(const std::filesystem::path& parGenPath);
// The same for a document's text (XmlError when it is not well-formed).
CommSettings parseCommSettings(std::string_view xmlText);

// The document of the 17 values, and the write itself (atomic).
std::string parGenXml(const ParGenValues& values);
void saveParGen(const std::filesystem::path& path, const ParGenValues& values);

} // namespace qx
