#pragma once

#include <filesystem>
#include <string>

namespace qx
{

// The values remembered in Atelier.xml between two runs.
struct Settings
{
    std::string Project_Name;
    std::string Last_IP_Address = "192.168.2.205";
    std::string Current_Language = "English";
    bool Enable_Internet = false;
    bool Enable_Update = false;
    bool Enable_Jump_Field_Tables = false;
    bool Double_Click_Auto_Size = false;
    // The folder of the last EDS file imported, where the next Import EDS starts. Kept in an
    // element of its own that readers without it ignore; written only when known.
    std::string Last_EDS_Folder;
};

// Reads the settings file. A missing file gives the defaults; a file that is not well-formed
// throws XmlError (the caller reports it and goes on with the defaults); every value that is
// missing or not plain text takes its own default. A project or language name with a path
// separator, or of dots only, counts as none (no project, the built-in language).
Settings readSettingsFile(const std::filesystem::path& path);
Settings parseSettings(const std::string& xmlText);

// The document Save_Setting writes, and the write itself (atomic; FileError on failure).
std::string settingsXml(const Settings& settings);
void writeSettingsFile(const std::filesystem::path& path, const Settings& settings);

} // namespace qx
