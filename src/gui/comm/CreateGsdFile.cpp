#include "gui/comm/CreateGsdFile.h"

#include "comm/GsdWriter.h"
#include "comm/ParGen.h"
#include "common/Errors.h"
#include "common/Path.h"
#include "gui/common/ErrorHandler.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"

#include <QString>

namespace qx::gui
{

void createGsdFile(const Texts& texts, const OpenProject& project, Prompt& prompt, QWidget* parent)
{
    const std::filesystem::path parGenFile = project.paths.parGenFile();
    // A settings file that cannot be looked at is reported as such, not as a missing one.
    bool present = false;
    if (!guarded(prompt, parent, [&] { present = presentFile(parGenFile); }))
        return;
    if (!present) {
        prompt.error(parent, texts.text(TextId::ErrorGsdNeedsCommunication));
        return;
    }
    GsdSizes sizes;
    // A malformed settings file, or sizes no GSD file can describe, end the step before the
    // user is asked for a file name.
    if (!guarded(prompt, parent, [&] {
            const auto doc = readCommSettings(parGenFile);
            if (!doc)
                throw FileError("\"" + pathToUtf8(parGenFile) + "\" no longer exists");
            sizes = gsdSizes(*doc);
            gsdModules(sizes.toMaster, sizes.fromMaster);
        }))
        return;

    const QString chosen = prompt.saveFile(parent, texts.text(TextId::GsdSaveCaption), qs(project.paths.folder),
                                           QStringLiteral("Generic Station Description (*.gsd)"));
    if (chosen.isEmpty())
        return;
    const std::string path = gsdFileName(chosen.toStdString());
    if (fileExists(path) && !prompt.question(parent, texts.text(TextId::AskOverwriteFile)))
        return;
    guarded(prompt, parent, [&] { writeGsdFile(path, sizes.toMaster, sizes.fromMaster); });
}

} // namespace qx::gui
