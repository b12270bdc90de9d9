// The two project dialogs (New and Open Configuration), driven from the main window.
#include "gui/app/TFNew_Project.h"
#include "gui/app/TFOfficinaFirmWare.h"
#include "gui/app/TFOpenConf.h"

#include "support/MainWindowDialogs.h"
#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"

#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QTest>
#include <QToolButton>

using namespace qx::gui;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

class TestProjects : public QObject
{
    Q_OBJECT

    static QToolButton* button(QWidget* w, const char* name) { return w->findChild<QToolButton*>(QLatin1String(name)); }

    // Clicks New, types the name into the dialog and presses Enter (or OK), then closes it
    // with Cancel if it is still open. Returns the dialog's visibility after the OK.
    static bool createThroughDialog(TFOfficinaFirmWare& w, const QString& name, bool useEnter)
    {
        bool stillOpen = false;
        test::whenModalShown([&](QWidget* dlg) {
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("E_New_Proj"));
            QTest::keyClicks(edit, name);
            if (useEnter)
                QTest::keyClick(edit, Qt::Key_Return);
            else
                QTest::mouseClick(button(dlg, "Btn_OK"), Qt::LeftButton);
            stillOpen = dlg->isVisible();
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
        TFOfficinaFirmWare w(folder.path(), prompt);
        QVERIFY(!createThroughDialog(w, QStringLiteral(" Line 1 "), false));
        QVERIFY(prompt.messages.isEmpty());
        QVERIFY(QDir(folder.file(QStringLiteral("PROJECTS/ Line 1 /bin"))).exists());
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("L_Name_Conf_L2"))->text(), QStringLiteral(" Line 1 "));
        QCOMPARE(w.state().project.Project_Name, std::string(" Line 1 "));
        QVERIFY(w.state().project.Rules_File().ends_with("/PROJECTS/ Line 1 /EtherNetIP_Master_Rules.xml"));
    }

    void newProjectErrors()
    {
        TestProgramFolder folder;
        folder.mkpath(QStringLiteral("PROJECTS/Plant"));
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        const std::pair<QString, QString> cases[] = {
            {QString(), QStringLiteral("Error! Name Project is not valid")},
            {QStringLiteral("Plant"),
             QStringLiteral("Error! Name project is not valid because directory already exists")},
            {QStringLiteral("a/b"), QStringLiteral("Error! Name project is not valid")},
            {QStringLiteral(".."), QStringLiteral("Error! Name project is not valid")},
        };
        for (const auto& [name, message] : cases) {
            prompt.clear();
            QVERIFY(createThroughDialog(w, name, true));
            QCOMPARE(prompt.errors(), QStringList{message});
        }
        QVERIFY(!w.state().project.projectOpen());
    }

    void openDialogListsAndPreselects()
    {
        TestProgramFolder folder;
        for (const char* p : {"PROJECTS/beta", "PROJECTS/Alpha"})
            folder.mkpath(QLatin1String(p));
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        QVERIFY(!createThroughDialog(w, QStringLiteral("Gamma"), true));

        // The new project is listed and preselected; choosing another one opens it.
        QStringList listed;
        QString preselected;
        test::whenModalShown([&](QWidget* dlg) {
            auto* list = dlg->findChild<QListWidget*>(QStringLiteral("ListBox1"));
            for (int i = 0; i < list->count(); ++i)
                listed << list->item(i)->text();
            preselected = list->currentItem()->text();
            test::screenshot(dlg, QStringLiteral("TFOpenConf"));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
            QTest::mouseClick(button(dlg, "Btn_OK"), Qt::LeftButton);
        });
        QTest::mouseClick(button(&w, "Btn_Open"), Qt::LeftButton);
        QCOMPARE(listed, (QStringList{QStringLiteral("Alpha"), QStringLiteral("beta"), QStringLiteral("Gamma")}));
        QCOMPARE(preselected, QStringLiteral("Gamma"));
        QCOMPARE(w.state().project.Project_Name, std::string("beta"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("L_Name_Conf_L2"))->text(), QStringLiteral("beta"));
    }

    void openWithDeletedActiveProjectAndCancel()
    {
        TestProgramFolder folder;
        folder.mkpath(QStringLiteral("PROJECTS/Alpha"));
        folder.mkpath(QStringLiteral("PROJECTS/Zulu"));
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        QVERIFY(!createThroughDialog(w, QStringLiteral("Temp"), true));
        QDir(folder.file(QStringLiteral("PROJECTS/Temp"))).removeRecursively();
        QString preselected;
        test::whenModalShown([&](QWidget* dlg) {
            preselected = dlg->findChild<QListWidget*>(QStringLiteral("ListBox1"))->currentItem()->text();
            QTest::mouseClick(button(dlg, "Btn_Cancel"), Qt::LeftButton);
        });
        QTest::mouseClick(button(&w, "Btn_Open"), Qt::LeftButton);
        QCOMPARE(preselected, QStringLiteral("Alpha"));
        QCOMPARE(w.state().project.Project_Name, std::string("Temp")); // Cancel keeps the (missing) project
    }

    void openWithNoProjectsLeavesNoneOpen()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        QVERIFY(!createThroughDialog(w, QStringLiteral("Only"), true));
        QDir(folder.file(QStringLiteral("PROJECTS/Only"))).removeRecursively();
        test::whenModalShown([&](QWidget* dlg) { QTest::mouseClick(button(dlg, "Btn_OK"), Qt::LeftButton); });
        QTest::mouseClick(button(&w, "Btn_Open"), Qt::LeftButton);
        QVERIFY(!w.state().project.projectOpen());
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("L_Name_Conf"))->text(),
                 QStringLiteral("None Configuration Opened "));
    }

    // A window minimised and restored by the window system is shown again, but it is still the
    // same showing: what the user typed or picked stays.
    void restoringAMinimisedDialogKeepsWhatWasTyped()
    {
        TestProgramFolder folder;
        folder.mkpath(QStringLiteral("PROJECTS/Alpha"));
        folder.mkpath(QStringLiteral("PROJECTS/Beta"));
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        w.show();
        QString typed;
        test::whenModalShown([&](QWidget* dlg) {
            auto* edit = dlg->findChild<QLineEdit*>(QStringLiteral("E_New_Proj"));
            QTest::keyClicks(edit, QStringLiteral("Half"));
            dlg->showMinimized();
            dlg->showNormal();
            QTest::qWait(50);
            typed = edit->text();
            test::screenshot(dlg, QStringLiteral("review-TFNew_Project"));
            QTest::mouseClick(button(dlg, "Btn_Cancel"), Qt::LeftButton);
        });
        QTest::mouseClick(button(&w, "Btn_New"), Qt::LeftButton);
        QCOMPARE(typed, QStringLiteral("Half"));

        QString chosen;
        test::whenModalShown([&](QWidget* dlg) {
            auto* list = dlg->findChild<QListWidget*>(QStringLiteral("ListBox1"));
            QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(1)).center());
            dlg->showMinimized();
            dlg->showNormal();
            QTest::qWait(50);
            chosen = list->currentItem()->text();
            test::screenshot(dlg, QStringLiteral("review-TFOpenConf"));
            QTest::mouseClick(button(dlg, "Btn_OK"), Qt::LeftButton);
        });
        QTest::mouseClick(button(&w, "Btn_Open"), Qt::LeftButton);
        QCOMPARE(chosen, QStringLiteral("Beta"));
        QCOMPARE(w.state().project.Project_Name, std::string("Beta"));
    }

    void screenshotOfTheNewDialog()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        const std::unique_ptr<QDialog> dialog = test::createDialog(w, prompt, QStringLiteral("TFNew_Project"));
        QDialog* dlg = dialog.get();
        dlg->show();
        QVERIFY(QTest::qWaitForWindowExposed(dlg));
        QCOMPARE(dlg->size(), QSize(331, 162));
        test::screenshot(dlg, QStringLiteral("TFNew_Project"));
        dlg->close();
    }
};

QTEST_MAIN(TestProjects)
#include "test_TFProjects.moc"
