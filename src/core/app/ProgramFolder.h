#pragma once

#include <string>

namespace qx
{

// Where the configurator keeps its files.
struct ProgramFolders
{
    // MASTER, PROJECTS, LANGUAGE, Atelier.xml and the updater's files.
    std::string programFolder;
    // Language files shipped with an installed program, offered beside those of LANGUAGE; empty
    // when the program is not an installed one.
    std::string shippedLanguageFolder;
    // True when programFolder is the folder of the program file (a portable run).
    bool besideProgram = true;
};

// An installed program (cmake --install, the Debian package) has its shipped data folder
// (kShippedDataFromProgram) beside the folder of its program file.
bool isInstalledProgram(const std::string& programFileFolder);

// Whether the current user may create files in the folder (the access(W_OK) test of the system:
// the super-user may write almost anywhere).
bool folderWritable(const std::string& folder);

// The folder rule: a program run from a folder it may write, and that is not an installed one,
// keeps everything beside the program file. An installed program, or one whose folder cannot be
// written, keeps everything in userDataFolder (the user's data folder for this program) and offers
// the language files shipped with it too. An installed program never writes beside its program
// file, not even when run by the super-user.
ProgramFolders chooseProgramFolders(const std::string& programFileFolder, const std::string& userDataFolder);

} // namespace qx
