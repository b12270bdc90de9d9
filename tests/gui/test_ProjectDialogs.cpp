// The two project dialogs (New and Open Configuration), driven from the main window.
#include "gui/app/MainWindow.h"
#include "gui/app/NewProjectDialog.h"
#include "gui/app/OpenProjectDialog.h"

#include "support/MainWindowDialogs.h"
#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

using namespace qx::gui;
using qx::TextId;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

// Presses the main window's New and Open buttons and checks what the dialogs leave behind in the
// program state, the labels and the folders on disk. Each test builds its own program folder,
// recording prompt and main window, so nothing carries over between tests. A test hands a handler
// to test::whenModalShown, then clicks the button; the handler works inside the modal dialog and
// stores what it saw in locals that are checked after the click. The handler must be set first and
// must close the dialog, because the click returns only once the dialog is gone. The screenshot
// test makes its dialog directly instead.
class TestProjectDialogs : public QObject
{
    Q_OBJECT

    static QToolButton* button(QWidget* w, const char* name) { return w->findChild<QToolButton*>(QLatin1String(name)); }

    // Clicks New, types the name into the dialog and presses Enter (or OK), then closes it
    // with Cancel if it is still open. Returns the dialog's visibility after the OK.
    static bool createThroughDialog(MainWindow& w, const QString& name, bool useEnter)
    {
        bool stillOpen = false;
        // The handler captures by reference, which holds because this function is still waiting in
        // the click on Btn_New while the handler runs.
        test::whenModalShown([&](QWidget* dlg) {
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("E_New_Proj"));
            // An empty name types nothing, so the field is confirmed just as the dialog opened it;
            // newProjectErrors uses this for the missing name.
            QTest::keyClicks(edit, name);
            if (useEnter)
                QTest::keyClick(edit, Qt::Key_Return);
            else
                QTest::mouseClick(button(dlg, "Btn_OK"), Qt::LeftButton);
            // Visibility is how the helper tells the two outcomes apart: an accepted name has
            // already hidden the dialog here, a refused one leaves it open for another try.
            stillOpen = dlg->isVisible();
            // Without this Cancel a refused name would keep the modal dialog running and the click
            // on Btn_New would not return.
            if (stillOpen)
                QTest::mouseClick(button(dlg, "Btn_Cancel"), Qt::LeftButton);
        });
        QTest::mouseClick(button(&w, "Btn_New"), Qt::LeftButton);
        return stillOpen;
    }

