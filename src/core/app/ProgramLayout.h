#pragma once

#include <filesystem>

namespace qx
{

// The name of the language files' folder, in the program folder and in an installed program's
// shipped data.
inline constexpr const char* kLanguageFolderName = "LANGUAGE";

// What the program folder holds. Every name inside it is put together here, as ProjectPaths puts
// together those of a project.
struct ProgramLayout
{
    std::filesystem::path folder;

    std::filesystem::path masterFolder() const { return folder / "MASTER"; } // the firmware file
    std::filesystem::path projectsFolder() const { return folder / "PROJECTS"; }
    std::filesystem::path languageFolder() const { return folder / kLanguageFolderName; }
    std::filesystem::path settingsFile() const { return folder / "Atelier.xml"; }
    // The updater and the parameter file it is started with.
    std::filesystem::path updaterProgram() const { return folder / "Ethernet_Update.exe"; }
    std::filesystem::path updaterParamsFile() const { return folder / "Ethernet_Update.xml"; }
};

} // namespace qx
