#include "gui/common/ProgramState.h"

#include "app/MakerUrls.h"
#include "common/Path.h"

#include <QDir>

namespace qx::gui
{

ProgramPaths ProgramPaths::from(const qx::ProgramFolders& folders)
{
    ProgramPaths p;
    std::string folder = QDir::toNativeSeparators(qs(folders.programFolder)).toStdString();
    while (folder.size() > 1 && folder.back() == pathSeparator())
        folder.pop_back();
    p.layout.folder = utf8Path(folder);
    p.shippedLanguageFolder = utf8Path(folders.shippedLanguageFolder);
    return p;
}

std::vector<std::filesystem::path> ProgramPaths::languageFolders() const
{
    std::vector<std::filesystem::path> folders{layout.languageFolder()};
    if (!shippedLanguageFolder.empty())
        folders.push_back(shippedLanguageFolder);
    return folders;
}

void OpenProject::open(const std::filesystem::path& projectsFolder, const std::string& name)
{
    Project_Name = name;
    if (name.empty()) {
        close();
        return;
    }
    paths = qx::ProjectPaths{projectFolder(projectsFolder, name)};
    if (changed)
        changed();
}

void OpenProject::close()
{
    paths = {};
    if (changed)
        changed();
}

qx::Settings ProgramState::settings() const
{
    qx::Settings s;
    s.Project_Name = project.Project_Name;
    s.Last_IP_Address = session.Last_IP_Address;
    s.Current_Language = preferences.Current_Language;
    s.Enable_Internet = preferences.Enable_Internet;
    s.Enable_Update = preferences.Enable_Update;
    s.Enable_Jump_Field_Tables = preferences.Enable_Jump_Field_Tables;
    s.Double_Click_Auto_Size = preferences.Double_Click_Auto_Size;
    s.Last_EDS_Folder = session.Last_EDS_Folder;
    return s;
}

void ProgramState::applySettings(const qx::Settings& s)
{
    project.Project_Name = s.Project_Name;
    session.Last_IP_Address = s.Last_IP_Address;
    preferences.Current_Language = s.Current_Language;
    preferences.Enable_Internet = s.Enable_Internet;
    preferences.Enable_Update = s.Enable_Update;
    preferences.Enable_Jump_Field_Tables = s.Enable_Jump_Field_Tables;
    preferences.Double_Click_Auto_Size = s.Double_Click_Auto_Size;
    session.Last_EDS_Folder = s.Last_EDS_Folder;
}

QString downloadLink(const QString& text)
{
    const QString url = qs(downloadPageUrl(QX_MAKER_URL)).toHtmlEscaped();
    return QStringLiteral("<a href=\"") + url + QStringLiteral("\">") + text.toHtmlEscaped() + QStringLiteral("</a>");
}

} // namespace qx::gui
