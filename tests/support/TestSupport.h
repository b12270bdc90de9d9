#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QFont>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include "support/Waits.h"

#include <functional>

namespace qx::gui::test
{

// A program folder of its own for each test.
class TestProgramFolder
{
public:
    TestProgramFolder() { m_dir.setAutoRemove(true); }
    QString path() const { return m_dir.path(); }
    QString file(const QString& relative) const { return m_dir.filePath(relative); }
    bool mkpath(const QString& relative) const { return QDir(m_dir.path()).mkpath(relative); }

private:
    QTemporaryDir m_dir;
};

QByteArray readAll(const QString& path);
bool writeAll(const QString& path, const QByteArray& bytes);

// Copies the two files of the fixture project tests/fixtures/projects/<fixture> into the folder
// (which exists), in place of files of the same names: a project that passes the checks in front
// of every image, for "worked".
bool copyProjectFiles(const char* fixture, const QString& folder);

// A configuration project in a test's program folder: PROJECTS/<name>/ with the files of the
// fixture project, its bin folder unless withBin is false (a project folder copied without it),
// and, when remembered, Atelier.xml naming it as the last project, so that the main window opens
// it at its start.
struct ProjectFixture
{
    const char* fixture = "worked";
    QString name = QStringLiteral("Plant");
    bool withBin = true;
    bool remembered = false;
};
bool addProject(const TestProgramFolder& folder, const ProjectFixture& project = {});

// Runs `action` once the next modal window is on screen (QTimer::singleShot polling for it).
void whenModalShown(const std::function<void(QWidget*)>& action, int timeoutMs = 5000);

// The objectNames of the controls Tab reaches from the one with the focus, in order, once round
// the window; `nameless` gets those without an accessible name.
QStringList tabChain(QStringList& nameless);

// A language file in which every entry of the built-in table is `longer` times as long (40 %
// longer: 1.4), padded with letters a translation might bring, for windows that must show a
// longer translation whole.
QByteArray longerTranslation(double longer);

// The texts the window does not show whole: labels and buttons narrower or lower than their
// texts need, reaching out of their parent, or running into a sibling. Empty when all is shown.
QStringList textsCutIn(QWidget* window);

// The application's font at `scale` times its point size for as long as it lives.
class ScaledFont
{
public:
    explicit ScaledFont(double scale);
    ~ScaledFont();
    ScaledFont(const ScaledFont&) = delete;
    ScaledFont& operator=(const ScaledFont&) = delete;

private:
    QFont m_saved;
};

// Saves a picture of the widget into the folder named by QX_SHOTS, else into "shots" in the build folder.
void screenshot(QWidget* widget, const QString& name);

} // namespace qx::gui::test
