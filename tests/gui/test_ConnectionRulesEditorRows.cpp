// The connection rules editor, the row commands: delete, insert, copy and paste of rows and of blocks of cells.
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
using qx::gui::test::TestProgramFolder;
using Fixture = qx::gui::test::RulesEditorFixture;

class TestConnectionRulesEditorRows : public QObject
{
    Q_OBJECT

private slots:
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
                 QStringList{f.text(TextId::RulesAskDeleteRow) + QLatin1Char('1')});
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
        f.state.session.copiedRow = {"left", "over"}; // from another grid, earlier
        f.show();

        f.select(3);
        f.click("Btn_PasteRow");
        QCOMPARE(f.prompt.errors(), QStringList{test::builtInText(TextId::ErrorPasteNothingCopied)});

        f.select(1);
        f.click("Btn_CopyRow");
        QCOMPARE(f.state.session.copiedRow.size(), size_t(19));
        f.state.session.copiedRow.push_back("x"); // as if another grid had copied meanwhile
        f.prompt.clear();
        f.select(3);
        f.click("Btn_PasteRow");
        QCOMPARE(f.prompt.errors(), QStringList{test::builtInText(TextId::ErrorPasteWrongColumns)});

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
                 QStringList{test::builtInText(TextId::AskOverwriteRow)});
        QCOMPARE(f.text(2, 2), QStringLiteral("10.0.0.2"));
        f.prompt.answers.enqueue(true);
        f.click("Btn_PasteRow");
        QCOMPARE(f.text(2, 2), QStringLiteral("10.0.0.1"));
        QCOMPARE(f.descriptions(), QStringLiteral("d1 d2 - - - - - - - -"));
        QCOMPARE(f.state.session.copiedRow.size(), size_t(19));
    }

    // Ctrl+C puts the selected cells on the clipboard as tab-separated lines, Ctrl+V writes such
    // a block at the current cell, and the live check tints what it refuses.
    void copyAndPasteBlocksOfCells()
    {
        Fixture f;
        RulesTable rules;
        rules[0] = goodRule("10.0.0.1");
        rules[1] = goodRule("10.0.0.2", "20");
        rules[1].texts[AttrEnable] = "N";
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
};

QTEST_MAIN(TestConnectionRulesEditorRows)
#include "test_ConnectionRulesEditorRows.moc"
