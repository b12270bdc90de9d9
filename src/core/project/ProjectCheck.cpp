#include "project/ProjectCheck.h"

#include "comm/ParGenCheck.h"
#include "common/Path.h"
#include "eip/RulesCheck.h"
#include "project/ConfigImage.h"
#include "text/TextTable.h"

namespace qx
{

namespace
{

// The refusals that come before the compile.
std::optional<ProjectRefusal> refusalBeforeTheImage(const Project& project)
{
    const bool settings = project.commSettings.has_value();
    if (!settings && !project.rulesFileFound)
        return ProjectRefusal{TextId::ErrorNotAProject, std::nullopt, std::nullopt};
    // Without its file the device would get the default address, without the rules no
    // connections: the step that writes the file comes first.
    if (!settings)
        return ProjectRefusal{TextId::ErrorCommSettingsFirst, std::nullopt, std::nullopt};
    if (!project.rulesFileFound)
        return ProjectRefusal{TextId::ErrorConnectionsFirst, std::nullopt, std::nullopt};
    if (const auto failure = checkCommSettings(parGenFields(project.commSettings)))
        return ProjectRefusal{failure->entry, std::nullopt, std::nullopt};
    if (const auto failure = checkConnectionRows(readConnectionRows(project.connectionRules),
                                                 areaSizes(project.commSettings), BlankAddress::IsRefused))
        return ProjectRefusal{failure->entry, failure->row,
                              failure->size ? std::optional<long>(*failure->size) : std::nullopt};
    return std::nullopt;
}

} // namespace

ProjectImage compileProject(const Project& project)
{
    ProjectImage result;
    result.refusal = refusalBeforeTheImage(project);
    if (result.refusal)
        return result;
    // What the image cannot hold (more than ten enabled rows) comes last, as the compiler's own.
    try {
        result.image = compileImage(project);
    } catch (const CompileError& e) {
        result.refusal = ProjectRefusal{e.entry(), std::nullopt, e.number()};
    }
    return result;
}

std::optional<ProjectRefusal> checkProject(const Project& project)
{
    return compileProject(project).refusal;
}

std::string projectRefusalMessage(const ProjectRefusal& refusal, const TextTable& texts)
{
    if (refusal.row)
        return texts.text(TextId::ErrorRow) + std::to_string(*refusal.row) + texts.text(refusal.entry);
    std::string message = texts.text(refusal.entry);
    if (refusal.number)
        message += std::to_string(*refusal.number);
    return message;
}

std::string projectGoneMessage(const ProjectPaths& paths, const TextTable& texts)
{
    return texts.text(TextId::ErrorProjectGone) + "\"" + pathToUtf8(paths.folder) + "\"";
}

} // namespace qx
