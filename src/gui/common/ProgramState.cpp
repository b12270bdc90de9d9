#include "gui/common/ProgramState.h"

#include "app/MakerUrls.h"
#include "app/Project.h"
#include "common/Path.h"

namespace qx::gui
{

void ProgramState::Set_Files()
{
    const qx::ProjectPaths paths{utf8Path(Project_Path)};
    ParGen_File = pathToUtf8(paths.parGenFile());
    Rules_File = pathToUtf8(paths.rulesFile());
}

std::vector<std::string> ProgramState::languageFolders() const
{
    std::vector<std::string> folders{Language_Folder};
    if (!shippedLanguageFolder.empty())
        folders.push_back(shippedLanguageFolder);
    return folders;
}

qx::Settings ProgramState::settings() const
{
    qx::Settings s;
    s.Project_Name = Project_Name;
    s.Last_IP_Address = Last_IP_Address;
    s.Current_Language = Current_Language;
    s.Enable_Internet = Enable_Internet;
    s.Enable_Update = Enable_Update;
    s.Enable_Jump_Field_Tables = Enable_Jump_Field_Tables;
    s.Double_Click_Auto_Size = Double_Click_Auto_Size;
    s.Last_EDS_Folder = Last_EDS_Folder;
    return s;
}

void ProgramState::applySettings(const qx::Settings& s)
{
    Project_Name = s.Project_Name;
    Last_IP_Address = s.Last_IP_Address;
    Current_Language = s.Current_Language;
    Enable_Internet = s.Enable_Internet;
    Enable_Update = s.Enable_Update;
    Enable_Jump_Field_Tables = s.Enable_Jump_Field_Tables;
    Double_Click_Auto_Size = s.Double_Click_Auto_Size;
    Last_EDS_Folder = s.Last_EDS_Folder;
}

QString downloadLink(const QString& text)
{
    const QString url = qs(downloadPageUrl(QX_MAKER_URL)).toHtmlEscaped();
    return QStringLiteral("<a href=\"") + url + QStringLiteral("\">") + text.toHtmlEscaped() + QStringLiteral("</a>");
}

} // namespace qx::gui
