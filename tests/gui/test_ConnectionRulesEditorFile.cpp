// The connection rules editor, the rules file: what a showing reads, what OK checks and writes, Cancel, a failed save,
// the step that opens it.
#include "common/Path.h"
#include "gui/eip/ConnectionRulesEditor.h"

#include "eip/RulesFile.h"
#include "gui/app/MainWindow.h"
#include "gui/common/GridView.h"
#include "gui/common/ProgramState.h"
#include "gui/eip/DataSegmentEditor.h"
#include "gui/eip/RulesTableModel.h"

#include "support/RecordingPrompt.h"
#include "support/RulesEditor.h"
#include "support/RulesEditorFixture.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QAbstractItemModelTester>
#include <QClipboard>
#include <QComboBox>
#include <QDir>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>
#include <QToolTip>

#include <memory>

using namespace qx;
using namespace qx::gui;
using qx::gui::test::config;
using qx::gui::test::goodRule;
using qx::gui::test::openEditors;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::rulesRefusal;
using qx::gui::test::TestProgramFolder;
using Fixture = qx::gui::test::RulesEditorFixture;

// Checks how the connection rules editor deals with its rules file: what it loads when shown, what
// OK refuses or writes, and what Cancel and failures leave behind. Most tests follow one path: the
// fixture writes the files, shows the form, types into cells and clicks a button, then the file is
// compared with its earlier or expected content. Files must be written before the showing, since
// that is when they are read. Answers to questions must be queued before the click that asks them.
// Others run the editor modally, by run() or from the main window's button, with a callback that
// closes it.
class TestConnectionRulesEditorFile : public QObject
{
    Q_OBJECT

private slots:
    void newProjectWritesAFileWithoutRows()
    {
        Fixture f;
        f.show();
        // An empty project still shows ten rows, each enabled and otherwise blank. Grid rows and
        // attribute columns count from 1 here, while the RulesTable counts from 0.
        for (int r = 1; r <= 10; ++r) {
            QCOMPARE(f.text(r, 1), QStringLiteral("Y"));
            for (int c = 2; c < 20; ++c)
                QCOMPARE(f.text(r, c), QString());
        }
        QCOMPARE(
            f.totals(),
            QStringLiteral(
                "In (adapters \u2192 PROFIBUS master) 0 / 244 \u00B7 Out (PROFIBUS master \u2192 adapters) 0 / 244"));
        f.click("Btn_OK");
        QVERIFY(f.prompt.messages.isEmpty());
        QCOMPARE(f.form->result(), int(QDialog::Accepted));
        // The enabled but blank rows are neither refused nor written, because saving ends at the
        // first row without an IP address, here row 1.
        QCOMPARE(f.rulesFile(), QByteArray("<EtherNetIP_Master_Access/><!--SW_VERSION = 1.003-->"));
    }

    void okWritesWhatWasReadAndTyped()
    {
        Fixture f;
        RulesTable rules;
        // The blanks around the address are deliberate: they pass the check on OK and must be in
        // the saved file unchanged.
        rules[0] = goodRule(" 10.0.0.1 ");
        rules[1] = goodRule("10.0.0.2");
        rules[1].texts[AttrEnable] = "N";
        rules[1].texts[AttrStartInput] = "bad"; // disabled: not checked, written as it is
        rules[2] = goodRule("10.0.0.3");
        rules[2].config = config("adapter.eds");
        f.writeRules(rules);
        f.writeParGen("100", "50");
        f.show();
        QCOMPARE(f.descriptions(), QStringLiteral("- - adapter.eds - - - - - - -"));
        // Only the two enabled rows count: 2 * 10 input bytes and 2 * 8 output bytes. The limits
        // come from the communication file, where the first argument of writeParGen() limits Out
        // and the second limits In.
        QCOMPARE(
            f.totals(),
            QStringLiteral(
                "In (adapters \u2192 PROFIBUS master) 20 / 50 \u00B7 Out (PROFIBUS master \u2192 adapters) 16 / 100"));

        // Grid row 3 is rules[2], and column 4 is its number of input bytes. The hexadecimal form
        // is accepted and saved as typed, not turned into a decimal number.
        QVERIFY(f.type(3, 4, QStringLiteral("0x10")));
        f.click("Btn_OK");
        QCOMPARE(f.prompt.messages.size(), 0);
        QCOMPARE(f.form->result(), int(QDialog::Accepted));
        // The expected table gets the same edit, so the comparison covers the whole file: the
        // typed cell as well as everything that was only read.
        rules[2].texts[AttrNumInput] = "0x10";
        QCOMPARE(f.rulesFile(), QByteArray::fromStdString(rulesXml(rules, '.')));
        // OK hands the descriptions over to the file; the next showing reads them again.
        f.show();
        QCOMPARE(f.descriptions(), QStringLiteral("- - adapter.eds - - - - - - -"));
    }

