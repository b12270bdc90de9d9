// The options dialog, the languages: the language files offered, their pages and flags, a switch of every window and
// its Cancel.
#include "gui/app/MainWindow.h"
#include "gui/app/OptionsDialog.h"

#include "common/Strings.h"
#include "text/TextTable.h"

#include "support/OptionsDialog.h"
#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QCheckBox>
#include <QDir>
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
#include <cerrno>
#include <cstring>
#include <memory>
#include <optional>

using namespace qx::gui;
using qx::TextId;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;
using namespace qx::gui::test::options;

class TestOptionsDialogLanguages : public QObject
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
        MainWindow w(folder.path(), prompt);
        const auto options = optionsOf(w, prompt);
        OptionsDialog* d = options.get();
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
        MainWindow w(folder.path(), prompt);
        const auto options = optionsOf(w, prompt);
        OptionsDialog* d = options.get();
        d->show();
        // Without any language file the built-in texts are still there to choose.
        QCOMPARE(text(d, "L_Page_Lang"), QStringLiteral("Page 1 / 1"));
        QCOMPARE(visibleSlots(d), QStringList{QStringLiteral("English")});
        QVERIFY(!child<QWidget>(d, "Btn_Prev")->isVisible());
        QVERIFY(!child<QWidget>(d, "Btn_Next")->isVisible());
        click(d, "Btn_Next");
        QCOMPARE(text(d, "L_Page_Lang"), QStringLiteral("Page 1 / 1"));
    }

    // A language folder that cannot be read is said with its name and the system's reason (not
    // taken for one without files); the built-in texts are offered alone.
    void anUnreadableLanguageFolderIsSaid()
    {
        TestProgramFolder folder;
        QVERIFY(test::writeAll(folder.file(QStringLiteral("LANGUAGE")), "not a folder"));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        prompt.messages.clear();
        const auto options = optionsOf(w, prompt);
        OptionsDialog* d = options.get();
        d->show();
        const QString expected = QString::fromStdString(qx::fillPlaces(
            qx::defaultEnglishText(qx::TextId::ErrorCannotReadFolder),
            {QDir::toNativeSeparators(folder.file(QStringLiteral("LANGUAGE"))).toStdString(), std::strerror(ENOTDIR)}));
        QCOMPARE(prompt.errors(), QStringList{expected});
        QCOMPARE(visibleSlots(d), QStringList{QStringLiteral("English")});
    }

    void shippedLanguagesAreOfferedBesideTheUsersOwn()
    {
        // An installed program: the user's LANGUAGE and the language files shipped with it.
        TestProgramFolder folder, shipped;
        addLanguage(folder, QStringLiteral("English.lng"), "; the built-in texts\n");
        QVERIFY(test::writeAll(shipped.file(QStringLiteral("Italiano.lng")), "STR0 = Inizio\n"));
        QVERIFY(test::writeAll(shipped.file(QStringLiteral("English.lng")), "STR0 = Shipped\n"));
        RecordingPrompt prompt;
        MainWindow w(qx::ProgramFolders{folder.path().toStdString(), shipped.path().toStdString(), false}, prompt);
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
        QCOMPARE(w.state().preferences.currentLanguage, std::string("Italiano"));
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
        MainWindow w(folder.path(), prompt);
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
        QCOMPARE(w.state().preferences.currentLanguage, std::string("English"));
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
        QCOMPARE(w.state().preferences.currentLanguage, std::string("Italiano"));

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
        QCOMPARE(w.state().preferences.currentLanguage, std::string("English"));
    }

    void languageSwitchChangesEveryWindowAndCancelTakesItBack()
    {
        TestProgramFolder folder;
        addLanguage(folder, QStringLiteral("English.lng"), "; the built-in texts\n");
        addLanguage(folder, QStringLiteral("Italiano.lng"),
                    "STR0 = Inizio\nSTR302 = Lingua\nSTR304 = \xC2\xB6Lingua scelta : \xC2\xB6\nSTR313 = Annulla\n");
        addFlag(folder, QStringLiteral("Italiano.bmp"), Qt::green);
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);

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
                QCOMPARE(w.state().preferences.currentLanguage, std::string("English"));
            },
            false);
        QCOMPARE(prompt.texts(RecordingPrompt::Kind::Question).size(), 1);

        // Cancel takes the switch back: the windows, the dialog and the settings agree on the
        // remembered language, and the next question starts from it.
        QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Begin"));
        QCOMPARE(w.state().preferences.currentLanguage, std::string("English"));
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
        QCOMPARE(w.state().preferences.currentLanguage, std::string("Italiano"));
        QVERIFY(w.close());
        QVERIFY(test::readAll(folder.file(QStringLiteral("Atelier.xml"))).contains("<language>Italiano</language>"));
        MainWindow next(folder.path(), prompt);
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
        MainWindow w(folder.path(), prompt);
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
        QCOMPARE(w.state().preferences.currentLanguage, std::string("English"));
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
        MainWindow w(folder.path(), prompt);
        QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Start"));
        // A text changed behind the table's back is rebuilt by the reload.
        w.state().texts.textTable.setText(0, "stale");
        prompt.answers.enqueue(true);
        runOptions(
            w, [&](QWidget* modal) { click(modal, "L_L1"); }, false);
        QCOMPARE(prompt.texts(RecordingPrompt::Kind::Question),
                 QStringList{QStringLiteral("Do you want to change the Language from English to English?")});
        QCOMPARE(w.state().texts.textTable.text(0), std::string("Start"));
        QCOMPARE(text(&w, "L_Begin"), QStringLiteral("Start"));
    }
};

QTEST_MAIN(TestOptionsDialogLanguages)
#include "test_OptionsDialogLanguages.moc"
