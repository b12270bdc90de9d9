#pragma once

#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"

#include "common/TextId.h"
#include "gui/common/ProgramState.h"

#include <QString>

#include <memory>

namespace qx::gui
{
class MainWindow;
} // namespace qx::gui

namespace qx::gui::test
{

// What a window test works in: a program folder of its own, the recording prompt and the
// program's state with the built-in texts. A test's own fixture adds the window it drives (as a
// member, so that the window goes before the state it was given) and places a project in one of
// the two ways below.
struct WindowFixture
{
    TestProgramFolder folder;
    RecordingPrompt prompt;
    ProgramState state;

    WindowFixture();
    WindowFixture(const WindowFixture&) = delete;
    WindowFixture& operator=(const WindowFixture&) = delete;

    // The project's two files stand straight in `projectFolder` (by default the program folder
    // itself), as the editors' tests keep them.
    void projectIn(const QString& projectFolder);
    void projectInProgramFolder() { projectIn(folder.path()); }
    // A new project `name` under PROJECTS of the program folder, created and opened as New
    // Configuration does.
    void createProject(const char* name = "Plant");

    // A text of the table as the windows show it.
    QString text(TextId id) const { return state.texts.text(id); }
};

// The same for the main window, which owns the program's state: a program folder with a project
// (addProject), the recording prompt and the main window over them, the project open (the main
// window opens a remembered one itself at its start, the fixture any other).
struct MainWindowFixture
{
    TestProgramFolder folder;
    RecordingPrompt prompt;
    std::unique_ptr<MainWindow> main;

    explicit MainWindowFixture(const ProjectFixture& project = {});
    ~MainWindowFixture();
    MainWindowFixture(const MainWindowFixture&) = delete;
    MainWindowFixture& operator=(const MainWindowFixture&) = delete;
};

// The built-in English text of an entry, for tests without a program state.
QString builtInText(TextId id);

} // namespace qx::gui::test
