#pragma once

#include "gui/common/Retranslating.h"
#include "image/EchoClient.h"
#include "image/SendPing.h"

#include <QDialog>
#include <QStringList>

#include <functional>
#include <memory>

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

// The update dialog of the last step: the device's address, what to update, the echo test,
// the updater's parameter file and the start of the updater.
class TFBoot : public Retranslating<QDialog>
{
    Q_OBJECT
public:
    // How the updater is started and waited for (the main window's Start_Program); false when it
    // could not be started.
    using ProgramStarter = std::function<bool(const QString& NomeSW, const QStringList& Parameter, bool tipo)>;

    TFBoot(const Texts& texts, const ProgramPaths& folders, const OpenProject& project, Session& session,
           Prompt& prompt, QWidget* parent = nullptr, std::unique_ptr<EchoClient> echoClient = nullptr);
    ~TFBoot() override;

    void Set_Lang() override;
    void Btn_UpdateClick();
    bool sendPing();
    // The outcome of the latest echo reply (0 none yet, 1 reply with data, 2 no data).
    int pingResult() const { return ping_res; }

    // The echo client and the clock of the echo test; tests give scripted ones.
    void setEchoClient(std::unique_ptr<EchoClient> client, TickClock clock = steadyTickClock());
    void setProgramStarter(ProgramStarter starter) { m_startProgram = std::move(starter); }
    // True while the echo test runs (the controls but Cancel are disabled then).
    bool pinging() const { return m_pinging; }
    // Where the box "waiting for the updater" stands: over the buttons, leaving the address and
    // the options in sight.
    QWidget* updaterBoxArea() const { return m_buttonPanel; }

    void reject() override;

protected:
    void showEvent(QShowEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormShow();
    bool KeyPress(QLineEdit* field, QKeyEvent* event);
    QString typedAddress() const;
    void setControlsEnabled(bool enabled);

    // 1: update over Ethernet, the only way this converter is updated.
    static constexpr int Form_Type = 1;
    int ping_res = 0;

    const Texts& m_texts;
    const ProgramPaths& m_folders;
    const OpenProject& m_project;
    Session& m_session;
    Prompt& m_prompt;
    std::shared_ptr<EchoClient> m_echo; // shared with the echo test's thread
    TickClock m_clock;
    ProgramStarter m_startProgram;
    bool m_pinging = false;
    bool m_echoCancelled = false;    // the last echo test was ended by Cancel or by the program ending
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