    // Supplies the rows for the slot of the same name, which Qt Test runs once for each of them.
    // Every row spoils one cell of a table that is otherwise valid.
    void okShowsTheFirstFailureAndWritesNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("trailing blank") << 2 << 3 << QStringLiteral("5 ")
                                        << rulesRefusal(TextId::ErrorRuleStartInput, 2);
        QTest::newRow("poll 0") << 1 << 7 << QStringLiteral("0") << rulesRefusal(TextId::ErrorRulePollTime, 1);
        QTest::newRow("empty header") << 2 << 13 << QString() << rulesRefusal(TextId::ErrorRuleDimHeaderOT, 2);
        // The other row already has 10 input bytes, so 10 + 41 = 51 is one more than the limit of
        // 50. The message carries no row number, because the total belongs to the table as a
        // whole.
        QTest::newRow("input total") << 2 << 4 << QStringLiteral("41")
                                     << rulesRefusal(TextId::ErrorTotalInputBytes, std::nullopt, 50);
        // One above the limit again: 93 typed into row 1 and the 8 output bytes of row 2 make 101
        // of 100.
        QTest::newRow("output total") << 1 << 6 << QStringLiteral("93")
                                      << rulesRefusal(TextId::ErrorTotalOutputBytes, std::nullopt, 100);
    }

    void okShowsTheFirstFailureAndWritesNothing()
    {
        QFETCH(int, row);
        QFETCH(int, column);
        QFETCH(QString, value);
        QFETCH(QString, message);
        Fixture f;
        f.writeParGen("100", "50");
        RulesTable rules;
        rules[0] = goodRule("10.0.0.1");
        rules[1] = goodRule("10.0.0.2");
        f.writeRules(rules);
        const QByteArray before = f.rulesFile();
        f.show();
        QVERIFY(f.type(row, column, value));
        f.click("Btn_OK");
        // The whole list is compared, so exactly one error may appear. The form stays open and the
        // file keeps its bytes.
        QCOMPARE(f.prompt.errors(), QStringList{message});
        QVERIFY(f.form->isVisible());
        QCOMPARE(f.rulesFile(), before);
    }

    void cancelWritesNothingAndTheNextShowingStartsAfresh()
    {
        Fixture f;
        RulesTable rules;
        rules[0] = goodRule("10.0.0.1");
        f.writeRules(rules);
        const QByteArray before = f.rulesFile();
        f.show();
        QVERIFY(f.type(1, 2, QStringLiteral("10.9.9.9")));
        // Copies a row in this showing, so that the paste at the end can prove that the copy does
        // not outlive it.
        f.select(1);
        f.click("Btn_CopyRow");
        f.prompt.answers.enqueue(true); // discard the changes
        f.click("Btn_Cancel");
        QVERIFY(!f.form->isVisible());
        QCOMPARE(f.form->result(), int(QDialog::Rejected));
        QCOMPARE(f.rulesFile(), before);
        // The same form is shown again. It must read the file anew, otherwise the discarded
        // address would still be in the cell.
        f.show();
        QCOMPARE(f.text(1, 2), QStringLiteral("10.0.0.1"));
        f.select(2);
        f.click("Btn_PasteRow"); // Do_Copy belongs to one showing
        QCOMPARE(f.prompt.errors(), QStringList{test::builtInText(TextId::ErrorPasteNothingCopied)});
    }

    // run() hands back the rules as OK saved them, with what was typed, and nothing after Cancel.
    void runHandsBackTheSavedRules()
    {
        Fixture f;
        RulesTable rules;
        rules[0] = goodRule("10.0.0.1");
        f.writeRules(rules);
        const QByteArray before = f.rulesFile();
        // Cancel comes first because it must leave the file as it was. After the OK pass the file
        // contains the typed text, and the comparison with before would no longer hold.
        for (const char* close : {"Btn_Cancel", "Btn_OK"}) {
            // Cancel asks before it drops what was typed: Yes.
            f.prompt.answers.enqueue(true);
            const std::unique_ptr<ConnectionRulesEditor> editor = test::openRulesEditor(f.state, f.prompt);
            // Set up before run(), which returns only when the dialog is closed. The callback does
            // that with the button of the current pass.
            test::whenModalShown([&](QWidget* w) {
                QTableView* grid = test::rulesGrid(*editor);
                // Key events go to the focus widget, and the application has one only while a
                // window is active. So the window is activated before the grid gets the focus.
                w->activateWindow();
                (void)QTest::qWaitForWindowActive(w);
                grid->setFocus();
                // The model counts rows from 0, and the attributes start at column 1, hence the +
                // 1.
                grid->setCurrentIndex(grid->model()->index(0, AttrMnemonic + 1));
                // The first key opens the cell's editor, which takes the others.
                QTest::keyClick(grid, Qt::Key_T);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("yped"));
                // No Enter is sent, so the cell's editor is still open at the click. OK has to
                // take over its text, and Cancel has to count it as a change.
                QTest::mouseClick(w->findChild<QToolButton*>(QLatin1String(close)), Qt::LeftButton);
            });
            const std::optional<RulesTable> saved = editor->run();
            // Comparing with a std::string compares the characters. Two plain char pointers would
            // be compared by address.
            if (close == std::string("Btn_Cancel")) {
                QVERIFY(!saved);
                QCOMPARE(f.rulesFile(), before);
                continue;
            }
            QVERIFY(saved);
            QCOMPARE((*saved)[0].texts[AttrMnemonic], std::string("typed"));
            QCOMPARE((*saved)[0].texts[AttrIpAddress], std::string("10.0.0.1"));
            QVERIFY(f.rulesFile().contains("Mnemonic=\"typed\""));
        }
        // One question over both passes: Cancel asked, OK did not. The answer queued for the OK
        // pass is not used.
        QCOMPARE(f.prompt.texts(RecordingPrompt::Kind::Question),
                 QStringList{f.state.texts.text(TextId::RulesAskDiscardChanges)});
    }

    // A save that fails is reported and leaves the editor open with what the user typed; OK
    // once more, after the cause is gone, saves it.
    void aFailedSaveKeepsTheEditorOpenWithTheInput()
    {
        Fixture f;
        f.showOneRule();
        QVERIFY(f.type(1, 19, QStringLiteral("typed pump")));
        // The folder goes only after the showing has read its files, so the failure can come from
        // the save alone.
        QVERIFY(QDir(f.folder.path()).removeRecursively());
        f.click("Btn_OK");
        QCOMPARE(f.prompt.errors().size(), 1);
        QVERIFY(f.prompt.errors()[0].contains(QDir::toNativeSeparators(f.folder.path())));
        QVERIFY(f.form->isVisible());
        QCOMPARE(f.text(1, 19), QStringLiteral("typed pump"));
        QCOMPARE(f.text(1, 2), QStringLiteral("10.0.0.1"));

        // An empty folder is enough to save again, because the editor still holds all the rules
        // and does not need the old file.
        QVERIFY(QDir().mkpath(f.folder.path()));
        f.click("Btn_OK");
        QCOMPARE(f.form->result(), int(QDialog::Accepted));
        // The recorded errors add up over the test, so an unchanged count of 1 means that the
        // second OK reported nothing.
        QCOMPARE(f.prompt.errors().size(), 1);
        QVERIFY(f.rulesFile().contains("Mnemonic=\"typed pump\""));
    }

    // Step 3 on a project whose files cannot be read says why and opens no editor.
    void malformedFileAbandonsTheShowing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        // One file breaks off inside an attribute, the other lacks its closing tag. Both are read
        // for a showing, so either one must stop it.
        QTest::newRow("rules") << QStringLiteral("EtherNetIP_Master_Rules.xml")
                               << QByteArray("<EtherNetIP_Master_Access><row Enable=");
        QTest::newRow("communication") << QStringLiteral("ParGen.xml") << QByteArray("<Par_Gen>");
    }

    void malformedFileAbandonsTheShowing()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        TestProgramFolder folder;
        // The test opens no project itself but relies on the remembered one. So the project and
        // its broken file must exist before the main window is created.
        QVERIFY(test::addProject(folder, {.remembered = true}));
        QVERIFY(test::writeAll(folder.file(QStringLiteral("PROJECTS/Plant/") + file), content));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        QVERIFY(!test::opensModal([&] {
            QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Btn_EtherNetIP_Access")), Qt::LeftButton);
        }));
        QCOMPARE(prompt.errors().size(), 1);
        // The message has to name the file at fault, so the user can tell which of the two cannot
        // be read.
        QVERIFY(prompt.errors()[0].contains(file));
    }

    void okAsksBeforeDroppingRowsAfterAGap()
    {
        Fixture f;
        f.show();
        // Row 1 is filled with values that pass the checks on OK. Otherwise a refusal would come
        // up instead of the question about the gap.
        QVERIFY(f.type(1, 2, QStringLiteral("10.0.0.1")));
        for (int c : {3, 4, 5, 6})
            QVERIFY(f.type(1, c, QStringLiteral("0")));
        for (int c : {7, 8, 9, 10, 11})
            QVERIFY(f.type(1, c, QStringLiteral("1")));
        QVERIFY(f.type(1, 12, QStringLiteral("Default")));
        QVERIFY(f.type(1, 13, QStringLiteral("4")));
        QVERIFY(test::tick(*f.form, 2, 1, false));
        // Row 4 has only a mnemonic, yet that is input which would be lost behind the gap in row
        // 2. With nothing after the gap OK asks no question, as with a new project.
        QVERIFY(f.type(4, 19, QStringLiteral("spare valve")));

        f.click("Btn_OK"); // answered No
        QCOMPARE(
            f.prompt.texts(RecordingPrompt::Kind::Question),
            QStringList{QStringLiteral("Row 2 has no IP Address: the rows after it will not be saved. Save anyway?")});
        QVERIFY(f.form->isVisible());
        QVERIFY(!f.rulesFileExists());

        // The same click is now answered with Yes. The No before it left the form open with its
        // cells intact, so nothing has to be typed again.
        f.prompt.answers.enqueue(true);
        f.click("Btn_OK");
        QCOMPARE(f.form->result(), int(QDialog::Accepted));
        const QByteArray file = f.rulesFile();
        // Only row 1 is saved. Row 2, which makes the gap, is dropped along with the rows after
        // it.
        QCOMPARE(file.count("<row "), 1);
        QVERIFY(file.contains("IP_Address=\"10.0.0.1\""));
        QVERIFY(!file.contains("spare valve"));
    }

    void stepOpensTheEditor()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        // The project is just an empty folder, so the step must be able to open the editor with no
        // rules file there.
        QVERIFY(folder.mkpath(QStringLiteral("PROJECTS/P1")));
        w.state().project.open(w.state().folders.layout.projectsFolder(), "P1");
        bool shown = false;
        test::whenModalShown([&](QWidget* dlg) {
            // The dialog is recognized by its object name. OK is clicked whichever dialog it is,
            // so that the click in the main window can return.
            shown = dlg->objectName() == QStringLiteral("TFEtherNetIP_Master_Access");
            QTest::mouseClick(dlg->findChild<QToolButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        });
        QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Btn_EtherNetIP_Access")), Qt::LeftButton);
        QVERIFY(shown);
        QVERIFY(prompt.messages.isEmpty());
        // OK creates the file even without any rules, and at the path that the open project gives
        // for it.
        QVERIFY(QFile::exists(qs(w.state().project.paths.rulesFile())));
    }
};

QTEST_MAIN(TestConnectionRulesEditorFile)
#include "test_ConnectionRulesEditorFile.moc"
