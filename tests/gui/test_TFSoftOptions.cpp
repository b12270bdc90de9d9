#include "gui/app/TFOfficinaFirmWare.h"
#include "gui/app/TFSoftOptions.h"

#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <memory>
#include <optional>

using namespace qx::gui;
using qx::TextId;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

namespace
{

const QString kDownloadPage = QStringLiteral(QX_MAKER_URL "/Home/download/download.asp#QH40917");

// A program folder with a LANGUAGE folder holding the given language files (name -> contents).
void addLanguage(const TestProgramFolder& folder, const QString& name, const QByteArray& contents = "STR0 = x\n")
{
    folder.mkpath(QStringLiteral("LANGUAGE"));
    QVERIFY(test::writeAll(folder.file(QStringLiteral("LANGUAGE/") + name), contents));
}

void addFlag(const TestProgramFolder& folder, const QString& name, const QColor& colour)
{
    // A white frame: the colour of the bottom-left pixel is the transparent one.
    QImage image(32, 22, QImage::Format_RGB32);
    image.fill(Qt::white);
    for (int y = 2; y < 20; ++y)
        for (int x = 2; x < 30; ++x)
            image.setPixelColor(x, y, y < 11 ? colour : colour.darker(160));
    QVERIFY(image.save(folder.file(QStringLiteral("LANGUAGE/") + name), "BMP"));
}

void writeSettings(const TestProgramFolder& folder, bool internet, bool update)
{
    const QByteArray xml = "<Conf_Settings><lastinternet><enable_internet>" + QByteArray(internet ? "1" : "0") +
                           "</enable_internet><enable_update>" + QByteArray(update ? "1" : "0") +
                           "</enable_update></lastinternet></Conf_Settings>";
    QVERIFY(test::writeAll(folder.file(QStringLiteral("Atelier.xml")), xml));
}

template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s", name);
    return c;
}

QString text(QWidget* w, const char* name)
{
    return child<QLabel>(w, name)->text();
}

void click(QWidget* w, const char* name)
{
    QTest::mouseClick(child<QWidget>(w, name), Qt::LeftButton);
}

// Clicks a check box on its box: a click on the free room right of its text would not toggle it.
void clickBox(QWidget* w, const char* name)
{
    auto* box = child<QCheckBox>(w, name);
    QTest::mouseClick(box, Qt::LeftButton, {},
                      QPoint(box->style()->pixelMetric(QStyle::PM_IndicatorWidth) / 2 + 1, box->height() / 2));
}

// Clicks a check box when it is not as wanted.
void setBox(QWidget* w, const char* name, bool checked)
{
    if (child<QCheckBox>(w, name)->isChecked() != checked)
        clickBox(w, name);
    QCOMPARE(child<QCheckBox>(w, name)->isChecked(), checked);
}

// Clicks the title of a tab of the options.
void showTab(QWidget* w, int index)
{
    QTabBar* bar = child<QTabWidget>(w, "PC_Options")->tabBar();
    QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(index).center());
    QCOMPARE(child<QTabWidget>(w, "PC_Options")->currentIndex(), index);
}

// The main window's version-check timer, found as any control is, by its name.
QTimer* versionTimer(const QWidget& main)
{
    auto* timer = main.findChild<QTimer*>(QStringLiteral("Timer_Update"));
    if (!timer)
        qFatal("no Timer_Update");
    return timer;
}

// Lets the main window's version-check timer run out now, as it does once its interval is over.
void runOutNow(QTimer* timer)
{
    timer->start(0);
}

// Clicks the text of a label that is one link.
void clickLink(QLabel* label)
{
    QTest::mouseClick(label, Qt::LeftButton, {},
                      QPoint(3 * label->fontMetrics().averageCharWidth(), label->height() / 2));
}

// The names in the visible language slots, in slot order.
QStringList visibleSlots(QWidget* dialog)
{
    QStringList names;
    for (int k = 1; k <= 6; ++k) {
        auto* label = child<QLabel>(dialog, QByteArray("L_L" + QByteArray::number(k)).constData());
        if (label->isVisible())
            names << label->text();
    }
    return names;
}

