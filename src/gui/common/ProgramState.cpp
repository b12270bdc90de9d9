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
    projectName = name;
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
    s.projectName = project.projectName;
    s.lastIpAddress = session.lastIpAddress;
    s.currentLanguage = preferences.currentLanguage;
    s.enableInternet = preferences.enableInternet;
    s.enableUpdate = preferences.enableUpdate;
    s.enableJumpFieldTables = preferences.enableJumpFieldTables;
    s.doubleClickAutoSize = preferences.doubleClickAutoSize;
    s.lastEdsFolder = session.lastEdsFolder;
    return s;
}

void ProgramState::applySettings(const qx::Settings& s)
{
    project.projectName = s.projectName;
    session.lastIpAddress = s.lastIpAddress;
    preferences.currentLanguage = s.currentLanguage;
    preferences.enableInternet = s.enableInternet;
    preferences.enableUpdate = s.enableUpdate;
    preferences.enableJumpFieldTables = s.enableJumpFieldTables;
    preferences.doubleClickAutoSize = s.doubleClickAutoSize;
    session.lastEdsFolder = s.lastEdsFolder;
}

QString downloadLink(const QString& text)
{
    const QString url = qs(downloadPageUrl(QX_MAKER_URL)).toHtmlEscaped();
    return QStringLiteral("<a href=\"") + url + QStringLiteral("\">") + text.toHtmlEscaped() + QStringLiteral("</a>");
}

} // namespace qx::gui
