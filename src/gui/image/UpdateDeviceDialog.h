#pragma once

#include "app/ProgramLayout.h"

#include "gui/common/Retranslating.h"
#include "image/EchoClient.h"
#include "image/SendPing.h"

#include <QDialog>
#include <QStringList>

#include <filesystem>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWidget;

namespace qx::gui
{

class FlatButton;
class Prompt;
class TitleBand;
struct Texts;
struct ProgramPaths;
struct OpenProject;
struct Session;

// Where the update dialog finds what it hands to the updater.
struct UpdateFolders
{
    qx::ProgramLayout program;           // the updater, its parameter file and the firmware
    std::filesystem::path projectFolder; // the project whose image is handed over
};
UpdateFolders updateFolders(const ProgramPaths& folders, const OpenProject& project);

// The update dialog of the last step: the device's address, what to update, the echo test,
// the updater's parameter file and the start of the updater. It stays open after an update, for
// another one, until Cancel; the address and options of an update the device answered for are
// remembered in the session.
class UpdateDeviceDialog : public Retranslating<QDialog>
{
    Q_OBJECT
public:
    // What run() hands back: the updater was started at least once.
    enum class Result { UpdaterStarted };
    // How the updater is started and waited for, with its window shown or hidden; false when it
    // could not be started.
    using ProgramStarter = std::function<bool(const QString& program, const QStringList& arguments, bool hidden)>;

    UpdateDeviceDialog(const Texts& texts, UpdateFolders folders, Session& session, Prompt& prompt,
                       QWidget* parent = nullptr, std::unique_ptr<EchoClient> echoClient = nullptr);
    ~UpdateDeviceDialog() override;

    void retranslate() override;
    // Shows the dialog until it is left; nothing when no updater was started in it.
    std::optional<Result> run();

    // The echo client and the clock of the echo test (a socket client and the steady clock unless
    // given).
    void setEchoClient(std::unique_ptr<EchoClient> client, TickClock clock = steadyTickClock());
    void setProgramStarter(ProgramStarter starter) { m_startProgram = std::move(starter); }
    // Where the box "waiting for the updater" stands: over the buttons, leaving the address and
    // the options in sight.
    QWidget* updaterBoxArea() const { return m_buttonPanel; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void updateDevice();

private:
    // How an echo test ended.
    enum class EchoOutcome {
        Answered,        // the device answered: the update goes on
        DeviceNotFound,  // the attempts ended without a reply that brought the data back
        AddressUnusable, // the address could not be sent to
        Cancelled,       // ended by Cancel, Escape or the program ending
    };

    void prepareShowing();
    bool moveOnAtDot(QLineEdit* field, QKeyEvent* event);
    QString typedAddress() const;
    void setControlsEnabled(bool enabled);
    EchoOutcome runEchoTest();

    const Texts& m_texts;
    const UpdateFolders m_folders;
    Session& m_session;
    Prompt& m_prompt;
    std::shared_ptr<EchoClient> m_echo; // shared with the echo test's thread
    TickClock m_clock;
    ProgramStarter m_startProgram;
    bool m_pinging = false;
    bool m_updaterStarted = false;
    bool m_selectFirstField = false; // a showing has begun: E_IP1's text is to be selected

    TitleBand* m_title;
    QWidget* m_ipPanel;
    QWidget* m_optionsPanel;
    QWidget* m_buttonPanel;
    QLabel* m_ipLabel;
    QLineEdit* m_ip[4];
    QLabel* m_waitingEcho;
    QLabel* m_optionLabel;
    QComboBox* m_options;
    QCheckBox* m_readBack;
    FlatButton* m_cancel;
    FlatButton* m_update;
};

} // namespace qx::gui
