#include "support/MainWindowDialogs.h"

#include "gui/app/TFAbout.h"
#include "gui/app/TFNew_Project.h"
#include "gui/app/TFOfficinaFirmWare.h"
#include "gui/app/TFOpenConf.h"
#include "gui/app/TFSoftOptions.h"
#include "gui/comm/TFParGen.h"
#include "gui/eip/TFBrowseNetwork.h"
#include "gui/eip/TFEtherNEtIP_EDS.h"
#include "gui/eip/TFEtherNetIP_Data_Seg.h"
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
        return std::make_unique<TFOpenConf>(s.texts, s.folders, s.project, prompt, &main);
    if (name == QStringLiteral("TFAbout"))
        return std::make_unique<TFAbout>(prompt, &main);
    if (name == QStringLiteral("TFSoftOptions"))
        return std::make_unique<TFSoftOptions>(s.texts, s.preferences, s.folders, prompt, &main);
    if (name == QStringLiteral("TFParGen"))
        return std::make_unique<TFParGen>(s.texts, s.project, prompt, &main);
    if (name == QStringLiteral("TFEtherNetIP_Master_Access")) {
        auto editor =
            std::make_unique<TFEtherNetIP_Master_Access>(s.texts, s.project, s.preferences, s.session, prompt, &main);
        editor->network().programFolder = s.folders.layout.folder;
        return editor;
    }
    if (name == QStringLiteral("TFBoot"))
        return std::make_unique<TFBoot>(s.texts, s.folders, s.project, s.session, prompt, &main);
    if (name == QStringLiteral("TFEtherNEtIP_EDS"))
        return std::make_unique<TFEtherNEtIP_EDS>(s.texts, prompt, &main);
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
