// The options dialog, the preferences: what OK stores and writes, the keyboard, which controls are enabled.
#include "gui/app/MainWindow.h"
#include "gui/app/OptionsDialog.h"

#include "support/OptionsDialog.h"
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
using namespace qx::gui::test::options;

class TestOptionsDialogPreferences : public QObject
{
    Q_OBJECT

private slots:
    void okStoresThePreferencesAndWritesTheSettings()
    {
        TestProgramFolder folder;
        addLanguage(folder, QStringLiteral("English.lng"), "; the built-in texts\n");
        addLanguage(folder, QStringLiteral("Italiano.lng"), "STR0 = Inizio\n");
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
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
        QCOMPARE(s.preferences.currentLanguage, std::string("Italiano"));
        QVERIFY(s.preferences.enableInternet && s.preferences.enableUpdate && s.preferences.enableJumpFieldTables &&
                s.preferences.doubleClickAutoSize);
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
        MainWindow w(folder.path(), prompt);
        ProgramState& s = w.state();
        Preferences given;
        given.currentLanguage = "English";
        given.enableInternet = true;
        given.doubleClickAutoSize = true;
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

        OptionsDialog dialog(s.texts, given, s.folders, prompt, &w);
        typeInto(true);
        const std::optional<Preferences> chosen = dialog.run();
        QVERIFY(chosen);
        QCOMPARE(chosen->currentLanguage, std::string("English"));
        QVERIFY(chosen->enableInternet && !chosen->enableUpdate);
        QVERIFY(chosen->enableJumpFieldTables && !chosen->doubleClickAutoSize);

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
        MainWindow w(folder.path(), prompt);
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
        QVERIFY(!w.state().preferences.enableInternet);
        QVERIFY(w.state().preferences.enableUpdate);
        QVERIFY(!versionTimer(w)->isActive());
        QVERIFY(test::readAll(folder.file(QStringLiteral("Atelier.xml"))).contains("<enable_update>1</enable_update>"));
    }
};

QTEST_MAIN(TestOptionsDialogPreferences)
#include "test_OptionsDialogPreferences.moc"
