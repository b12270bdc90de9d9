#include "Version.h"
#include "app/ProgramFolder.h"
#include "app/RuntimeFolder.h"
#include "gui/app/MainWindow.h"
#include "gui/common/CloseOnSignals.h"
#include "gui/common/Prompt.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <cstring>

namespace
{

// The desktop entry, the icon and the metainfo are all named after this identifier.
const char* kAppId = "example.trelmo.QX40917Configurator";

// --version and --help are answered before the window system is reached, so they work without a
// display. Every other argument is left to Qt.
bool answerInfoOption(int argc, char** argv, int& status)
{
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--version") == 0) {
            std::printf("qx40917-configurator %s\n", qx::kProgramVersion);
            status = 0;
            return true;
        }
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: qx40917-configurator [--version] [--help] [Qt options]\n"
                        "The configurator of the QX40917 protocol converter.\n"
                        "  --version  print the version and exit\n"
                        "  --help     print this help and exit\n");
            status = 0;
            return true;
        }
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    int status = 0;
    if (answerInfoOption(argc, argv, status))
        return status;

    // A session without a runtime folder (su, sudo, an SSH login) gets a private one, before Qt
    // looks for it.
    qx::ensureRuntimeFolder();
    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("qx40917-configurator"));
    QApplication::setApplicationVersion(QString::fromLatin1(qx::kProgramVersion));
    QGuiApplication::setDesktopFileName(QString::fromLatin1(kAppId));
    // No display name: the platform would append it to every window caption, and the captions
    // are the program's own texts.
    // Before the main window is made: a box it shows at start-up is closed by a signal too.
    qx::gui::CloseOnSignals::install();
    qx::gui::CloseOnSignals closeOnSignals;

    // The folder of the program file when it may be written and is not an installed one; else
    // the user's data folder (~/.local/share/qx40917-configurator).
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const qx::ProgramFolders folders = qx::chooseProgramFolders(QCoreApplication::applicationDirPath().toStdString(),
                                                                QDir::toNativeSeparators(dataFolder).toStdString());
    if (!folders.besideProgram)
        QDir().mkpath(dataFolder);

    qx::gui::QtPrompt prompt;
    qx::gui::MainWindow window(folders, prompt);
    // The icon of the installed theme; a portable run shows the logo of the about box.
    QApplication::setWindowIcon(
        QIcon::fromTheme(QString::fromLatin1(kAppId), QIcon(QStringLiteral(":/about/logo.png"))));
    closeOnSignals.setWindow(&window);
    window.show();
    return app.exec();
}