// The options dialog as the main window opens it, with its parts of the state, to be shown
// without the main window's modal loop.
std::unique_ptr<TFSoftOptions> optionsOf(TFOfficinaFirmWare& w, RecordingPrompt& prompt)
{
    ProgramState& s = w.state();
    return std::make_unique<TFSoftOptions>(s.texts, s.preferences, s.folders, prompt, &w);
}

// Runs the options dialog from the main window's Options button; `inside` works in the dialog,
// then OK (or Cancel) closes it.
void runOptions(TFOfficinaFirmWare& w, const std::function<void(QWidget*)>& inside, bool ok)
{
    bool ran = false;
    test::whenModalShown([&](QWidget* modal) {
        ran = true;
        inside(modal);
        click(modal, ok ? "Btn_OK" : "Btn_Cancel");
    });
    click(&w, "Btn_Opz");
    QVERIFY(ran);
}

} // namespace

class TestSoftOptions : public QObject
{
    Q_OBJECT

private slots:
    void sevenLanguagesGiveTwoPages()
    {
        TestProgramFolder folder;
        for (const char* n :
             {"italiano.lng", "English.lng", "deutsch.lng", "Francais.lng", "Polski.lng", "czech.lng", "svenska.lng"})
            addLanguage(folder, QString::fromLatin1(n));
        addLanguage(folder, QStringLiteral("readme.txt"));
        folder.mkpath(QStringLiteral("LANGUAGE/Old.lng"));
        addFlag(folder, QStringLiteral("English.bmp"), Qt::red);
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        const auto options = optionsOf(w, prompt);
        TFSoftOptions* d = options.get();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));

        QCOMPARE(text(d, "L_Page_Lang"), QStringLiteral("Page 1 / 2"));
        QCOMPARE(visibleSlots(d),
                 (QStringList{QStringLiteral("czech"), QStringLiteral("deutsch"), QStringLiteral("English"),
                              QStringLiteral("Francais"), QStringLiteral("italiano"), QStringLiteral("Polski")}));
        QVERIFY(!child<QWidget>(d, "Btn_Prev")->isVisible());
        QVERIFY(child<QWidget>(d, "Btn_Next")->isVisible());
        // Only English has a flag of its own, and there is no default flag.
        QVERIFY(child<QLabel>(d, "I_L3")->isVisible());
        QCOMPARE(child<QLabel>(d, "I_L3")->pixmap().size(), QSize(32, 22));
        QCOMPARE(child<QLabel>(d, "I_L3")->accessibleName(), QStringLiteral("English"));
        QVERIFY(!child<QLabel>(d, "I_L1")->isVisible());
        QCOMPARE(text(d, "L_Sel_Lang"), QStringLiteral("Selected Language : English"));

        click(d, "Btn_Next");
        QCOMPARE(text(d, "L_Page_Lang"), QStringLiteral("Page 2 / 2"));
        QCOMPARE(visibleSlots(d), QStringList{QStringLiteral("svenska")});
        QVERIFY(child<QWidget>(d, "Btn_Prev")->isVisible());
        QVERIFY(!child<QWidget>(d, "Btn_Next")->isVisible());

        click(d, "Btn_Prev");
        QCOMPARE(text(d, "L_Page_Lang"), QStringLiteral("Page 1 / 2"));
        QCOMPARE(visibleSlots(d).size(), 6);

        // With a default flag every slot has a picture; the tab is rebuilt at every showing.
        d->hide();
        addFlag(folder, QStringLiteral("DefaultFlag.bmp"), Qt::blue);
        d->show();
        for (const char* flag : {"I_L1", "I_L2", "I_L4", "I_L5", "I_L6"})
            QVERIFY2(child<QLabel>(d, flag)->isVisible(), flag);
        test::screenshot(d, QStringLiteral("TFSoftOptions-Language"));
        QVERIFY(prompt.messages.isEmpty());
    }

    void noLanguageFiles()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        const auto options = optionsOf(w, prompt);
        TFSoftOptions* d = options.get();
        d->show();
        // Without any language file the built-in texts are still there to choose.
        QCOMPARE(text(d, "L_Page_Lang"), QStringLiteral("Page 1 / 1"));
        QCOMPARE(visibleSlots(d), QStringList{QStringLiteral("English")});
        QVERIFY(!child<QWidget>(d, "Btn_Prev")->isVisible());
        QVERIFY(!child<QWidget>(d, "Btn_Next")->isVisible());
        click(d, "Btn_Next");
        QCOMPARE(text(d, "L_Page_Lang"), QStringLiteral("Page 1 / 1"));
    }

    void shippedLanguagesAreOfferedBesideTheUsersOwn()
    {
        // An installed program: the user's LANGUAGE and the language files shipped with it.
        TestProgramFolder folder, shipped;
        addLanguage(folder, QStringLiteral("English.lng"), "; the built-in texts\n");
        QVERIFY(test::writeAll(shipped.file(QStringLiteral("Italiano.lng")), "STR0 = Inizio\n"));
        QVERIFY(test::writeAll(shipped.file(QStringLiteral("English.lng")), "STR0 = Shipped\n"));
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(qx::ProgramFolders{folder.path().toStdString(), shipped.path().toStdString(), false},
                             prompt);
        QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Begin")); // the user's English.lng wins
        runOptions(
            w,
            [&](QWidget* modal) {
                QCOMPARE(visibleSlots(modal), (QStringList{QStringLiteral("English"), QStringLiteral("Italiano")}));
                prompt.answers.enqueue(true);
                click(modal, "L_L2");
                QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Inizio"));
            },
            true);
        QCOMPARE(w.state().preferences.Current_Language, std::string("Italiano"));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("LANGUAGE/Italiano.lng")))); // offered, not copied
    }

    void theBuiltInTextsCanAlwaysBeChosenAgain()
    {
        // A language file was chosen and there is no English.lng: the built-in texts are still
        // offered, under the name the text table gives them, and choosing them drops the file.
        TestProgramFolder folder;
        addLanguage(folder, QStringLiteral("Italiano.lng"), "STR0 = Inizio\nSTR1240 = Inglese (interno)\n");
        QVERIFY(test::writeAll(folder.file(QStringLiteral("Atelier.xml")),
                               "<Conf_Settings><lastlang><language>Italiano</language></lastlang></Conf_Settings>"));
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Inizio"));
        runOptions(
            w,
            [&](QWidget* modal) {
                QCOMPARE(visibleSlots(modal),
                         (QStringList{QStringLiteral("Inglese (interno)"), QStringLiteral("Italiano")}));
                prompt.answers.enqueue(true);
                click(modal, "L_L1");
                QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Begin"));
                QCOMPARE(text(modal, "L_Sel_Lang"), QStringLiteral("Selected Language : English"));
                QCOMPARE(visibleSlots(modal), (QStringList{QStringLiteral("English"), QStringLiteral("Italiano")}));
            },
            true);
        QCOMPARE(w.state().preferences.Current_Language, std::string("English"));
        QVERIFY(test::readAll(folder.file(QStringLiteral("Atelier.xml"))).contains("<language>English</language>"));
        // And back: the file's texts come again.
        runOptions(
            w,
            [&](QWidget* modal) {
                prompt.answers.enqueue(true);
                click(modal, "L_L2");
            },
            true);
        QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Inizio"));
        QCOMPARE(w.state().preferences.Current_Language, std::string("Italiano"));

        // By keyboard: from the tabs, Tab reaches the languages and Space chooses one.
        runOptions(
            w,
            [&](QWidget* modal) {
                QWidget* focus = modal->focusWidget();
                QVERIFY(focus);
                QTest::keyClick(focus, Qt::Key_Tab);
                QCOMPARE(modal->focusWidget(), child<QWidget>(modal, "L_L1"));
                prompt.answers.enqueue(true);
                QTest::keyClick(modal->focusWidget(), Qt::Key_Space);
                QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Begin"));
            },
            true);
        QCOMPARE(w.state().preferences.Current_Language, std::string("English"));
    }

    void languageSwitchChangesEveryWindowAndCancelTakesItBack()
    {
        TestProgramFolder folder;
        addLanguage(folder, QStringLiteral("English.lng"), "; the built-in texts\n");
        addLanguage(folder, QStringLiteral("Italiano.lng"),
                    "STR0 = Inizio\nSTR302 = Lingua\nSTR304 = \xC2\xB6Lingua scelta : \xC2\xB6\nSTR313 = Annulla\n");
        addFlag(folder, QStringLiteral("Italiano.bmp"), Qt::green);
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);

        // No: nothing changes.
        runOptions(
            w,
            [&](QWidget* modal) {
                prompt.answers.enqueue(false);
                click(modal, "L_L2");
                QCOMPARE(prompt.texts(RecordingPrompt::Kind::Question),
                         QStringList{QStringLiteral("Do you want to change the Language from English to Italiano?")});
                QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Begin"));
            },
            false);

        // Yes: every open window shows the new texts at once, the dialog included.
        prompt.clear();
        runOptions(
            w,
            [&](QWidget* modal) {
                prompt.answers.enqueue(true);
                QVERIFY(child<QLabel>(modal, "I_L2")->isVisible());
                click(modal, "I_L2"); // the flag works like the name
                QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Inizio"));
                QCOMPARE(child<QTabWidget>(modal, "PC_Options")->tabText(0), QStringLiteral("Lingua"));
                QCOMPARE(text(modal, "L_Sel_Lang"), QStringLiteral("Lingua scelta : Italiano"));
                QCOMPARE(child<QToolButton>(modal, "Btn_Cancel")->text(), QStringLiteral("Annulla"));
                QCOMPARE(w.state().preferences.Current_Language, std::string("English"));
            },
            false);
        QCOMPARE(prompt.texts(RecordingPrompt::Kind::Question).size(), 1);

        // Cancel takes the switch back: the windows, the dialog and the settings agree on the
        // remembered language, and the next question starts from it.
        QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Begin"));
        QCOMPARE(w.state().preferences.Current_Language, std::string("English"));
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("Atelier.xml"))));
        prompt.clear();
        runOptions(
            w,
            [&](QWidget* modal) {
                QCOMPARE(text(modal, "L_Sel_Lang"), QStringLiteral("Selected Language : English"));
                QCOMPARE(child<QToolButton>(modal, "Btn_Cancel")->text(), test::builtInText(TextId::OptionsCancel));
                // Within one showing the question names the language on the screen.
                prompt.answers.enqueue(true);
                click(modal, "L_L2");
                prompt.answers.enqueue(false);
                click(modal, "L_L1");
            },
            true);
        QCOMPARE(prompt.texts(RecordingPrompt::Kind::Question),
                 (QStringList{QStringLiteral("Do you want to change the Language from English to Italiano?"),
                              QStringLiteral("Do you want to change the Language from Italiano to English?")}));
        // OK keeps it: on the screen, in the settings and at the next start.
        QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Inizio"));
        QCOMPARE(w.state().preferences.Current_Language, std::string("Italiano"));
        QVERIFY(w.close());
        QVERIFY(test::readAll(folder.file(QStringLiteral("Atelier.xml"))).contains("<language>Italiano</language>"));
        TFOfficinaFirmWare next(folder.path(), prompt);
        QCOMPARE(text(&next, "L_Begin"), QStringLiteral("Inizio"));
        runOptions(
            next,
            [&](QWidget* modal) { QCOMPARE(text(modal, "L_Sel_Lang"), QStringLiteral("Lingua scelta : Italiano")); },
            false);
    }

    void cancelAfterTheRememberedFileWentLeavesTheBuiltInTexts()
    {
        // Italiano is remembered; while the dialog shows English its file is removed. Cancel
        // cannot go back to it: the built-in texts stay, as at the next start, and are the
        // language in use from then on.
        TestProgramFolder folder;
        addLanguage(folder, QStringLiteral("English.lng"), "; the built-in texts\n");
        addLanguage(folder, QStringLiteral("Italiano.lng"), "STR0 = Inizio\n");
        QVERIFY(test::writeAll(folder.file(QStringLiteral("Atelier.xml")),
                               "<Conf_Settings><lastlang><language>Italiano</language></lastlang></Conf_Settings>"));
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Inizio"));
        runOptions(
            w,
            [&](QWidget* modal) {
                prompt.answers.enqueue(true);
                click(modal, "L_L1");
                QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Begin"));
                QVERIFY(QFile::remove(folder.file(QStringLiteral("LANGUAGE/Italiano.lng"))));
            },
            false);
        QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Begin"));
        QCOMPARE(w.state().preferences.Current_Language, std::string("English"));
        runOptions(
            w,
            [&](QWidget* modal) {
                QCOMPARE(text(modal, "L_Sel_Lang"), QStringLiteral("Selected Language : English"));
                QCOMPARE(visibleSlots(modal), QStringList{QStringLiteral("English")});
            },
            false);
        QVERIFY(prompt.errors().isEmpty());
    }

    void choosingTheLanguageInUseStillAsksAndReloads()
    {
        TestProgramFolder folder;
        addLanguage(folder, QStringLiteral("English.lng"), "STR0 = Start\n");
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Start"));
        // A text changed behind the table's back is rebuilt by the reload.
        w.state().texts.Text_Table.setText(0, "stale");
        prompt.answers.enqueue(true);
        runOptions(
            w, [&](QWidget* modal) { click(modal, "L_L1"); }, false);
        QCOMPARE(prompt.texts(RecordingPrompt::Kind::Question),
                 QStringList{QStringLiteral("Do you want to change the Language from English to English?")});
        QCOMPARE(w.state().texts.Text_Table.text(0), std::string("Start"));
        QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Start"));
    }

    void okStoresThePreferencesAndWritesTheSettings()
    {
        TestProgramFolder folder;
        addLanguage(folder, QStringLiteral("English.lng"), "; the built-in texts\n");
        addLanguage(folder, QStringLiteral("Italiano.lng"), "STR0 = Inizio\n");
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        QVERIFY(!versionTimer(w)->isActive());

        prompt.answers.enqueue(true);
        runOptions(
            w,
            [&](QWidget* modal) {
                click(modal, "L_L2");
                setBox(modal, "CB_En_Con", true);
                setBox(modal, "CB_Update", true);
                setBox(modal, "CB_Soft_Set_Jump_Table", true);
                setBox(modal, "CB_DoubleClick_Auto_Size", true);
            },
            true);

        const auto& s = w.state();
        QCOMPARE(s.preferences.Current_Language, std::string("Italiano"));
        QVERIFY(s.preferences.Enable_Internet && s.preferences.Enable_Update &&
                s.preferences.Enable_Jump_Field_Tables && s.preferences.Double_Click_Auto_Size);
        QVERIFY(versionTimer(w)->isActive());
        QCOMPARE(versionTimer(w)->interval(), 60000);
        QCOMPARE(test::readAll(folder.file(QStringLiteral("Atelier.xml"))),
                 QByteArray("<Conf_Settings><lastproj><projectname/></lastproj><lastipadd><ipaddress>192.168.2.205"
                            "</ipaddress></lastipadd><lastlang><language>Italiano</language></lastlang><lastinternet>"
                            "<enable_internet>1</enable_internet><enable_update>1</enable_update>"
                            "<enable_jump_field_tables>1</enable_jump_field_tables><Double_Click_Auto_Size>1"
                            "</Double_Click_Auto_Size></lastinternet></Conf_Settings>"));

        // The check boxes start from the preferences again: a cancelled change does not carry over.
        runOptions(
            w, [&](QWidget* modal) { setBox(modal, "CB_Soft_Set_Jump_Table", false); }, false);
        runOptions(
            w,
            [&](QWidget* modal) {
                QVERIFY(child<QCheckBox>(modal, "CB_Soft_Set_Jump_Table")->isChecked());
                QCOMPARE(text(modal, "L_Sel_Lang"), QStringLiteral("Selected Language : Italiano"));
            },
            false);
    }

    // The whole dialog by keyboard: the arrows go from tab to tab, Tab reaches the check boxes,
    // Space sets them, Ctrl+Return is OK and Escape is Cancel. OK hands back what was chosen, the
    // rest as it came in; Cancel hands back nothing.
    void runByKeyboardHandsBackTheChoice()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        ProgramState& s = w.state();
        Preferences given;
        given.Current_Language = "English";
        given.Enable_Internet = true;
        given.Double_Click_Auto_Size = true;
        const auto typeInto = [&](bool ok) {
            test::whenModalShown([&, ok](QWidget* modal) {
                // A check that fails does not leave the dialog open for ever.
                const auto closeAnyway = qScopeGuard([modal] {
                    if (modal->isVisible())
                        static_cast<QDialog*>(modal)->reject();
                });
                // The window's keys (Ctrl+Return) reach the window that is active.
                modal->activateWindow();
                QVERIFY(QTest::qWaitForWindowActive(modal));
                auto* tabs = child<QTabWidget>(modal, "PC_Options");
                QVERIFY(tabs->isAncestorOf(modal->focusWidget()) || modal->focusWidget() == tabs);
                QTest::keyClick(modal->focusWidget(), Qt::Key_Right);
                QTest::keyClick(modal->focusWidget(), Qt::Key_Right);
                QCOMPARE(tabs->currentIndex(), 2);
                // Every showing starts from the preferences given.
                QVERIFY(!child<QCheckBox>(modal, "CB_Soft_Set_Jump_Table")->isChecked());
                QVERIFY(child<QCheckBox>(modal, "CB_DoubleClick_Auto_Size")->isChecked());
                QTest::keyClick(modal->focusWidget(), Qt::Key_Tab);
                QCOMPARE(modal->focusWidget(), child<QWidget>(modal, "CB_Soft_Set_Jump_Table"));
                QTest::keyClick(modal->focusWidget(), Qt::Key_Space);
                QTest::keyClick(modal->focusWidget(), Qt::Key_Tab);
                QCOMPARE(modal->focusWidget(), child<QWidget>(modal, "CB_DoubleClick_Auto_Size"));
                QTest::keyClick(modal->focusWidget(), Qt::Key_Space);
                QTest::keyClick(modal->focusWidget(), Qt::Key_Tab);
                QCOMPARE(modal->focusWidget(), child<QWidget>(modal, "Btn_OK"));
                QTest::keyClick(modal->focusWidget(), Qt::Key_Tab);
                QCOMPARE(modal->focusWidget(), child<QWidget>(modal, "Btn_Cancel"));
                if (ok)
                    QTest::keyClick(modal->focusWidget(), Qt::Key_Return, Qt::ControlModifier);
                else
                    QTest::keyClick(modal->focusWidget(), Qt::Key_Escape);
                QVERIFY(!modal->isVisible());
            });
        };

        TFSoftOptions dialog(s.texts, given, s.folders, prompt, &w);
        typeInto(true);
        const std::optional<Preferences> chosen = dialog.run();
        QVERIFY(chosen);
        QCOMPARE(chosen->Current_Language, std::string("English"));
        QVERIFY(chosen->Enable_Internet && !chosen->Enable_Update);
        QVERIFY(chosen->Enable_Jump_Field_Tables && !chosen->Double_Click_Auto_Size);

        // The same dialog shown again starts from what it was given, and Cancel hands back nothing.
        typeInto(false);
        QVERIFY(!dialog.run());
        QVERIFY(prompt.messages.isEmpty());
    }

    void enabledStates()
    {
        TestProgramFolder folder;
        writeSettings(folder, true, true);
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        runOptions(
            w,
            [&](QWidget* modal) {
                auto* enCon = child<QCheckBox>(modal, "CB_En_Con");
                auto* update = child<QCheckBox>(modal, "CB_Update");
                auto* check = child<QWidget>(modal, "Btn_Check_Update");
                QVERIFY(update->isEnabled() && check->isEnabled());
                // Asking by hand needs the internet connection, not the check at every start.
                setBox(modal, "CB_Update", false);
                QVERIFY(update->isEnabled() && check->isEnabled());
                setBox(modal, "CB_Update", true);
                clickBox(modal, "CB_En_Con");
                QVERIFY(!enCon->isChecked());
                // A disabled CB_Update keeps its checked state.
                QVERIFY(!update->isEnabled() && update->isChecked() && !check->isEnabled());
                showTab(modal, 1);
                test::screenshot(modal, QStringLiteral("TFSoftOptions-Connection"));
                showTab(modal, 2);
                test::screenshot(modal, QStringLiteral("TFSoftOptions-Settings"));
            },
            true);
        // Enable_Update is stored as checked although its box was disabled; the timer stays off.
        QVERIFY(!w.state().preferences.Enable_Internet);
        QVERIFY(w.state().preferences.Enable_Update);
        QVERIFY(!versionTimer(w)->isActive());
        QVERIFY(test::readAll(folder.file(QStringLiteral("Atelier.xml"))).contains("<enable_update>1</enable_update>"));
    }

    // Cancel during a manual check closes the dialog at once; the answer that comes later is
    // dropped with the dialog.
    void closingDuringAManualCheckDoesNotWaitForIt()
    {
        TestProgramFolder folder;
        writeSettings(folder, true, true);
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        // The query answers only once the test lets it, after the dialog has closed (or after
        // half a minute, a hang guard: then the dialog waited for it and the check below fails).
        std::atomic<bool> asked{false}, release{false}, answered{false};
        test::WorkerThreadWatch worker;
        w.setVersionQuery([&] {
            worker.note();
            asked = true;
            for (int k = 0; k < 3000 && !release; ++k)
                QThread::msleep(10);
            answered = true;
            return qx::VersionAnswer::Newer;
        });
        runOptions(
            w,
            [&](QWidget* modal) {
                showTab(modal, 1);
                click(modal, "Btn_Check_Update");
                QTRY_VERIFY(asked);
            },
            false);
        QVERIFY(!answered);
        release = true;
        QTRY_VERIFY_WITH_TIMEOUT(!w.findChild<TFSoftOptions*>(), 5000);
        QTRY_VERIFY(answered);
        // The late answer has gone its way back through the event loop once its thread is gone.
        QTRY_VERIFY_WITH_TIMEOUT(worker.finished(), 10000);
        QVERIFY(prompt.messages.isEmpty());
    }

    void manualCheckRunsOffTheInterfaceThread()
    {
        TestProgramFolder folder;
        writeSettings(folder, true, true);
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        QList<QUrl> opened;
        const auto options = optionsOf(w, prompt);
        TFSoftOptions* d = options.get();
        d->setUrlOpener([&](const QUrl& url) { opened << url; });
        std::atomic<qx::VersionAnswer> answer{qx::VersionAnswer::Newer};
        std::atomic<bool> release{false};
        std::atomic<bool> onOtherThread{false};
        std::atomic<bool> asked{false};
        QThread* ui = QThread::currentThread();
        d->setVersionQuery([&] {
            onOtherThread = QThread::currentThread() != ui;
            asked = true;
            // Half a minute at most: a hang guard.
            for (int k = 0; k < 6000 && !release; ++k)
                QThread::msleep(5);
            return answer.load();
        });
        d->show();
        showTab(d, 1);
        auto* result = child<QLabel>(d, "LL_Check_Update");
        auto* check = child<QWidget>(d, "Btn_Check_Update");
        QVERIFY(result->isHidden());

        click(d, "Btn_Check_Update");
        // While the query runs (it waits for the release) the window goes on handling events; the
        // button shows it is busy.
        QTRY_VERIFY(asked);
        test::drainEvents();
        QVERIFY(d->checkRunning());
        QVERIFY(!check->isEnabled());
        QVERIFY(result->isHidden());
        release = true;
        QTRY_VERIFY(!d->checkRunning());
        QVERIFY(onOtherThread);
        QVERIFY(check->isEnabled());
        QVERIFY(result->isVisible());
        QVERIFY(result->text().contains(test::builtInText(TextId::OptionsNewVersionAvailable)));
        QVERIFY(result->text().contains(kDownloadPage));
        clickLink(result);
        QCOMPARE(opened, QList<QUrl>{QUrl(kDownloadPage)});

        answer = qx::VersionAnswer::NoNewer;
        click(d, "Btn_Check_Update");
        QTRY_VERIFY(!d->checkRunning());
        QCOMPARE(result->text(), test::builtInText(TextId::OptionsNoUpdateAvailable));
        QCOMPARE(result->textFormat(), Qt::PlainText);
        QVERIFY(result->isVisible());

        // A service that cannot be reached is not "no update": the answer says what happened,
        // in the window's width.
        answer = qx::VersionAnswer::Unreachable;
        click(d, "Btn_Check_Update");
        QTRY_VERIFY(!d->checkRunning());
        QCOMPARE(result->text(), test::builtInText(TextId::OptionsVersionUnreachable));
        QVERIFY(result->isVisible());
        QVERIFY(result->geometry().right() < d->width());
        test::screenshot(d, QStringLiteral("TFSoftOptions-Unreachable"));

        // Hidden again when the dialog is shown again.
        d->hide();
        d->show();
        QVERIFY(result->isHidden());
        QCOMPARE(child<QTabWidget>(d, "PC_Options")->currentIndex(), 0);
        QVERIFY(prompt.messages.isEmpty());
    }

    void timerFollowsThePreferencesAtStartUp_data()
    {
        QTest::addColumn<bool>("internet");
        QTest::addColumn<bool>("update");
        QTest::newRow("both") << true << true;
        QTest::newRow("internet only") << true << false;
        QTest::newRow("update only") << false << true;
        QTest::newRow("neither") << false << false;
    }

    void timerFollowsThePreferencesAtStartUp()
    {
        QFETCH(bool, internet);
        QFETCH(bool, update);
        TestProgramFolder folder;
        writeSettings(folder, internet, update);
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        QCOMPARE(versionTimer(w)->isActive(), internet && update);
        QCOMPARE(versionTimer(w)->interval(), 60000);
        QVERIFY(!child<QLabel>(&w, "LL_Update")->isVisible());
    }

    void timerChecksThenRunsEveryTwoHours()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        QList<QUrl> opened;
        w.setUrlOpener([&](const QUrl& url) { opened << url; });
        std::atomic<bool> answer{true};
        w.setVersionQuery([&] { return answer ? qx::VersionAnswer::Newer : qx::VersionAnswer::NoNewer; });
        w.show();
        auto* timer = versionTimer(w);
        auto* link = child<QLabel>(&w, "LL_Update");
        QVERIFY(!timer->isActive());

        // Confirming both preferences starts the timer with the interval it has.
        runOptions(
            w,
            [&](QWidget* modal) {
                setBox(modal, "CB_En_Con", true);
                setBox(modal, "CB_Update", true);
            },
            true);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 60000);

        runOutNow(versionTimer(w));
        QTRY_VERIFY(link->isVisible());
        QVERIFY(link->text().contains(test::builtInText(TextId::MainNewVersionAvailable)));
        QVERIFY(link->text().contains(kDownloadPage));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 7200000);
        test::screenshot(&w, QStringLiteral("TFOfficinaFirmWare-Update"));
        clickLink(link);
        QCOMPARE(opened, QList<QUrl>{QUrl(kDownloadPage)});

        answer = false;
        runOutNow(versionTimer(w));
        QTRY_VERIFY(!link->isVisible());
        QTRY_VERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 7200000);

        // Turning the checks off stops the timer; on again, it keeps its two-hour interval.
        runOptions(
            w, [&](QWidget* modal) { setBox(modal, "CB_Update", false); }, true);
        QVERIFY(!timer->isActive());
        runOptions(
            w, [&](QWidget* modal) { setBox(modal, "CB_Update", true); }, true);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 7200000);

        // The maker's address on the main window opens the home page.
        click(&w, "L_Trelmo");
        QCOMPARE(opened.last(), QUrl(QStringLiteral(QX_MAKER_URL "/HOME/default.asp?frompg=QX40917")));
    }

    void checkThatEndsAfterTheChecksWereTurnedOffLeavesTheTimerOff()
    {
        TestProgramFolder folder;
        writeSettings(folder, true, true);
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        std::atomic<bool> release{false};
        w.setVersionQuery([&] {
            // Half a minute at most: a hang guard.
            for (int k = 0; k < 6000 && !release; ++k)
                QThread::msleep(5);
            return qx::VersionAnswer::NoNewer;
        });
        runOutNow(versionTimer(w));
        // The timer has run out and the check waits for its answer.
        QTRY_VERIFY(!versionTimer(w)->isActive());
        runOptions(
            w, [&](QWidget* modal) { setBox(modal, "CB_En_Con", false); }, true);
        release = true;
        QTRY_COMPARE(versionTimer(w)->interval(), 7200000);
        QVERIFY(!versionTimer(w)->isActive());
    }
};

QTEST_MAIN(TestSoftOptions)
#include "test_TFSoftOptions.moc"
