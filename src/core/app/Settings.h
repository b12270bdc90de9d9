#pragma once

#include "common/Converter.h"

#include <filesystem>
#include <string>

namespace qx
{

// The values remembered in Atelier.xml between two runs.
struct Settings
{
    std::string projectName;
    std::string lastIpAddress = kFactoryAddressText;
    std::string currentLanguage = "English";
    bool enableInternet = false;
    bool enableUpdate = false;
    bool enableJumpFieldTables = false;
    bool doubleClickAutoSize = false;
    // The folder of the last EDS file imported, where the next Import EDS starts. Kept in an
    // element of its own that readers without it ignore; written only when known.
    std::string lastEdsFolder;
};

// Reads the settings file. A missing file gives the defaults; a file that is not well-formed
// throws XmlError (the caller reports it and goes on with the defaults); every value that is
// missing or not plain text takes its own default. A project or language name with a path
// separator, or of dots only, counts as none (no project, the built-in language).
Settings readSettingsFile(const std::filesystem::path& path);
Settings parseSettings(const std::string& xmlText);

// Keeps a settings file that could not be read out of the way of the next save, so that one bad
// character does not cost the remembered project, address, language and preferences: renames it
// to "<name>.bad", or "<name>.bad.1", "<name>.bad.2" … when that exists (never over another
// file). Returns where it is now; FileError with the system's message when it cannot be moved.
std::filesystem::path keepSettingsAside(const std::filesystem::path& path);

// The document of the settings, and the write itself (atomic; FileError on failure).
std::string settingsXml(const Settings& settings);
void writeSettingsFile(const std::filesystem::path& path, const Settings& settings);

} // namespace qx