private slots:
    void newProjectIsCreatedAndActive()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        // False from the helper means the dialog closed by itself, so the name was accepted; this
        // case goes through the OK button, the other tests use Enter.
        QVERIFY(!createThroughDialog(w, QStringLiteral("Line 1"), false));
        QVERIFY(prompt.messages.isEmpty());
        // Creating a project makes its bin subfolder too, so one check covers both levels.
        QVERIFY(QDir(folder.file(QStringLiteral("PROJECTS/Line 1/bin"))).exists());
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("L_Name_Conf_L2"))->text(), QStringLiteral("Line 1"));
        QCOMPARE(w.state().project.projectName, std::string("Line 1"));
        // Only the tail of the path is compared, since the head is the test's own program folder.
        QVERIFY(w.state().project.paths.rulesFile().string().ends_with("/PROJECTS/Line 1/EtherNetIP_Master_Rules.xml"));
    }

    // All names go through one window, so each refusal must also leave the dialog usable for the
    // next case.
    void newProjectErrors()
    {
        TestProgramFolder folder;
        folder.mkpath(QStringLiteral("PROJECTS/Plant"));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        const std::pair<QString, QString> cases[] = {
            {QString(), test::builtInText(TextId::ErrorProjectNameMissing)},
            {QStringLiteral("Plant"), test::builtInText(TextId::ErrorProjectFolderExists)},
            {QStringLiteral(".."), test::builtInText(TextId::ErrorProjectNameNotValid)},
            // A refusal the user can mend says what to mend.
            {QStringLiteral("a/b"), test::builtInText(TextId::ErrorProjectNameChar).arg(QStringLiteral("\"/\""))},
            {QStringLiteral("Line 1: Press"),
             test::builtInText(TextId::ErrorProjectNameChar).arg(QStringLiteral("\":\""))},
            {QStringLiteral(" Line 1 "), test::builtInText(TextId::ErrorProjectNameBlanks)},
            {QStringLiteral("Plant "), test::builtInText(TextId::ErrorProjectNameBlanks)},
            {QString(256, QLatin1Char('x')), test::builtInText(TextId::ErrorProjectNameTooLong)},
        };
        for (const auto& [name, message] : cases) {
            // The prompt collects messages across cases; cleared here, the one-element list below
            // also proves that no second error was shown.
            prompt.clear();
            QVERIFY(createThroughDialog(w, name, true));
            QCOMPARE(prompt.errors(), QStringList{message});
        }
        QVERIFY(!w.state().project.projectOpen());
        // Looks on the disk for leftovers of the refused names: had "a/b" been created, a folder
        // "a" would stand beside "Plant".
        QCOMPARE(QDir(folder.file(QStringLiteral("PROJECTS"))).entryList(QDir::Dirs | QDir::NoDotAndDotDot),
                 QStringList{QStringLiteral("Plant")});
    }

    void openDialogListsAndPreselects()
    {
        TestProgramFolder folder;
        // The lower-case "beta" is there for the sort order: by character code it would come after
        // "Gamma", while the dialog is expected to list Alpha, beta, Gamma.
        for (const char* p : {"PROJECTS/beta", "PROJECTS/Alpha"})
            folder.mkpath(QLatin1String(p));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        // Created through the dialog and not with mkpath, so that Gamma is the active project when
        // Open is pressed.
        QVERIFY(!createThroughDialog(w, QStringLiteral("Gamma"), true));

        // The new project is listed and preselected; choosing another one opens it.
        QStringList listed;
        // Filled before the handler clicks in the list, because that click changes the current
        // item.
        QString preselected;
        test::whenModalShown([&](QWidget* dlg) {
            auto* list = dlg->findChild<QListWidget*>(QStringLiteral("ListBox1"));
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            preselected = list->currentItem()->text();
            test::screenshot(dlg, QStringLiteral("TFOpenConf"));
            // Item rectangles are in the coordinates of the viewport, so the click goes there and
            // not to the list itself. Row 1 is "beta", not the preselected row, so opening it
            // proves that the click counted.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
            QTest::mouseClick(button(dlg, "Btn_OK"), Qt::LeftButton);
        });
        QTest::mouseClick(button(&w, "Btn_Open"), Qt::LeftButton);
        // The inner parentheses keep the macro from splitting the braced list at its commas.
        QCOMPARE(listed, (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("Gamma")}));
        QCOMPARE(preselected, QStringLiteral("Gamma"));
        QCOMPARE(w.state().project.projectName, std::string("beta"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("L_Name_Conf_L2"))->text(), QStringLiteral("beta"));
    }

    void openWithDeletedActiveProjectAndCancel()
    {
        TestProgramFolder folder;
        // The two remaining names sort on either side of "Temp", so preselecting Alpha shows that
        // the choice falls back to the first row and not to the next name.
        folder.mkpath(QStringLiteral("PROJECTS/Alpha"));
        folder.mkpath(QStringLiteral("PROJECTS/Zulu"));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        QVERIFY(!createThroughDialog(w, QStringLiteral("Temp"), true));
        // Deleted behind the window's back: the state still names Temp as the project, but the
        // dialog finds no folder to list for it.
        QDir(folder.file(QStringLiteral("PROJECTS/Temp"))).removeRecursively();
        QString preselected;
        test::whenModalShown([&](QWidget* dlg) {
            preselected = dlg->findChild<QListWidget*>(QStringLiteral("ListBox1"))->currentItem()->text();
            QTest::mouseClick(button(dlg, "Btn_Cancel"), Qt::LeftButton);
        });
        QTest::mouseClick(button(&w, "Btn_Open"), Qt::LeftButton);
        QCOMPARE(preselected, QStringLiteral("Alpha"));
        QCOMPARE(w.state().project.projectName, std::string("Temp")); // Cancel keeps the (missing) project
    }

    void openWithNoProjectsLeavesNoneOpen()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        QVERIFY(!createThroughDialog(w, QStringLiteral("Only"), true));
        QDir(folder.file(QStringLiteral("PROJECTS/Only"))).removeRecursively();
        // The list is empty here, so OK is pressed with nothing to choose; the dialog must still
        // close, or the click below would not return.
        test::whenModalShown([&](QWidget* dlg) { QTest::mouseClick(button(dlg, "Btn_OK"), Qt::LeftButton); });
        QTest::mouseClick(button(&w, "Btn_Open"), Qt::LeftButton);
        // OK on the empty list drops the project whose folder is gone, unlike Cancel in the test
        // before, which keeps it.
        QVERIFY(!w.state().project.projectOpen());
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("L_Name_Conf"))->text(),
                 test::builtInText(TextId::MainNoConfigurationOpened));
    }

    // A window minimised and restored by the window system is shown again, but it is still the
    // same showing: what the user typed or picked stays.
    void restoringAMinimisedDialogKeepsWhatWasTyped()
    {
        TestProgramFolder folder;
        folder.mkpath(QStringLiteral("PROJECTS/Alpha"));
        folder.mkpath(QStringLiteral("PROJECTS/Beta"));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        w.show();
        QString typed;
        test::whenModalShown([&](QWidget* dlg) {
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("E_New_Proj"));
            QTest::keyClicks(edit, QStringLiteral("Half"));
            QVERIFY(test::minimiseAndRestore(dlg));
            // Read after the restore and before Cancel, while the dialog still holds the field's
            // text.
            typed = edit->text();
            test::screenshot(dlg, QStringLiteral("review-TFNew_Project"));
            QTest::mouseClick(button(dlg, "Btn_Cancel"), Qt::LeftButton);
        });
        QTest::mouseClick(button(&w, "Btn_New"), Qt::LeftButton);
        QCOMPARE(typed, QStringLiteral("Half"));

        QString chosen;
        test::whenModalShown([&](QWidget* dlg) {
            auto* list = dlg->findChild<QListWidget*>(QStringLiteral("ListBox1"));
            // Picks Beta, the second row, so a list filled anew on restore and set back to its
            // first row would show up as Alpha.
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
            QVERIFY(test::minimiseAndRestore(dlg));
            chosen = list->currentItem()->text();
            test::screenshot(dlg, QStringLiteral("review-TFOpenConf"));
            QTest::mouseClick(button(dlg, "Btn_OK"), Qt::LeftButton);
        });
        QTest::mouseClick(button(&w, "Btn_Open"), Qt::LeftButton);
        QCOMPARE(chosen, QStringLiteral("Beta"));
        // The pick must also reach OK, not just look selected after the restore.
        QCOMPARE(w.state().project.projectName, std::string("Beta"));
    }

    void screenshotOfTheNewDialog()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        // Made without the New button, so show() does not block and the test can go on in a
        // straight line. The dialog is declared after the window and the prompt and is therefore
        // destroyed before them.
        const std::unique_ptr<QDialog> dialog = test::createDialog(w, prompt, QStringLiteral("TFNew_Project"));
        QDialog* dlg = dialog.get();
        dlg->show();
        // Size and picture are taken only once the window is really on the screen.
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        QCOMPARE(dlg->size(), QSize(331, 162));
        test::screenshot(dlg, QStringLiteral("TFNew_Project"));
        dlg->close();
    }

    // Enter and a double click in the list open the project, as OK does; Alt and a button's
    // underlined letter press it.
    void enterAndDoubleClickInTheListOpenTheProject()
    {
        TestProgramFolder folder;
        for (const char* p : {"PROJECTS/Alpha", "PROJECTS/Beta", "PROJECTS/Gamma"})
            folder.mkpath(QLatin1String(p));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        bool closed = false;
        test::whenModalShown([&](QWidget* dlg) {
            auto* list = dlg->findChild<QListWidget*>(QStringLiteral("ListBox1"));
            // The list has the focus from the start, so the arrow keys work without a click first.
            QCOMPARE(dlg->focusWidget(), list);
            // One step down from Alpha, the first row, reaches Beta, which Enter then opens.
            QTest::keyClick(list, Qt::Key_Down);
            QTest::keyClick(list, Qt::Key_Return);
            closed = !dlg->isVisible();
            // Ends the modal dialog if Enter did not, so that the test fails at the check of
            // closed instead of hanging.
            if (!closed)
                QTest::mouseClick(button(dlg, "Btn_Cancel"), Qt::LeftButton);
        });
        QTest::mouseClick(button(&w, "Btn_Open"), Qt::LeftButton);
        QVERIFY(closed);
        QCOMPARE(w.state().project.projectName, std::string("Beta"));
        // Opening a project also moves the main window on: the button of the next step is enabled
        // and its hint changes.
        QVERIFY(button(&w, "Btn_Prm_Gen")->isEnabled());
        QCOMPARE(button(&w, "Btn_Prm_Gen")->toolTip(), test::builtInText(TextId::StepSetCommunicationHint));

        // Reset because the variable is reused; a true left from the Enter part would hide a
        // double click that does nothing.
        closed = false;
        test::whenModalShown([&](QWidget* dlg) {
            auto* list = dlg->findChild<QListWidget*>(QStringLiteral("ListBox1"));
            // A double click is the press of a click followed by the second press.
            const QPoint item = list->visualItemRect(list->item(2)).center();
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, item);
            QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, item);
            closed = !dlg->isVisible();
            if (!closed)
                QTest::mouseClick(button(dlg, "Btn_Cancel"), Qt::LeftButton);
        });
        QTest::mouseClick(button(&w, "Btn_Open"), Qt::LeftButton);
        QVERIFY(closed);
        QCOMPARE(w.state().project.projectName, std::string("Gamma"));

        // Alt+C is Cancel (the list's choice is dropped), Alt+O is OK.
        QString caption;
        test::whenModalShown([&](QWidget* dlg) {
            auto* list = dlg->findChild<QListWidget*>(QStringLiteral("ListBox1"));
            caption = button(dlg, "Btn_Cancel")->text();
            // Moves the choice to Alpha while Gamma is open. If Alt+C acted as OK, the project
            // name checked below would be Alpha.
            QTest::keyClick(list, Qt::Key_Home);
            QApplication::setActiveWindow(dlg); // shortcuts go to the active window
            QVERIFY(QTest::qWaitForWindowActive(dlg));
            // Sent to the list, which has no such shortcut of its own, to show that the button's
            // key works while the focus is elsewhere.
            QTest::keyClick(list, Qt::Key_C, Qt::AltModifier);
            // The button is pressed as a click would: shown pressed for a moment.
            QTRY_VERIFY(!dlg->isVisible());
            if (dlg->isVisible())
                static_cast<QDialog*>(dlg)->accept();
        });
        QTest::mouseClick(button(&w, "Btn_Open"), Qt::LeftButton);
        QCOMPARE(caption, test::builtInText(TextId::OpenConfigurationCancel));
        QCOMPARE(w.state().project.projectName, std::string("Gamma"));
        // The same setup with the opposite outcome: Home picks Alpha again, and this time Alt+O
        // must carry it into the state in place of Gamma.
        test::whenModalShown([&](QWidget* dlg) {
            QTest::keyClick(dlg->findChild<QListWidget*>(QStringLiteral("ListBox1")), Qt::Key_Home);
            QApplication::setActiveWindow(dlg); // shortcuts go to the active window
            QVERIFY(QTest::qWaitForWindowActive(dlg));
            QTest::keyClick(dlg, Qt::Key_O, Qt::AltModifier);
            // The button is pressed as a click would: shown pressed for a moment.
            QTRY_VERIFY(!dlg->isVisible());
            if (dlg->isVisible())
                static_cast<QDialog*>(dlg)->reject();
        });
        QTest::mouseClick(button(&w, "Btn_Open"), Qt::LeftButton);
        QCOMPARE(w.state().project.projectName, std::string("Alpha"));
    }
};

// Supplies main() with the application object and runs the private slots in the order of their
// declaration. The moc file is included after it because the Q_OBJECT class is defined in this
// source file and not in a header.
QTEST_MAIN(TestProjectDialogs)
#include "test_ProjectDialogs.moc"
