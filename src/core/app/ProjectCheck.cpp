#include "app/ProjectCheck.h"

#include "comm/ParGenCheck.h"
#include "common/Path.h"
#include "common/Strings.h"
#include "eip/RulesCheck.h"
#include "image/ConfigImage.h"
#include "text/TextTable.h"

namespace qx
{

std::optional<ProjectRefusal> checkProject(const Project& project)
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
    if (const auto failure = checkRulesTable(project.rulesTable(), areaSizes(project.commSettings)))
        return ProjectRefusal{failure->entry, failure->row,
                              failure->size ? std::optional<long>(*failure->size) : std::nullopt};
    // The editor's table holds ten rows and its check stops at the first enabled row without an
    // address; the compiler reads every row of the file. Its refusals come last, as its own.
    try {
        compileImage(project);
    } catch (const CompileError& e) {
        return ProjectRefusal{e.entry(), std::nullopt, e.number()};
    }
    return std::nullopt;
}

std::string projectRefusalMessage(const ProjectRefusal& refusal, const TextTable& texts)
{
    if (refusal.row)
        return fillPlaces(texts.text(TextId::MessageRowFailure),
                          {texts.text(TextId::ErrorRow), std::to_string(*refusal.row), texts.text(refusal.entry)});
    if (refusal.number)
        return fillPlaces(texts.text(TextId::MessageWithValue),
                          {texts.text(refusal.entry), std::to_string(*refusal.number)});
    return texts.text(refusal.entry);
}

std::string projectGoneMessage(const ProjectPaths& paths, const TextTable& texts)
{
    return fillPlaces(texts.text(TextId::ErrorProjectGoneAt), {pathToUtf8(paths.folder)});
}

} // namespace qx
