#include "project/Project.h"

#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "common/Path.h"
#include "text/TextId.h"
#include "text/TextTable.h"

#include <system_error>

namespace qx
{

namespace fs = std::filesystem;

fs::path projectFolder(const fs::path& projectsFolder, const std::string& name)
{
    // Appended, not joined with operator/: a name such as "/etc" (from a hand-edited settings file)
    // must not replace the projects folder.
    fs::path folder = projectsFolder;
    folder += fs::path::preferred_separator;
    folder += utf8Path(name);
    return folder;
}

RulesTable Project::rulesTable() const
{
    RulesTable table;
    fillRulesTable(connectionRules, table);
    return table;
}

Project openProject(const fs::path& folder, char decimalSeparator)
{
    std::error_code ec;
    if (!fs::is_directory(folder, ec))
        throw FileError("no project folder \"" + pathToUtf8(folder) + "\"");
    Project p;
    p.paths.folder = folder;
    p.commSettings = readCommSettings(pathToUtf8(p.paths.parGenFile()));
    p.connectionRules = readRulesRows(pathToUtf8(p.paths.rulesFile()), decimalSeparator);
    p.rulesFileFound = presentFile(p.paths.rulesFile());
    return p;
}

ProjectGoneError::ProjectGoneError(const fs::path& folder)
    : FileError(defaultEnglishText(TextId::ErrorProjectGone) + "\"" + pathToUtf8(folder) + "\"")
{
}

namespace
{
// A save into a project whose folder was removed meanwhile (by hand, by another program) would
// otherwise fail with the system's word for a missing folder, or make the folder anew.
void requireProjectFolder(const ProjectPaths& paths)
{
    if (!directoryExists(paths.folder))
        throw ProjectGoneError(paths.folder);
}
} // namespace

void saveCommSettings(const ProjectPaths& paths, const ParGenValues& values)
{
    requireProjectFolder(paths);
    saveParGen(pathToUtf8(paths.parGenFile()), values);
}

void saveConnectionRules(const ProjectPaths& paths, const RulesTable& rules, char decimalSeparator)
{
    requireProjectFolder(paths);
    writeRulesFile(pathToUtf8(paths.rulesFile()), rules, decimalSeparator);
}

void saveImage(const ProjectPaths& paths, const std::string& bytes)
{
    // A project folder copied without its bin folder gets one; when that fails, the save below
    // reports why. The project folder itself is never made here.
    requireProjectFolder(paths);
    std::error_code ec;
    fs::create_directory(paths.binFolder(), ec);
    saveFileAtomic(pathToUtf8(paths.bankFile()), bytes);
}

} // namespace qx
