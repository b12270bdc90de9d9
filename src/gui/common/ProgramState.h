#pragma once

#include "app/ProgramFolder.h"
#include "app/ProgramLayout.h"
#include "app/Settings.h"
#include "common/Path.h"
#include "project/Project.h"
#include "text/TextTable.h"

#include <QSize>
#include <QString>

#include <filesystem>
#include <functional>
#include <map>

#include <string>
#include <vector>

namespace qx::gui
{

// The product this program configures, as its windows name it.
struct Product
{
    static constexpr const char* kCode = "QX40917";
    static constexpr const char* kDescription = "EtherNet/IP Master / PROFIBUS Slave - Converter";
};

// The program's folders: the program folder as given, everything in it named by its layout.
struct ProgramPaths
{
    qx::ProgramLayout layout; // the program folder: native separators, no separator at the end
    // The language files shipped with an installed program (empty for a portable run); offered
    // beside those of the layout's language folder, which win on equal names.
    std::filesystem::path shippedLanguageFolder;

    // The folders as the program was started with them (a trailing separator dropped).
    static ProgramPaths from(const qx::ProgramFolders& folders);

    // Where language files are looked for, in this order.
    std::vector<std::filesystem::path> languageFolders() const;
};

// The project the steps work on. Its name is remembered between two runs even when its folder is
// gone; only a project whose folder was found is open.
struct OpenProject
{
    std::string projectName;
    qx::ProjectPaths paths; // an empty folder: no project open

    bool projectOpen() const { return !paths.folder.empty(); }
    // Opens the project called name (exactly as typed) inside projectsFolder; an empty name
    // leaves no project open. Start-up, New and Open all open a project with it.
    void open(const std::filesystem::path& projectsFolder, const std::string& name);
    // No project open; the name stays as it was remembered.
    void close();
    // Called after every open and close (the main window follows the project with it).
    std::function<void()> changed;
};

// The preferences of the options dialog, remembered between two runs.
struct Preferences
{
    std::string currentLanguage = "English";
    bool enableInternet = false;
    bool enableUpdate = false;
    bool enableJumpFieldTables = false;
    bool doubleClickAutoSize = false;

    // The periodic version check runs only when both preferences allow it.
    bool versionCheck() const { return enableInternet && enableUpdate; }
};

// The texts of the current language and the user's number format.
struct Texts
{
    qx::TextTable textTable;
    // The decimal separator of the user's number format, "," or ".".
    char decimalSeparator = '.';

    QString text(TextId entry) const { return QString::fromStdString(textTable.text(entry)); }
};

// How the user arranged a resizable dialog: its size, the widths of its grids' columns and which of
// its panels are collapsed (grids and panels by name).
struct WindowArrangement
{
    QSize size;
    std::map<std::string, std::vector<int>> columnWidths;
    std::map<std::string, bool> collapsed;
};

// What the windows remember for the user during a run (some of it also between two runs).
struct Session
{
    std::string lastIpAddress = kFactoryAddressText;
    std::string lastEdsFolder; // where Import EDS starts
    int lastUpdateOption = 0;
    bool lastReadBack = true;
    std::vector<std::string> copiedRow;
    // What Browse Network searched for last, and whether as a broadcast.
    std::string lastBrowseTarget;
    bool lastBrowseBroadcast = false;
    // How the user last arranged each resizable dialog, by the dialog's name.
    std::map<std::string, WindowArrangement> arrangements;
};

// The program-wide state: owned by the main window for the whole run, which hands each window
// the parts it uses.
struct ProgramState
{
    ProgramPaths folders;
    OpenProject project;
    Preferences preferences;
    Texts texts;
    Session session;

    // The values that Atelier.xml keeps between two runs.
    qx::Settings settings() const;
    void applySettings(const qx::Settings& settings);
};

inline QString qs(const std::string& s)
{
    return QString::fromStdString(s);
}
inline QString qs(const char* s)
{
    return QString::fromUtf8(s);
}

// A path as the windows show it and hand it to Qt.
inline QString qs(const std::filesystem::path& p)
{
    return QString::fromStdString(qx::pathToUtf8(p));
}

// A rich-text link with the given visible text to the maker's download page.
QString downloadLink(const QString& text);

} // namespace qx::gui
