#pragma once

#include "comm/ParGen.h"
#include "common/Errors.h"
#include "eip/RulesFile.h"

#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace qx
{

// Where a project keeps its files. Every file name of a project is put together here.
struct ProjectPaths
{
    std::filesystem::path folder;

    std::filesystem::path parGenFile() const { return folder / "ParGen.xml"; }
    std::filesystem::path rulesFile() const { return folder / "EtherNetIP_Master_Rules.xml"; }
    std::filesystem::path binFolder() const { return folder / "bin"; }
    std::filesystem::path bankFile() const { return binFolder() / "bank.bin"; }
};

// The folder of the project named name (exactly as typed) inside the projects folder.
std::filesystem::path projectFolder(const std::filesystem::path& projectsFolder, const std::string& name);

// A configuration project as its files hold it: the communication settings as the ParGen.xml
// reader reads them and the connection rules as the rules file reader reads them. Each user of
// the values (the editors, the GSD generator, the image compiler) applies its own defaults.
struct Project
{
    ProjectPaths paths;
    std::optional<CommSettings> commSettings;  // nothing: no ParGen.xml yet
    std::vector<RulesFileRow> connectionRules; // every row of the rules file; none without a file
    bool rulesFileFound = false;               // the rules file is there (it may hold no rows)

    // The rules editor's table of ten rules from the file's rows.
    RulesTable rulesTable() const;
};

// Opens the project in folder: reads both files (a missing file is an empty project's, not an
// error). FileError when folder is not a folder or a file cannot be read, XmlError when a file is
// not well-formed. Reals of configuration descriptions are read with decimalSeparator.
Project openProject(const std::filesystem::path& folder, char decimalSeparator);

// Saving the parts of a project, each atomically (FileError on failure; the old file stays). A
// project folder that is gone is not made again: ProjectGoneError.
class ProjectGoneError : public FileError
{
public:
    explicit ProjectGoneError(const std::filesystem::path& folder);
};
void saveCommSettings(const ProjectPaths& paths, const ParGenValues& values);
void saveConnectionRules(const ProjectPaths& paths, const RulesTable& rules, char decimalSeparator);
// Writes bin/bank.bin, making the bin folder (and only it) when a copied project lacks it.
void saveImage(const ProjectPaths& paths, const std::string& bytes);

} // namespace qx
