#include "gui/common/ProgramState.h"

#include "app/MakerUrls.h"
#include "common/Path.h"

#include <QDir>

namespace qx::gui
{

ProgramPaths ProgramPaths::from(const qx::ProgramFolders& folders)
{
    ProgramPaths p;
    p.Program_Folder = QDir::toNativeSeparators(qs(folders.programFolder)).toStdString();
    while (p.Program_Folder.size() > 1 && p.Program_Folder.back() == pathSeparator())
        p.Program_Folder.pop_back();
    p.shippedLanguageFolder = folders.shippedLanguageFolder;
    return p;
}

std::string ProgramPaths::Master_Folder() const
{
    return joinPath(Program_Folder, "MASTER");
}

std::string ProgramPaths::Projects_Folder() const
{
    return joinPath(Program_Folder, "PROJECTS");
}

std::string ProgramPaths::Language_Folder() const
{
    return joinPath(Program_Folder, "LANGUAGE");
}

std::string ProgramPaths::settingsFile() const
{
    return joinPath(Program_Folder, "Atelier.xml");
}

std::vector<std::string> ProgramPaths::languageFolders() const
{
    std::vector<std::string> folders{Language_Folder()};
    if (!shippedLanguageFolder.empty())
        folders.push_back(shippedLanguageFolder);
    return folders;
}

void OpenProject::open(const std::string& projectsFolder, const std::string& name)
{
    Project_Name = name;
    if (name.empty()) {
        close();
        return;
    }
    paths = qx::ProjectPaths{projectFolder(utf8Path(projectsFolder), name)};
    if (changed)
        changed();
}

void OpenProject::close()
{
    paths = {};
    if (changed)
        changed();
}

std::string OpenProject::Project_Path() const
{
    return pathToUtf8(paths.folder);
}

std::string OpenProject::ParGen_File() const
{
    return pathToUtf8(paths.parGenFile());
}

std::string OpenProject::Rules_File() const
{
    return pathToUtf8(paths.rulesFile());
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
