#include "app/ProgramFolder.h"

#include "app/ProgramLayout.h"

#include "Version.h"
#include "common/Path.h"

#include <filesystem>

#include <unistd.h>

namespace qx
{

namespace
{

std::filesystem::path shippedDataFolder(const std::string& programFileFolder)
{
    return (utf8Path(programFileFolder) / utf8Path(kShippedDataFromProgram)).lexically_normal();
}

} // namespace

bool isInstalledProgram(const std::string& programFileFolder)
{
    return directoryExists(shippedDataFolder(programFileFolder));
}

bool folderWritable(const std::string& folder)
{
    const std::filesystem::path path = utf8Path(folder);
    return directoryExists(path) && ::access(path.c_str(), W_OK) == 0;
}

ProgramFolders chooseProgramFolders(const std::string& programFileFolder, const std::string& userDataFolder)
{
    ProgramFolders f;
    const bool installed = isInstalledProgram(programFileFolder);
    if (!installed && folderWritable(programFileFolder)) {
        f.programFolder = programFileFolder;
        return f;
    }
    f.programFolder = userDataFolder;
    f.besideProgram = false;
    if (installed)
        f.shippedLanguageFolder = pathToUtf8(shippedDataFolder(programFileFolder) / kLanguageFolderName);
    return f;
}

} // namespace qx
