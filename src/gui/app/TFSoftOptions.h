#pragma once

#include "app/VersionCheck.h"
#include "gui/common/Retranslating.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QCheckBox;
class QLabel;
class QTabWidget;
class QThread;

namespace qx::gui
{

class Prompt;
class TitleBand;
class FlatButton;
struct Texts;
struct ProgramPaths;
struct Preferences;

// The software options: the language (from the language files present) and the four
// preferences of the settings file, with a manual check for a newer version.
class TFSoftOptions : public Retranslating<QDialog>
{
    Q_OBJECT
public:
    static constexpr int kSlots = 6;

    TFSoftOptions(Texts& texts, Preferences& preferences, const ProgramPaths& folders, Prompt& prompt,
                  QWidget* parent = nullptr);
    ~TFSoftOptions() override;

    // Hooks into the main window and the outside world, set by the main window; tests replace the
    // opener and the version query so that nothing leaves the machine.
    void setChangeLanguage(std::function<void()> changeLanguage) { m_changeLanguage = std::move(changeLanguage); }
    void setTimerSwitch(std::function<void(bool)> timerSwitch) { m_timerSwitch = std::move(timerSwitch); }
    void setUrlOpener(std::function<void(const QUrl&)> opener) { m_openUrl = std::move(opener); }
    void setVersionQuery(std::function<qx::VersionAnswer()> query) { m_versionQuery = std::move(query); }

    void retranslate() override;
    void FormShow();
    void Create_Lang_List();
    void Update_Lang_Page(int page);
    void Btn_NextClick(bool forward);
    void LangClick(int slot); // slot 1..6
    void Update_CheckBox();
    void Btn_Check_UpdateClick();
    void LL_Check_UpdateLinkClick(const QString& link);
    void Btn_OKClick();
    // Cancel, Escape and the window's close button: a language chosen in this showing is taken
    // back, so that the windows, this dialog and the next start agree on the remembered one.
    void reject() override;

    // Check_Version: asks the maker's web service, blocking until it answers or gives up. Safe to
    // call from any thread; the windows call it off the user-interface thread.
    qx::VersionAnswer Check_Version() const;

    // Ends every version query of this window that is still running (about a second at most). A
    // query handed in with setVersionQuery brings its own end: the main window's ends with it.
    void cancelVersionQuery() { *m_cancelQuery = true; }

    // True while a manual check is running.
    bool checkRunning() const { return m_checkRunning; }

signals:
    // A manual check has its answer.
    void checkFinished();

public:
    std::vector<std::string> SL_Languages;
    int Show_Page = 1;
    std::string Language_In_Use;

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void showCheckResult(qx::VersionAnswer answer);
    // Loads the texts of language (the built-in ones, and then "English", when its file is gone)
    // and shows them in every window.
    void showLanguage(std::string& language);
    void refreshLanguageLabels();
    QString shownName(const std::string& language) const;
    void layOutForTexts();

    Texts& m_texts;
    Preferences& m_preferences;
    const ProgramPaths& m_folders;
    Prompt& m_prompt;
    std::function<void()> m_changeLanguage;
    std::function<void(bool)> m_timerSwitch;
    std::function<void(const QUrl&)> m_openUrl;
    // Set when the window goes: a query still running gives up instead of holding the close.
    std::shared_ptr<std::atomic<bool>> m_cancelQuery = std::make_shared<std::atomic<bool>>(false);
    std::function<qx::VersionAnswer()> m_versionQuery;

    TitleBand* m_title;
    QTabWidget* m_tabs;
    QWidget* m_tabLanguage;
    QWidget* m_tabConnection;
    QWidget* m_tabSettings;
    QLabel* m_selLang;
    QLabel* m_pageLang;
    std::array<QLabel*, kSlots> m_flags{};
    std::array<QLabel*, kSlots> m_names{};
    FlatButton* m_prev;
    FlatButton* m_next;
    QCheckBox* m_enCon;
    QCheckBox* m_update;
    FlatButton* m_checkUpdate;
    QLabel* m_checkResult;
    QCheckBox* m_jumpTable;
    QCheckBox* m_autoSize;
    QWidget* m_band;
    FlatButton* m_ok;
    FlatButton* m_cancel;

    // The state behind LL_Check_Update, so that a language switch can show it in the new texts.
    bool m_checkShown = false;
    qx::VersionAnswer m_checkAnswer = qx::VersionAnswer::NoNewer;
    bool m_checkRunning = false;
    // Counts the showings: a check that ends after its showing was closed shows nothing.
    int m_showing = 0;
    QPointer<QThread> m_checkThread;
};

} // namespace qx::gui
