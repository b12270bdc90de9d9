#pragma once

#include "app/ProgramFolder.h"
#include "app/VersionCheck.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Retranslating.h"
#include "project/ConfigImage.h"

#include <QPointer>
#include <QStringList>
#include <QUrl>
#include <QWidget>

#include <atomic>
#include <functional>
#include <memory>
#include <vector>

class QLabel;
class QSpacerItem;
class QThread;
class QTimer;

namespace qx::gui
{

class Prompt;
class FlatButton;
class TitleBand;

// The configurator's main window: the numbered steps of a configuration and the owner of the
// program-wide state, of which each other window receives the parts it uses.
class MainWindow : public Retranslating<QWidget>
{
    Q_OBJECT
public:
    // programFolder: the program folder (MASTER, PROJECTS, LANGUAGE, Atelier.xml), see main.cpp.
    MainWindow(const QString& programFolder, Prompt& prompt, QWidget* parent = nullptr);
    // folders: the program folder and the language files shipped with an installed program.
    MainWindow(const qx::ProgramFolders& folders, Prompt& prompt, QWidget* parent = nullptr);
    ~MainWindow() override;

    ProgramState& state() { return m_state; }

    void retranslate() override;
    // A language switch: every window, this one first, takes the texts of the table.
    void changeLanguage();

    // Starts a program and waits for its end (at most the limit, 150000 ms unless a test sets
    // it); the update dialog starts the updater with it. The waiting box stands over `over` (the
    // active window when none is given). False when the program could not be started.
    bool startProgram(const QString& program, const QStringList& arguments, bool hidden, QWidget* over = nullptr);
    void setStartProgramLimit(int ms) { m_startProgramLimitMs = ms; }

    // How links are opened (the web browser); tests replace it. The dialogs that open links
    // (options, about box) use the same opener.
    void setUrlOpener(std::function<void(const QUrl&)> opener) { m_openUrl = std::move(opener); }
    // The question for a newer version, asked by the periodic check and by the options dialog's
    // manual check; tests replace it so that nothing leaves the machine.
    void setVersionQuery(std::function<qx::VersionAnswer()> query) { m_versionQuery = std::move(query); }

protected:
    void closeEvent(QCloseEvent* event) override;
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    // What the periodic check (Timer_Update: first after 60000 ms, then every 7200000 ms) does
    // when its time has come: the query runs off this thread, the link shows when a newer version
    // is out, and the timer starts again when the answer is in.
    void checkForNewVersion();
    void stepNewProject();
    void stepOpenProject();
    void showOptions();
    void showAbout();
    void openMakerHomePage();
    void openDownloadLink(const QString& link);

private:
    void buildControls();
    // The program's folders, the settings, the texts and the remembered project.
    void startUp(const qx::ProgramFolders& folders);
    void saveSettings();
    void refreshProjectLabels();
    void refreshSteps();
    void refreshUpdateLink();
    // Runs a step that works on the open project, or says why it cannot.
    void runOnProject(void (MainWindow::*step)());
    void stepSetCommunication();
    void stepEtherNetIPAccess();
    void stepProfibusGsd();
    void stepUpdateDevice();
    FlatButton* addStepButton(const char* name, const char* icon);
    QLabel* addLabel(const char* name, bool grey, bool bold);

    ProgramState m_state;
    Prompt& m_prompt;
    std::function<void(const QUrl&)> m_openUrl;
    // Set when the window goes: a version query still running gives up instead of holding the
    // close (the periodic one and the options dialog's manual one share it).
    std::shared_ptr<std::atomic<bool>> m_cancelQuery = std::make_shared<std::atomic<bool>>(false);
    std::function<qx::VersionAnswer()> m_versionQuery;

    QLabel* m_projectHeading = nullptr;
    QLabel* m_projectName = nullptr;
    QLabel* m_begin = nullptr;
    QLabel* m_steps[5] = {};
    QLabel* m_makerAddress = nullptr;
    FlatButton* m_info = nullptr;
    FlatButton* m_options = nullptr;
    FlatButton* m_close = nullptr;
    FlatButton* m_newProject = nullptr;
    FlatButton* m_openProject = nullptr;
    FlatButton* m_setCommunication = nullptr;
    FlatButton* m_etherNetIPAccess = nullptr;
    FlatButton* m_profibusGsd = nullptr;
    FlatButton* m_updateDevice = nullptr;

    QLabel* m_newVersionLink = nullptr;
    TitleBand* m_title = nullptr;
    // The window's least size: its design, or wider where the caption needs it.
    QSpacerItem* m_leastSize = nullptr;
    QTimer* m_versionTimer = nullptr;
    QPointer<QThread> m_updateCheck;

    int m_startProgramLimitMs = 150000;
    bool m_placed = false; // centred on the screen at its first showing

    // The image compiler's working state: the last image, kept until the next compilation.
};

} // namespace qx::gui
