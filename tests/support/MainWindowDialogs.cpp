#include "support/MainWindowDialogs.h"

#include "support/RulesEditor.h"

#include "gui/app/TFAbout.h"
#include "gui/app/TFNew_Project.h"
#include "gui/app/TFOfficinaFirmWare.h"
#include "gui/app/TFOpenConf.h"
#include "gui/app/TFSoftOptions.h"
#include "gui/comm/CommSettingsStep.h"
#include "gui/comm/TFParGen.h"
#include "gui/eip/TFBrowseNetwork.h"
#include "gui/eip/TFEtherNetIP_Data_Seg.h"
#include "gui/eip/TFEtherNetIP_EDS.h"
#include "gui/eip/TFEtherNetIP_Master_Access.h"
#include "gui/image/TFBoot.h"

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

std::unique_ptr<QDialog> createDialog(TFOfficinaFirmWare& main, Prompt& prompt, const QString& name)
{
    ProgramState& s = main.state();
    if (name == QStringLiteral("TFNew_Project"))
        return std::make_unique<TFNew_Project>(s.texts, s.folders, prompt, &main);
    if (name == QStringLiteral("TFOpenConf"))
        return std::make_unique<TFOpenConf>(s.texts, s.folders, s.project, &main);
    if (name == QStringLiteral("TFAbout"))
        return std::make_unique<TFAbout>(&main);
    if (name == QStringLiteral("TFSoftOptions"))
        return std::make_unique<TFSoftOptions>(s.texts, s.preferences, s.folders, prompt, &main);
    if (name == QStringLiteral("TFParGen")) {
        auto dialog = std::make_unique<TFParGen>(s.texts, prompt, &main);
        editProjectCommSettings(*dialog, s.project, prompt);
        return dialog;
    }
    if (name == QStringLiteral("TFEtherNetIP_Master_Access"))
        return openRulesEditor(s, prompt, &main);
    if (name == QStringLiteral("TFBoot"))
        return std::make_unique<TFBoot>(s.texts, updateFolders(s.folders, s.project), s.session, prompt, &main);
    if (name == QStringLiteral("TFEtherNEtIP_EDS"))
        return std::make_unique<TFEtherNetIP_EDS>(s.texts, prompt, &main);
    if (name == QStringLiteral("TFEtherNetIP_Data_Seg"))
        return std::make_unique<TFEtherNetIP_Data_Seg>(s.texts, prompt, &main);
    if (name == QStringLiteral("TFBrowseNetwork")) {
        NetworkAccess network;
        network.programFolder = s.folders.layout.folder;
        return std::make_unique<TFBrowseNetwork>(s.texts, s.session, network, prompt, &main);
    }
    qFatal("no dialog %s", qPrintable(name));
    return nullptr;
}

} // namespace qx::gui::test
