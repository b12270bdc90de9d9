#include "Version.h"
#include "app/ProgramFolder.h"
#include "app/RuntimeFolder.h"
#include "gui/app/TFOfficinaFirmWare.h"
#include "gui/common/Prompt.h"

#include <QApplication>
#include <QDir>
#include <QIcon>
#include <QSocketNotifier>
#include <QStandardPaths>

#include <csignal>
#include <cstdio>
#include <cstring>

#include <sys/socket.h>
#include <unistd.h>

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

// SIGTERM, SIGINT and SIGHUP (the session ends, the user presses Ctrl+C in a terminal) close the
// main window as its close button would, so the settings are written as on every close. The
// handler only writes a byte; the window is closed from the event loop.
int g_signalPipe[2] = {-1, -1};

void onSignal(int)
{
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalPipe[0], &byte, 1);
}

// Installed before the main window is made, so that a signal that comes early is kept in the
// pipe until the event loop runs.
void catchCloseSignals()
{
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalPipe) != 0)
        return;
    struct sigaction action = {};
    action.sa_handler = onSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        sigaction(signal, &action, nullptr);
}

void closeOnSignals(QWidget& window)
{
    if (g_signalPipe[1] < 0)
        return;
    auto* notifier = new QSocketNotifier(g_signalPipe[1], QSocketNotifier::Read, &window);
    QObject::connect(notifier, &QSocketNotifier::activated, &window, [] {
        char byte;
        [[maybe_unused]] const ssize_t n = ::read(g_signalPipe[1], &byte, 1);
        QApplication::closeAllWindows();
    });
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
    catchCloseSignals();

    // The folder of the program file when it may be written and is not an installed one; else
    // the user's data folder (~/.local/share/qx40917-configurator).
    const QString dataFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const qx::ProgramFolders folders = qx::chooseProgramFolders(QCoreApplication::applicationDirPath().toStdString(),
                                                                QDir::toNativeSeparators(dataFolder).toStdString());
    if (!folders.besideProgram)
        QDir().mkpath(dataFolder);

    qx::gui::QtPrompt prompt;
    qx::gui::TFOfficinaFirmWare window(folders, prompt);
    // The icon of the installed theme; a portable run shows the logo of the about box.
    QApplication::setWindowIcon(
        QIcon::fromTheme(QString::fromLatin1(kAppId), QIcon(QStringLiteral(":/about/logo.png"))));
    closeOnSignals(window);
    window.show();
    return app.exec();
}
