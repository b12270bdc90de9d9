#include "gui/comm/CommSettingsStep.h"

#include "comm/ParGen.h"
#include "gui/comm/CommSettingsDialog.h"
#include "gui/common/ErrorHandler.h"
#include "gui/common/ProgramState.h"
#include "project/Project.h"

namespace qx::gui
{

void editProjectCommSettings(CommSettingsDialog& dialog, const OpenProject& project, Prompt& prompt)
{
    const ProjectPaths paths = project.paths;
    std::optional<CommSettings> doc;
    if (guarded(prompt, &dialog, [&] { doc = readCommSettings(paths.parGenFile()); }))
        dialog.setValues(parGenFields(doc));
    dialog.setCommit([paths, &prompt, &dialog](const ParGenValues& values) {
        return guarded(prompt, &dialog, [&] {
            readCommSettings(paths.parGenFile());
            saveCommSettings(paths, values);
        });
    });
}

} // namespace qx::gui
