// The connection rules editor: showing, row commands, the check on OK and what it writes.
#include "common/Path.h"
#include "gui/eip/TFEtherNetIP_Master_Access.h"

#include "eip/RulesFile.h"
#include "gui/app/TFOfficinaFirmWare.h"
#include "gui/common/GridView.h"
#include "gui/common/ProgramState.h"
#include "gui/eip/RulesTableModel.h"
#include "gui/eip/TFEtherNetIP_Data_Seg.h"

#include "support/RecordingPrompt.h"
#include "support/RulesEditor.h"
#include "support/TestSupport.h"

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
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

namespace
{

ConnectionRule goodRule(const std::string& ip, const std::string& numIn = "10", const std::string& numOut = "8")
{
    ConnectionRule r;
    r.texts = {"Y",   ip,        "0",       numIn, "0", numOut, "100", "1", "100",        "1",
               "101", "Default", "Default", "N",   "",  "N",    "",    "N", "slave " + ip};
    return r;
}

ConfigDescription config(const std::string& name)
{
    ConfigDescription c;
    c.FileName = name;
    c.Format = "Assem151";
    ConfigMember p;
    p.Name = "Mode";
    p.DataSizeByte = 1;
    c.ListParamObject.push_back(p);
    return c;
}

// Cell editors open in a grid.
int openEditors(QTableView* grid)
{
    int n = 0;
    for (QWidget* w : grid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        n += w->isVisible() ? 1 : 0;
    return n;
}

// The editor over a project folder of its own, opened as the main window opens it.
struct Fixture
{
    TestProgramFolder folder;
    ProgramState state;
    RecordingPrompt prompt;
    std::unique_ptr<TFEtherNetIP_Master_Access> form;

    Fixture()
    {
        state.texts.Text_Table.defaultTexts();
        state.project.paths = qx::ProjectPaths{qx::utf8Path(folder.path().toStdString())};
    }
    void writeRules(const RulesTable& rules) { writeRulesFile(state.project.paths.rulesFile(), rules, '.'); }
    void writeParGen(const char* nbIn, const char* nbOut)
    {
        test::writeAll(qs(state.project.paths.parGenFile()), QByteArray("<Par_Gen><PROFINET_NB_IN>") + nbIn +
                                                                 "</PROFINET_NB_IN><PROFINET_NB_OUT>" + nbOut +
                                                                 "</PROFINET_NB_OUT></Par_Gen>");
    }
    QByteArray rulesFile() const { return test::readAll(qs(state.project.paths.rulesFile())); }
    bool rulesFileExists() const { return QFile::exists(qs(state.project.paths.rulesFile())); }
    // A showing: a new editor over the project's files as they are now (the one before goes).
    void show()
    {
        form.reset();
        form = test::openRulesEditor(state, prompt);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    // The editor shown on a file of one good rule (10.0.0.1).
    void showOneRule()
    {
        RulesTable rules;
        rules[0] = goodRule("10.0.0.1");
        writeRules(rules);
        show();
    }
    // Types text into a cell as the user does (support/RulesEditor.h).
    bool type(int row, int column, const QString& typed) { return test::typeInto(*form, row, column, typed); }
    QToolButton* button(const char* name) const { return form->findChild<QToolButton*>(QLatin1String(name)); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    GridView* grid() const { return form->findChild<GridView*>(QStringLiteral("ACG")); }
    RulesTableModel* model() const { return static_cast<RulesTableModel*>(grid()->model()); }
    // The editor's table of rules with their descriptions.
    RulesTable& rules() const { return model()->rules(); }
    QModelIndex cell(int row, int column) const { return model()->index(row - 1, column); }
    QString text(int row, int column) const { return cell(row, column).data(Qt::UserRole).toString(); }
    void select(int row, int column = 2) { grid()->setCurrentIndex(cell(row, column)); }
    QString totals() const
    {
        return QTextDocumentFragment::fromHtml(form->findChild<QLabel*>(QStringLiteral("L_Totals"))->text())
            .toPlainText();
    }
    // Names of the descriptions of rules 1..10, "-" for none.
    QString descriptions() const
    {
        QStringList names;
        for (const auto& r : rules())
            names << (r.config ? qs(r.config->FileName) : QStringLiteral("-"));
        return names.join(QLatin1Char(' '));
    }
};

} // namespace

class TestTFEtherNetIP_Master_Access : public QObject
{
    Q_OBJECT

private slots:
    void modelPassesTheTester()
    {
        Fixture f;
        RulesTable rules;
        rules[0] = goodRule("10.0.0.1");
        rules[1] = goodRule("10.0.0.2");
        f.writeRules(rules);
        f.show();
        QAbstractItemModelTester tester(f.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(f.model()->rowCount(), 10);
        QCOMPARE(f.model()->columnCount(), 20);
        QCOMPARE(f.cell(3, 0).data().toString(), QStringLiteral("3"));
        QCOMPARE(f.text(2, 2), QStringLiteral("10.0.0.2"));
        QCOMPARE(f.cell(2, 1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        QCOMPARE(f.cell(2, 14).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
        QVERIFY(!f.cell(2, 2).data(Qt::CheckStateRole).isValid());
        QVERIFY(f.model()->flags(f.cell(1, 1)) & Qt::ItemIsUserCheckable);
        QVERIFY(!(f.model()->flags(f.cell(1, 1)) & Qt::ItemIsEditable));
        QVERIFY(!(f.model()->flags(f.cell(1, 0)) & Qt::ItemIsEditable));
        QVERIFY(f.model()->flags(f.cell(1, 12)) & Qt::ItemIsEditable);
        // Titles, title hints (GridHint) and the column look.
        QCOMPARE(f.model()->headerData(9, Qt::Horizontal).toString(), QStringLiteral("Conn. Point T > O"));
        QCOMPARE(f.model()->headerData(3, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 f.state.texts.text(TextId::RulesStartInputHint));
        QCOMPARE(f.model()->headerData(19, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 f.state.texts.text(TextId::RulesMnemonicHint));
        QVERIFY(!f.model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QCOMPARE(f.grid()->columnWidth(2), 110);
        QCOMPARE(f.cell(1, 7).data(Qt::BackgroundRole).value<QColor>(), QColor(168, 255, 168));

        // Check boxes store Y/N; edits go through the tester's watch.
        QVERIFY(f.model()->setData(f.cell(1, 18), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(f.rules()[0].texts[Attr_ResetData], std::string("Y"));
        QVERIFY(f.model()->setData(f.cell(1, 1), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(f.rules()[0].texts[Attr_Enable], std::string("N"));
        QVERIFY(!f.model()->setData(f.cell(1, 0), QStringLiteral("7")));
        QVERIFY(f.model()->setData(f.cell(3, 19), QStringLiteral(" pump ")));
        QCOMPARE(f.rules()[2].texts[Attr_Mnemonic], std::string(" pump "));
        f.select(1);
        f.click("Btn_InsRow");
        f.prompt.answers.enqueue(true);
        f.click("Btn_DelRow");
    }

    void newProjectWritesAFileWithoutRows()
    {
        Fixture f;
        f.show();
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
        QCOMPARE(f.rulesFile(), QByteArray("<EtherNetIP_Master_Access/><!--SW_VERSION = 1.003-->"));
    }

    void okWritesWhatWasReadAndTyped()
    {
        Fixture f;
        RulesTable rules;
        rules[0] = goodRule(" 10.0.0.1 ");
        rules[1] = goodRule("10.0.0.2");
        rules[1].texts[Attr_Enable] = "N";
        rules[1].texts[Attr_Start_Input] = "bad"; // disabled: not checked, written as it is
        rules[2] = goodRule("10.0.0.3");
        rules[2].config = config("adapter.eds");
        f.writeRules(rules);
        f.writeParGen("100", "50");
        f.show();
        QCOMPARE(f.descriptions(), QStringLiteral("- - adapter.eds - - - - - - -"));
        QCOMPARE(
            f.totals(),
            QStringLiteral(
                "In (adapters \u2192 PROFIBUS master) 20 / 50 \u00B7 Out (PROFIBUS master \u2192 adapters) 16 / 100"));

        QVERIFY(f.type(3, 4, QStringLiteral("0x10")));
        f.click("Btn_OK");
        QCOMPARE(f.prompt.messages.size(), 0);
        QCOMPARE(f.form->result(), int(QDialog::Accepted));
        rules[2].texts[Attr_Num_Input] = "0x10";
        QCOMPARE(f.rulesFile(), QByteArray::fromStdString(rulesXml(rules, '.')));
        // OK hands the descriptions over to the file; the next showing reads them again.
        f.show();
        QCOMPARE(f.descriptions(), QStringLiteral("- - adapter.eds - - - - - - -"));
    }

    void okShowsTheFirstFailureAndWritesNothing_data()
    {
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("column");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("message");
        QTest::newRow("trailing blank") << 2 << 3 << QStringLiteral("5 ")
                                        << QStringLiteral("Error row 2!! Start Input must be major or equal to 0");
        QTest::newRow("poll 0") << 1 << 7 << QStringLiteral("0")
                                << QStringLiteral("Error row 1!! Poll Time must be between 1 and 100000000");
        QTest::newRow("empty header")
            << 2 << 13 << QString()
            << QStringLiteral("Error row 2!! Dimension Header O > T must be between 0 and 7. Default Value 4");
        QTest::newRow("input total") << 2 << 4 << QStringLiteral("41")
                                     << QStringLiteral(
                                            "Error!! The Total Number of Input Bytes must be between 0 and 50");
        QTest::newRow("output total") << 1 << 6 << QStringLiteral("93")
                                      << QStringLiteral(
                                             "Error!! The Total Number of Output Bytes must be between 0 and 100");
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
        f.select(1);
        f.click("Btn_CopyRow");
        f.prompt.answers.enqueue(true); // discard the changes
        f.click("Btn_Cancel");
        QVERIFY(!f.form->isVisible());
        QCOMPARE(f.form->result(), int(QDialog::Rejected));
        QCOMPARE(f.rulesFile(), before);
        f.show();
        QCOMPARE(f.text(1, 2), QStringLiteral("10.0.0.1"));
        f.select(2);
        f.click("Btn_PasteRow"); // Do_Copy belongs to one showing
        QCOMPARE(f.prompt.errors(), QStringList{QStringLiteral("Error!!! Copy a valid row before Paste it")});
    }

    // run() hands back the rules as OK saved them, with what was typed, and nothing after Cancel.
    void runHandsBackTheSavedRules()
    {
        Fixture f;
        RulesTable rules;
        rules[0] = goodRule("10.0.0.1");
        f.writeRules(rules);
        const QByteArray before = f.rulesFile();
        for (const char* close : {"Btn_Cancel", "Btn_OK"}) {
            // Cancel asks before it drops what was typed: Yes.
            f.prompt.answers.enqueue(true);
            const std::unique_ptr<TFEtherNetIP_Master_Access> editor = test::openRulesEditor(f.state, f.prompt);
            test::whenModalShown([&](QWidget* w) {
                QTableView* grid = test::rulesGrid(*editor);
                w->activateWindow();
                (void)QTest::qWaitForWindowActive(w);
                grid->setFocus();
                grid->setCurrentIndex(grid->model()->index(0, Attr_Mnemonic + 1));
                // The first key opens the cell's editor, which takes the others.
                QTest::keyClick(grid, Qt::Key_T);
                QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("yped"));
                QTest::mouseClick(w->findChild<QToolButton*>(QLatin1String(close)), Qt::LeftButton);
            });
            const std::optional<RulesTable> saved = editor->run();
            if (close == std::string("Btn_Cancel")) {
                QVERIFY(!saved);
                QCOMPARE(f.rulesFile(), before);
                continue;
            }
            QVERIFY(saved);
            QCOMPARE((*saved)[0].texts[Attr_Mnemonic], std::string("typed"));
            QCOMPARE((*saved)[0].texts[Attr_IP_Address], std::string("10.0.0.1"));
            QVERIFY(f.rulesFile().contains("Mnemonic=\"typed\""));
        }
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
        QVERIFY(QDir(f.folder.path()).removeRecursively());
        f.click("Btn_OK");
        QCOMPARE(f.prompt.errors().size(), 1);
        QVERIFY(f.prompt.errors()[0].contains(QDir::toNativeSeparators(f.folder.path())));
        QVERIFY(f.form->isVisible());
        QCOMPARE(f.text(1, 19), QStringLiteral("typed pump"));
        QCOMPARE(f.text(1, 2), QStringLiteral("10.0.0.1"));

        QVERIFY(QDir().mkpath(f.folder.path()));
        f.click("Btn_OK");
        QCOMPARE(f.form->result(), int(QDialog::Accepted));
        QCOMPARE(f.prompt.errors().size(), 1);
        QVERIFY(f.rulesFile().contains("Mnemonic=\"typed pump\""));
    }

    // Step 3 on a project whose files cannot be read says why and opens no editor.
    void malformedFileAbandonsTheShowing_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QByteArray>("content");
        QTest::newRow("rules") << QStringLiteral("EtherNetIP_Master_Rules.xml")
                               << QByteArray("<EtherNetIP_Master_Access><row Enable=");
        QTest::newRow("communication") << QStringLiteral("ParGen.xml") << QByteArray("<Par_Gen>");
    }
    void malformedFileAbandonsTheShowing()
    {
        QFETCH(QString, file);
        QFETCH(QByteArray, content);
        TestProgramFolder folder;
        QVERIFY(test::addProject(folder, {.remembered = true}));
        QVERIFY(test::writeAll(folder.file(QStringLiteral("PROJECTS/Plant/") + file), content));
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        QVERIFY(!test::opensModal([&] {
            QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Btn_EtherNetIP_Access")), Qt::LeftButton);
        }));
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY(prompt.errors()[0].contains(file));
    }

    void deleteAndInsertMoveTheDescriptions()
    {
        Fixture f;
        RulesTable rules;
        for (int k = 0; k < 10; ++k) {
            rules[static_cast<size_t>(k)] = goodRule("10.0.0." + std::to_string(k + 1), "1", "1");
            rules[static_cast<size_t>(k)].config = config("d" + std::to_string(k + 1));
        }
        f.writeRules(rules);
        f.show();

        f.select(1);
        f.click("Btn_DelRow"); // answered No
        QCOMPARE(f.prompt.texts(RecordingPrompt::Kind::Question),
                 QStringList{QStringLiteral("Are you sure to delete the Row number 1")});
        QCOMPARE(f.descriptions(), QStringLiteral("d1 d2 d3 d4 d5 d6 d7 d8 d9 d10"));

        f.prompt.answers.enqueue(true);
        f.click("Btn_DelRow");
        QCOMPARE(f.descriptions(), QStringLiteral("d2 d3 d4 d5 d6 d7 d8 d9 d10 -"));
        QCOMPARE(f.text(1, 2), QStringLiteral("10.0.0.2"));
        QCOMPARE(f.text(10, 1), QStringLiteral("Y")); // blank and enabled, as the other blank rows
        QCOMPARE(f.text(10, 2), QString());

        f.select(3);
        f.click("Btn_InsRow");
        QCOMPARE(f.descriptions(), QStringLiteral("d2 d3 - d4 d5 d6 d7 d8 d9 d10"));
        QCOMPARE(f.text(3, 1), QStringLiteral("Y"));
        QCOMPARE(f.text(3, 2), QString());
        QCOMPARE(f.text(4, 2), QStringLiteral("10.0.0.4"));

        f.select(1);
        f.click("Btn_InsRow"); // rule 10 and its description are pushed out
        QCOMPARE(f.descriptions(), QStringLiteral("- d2 d3 - d4 d5 d6 d7 d8 d9"));
        QCOMPARE(f.text(10, 2), QStringLiteral("10.0.0.9"));
    }

    void copyAndPaste()
    {
        Fixture f;
        RulesTable rules;
        rules[0] = goodRule("10.0.0.1");
        rules[0].config = config("d1");
        rules[1] = goodRule("10.0.0.2");
        rules[1].config = config("d2");
        f.writeRules(rules);
        f.state.session.Copied_Row = {"left", "over"}; // from another grid, earlier
        f.show();

        f.select(3);
        f.click("Btn_PasteRow");
        QCOMPARE(f.prompt.errors(), QStringList{QStringLiteral("Error!!! Copy a valid row before Paste it")});

        f.select(1);
        f.click("Btn_CopyRow");
        QCOMPARE(f.state.session.Copied_Row.size(), size_t(19));
        f.state.session.Copied_Row.push_back("x"); // as if another grid had copied meanwhile
        f.prompt.clear();
        f.select(3);
        f.click("Btn_PasteRow");
        QCOMPARE(f.prompt.errors(),
                 QStringList{QStringLiteral("Error in the Copy values!!! Copy a valid row before Paste it")});

        f.select(1);
        f.click("Btn_CopyRow");
        f.prompt.clear();
        // A free row (check boxes only) takes the paste without a question.
        QVERIFY(test::tick(*f.form, 3, 16, true));
        f.select(3);
        f.click("Btn_PasteRow");
        QVERIFY(f.prompt.messages.isEmpty());
        QCOMPARE(f.text(3, 2), QStringLiteral("10.0.0.1"));
        QCOMPARE(f.text(3, 16), QStringLiteral("N"));
        QCOMPARE(f.descriptions(), QStringLiteral("d1 d2 - - - - - - - -")); // not duplicated

        // A row in use: No leaves it, Yes overwrites it and keeps its own description.
        f.select(2);
        f.click("Btn_PasteRow");
        QCOMPARE(f.prompt.texts(RecordingPrompt::Kind::Question),
                 QStringList{QStringLiteral("Row Already used. Do you want to overwrite the values?")});
        QCOMPARE(f.text(2, 2), QStringLiteral("10.0.0.2"));
        f.prompt.answers.enqueue(true);
        f.click("Btn_PasteRow");
        QCOMPARE(f.text(2, 2), QStringLiteral("10.0.0.1"));
        QCOMPARE(f.descriptions(), QStringLiteral("d1 d2 - - - - - - - -"));
        QCOMPARE(f.state.session.Copied_Row.size(), size_t(19));
    }

    // Ctrl+C puts the selected cells on the clipboard as tab-separated lines, Ctrl+V writes such
    // a block at the current cell, and the live check tints what it refuses.
    void copyAndPasteBlocksOfCells()
    {
        Fixture f;
        RulesTable rules;
        rules[0] = goodRule("10.0.0.1");
        rules[1] = goodRule("10.0.0.2", "20");
        rules[1].texts[Attr_Enable] = "N";
        f.writeRules(rules);
        f.show();
        QTableView* grid = f.grid();
        grid->setFocus();
        f.select(1, 1);
        grid->selectionModel()->select(QItemSelection(f.cell(1, 0), f.cell(2, 4)), QItemSelectionModel::ClearAndSelect);
        QTest::keyClick(grid, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QStringLiteral("Y\t10.0.0.1\t0\t10\nN\t10.0.0.2\t0\t20"));

        // A list of addresses and start indexes from a spreadsheet, one of them wrong.
        QApplication::clipboard()->setText(QStringLiteral("10.0.0.5\t3\r\n10.0.0.6\tx\r\n10.0.0.7\t4\r\n"));
        f.select(3, 2);
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.text(3, 2), QStringLiteral("10.0.0.5"));
        QCOMPARE(f.text(3, 3), QStringLiteral("3"));
        QCOMPARE(f.text(4, 3), QStringLiteral("x"));
        QCOMPARE(f.text(5, 2), QStringLiteral("10.0.0.7"));
        QCOMPARE(f.cell(4, 3).data(Qt::BackgroundRole).value<QColor>(), RulesTableModel::kFaultColour);
        QVERIFY(grid->selectionModel()->isSelected(f.cell(5, 3)));
        QVERIFY(!grid->selectionModel()->isSelected(f.cell(3, 4)));

        // What falls outside the grid is dropped; check boxes take Y or N; column 0 is never written.
        QApplication::clipboard()->setText(QStringLiteral("y\tlast\textra\nmaybe\tbelow\n\tgone\n"));
        f.select(9, 18);
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.text(9, 18), QStringLiteral("Y"));
        QCOMPARE(f.text(9, 19), QStringLiteral("last"));
        QCOMPARE(f.text(10, 18), QStringLiteral("N"));
        QCOMPARE(f.text(10, 19), QStringLiteral("below"));
        QApplication::clipboard()->setText(QStringLiteral("N\t10.0.0.9"));
        f.select(7, 0);
        QTest::keyClick(grid, Qt::Key_V, Qt::ControlModifier);
        QCOMPARE(f.text(7, 0), QStringLiteral("7"));
        QCOMPARE(f.text(7, 1), QStringLiteral("N"));
        QCOMPARE(f.text(7, 2), QStringLiteral("10.0.0.9"));
        // The row commands are unchanged.
        QCOMPARE(f.descriptions(), QStringLiteral("- - - - - - - - - -"));
    }

    void okAsksBeforeDroppingRowsAfterAGap()
    {
        Fixture f;
        f.show();
        QVERIFY(f.type(1, 2, QStringLiteral("10.0.0.1")));
        for (int c : {3, 4, 5, 6})
            QVERIFY(f.type(1, c, QStringLiteral("0")));
        for (int c : {7, 8, 9, 10, 11})
            QVERIFY(f.type(1, c, QStringLiteral("1")));
        QVERIFY(f.type(1, 12, QStringLiteral("Default")));
        QVERIFY(f.type(1, 13, QStringLiteral("4")));
        QVERIFY(test::tick(*f.form, 2, 1, false));
        QVERIFY(f.type(4, 19, QStringLiteral("spare valve")));

        f.click("Btn_OK"); // answered No
        QCOMPARE(
            f.prompt.texts(RecordingPrompt::Kind::Question),
            QStringList{QStringLiteral("Row 2 has no IP Address: the rows after it will not be saved. Save anyway?")});
        QVERIFY(f.form->isVisible());
        QVERIFY(!f.rulesFileExists());

        f.prompt.answers.enqueue(true);
        f.click("Btn_OK");
        QCOMPARE(f.form->result(), int(QDialog::Accepted));
        const QByteArray file = f.rulesFile();
        QCOMPARE(file.count("<row "), 1);
        QVERIFY(file.contains("IP_Address=\"10.0.0.1\""));
        QVERIFY(!file.contains("spare valve"));
    }

    // An enabled rule without an address ends the file, the check and the totals: the editor
    // tints it and says so in the band while the user types, before OK asks.
    void rowsOkWouldNotSaveAreShownWhileTyping()
    {
        Fixture f;
        RulesTable rules;
        rules[0] = goodRule("10.0.0.1", "4", "2");
        rules[1] = goodRule("10.0.0.2", "8", "1");
        rules[2] = goodRule("10.0.0.3", "16", "1");
        f.writeRules(rules);
        f.show();
        const QString inOut = QStringLiteral(
            "In (adapters \u2192 PROFIBUS master) %1 / 244 \u00B7 Out (PROFIBUS master \u2192 adapters) %2 / 244");
        QCOMPARE(f.totals(), inOut.arg(28).arg(4));

        QVERIFY(f.type(2, 2, QString()));
        const QString cut = QStringLiteral("Row 2 has no IP Address: the rows after it are not saved or counted");
        QCOMPARE(f.cell(2, 2).data(Qt::BackgroundRole).value<QColor>(), RulesTableModel::kFaultColour);
        QCOMPARE(f.cell(2, 2).data(Qt::ToolTipRole).toString(), cut);
        QCOMPARE(f.totals(), cut + QLatin1Char('\n') + inOut.arg(4).arg(2));
        // Both lines stand whole in the band, below the buttons of the live network.
        auto* label = f.form->findChild<QLabel*>(QStringLiteral("L_Totals"));
        auto* band = label->parentWidget();
        QTRY_VERIFY(label->height() >= 2 * label->fontMetrics().height());
        QVERIFY(label->y() > band->findChild<QWidget*>(QStringLiteral("Btn_TestConnections"))->geometry().bottom());
        QVERIFY(label->geometry().bottom() < band->height());

        // Disabled, the rule still ends the file, but the check goes on past it.
        QVERIFY(test::tick(*f.form, 2, 1, false));
        QCOMPARE(f.cell(2, 2).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Row 2 has no IP Address: the rows after it are not saved"));
        QCOMPARE(f.totals().section(QLatin1Char('\n'), 1), inOut.arg(20).arg(3));

        // Deleting the rule closes the gap; the row freed at the end is enabled like the others.
        f.select(2);
        f.prompt.answers.enqueue(true);
        f.click("Btn_DelRow");
        QCOMPARE(f.cell(2, 2).data(Qt::BackgroundRole).value<QColor>(), RulesTableModel::columnColour(2));
        QVERIFY(!f.cell(2, 2).data(Qt::ToolTipRole).isValid());
        QCOMPARE(f.totals(), inOut.arg(20).arg(3));
        QCOMPARE(f.text(10, 1), QStringLiteral("Y"));
        QCOMPARE(f.cell(10, 1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
    }

    void refusedCellsAreTintedWhileWrong()
    {
        Fixture f;
        f.writeParGen("244", "20");
        RulesTable rules;
        rules[0] = goodRule("10.0.0.1");
        f.writeRules(rules);
        f.show();
        const QModelIndex start = f.cell(1, 3);
        QCOMPARE(start.data(Qt::BackgroundRole).value<QColor>(), RulesTableModel::columnColour(3));
        QVERIFY(!start.data(Qt::ToolTipRole).isValid());

        QVERIFY(f.type(1, 3, QStringLiteral("70000")));
        QCOMPARE(start.data(Qt::BackgroundRole).value<QColor>(), RulesTableModel::kFaultColour);
        QCOMPARE(start.data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Error row 1!! Start Input must be major or equal to 0"));
        // The key's cell follows the key's check box.
        QVERIFY(test::tick(*f.form, 1, 14, true));
        QCOMPARE(f.cell(1, 15).data(Qt::ToolTipRole).toString(),
                 QStringLiteral("Error row 1!! Eletronic Key must contain 8 bytes"));
        QVERIFY(f.type(1, 15, QStringLiteral("1,2,3,4,5,6,7,8")));
        QCOMPARE(f.cell(1, 15).data(Qt::BackgroundRole).value<QColor>(), RulesTableModel::columnColour(15));

        QVERIFY(f.type(1, 3, QStringLiteral("0")));
        QCOMPARE(start.data(Qt::BackgroundRole).value<QColor>(), RulesTableModel::columnColour(3));

        // Totals against the sizes; over the limit the part turns red.
        QVERIFY(f.type(1, 4, QStringLiteral("21")));
        QCOMPARE(
            f.totals(),
            QStringLiteral(
                "In (adapters \u2192 PROFIBUS master) 21 / 20 \u00B7 Out (PROFIBUS master \u2192 adapters) 8 / 244"));
        QVERIFY(f.form->findChild<QLabel*>(QStringLiteral("L_Totals"))->text().contains(QStringLiteral("color:")));
        QVERIFY(f.type(1, 4, QStringLiteral("20")));
        QVERIFY(!f.form->findChild<QLabel*>(QStringLiteral("L_Totals"))->text().contains(QStringLiteral("color:")));
        // A disabled row is neither tinted nor counted.
        QVERIFY(f.type(1, 3, QStringLiteral("x")));
        QVERIFY(test::tick(*f.form, 1, 1, false));
        QCOMPARE(start.data(Qt::BackgroundRole).value<QColor>(), RulesTableModel::columnColour(3));
        QCOMPARE(
            f.totals(),
            QStringLiteral(
                "In (adapters \u2192 PROFIBUS master) 0 / 20 \u00B7 Out (PROFIBUS master \u2192 adapters) 0 / 244"));
    }

    void enterJumpsWithThePreference()
    {
        Fixture f;
        f.show();
        QTableView* grid = f.grid();
        grid->setFocus();
        f.select(1, 19);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentIndex(), f.cell(1, 19)); // preference off

        f.state.preferences.Enable_Jump_Field_Tables = true;
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentIndex(), f.cell(2, 1));
        f.select(10, 19);
        QTest::keyClick(grid, Qt::Key_Enter, Qt::KeypadModifier);
        QCOMPARE(grid->currentIndex(), f.cell(1, 1));
        f.select(4, 0);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentIndex(), f.cell(4, 0));

        // Typing into a cell and pressing Enter commits the text and moves on.
        f.select(2, 2);
        QTest::keyClick(grid, Qt::Key_1); // the first key opens the editor, the others go to it
        QWidget* editor = QApplication::focusWidget();
        QVERIFY(qobject_cast<QLineEdit*>(editor));
        QTest::keyClicks(editor, QStringLiteral("0.1.1.1"));
        QTest::keyClick(editor, Qt::Key_Return);
        QCOMPARE(f.text(2, 2), QStringLiteral("10.1.1.1"));
        QTRY_COMPARE(grid->currentIndex(), f.cell(2, 3));
    }

    // One Enter moves one cell, also when it closes an open cell editor (text or drop-down),
    // and the view is never handed an editor it does not own.
    void enterInAnOpenEditorMovesOneCell()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to this view")));
        Fixture f;
        f.state.preferences.Enable_Jump_Field_Tables = true;
        f.show();
        QTableView* grid = f.grid();
        grid->setFocus();
        f.select(1, 3);
        QTest::keyClick(grid, Qt::Key_5);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(f.text(1, 3), QStringLiteral("5"));
        QCOMPARE(grid->currentIndex(), f.cell(1, 4));
        QCOMPARE(openEditors(grid), 0);
        // The next cell is edited the same way: typing goes into the new cell.
        QTest::keyClick(grid, Qt::Key_7);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        QTest::qWait(50);
        QCOMPARE(f.text(1, 4), QStringLiteral("7"));
        QCOMPARE(grid->currentIndex(), f.cell(1, 5));
        // The header code drop-down.
        f.select(1, 12);
        grid->edit(f.cell(1, 12));
        auto* combo = grid->findChild<QComboBox*>(QStringLiteral("CB_Dim_Header"));
        QVERIFY(combo);
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("3"));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(f.text(1, 12), QStringLiteral("3"));
        QCOMPARE(grid->currentIndex(), f.cell(1, 13));
        // Without an editor as well.
        QTest::keyClick(grid, Qt::Key_Return);
        QTest::qWait(50);
        QCOMPARE(grid->currentIndex(), f.cell(1, 14));
    }

    // Column 0 stays in view at every horizontal scroll position, the grid opens scrolled to
    // the left, and the cursor keys and Tab never land on column 0.
    void columnNStaysInViewAndTabSkipsIt()
    {
        Fixture f;
        f.show();
        QTableView* grid = f.grid();
        QScrollBar* bar = grid->horizontalScrollBar();
        QVERIFY(bar->maximum() > 0);
        for (int value : {bar->maximum() / 2, bar->maximum()}) {
            bar->setValue(value);
            QApplication::processEvents();
            // What the user sees at the left edge of the grid is column 0 with the row numbers.
            const QPoint left(grid->frameWidth() + 5, grid->horizontalHeader()->height() + grid->frameWidth() +
                                                          grid->rowHeight(0) * 2 + grid->rowHeight(0) / 2);
            auto* view = qobject_cast<QTableView*>(grid->childAt(left) ? grid->childAt(left)->parentWidget() : nullptr);
            QVERIFY(view);
            const QModelIndex shown = view->indexAt(view->viewport()->mapFrom(grid, left));
            QCOMPARE(shown.column(), 0);
            QCOMPARE(shown.data().toString(), QStringLiteral("3"));
            QVERIFY(view->horizontalHeader()->isVisible());
            QCOMPARE(view->model()->headerData(0, Qt::Horizontal).toString(), QStringLiteral("N"));
        }
        // A cell brought into view is not hidden under column 0.
        f.select(1, 19);
        f.select(1, 1);
        QApplication::processEvents();
        QVERIFY(grid->visualRect(f.cell(1, 1)).left() >= grid->columnWidth(0));

        grid->setFocus();
        f.select(1, 19);
        QTest::keyClick(grid, Qt::Key_Tab);
        QCOMPARE(grid->currentIndex(), f.cell(2, 1));
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(grid->currentIndex(), f.cell(1, 19));
        QTest::keyClick(grid, Qt::Key_Home);
        QCOMPARE(grid->currentIndex(), f.cell(1, 1));
        QTest::keyClick(grid, Qt::Key_Left);
        QCOMPARE(grid->currentIndex(), f.cell(1, 1));
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ShiftModifier);
        QCOMPARE(grid->currentIndex(), f.cell(10, 19));

        // The next showing starts at the left again.
        bar->setValue(bar->maximum());
        f.click("Btn_Cancel");
        f.show();
        QCOMPARE(f.grid()->horizontalScrollBar()->value(), 0);
    }

    // Every double click on the data segment of a row with a description opens the data segment
    // editor, never the plain cell editor, and Qt is never handed a stray editor.
    void everyDoubleClickOnTheDataSegmentOpensItsEditor()
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("does not belong to this view")));
        Fixture f;
        f.showOneRule();
        f.rules()[0].config = config("d1");
        QTableView* grid = f.grid();
        grid->scrollTo(f.cell(1, 17));
        const QPoint at = grid->visualRect(f.cell(1, 17)).center();
        int shown = 0;
        for (int round = 0; round < 3; ++round) {
            test::whenModalShown([&](QWidget* dlg) {
                // The editor's own data segment editor, opened over it.
                shown += qobject_cast<TFEtherNetIP_Data_Seg*>(dlg) && dlg->parent() == f.form.get() ? 1 : 0;
                QTest::qWait(2 * QApplication::doubleClickInterval());
                dlg->findChild<QToolButton*>(QStringLiteral("Btn_Cancel"))->click();
            });
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::qWait(2 * QApplication::doubleClickInterval());
            QCOMPARE(shown, round + 1);
            QCOMPARE(openEditors(grid), 0);
        }
        // A row without a description keeps the plain cell editor.
        const QPoint other = grid->visualRect(f.cell(2, 17)).center();
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, other);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, other);
        QTest::mouseRelease(grid->viewport(), Qt::LeftButton, {}, other);
        QTRY_COMPARE(openEditors(grid), 1);
        QCOMPARE(shown, 3);
    }

    // The keyboard reaches the data segment editor too: F2, the key that edits a cell, opens it on
    // the data segment of a row with a description; other cells keep their cell editor.
    void f2OpensTheDataSegmentEditor()
    {
        Fixture f;
        f.showOneRule();
        f.rules()[0].config = config("d1");
        QTableView* grid = f.grid();
        grid->setFocus();
        grid->setCurrentIndex(f.cell(1, 17));
        int shown = 0;
        test::whenModalShown([&](QWidget* dlg) {
            shown += qobject_cast<TFEtherNetIP_Data_Seg*>(dlg) && dlg->parent() == f.form.get() ? 1 : 0;
            dlg->findChild<QToolButton*>(QStringLiteral("Btn_Cancel"))->click();
        });
        QTest::keyClick(grid, Qt::Key_F2);
        QCOMPARE(shown, 1);
        QCOMPARE(openEditors(grid), 0);
        // A row without a description: the plain cell editor.
        grid->setCurrentIndex(f.cell(2, 17));
        QTest::keyClick(grid, Qt::Key_F2);
        QTRY_COMPARE(openEditors(grid), 1);
        QCOMPARE(shown, 1);
    }

    // No keyboard trap: Ctrl+Tab and Ctrl+Shift+Tab leave the grid, also from an open editor,
    // Enter presses the focused button, Ctrl+Return is OK.
    void theKeyboardLeavesTheGrid()
    {
        Fixture f;
        f.showOneRule();
        f.form->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.form.get()));
        QTableView* grid = f.grid();
        grid->setFocus();
        f.select(1, 2);
        QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), f.button("Btn_OK"));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Backtab, Qt::ControlModifier | Qt::ShiftModifier);
        // The control before the grid: the title band's last button.
        QCOMPARE(QApplication::focusWidget(), f.button("Btn_TestConnections"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), grid);
        // From an open editor the typed text is kept.
        f.select(1, 2);
        QTest::keyClick(grid, Qt::Key_1);
        QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab, Qt::ControlModifier);
        QCOMPARE(QApplication::focusWidget(), f.button("Btn_OK"));
        QCOMPARE(f.text(1, 2), QStringLiteral("1"));

        // Enter on a focused button presses it.
        f.button("Btn_DelRow")->setFocus();
        QTest::keyClick(f.button("Btn_DelRow"), Qt::Key_Return);
        QCOMPARE(f.prompt.texts(RecordingPrompt::Kind::Question),
                 QStringList{f.state.texts.text(TextId::RulesAskDeleteRow) + QStringLiteral("1")});
        // Ctrl+Return is OK, with the text still in its editor.
        f.select(1, 2);
        QTest::keyClick(grid, Qt::Key_1);
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("0.0.0.9"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
        QCOMPARE(f.prompt.errors(), QStringList());
        QVERIFY(!f.form->isVisible());
        QCOMPARE(f.form->result(), int(QDialog::Accepted));
        QVERIFY(f.rulesFile().contains("10.0.0.9"));
    }

    // Cells show their text up to the end of the cell and elide only what does not fit; a cut
    // cell shows its whole text as hint.
    void cutCellsShowTheirWholeTextAsHint()
    {
        Fixture f;
        const QString key = QStringLiteral("1,0,12,0,34,0,1,2");
        RulesTable rules;
        rules[0] = goodRule("10.0.0.1");
        rules[0].texts[Attr_ElectronicKey] = key.toStdString();
        rules[0].texts[Attr_EnableElectronicKey] = "Y"; // sent: the cell has no hint of its own
        f.writeRules(rules);
        f.show();
        QTableView* grid = f.grid();
        const int margin = 2 * (grid->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, grid) + 1);
        const int textWidth = QFontMetrics(grid->font()).horizontalAdvance(key);
        auto tipAt = [&](const QModelIndex& index) {
            QToolTip::hideText();
            const QPoint pos = grid->visualRect(index).center();
            QHelpEvent help(QEvent::ToolTip, pos, grid->viewport()->mapToGlobal(pos));
            QApplication::sendEvent(grid->viewport(), &help);
            return QToolTip::isVisible() ? QToolTip::text() : QString();
        };
        // How far to the right the cell's text is drawn.
        auto inkRight = [&](const QModelIndex& index) {
            grid->setCurrentIndex(f.cell(5, 2)); // no focus frame or selection on the cell
            grid->scrollTo(index);
            const QImage image = grid->viewport()->grab(grid->visualRect(index)).toImage();
            int right = -1;
            for (int x = 0; x < image.width(); ++x)
                for (int y = 2; y < image.height() - 2; ++y)
                    if (qGray(image.pixel(x, y)) < 100)
                        right = std::max(right, x);
            return right;
        };
        grid->setColumnWidth(15, textWidth + margin + 2);
        QApplication::processEvents();
        QCOMPARE(tipAt(f.cell(1, 15)), QString());
        QVERIFY(inkRight(f.cell(1, 15)) >= textWidth - 2);
        // Nearly wide enough: cut at the end only.
        grid->setColumnWidth(15, textWidth + margin - 6);
        QApplication::processEvents();
        QCOMPARE(tipAt(f.cell(1, 15)), key);
        QVERIFY(inkRight(f.cell(1, 15)) >= textWidth - 20);
        // A refused cell keeps its message beside the whole text.
        const QString start = QStringLiteral("123456789012345678901234567890");
        QVERIFY(f.type(1, 3, start));
        const QString tip = tipAt(f.cell(1, 3));
        QVERIFY(tip.contains(start));
        QVERIFY(tip.contains(f.state.texts.text(TextId::ErrorRuleStartInput)));
    }

    // The hint of a long data segment (no blank in it) is broken into lines and stays on the
    // screen, instead of one line running off it.
    void aLongDataSegmentHintWraps()
    {
        Fixture f;
        QStringList bytes;
        for (int i = 0; i < 510; ++i)
            bytes << QStringLiteral("0x%1").arg(i % 256, 2, 16, QLatin1Char('0')).toUpper().replace(1, 1, u'x');
        const QString segment = bytes.join(QLatin1Char(','));
        RulesTable rules;
        rules[0] = goodRule("10.0.0.1");
        rules[0].texts[Attr_DataSegment] = segment.toStdString();
        rules[0].texts[Attr_EnableDataSegment] = "Y";
        f.writeRules(rules);
        f.show();
        QTableView* grid = f.grid();
        const QModelIndex cell = f.cell(1, Attr_DataSegment + 1);
        grid->scrollTo(cell);
        QToolTip::hideText();
        const QPoint pos = grid->visualRect(cell).center();
        QHelpEvent help(QEvent::ToolTip, pos, grid->viewport()->mapToGlobal(pos));
        QApplication::sendEvent(grid->viewport(), &help);
        QVERIFY(QToolTip::isVisible());
        const QStringList lines = QToolTip::text().split(QLatin1Char('\n'));
        QVERIFY2(lines.size() > 20, qPrintable(QString::number(lines.size())));
        for (const QString& line : lines)
            QVERIFY2(line.size() <= 100, qPrintable(line));
        QCOMPARE(lines.join(QString()), segment);
        // The hint's window fits on the screen.
        QWidget* tip = nullptr;
        for (QWidget* w : QApplication::topLevelWidgets())
            if (w->inherits("QTipLabel") && w->isVisible())
                tip = w;
        QVERIFY(tip);
        QVERIFY2(tip->width() <= grid->screen()->availableGeometry().width(),
                 qPrintable(QString::number(tip->width())));
        QToolTip::hideText();
    }

    void headerCodeDropDownCommitsEachChange()
    {
        Fixture f;
        f.show();
        QTableView* grid = f.grid();
        grid->setCurrentIndex(f.cell(1, 12));
        grid->edit(f.cell(1, 12));
        auto* combo = grid->findChild<QComboBox*>(QStringLiteral("CB_Dim_Header"));
        QVERIFY(combo);
        QVERIFY(combo->isEditable());
        QCOMPARE(combo->count(), 1);
        QCOMPARE(combo->itemText(0), QStringLiteral("Default"));
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("9"));
        QCOMPARE(f.text(1, 12), QStringLiteral("9"));
        combo->setCurrentIndex(-1);
        combo->setCurrentIndex(0);
        QCOMPARE(f.text(1, 12), QStringLiteral("Default"));
        // A text column keeps the usual editor.
        grid->setCurrentIndex(f.cell(1, 2));
        grid->edit(f.cell(1, 2));
        QVERIFY(qobject_cast<QLineEdit*>(QApplication::focusWidget()));
    }

    void checkBoxesToggleOnTheCentredBox()
    {
        Fixture f;
        f.show();
        QTableView* grid = f.grid();
        const QRect cellRect = grid->visualRect(f.cell(2, 1));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellRect.center());
        QCOMPARE(f.text(2, 1), QStringLiteral("N"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellRect.center());
        QCOMPARE(f.text(2, 1), QStringLiteral("Y"));
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cellRect.topLeft() + QPoint(2, 2));
        QCOMPARE(f.text(2, 1), QStringLiteral("Y")); // beside the box: selects only
        grid->setCurrentIndex(f.cell(3, 16));
        grid->setFocus();
        QTest::keyClick(grid, Qt::Key_Space);
        QCOMPARE(f.text(3, 16), QStringLiteral("Y"));
    }

    void titleDoubleClickAutoSizesWithThePreference()
    {
        Fixture f;
        f.show();
        QVERIFY(f.type(1, 19, QStringLiteral("a rather long description of the adapter")));
        QHeaderView* header = f.grid()->horizontalHeader();
        // A double click on a title, in its middle or on the border at its right.
        const auto onTitle = [&](int column, bool border) {
            f.grid()->scrollTo(f.cell(1, column));
            QApplication::processEvents();
            const int left = header->sectionViewportPosition(column);
            const int x = border ? left + header->sectionSize(column) - 1 : left + header->sectionSize(column) / 2;
            QTest::mouseDClick(header->viewport(), Qt::LeftButton, {}, QPoint(x, header->height() / 2));
        };
        onTitle(19, false);
        onTitle(19, true);
        QCOMPARE(f.grid()->columnWidth(19), 95);
        f.state.preferences.Double_Click_Auto_Size = true;
        onTitle(19, false);
        QVERIFY(f.grid()->columnWidth(19) > 150);
        onTitle(2, true);
        QVERIFY(f.grid()->columnWidth(2) != 110);
        // A double click on a data cell does not fit its column.
        const int width = f.grid()->columnWidth(3);
        QVERIFY(f.type(1, 3, QStringLiteral("a very long start input text")));
        f.grid()->scrollTo(f.cell(1, 3));
        QTest::mouseDClick(f.grid()->viewport(), Qt::LeftButton, {}, f.grid()->visualRect(f.cell(1, 3)).center());
        QCOMPARE(f.grid()->columnWidth(3), width);
    }

    void languageSwitchReachesTitlesHintsAndTotals()
    {
        Fixture f;
        f.show();
        f.state.texts.Text_Table.setText(816, "Indirizzo IP");
        f.state.texts.Text_Table.setText(824, "Indirizzo dello slave");
        f.state.texts.Text_Table.setText(805, "Inserisci");
        f.state.texts.Text_Table.setText(879, "Ingressi ");
        f.state.texts.Text_Table.setText(880, "Uscite ");
        f.state.texts.Text_Table.setText(1816, "(dagli adattatori al master) ");
        f.state.texts.Text_Table.setText(1817, "(dal master agli adattatori) ");
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(f.form.get(), &change);
        QCOMPARE(f.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Indirizzo IP"));
        QCOMPARE(f.model()->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("Indirizzo dello slave"));
        QCOMPARE(f.button("Btn_InsRow")->text(), QStringLiteral("Inserisci"));
        QCOMPARE(f.button("Btn_Import_EDS")->toolTip(), f.state.texts.text(TextId::RulesImportEdsHint));
        QCOMPARE(f.totals(), QStringLiteral("Ingressi (dagli adattatori al master) 0 / 244 \u00B7 Uscite (dal master "
                                            "agli adattatori) 0 / 244"));
    }

    // Every word of the totals and of their hint comes from the text table; the hint names the
    // PROFIBUS setting each limit comes from.
    void totalsAndTheirHintAreTranslated()
    {
        Fixture f;
        f.writeParGen("100", "200");
        f.show();
        auto* label = f.form->findChild<QLabel*>(QStringLiteral("L_Totals"));
        // The input rows fill the converter's input area, which the PROFIBUS master reads:
        // its size is the setting "Number Byte Out"; the outputs are limited by "Number Byte In".
        const QStringList hint = label->toolTip().split(QLatin1Char('\n'));
        QCOMPARE(hint.size(), 2);
        QVERIFY(hint[0].startsWith(QStringLiteral("In")));
        QVERIFY(hint[0].contains(QStringLiteral("\"Num Input\"")));
        QVERIFY(hint[0].contains(QStringLiteral("\"Number Byte Out\"")));
        QVERIFY(hint[1].startsWith(QStringLiteral("Out")));
        QVERIFY(hint[1].contains(QStringLiteral("\"Num Output\"")));
        QVERIFY(hint[1].contains(QStringLiteral("\"Number Byte In\"")));
        QCOMPARE(
            f.totals(),
            QStringLiteral(
                "In (adapters \u2192 PROFIBUS master) 0 / 200 \u00B7 Out (PROFIBUS master \u2192 adapters) 0 / 100"));

        const std::pair<int, const char*> italian[] = {
            {879, "Ingressi "},
            {880, "Uscite "},
            {1200, "%1 di %2"},
            {1201, " - "},
            {1816, ""},
            {1817, ""},
            {1202, "somma di \"%1\" delle righe attive; limite: \"%2\" in Impostazione Comunicazione"},
            {818, "Num Ingressi"},
            {820, "Num Uscite"},
            {533, "Numero Byte Ingresso"},
            {535, "Numero Byte Uscita"},
        };
        for (const auto& [entry, text] : italian)
            f.state.texts.Text_Table.setText(entry, text);
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(f.form.get(), &change);
        QCOMPARE(f.totals(), QStringLiteral("Ingressi 0 di 200 - Uscite 0 di 100"));
        QCOMPARE(
            label->toolTip(),
            QStringLiteral("Ingressi: somma di \"Num Ingressi\" delle righe attive; limite: \"Numero Byte Uscita\" in "
                           "Impostazione Comunicazione\nUscite: somma di \"Num Uscite\" delle righe attive; limite: "
                           "\"Numero Byte Ingresso\" in Impostazione Comunicazione"));
    }

    // The editor can be enlarged; the grid grows with it and the size stays for the next showing.
    void canBeEnlargedAndKeepsItsSize()
    {
        Fixture f;
        f.show();
        QCOMPARE(f.form->size(), QSize(1180, 337));
        QVERIFY(f.form->windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(f.form->maximumWidth() > 1180 && f.form->maximumHeight() > 337);
        const QSize gridBefore = f.grid()->size();
        f.form->resize(1500, 600);
        QApplication::processEvents();
        QCOMPARE(f.grid()->width() - gridBefore.width(), 1500 - 1180);
        QCOMPARE(f.grid()->height() - gridBefore.height(), 600 - 337);
        auto* totals = f.form->findChild<QLabel*>(QStringLiteral("L_Totals"));
        QCOMPARE(totals->geometry().right(), 1500 - 16 - 1);
        f.click("Btn_Cancel");
        f.show();
        QCOMPARE(f.form->size(), QSize(1500, 600));
    }

    void stepOpensTheEditor()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        QVERIFY(folder.mkpath(QStringLiteral("PROJECTS/P1")));
        w.state().project.open(w.state().folders.layout.projectsFolder(), "P1");
        bool shown = false;
        test::whenModalShown([&](QWidget* dlg) {
            shown = dlg->objectName() == QStringLiteral("TFEtherNetIP_Master_Access");
            QTest::mouseClick(dlg->findChild<QToolButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        });
        QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Btn_EtherNetIP_Access")), Qt::LeftButton);
        QVERIFY(shown);
        QVERIFY(prompt.messages.isEmpty());
        QVERIFY(QFile::exists(qs(w.state().project.paths.rulesFile())));
    }

    void screenshotWithRows()
    {
        Fixture f;
        f.writeParGen("244", "64");
        RulesTable rules;
        rules[0] = goodRule("192.168.10.21", "32", "16");
        rules[0].texts[Attr_EnableElectronicKey] = "Y";
        rules[0].texts[Attr_ElectronicKey] = "0x01, 0x00, 0x0C, 0x00, 0x2A, 0x00, 0x01, 0x02";
        rules[1] = goodRule("192.168.10.22", "24", "8");
        rules[1].texts[Attr_Time_Poll] = "0";
        rules[2] = goodRule("192.168.10.23", "16", "4");
        rules[2].texts[Attr_Dim_Header_O_T] = "4";
        rules[2].texts[Attr_EnableDataSegment] = "Y";
        rules[2].texts[Attr_DataSegment] = "0x01,0x00,0x10";
        f.writeRules(rules);
        f.show();
        // Row 4 is left blank while row 5 is typed: row 5 would not be saved, and the band says so.
        f.rules()[4] = goodRule("192.168.10.25", "8", "8");
        f.rules()[4].texts[Attr_ElectronicKey] = "0x01, 0x00, 0x0C, 0x00, 0x2A, 0x00, 0x01, 0x02";
        f.model()->refreshAll();
        f.select(4, 2);
        test::screenshot(f.form.get(), QStringLiteral("TFEtherNetIP_Master_Access"));
        f.grid()->scrollTo(f.cell(1, 19));
        test::screenshot(f.form.get(), QStringLiteral("TFEtherNetIP_Master_Access_right"));
        QCOMPARE(
            f.totals(),
            QStringLiteral("Row 4 has no IP Address: the rows after it are not saved or counted\nIn (adapters "
                           "\u2192 PROFIBUS master) 72 / 64 \u00B7 Out (PROFIBUS master \u2192 adapters) 28 / 244"));
    }
};

QTEST_MAIN(TestTFEtherNetIP_Master_Access)
#include "test_TFEtherNetIP_Master_Access.moc"
