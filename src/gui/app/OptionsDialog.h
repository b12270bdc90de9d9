#pragma once

#include "app/VersionCheck.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Retranslating.h"

#include <QDialog>
#include <QPointer>
#include <QString>
#include <QUrl>

#include <array>
#include <atomic>
#include <functional>
#include <memory>
#include <optional>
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

// The software options: the language (from the language files present) and the four
// preferences of the settings file, with a manual check for a newer version.
class OptionsDialog : public Retranslating<QDialog>
{
    Q_OBJECT
public:
    static constexpr int kSlots = 6;

    // preferences: the remembered ones, which the dialog starts from at every showing.
    OptionsDialog(Texts& texts, const Preferences& preferences, const ProgramPaths& folders, Prompt& prompt,
                  QWidget* parent = nullptr);
    ~OptionsDialog() override;

    // Hooks into the main window and the outside world, set by the main window; tests replace the
    // opener and the version query so that nothing leaves the machine.
    void setChangeLanguage(std::function<void()> changeLanguage) { m_changeLanguage = std::move(changeLanguage); }
    void setUrlOpener(std::function<void(const QUrl&)> opener) { m_openUrl = std::move(opener); }
    void setVersionQuery(std::function<qx::VersionAnswer()> query) { m_versionQuery = std::move(query); }

    // Shows the dialog until the user closes it. OK hands back the chosen preferences, for the
    // caller to apply and save; Cancel hands back nothing and shows the remembered language's
    // texts again.
    std::optional<Preferences> run();

    // The language whose texts the windows show now: after Cancel the remembered one, or the
    // built-in texts' name when its file has gone meanwhile (as at the next start).
    const std::string& languageShown() const { return m_languageInUse; }

    void retranslate() override;

    // Cancel, Escape and the window's close button: a language chosen in this showing is taken
    // back, so that the windows, this dialog and the next start agree on the remembered one.
    void reject() override;

    // True while a manual check is running.
    bool checkRunning() const { return m_checkRunning; }

signals:
    // A manual check has its answer.
    void checkFinished();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void acceptChoices();
    void turnPage(bool forward);
    void chooseLanguageInSlot(int slot); // slot 1..6
    void updateEnabledStates();
    void checkForUpdateNow();
    void openCheckResultLink(const QString& link);

private:
    // Ends every version query of this window that is still running (about a second at most). A
    // query handed in with setVersionQuery brings its own end: the main window's ends with it.
    void cancelVersionQuery() { *m_cancelQuery = true; }

    void startShowing();
    void listLanguages();
    void showLanguagePage();
    void showCheckResult(qx::VersionAnswer answer);
    // Loads the texts of language (the built-in ones, and then "English", when its file is gone)
    // and shows them in every window.
    void showLanguage(std::string& language);
    void refreshLanguageLabels();
    QString shownName(const std::string& language) const;
    // The slot (1..6) of a language's flag or name, 0 for any other object.
    int slotOf(const QObject* object) const;

    Texts& m_texts;
    const Preferences m_remembered;
    const ProgramPaths& m_folders;
    Prompt& m_prompt;
    std::function<void()> m_changeLanguage;
    std::function<void(const QUrl&)> m_openUrl;
    // Set when the window goes: a query still running gives up instead of holding the close.
    std::shared_ptr<std::atomic<bool>> m_cancelQuery = std::make_shared<std::atomic<bool>>(false);
    std::function<qx::VersionAnswer()> m_versionQuery;

    // The languages offered (file names, the built-in texts among them), the page of them shown
    // (from 1) and the language whose texts are on the screen.
    std::vector<std::string> m_languages;
    int m_page = 1;
    std::string m_languageInUse;
    std::optional<Preferences> m_chosen;

    TitleBand* m_title;
    QTabWidget* m_tabs;
    QWidget* m_tabLanguage;
    QWidget* m_tabConnection;
    QWidget* m_tabSettings;
    QLabel* m_selectedLanguage;
    QLabel* m_pageNumber;
    std::array<QLabel*, kSlots> m_flags{};
    std::array<QLabel*, kSlots> m_names{};
    FlatButton* m_prev;
    FlatButton* m_next;
    QCheckBox* m_internet;
    QCheckBox* m_checkAtStart;
    FlatButton* m_checkNow;
    QLabel* m_checkResult;
    QCheckBox* m_enterJumps;
    QCheckBox* m_autoSizeColumns;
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
