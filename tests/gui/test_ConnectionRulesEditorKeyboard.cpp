// The connection rules editor, the grid's keyboard and mouse: Enter jumps, the frozen first column, Tab, the data
// segment editor's openings, drop-downs, check boxes, title double clicks.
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

class TestConnectionRulesEditorKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void enterJumpsWithThePreference()
    {
        Fixture f;
        f.show();
        QTableView* grid = f.grid();
        grid->setFocus();
        f.select(1, 19);
        QTest::keyClick(grid, Qt::Key_Return);
        QCOMPARE(grid->currentIndex(), f.cell(1, 19)); // preference off

        f.state.preferences.enableJumpFieldTables = true;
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
        f.state.preferences.enableJumpFieldTables = true;
        f.show();
        QTableView* grid = f.grid();
        grid->setFocus();
        f.select(1, 3);
        QTest::keyClick(grid, Qt::Key_5);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        test::drainEvents();
        QCOMPARE(f.text(1, 3), QStringLiteral("5"));
        QCOMPARE(grid->currentIndex(), f.cell(1, 4));
        QCOMPARE(openEditors(grid), 0);
        // The next cell is edited the same way: typing goes into the new cell.
        QTest::keyClick(grid, Qt::Key_7);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Enter, Qt::KeypadModifier);
        test::drainEvents();
        QCOMPARE(f.text(1, 4), QStringLiteral("7"));
        QCOMPARE(grid->currentIndex(), f.cell(1, 5));
        // The header code drop-down.
        f.select(1, 12);
        grid->edit(f.cell(1, 12));
        auto* combo = grid->findChild<QComboBox*>(QStringLiteral("CB_Dim_Header"));
        QVERIFY(combo);
        QTest::keyClicks(combo->lineEdit(), QStringLiteral("3"));
        QTest::keyClick(combo->lineEdit(), Qt::Key_Return);
        test::drainEvents();
        QCOMPARE(f.text(1, 12), QStringLiteral("3"));
        QCOMPARE(grid->currentIndex(), f.cell(1, 13));
        // Without an editor as well.
        QTest::keyClick(grid, Qt::Key_Return);
        test::drainEvents();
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
                shown += qobject_cast<DataSegmentEditor*>(dlg) && dlg->parent() == f.form.get() ? 1 : 0;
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
            shown += qobject_cast<DataSegmentEditor*>(dlg) && dlg->parent() == f.form.get() ? 1 : 0;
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
        f.state.preferences.doubleClickAutoSize = true;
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
};

QTEST_MAIN(TestConnectionRulesEditorKeyboard)
#include "test_ConnectionRulesEditorKeyboard.moc"
