/*
 * Makes a single dialog of the program by name, so that a test can go through dialogNames() and
 * look at each without clicking its way to it. createDialog() compares the name with one branch
 * after another and passes on the parts of the main window's state that the dialog works on. A new
 * dialog needs both an entry in the list and a branch; a name with no branch ends the program.
 */
#include "support/MainWindowDialogs.h"

#include "support/RulesEditor.h"

#include "gui/app/AboutBox.h"
#include "gui/app/MainWindow.h"
#include "gui/app/NewProjectDialog.h"
#include "gui/app/OpenProjectDialog.h"
#include "gui/app/OptionsDialog.h"
#include "gui/comm/CommSettingsDialog.h"
#include "gui/comm/CommSettingsStep.h"
#include "gui/eip/BrowseNetworkDialog.h"
#include "gui/eip/ConnectionRulesEditor.h"
#include "gui/eip/DataSegmentEditor.h"
#include "gui/eip/EdsConnectionChooser.h"
#include "gui/image/UpdateDeviceDialog.h"

namespace qx::gui::test
{

QStringList dialogNames()
{
    return {QStringLiteral("TFNew_Project"),
            QStringLiteral("TFOpenConf"),
            QStringLiteral("TFAbout"),
            QStringLiteral("TFSoftOptions"),
            QStringLiteral("TFParGen"),
            QStringLiteral("TFEtherNetIP_Master_Access"),
            QStringLiteral("TFBoot"),
            QStringLiteral("TFEtherNEtIP_EDS"),
            QStringLiteral("TFEtherNetIP_Data_Seg"),
            QStringLiteral("TFBrowseNetwork")};
}

// The main window becomes the Qt parent while the caller owns the dialog through the pointer, so
// the dialog has to be destroyed first; otherwise both would delete it.
std::unique_ptr<QDialog> createDialog(MainWindow& main, Prompt& prompt, const QString& name)
{
    ProgramState& s = main.state();
    if (name == QStringLiteral("TFNew_Project"))
        return std::make_unique<NewProjectDialog>(s.texts, s.folders, prompt, &main);
    if (name == QStringLiteral("TFOpenConf"))
        return std::make_unique<OpenProjectDialog>(s.texts, s.folders, s.project, &main);
    if (name == QStringLiteral("TFAbout"))
        return std::make_unique<AboutBox>(&main);
    if (name == QStringLiteral("TFSoftOptions"))
        return std::make_unique<OptionsDialog>(s.texts, s.preferences, s.folders, prompt, &main);
    if (name == QStringLiteral("TFParGen")) {
        // The constructor is not given the project; editProjectCommSettings() ties the dialog to
        // it.
        auto dialog = std::make_unique<CommSettingsDialog>(s.texts, prompt, &main);
        editProjectCommSettings(*dialog, s.project, prompt);
        return dialog;
    }
    if (name == QStringLiteral("TFEtherNetIP_Master_Access"))
        return openRulesEditor(s, prompt, &main);
    if (name == QStringLiteral("TFBoot"))
        return std::make_unique<UpdateDeviceDialog>(s.texts, updateFolders(s.folders, s.project), s.session, prompt,
                                                    &main);
    if (name == QStringLiteral("TFEtherNEtIP_EDS"))
        return std::make_unique<EdsConnectionChooser>(s.texts, prompt, &main);
    if (name == QStringLiteral("TFEtherNetIP_Data_Seg"))
        return std::make_unique<DataSegmentEditor>(s.texts, prompt, &main);
    if (name == QStringLiteral("TFBrowseNetwork")) {
        // Only the program folder is set here; the other network settings keep their defaults.
        NetworkAccess network;
        network.programFolder = s.folders.layout.folder;
        return std::make_unique<BrowseNetworkDialog>(s.texts, s.session, network, prompt, &main);
    }
    qFatal("no dialog %s", qPrintable(name));
    return nullptr;
}

} // namespace qx::gui::test
