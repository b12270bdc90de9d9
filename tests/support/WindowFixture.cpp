/*
 * Prepares program state for window tests, either as a bare state pointed at a folder or through a
 * real main window that owns it.
 */
#include "support/WindowFixture.h"

#include "common/Path.h"
#include "gui/app/MainWindow.h"
#include "project/Projects.h"
#include "text/TextTable.h"

namespace qx::gui::test
{

WindowFixture::WindowFixture()
{
    state.texts.textTable.defaultTexts();
}

void WindowFixture::projectIn(const QString& projectFolder)
{
    state.project.paths = qx::ProjectPaths{qx::utf8Path(projectFolder.toStdString())};
}

void WindowFixture::createProject(const char* name)
{
    state.folders.layout.folder = folder.path().toStdString();
    folder.mkpath(QStringLiteral("PROJECTS"));
    qx::createProject(state.folders.layout.projectsFolder(), name);
    state.project.open(state.folders.layout.projectsFolder(), name);
}

MainWindowFixture::MainWindowFixture(const ProjectFixture& project)
{
    // The files must exist before the main window is built, as it opens a remembered project at
    // its start.
    addProject(folder, project);
    main = std::make_unique<MainWindow>(folder.path(), prompt);
    if (!project.remembered)
        main->state().project.open(main->state().folders.layout.projectsFolder(), project.name.toStdString());
}

// Defined here, where MainWindow is a complete type, as the unique_ptr needs to delete it.
MainWindowFixture::~MainWindowFixture() = default;

QString builtInText(TextId id)
{
    return QString::fromStdString(qx::defaultEnglishText(id));
}

} // namespace qx::gui::test
