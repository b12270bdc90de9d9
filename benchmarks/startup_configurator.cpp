// The configurator's start-up as the user waits for it: the program's libraries loaded, the
// application made, the main window built over a program folder and shown; the program ends as
// soon as the window has been painted. Timed as a whole process by startup.sh, beside
// startup_bare (a bare Qt Widgets window).
//
//   startup_configurator PROGRAM_FOLDER
#include "app/ProgramFolder.h"
#include "gui/app/MainWindow.h"
#include "gui/common/Prompt.h"

#include "ExitWhenPainted.h"

#include <QApplication>

#include <cstdio>

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: startup_configurator PROGRAM_FOLDER\n");
        return 2;
    }
    const std::string folder = argv[1];
    int qtArgc = 1;
    QApplication app(qtArgc, argv);
    qx::gui::QtPrompt prompt;
    qx::gui::MainWindow window(qx::ProgramFolders{folder, {}, true}, prompt);
    ExitWhenPainted exit;
    window.installEventFilter(&exit);
    window.show();
    return app.exec();
}
