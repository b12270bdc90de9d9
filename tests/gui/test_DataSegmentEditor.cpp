// The data segment editor: values typed and checked, enumerations picked, padding read-only,
// OK and Cancel, the window without members.
#include "common/RealText.h"
#include "eip/EdsAssembly.h"
#include "gui/app/MainWindow.h"
#include "gui/common/ProgramState.h"
#include "gui/eip/DataSegModel.h"
#include "gui/eip/DataSegmentEditor.h"
#include "gui/eip/RulesTableModel.h"

#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QBrush>
#include <QComboBox>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <clocale>

using namespace qx::gui;
using qx::TextId;
using qx::gui::test::RecordingPrompt;

namespace
{

// Finds a button by its object name; the result is null if the window has no such button.
QToolButton* button(QWidget* w, const char* name)
{
    return w->findChild<QToolButton*>(QLatin1String(name));
}

// Four members: an integer 0..1000, 12 bits of padding, an enumeration, a REAL 0..100.
qx::ConfigDescription description()
{
    qx::ConfigDescription tc;
    tc.FileName = "dev.eds";
    // The members' sizes add up to this: 2 bytes for the integer, 1 for the padding, 1 for the
    // enumeration and 4 for the REAL.
    tc.Size = "8";
    tc.Format = "Assem5";
    qx::ConfigMember speed;
    speed.ParamName = "Param1";
    speed.Name = "Speed";
    speed.DataType = 0xC7;
    speed.DataSizeByte = 2;
    speed.Max = 1000;
    speed.Default = speed.Value = 500;
    qx::ConfigMember pad;
    pad.BitSize = "12";
    pad.Empty = true;
    pad.DataSizeByte = 1;
    qx::ConfigMember mode;
    mode.ParamName = "Param2";
    mode.Name = "Mode";
    mode.DataType = 0xC6;
    mode.DataSizeByte = 1;
    mode.Max = 9;
    mode.Default = 0;
    // With no entry to name it, the value cell stays blank, and the 5 is seen only in the integer
    // column.
    mode.Value = 5; // matches no entry
    mode.Enum = true;
    // "On" stands for both 1 and 3, so the text alone cannot tell the two entries apart. The texts
    // in EnumString follow the same order.
    mode.ListEnum = {{0, "Off"}, {1, "On"}, {2, "Auto"}, {3, "On"}};
    mode.EnumString = {"Off", "On", "Auto", "On"};
    qx::ConfigMember gain;
    gain.ParamName = "Param3";
    gain.Name = "Gain";
    gain.DataType = 202;
    gain.DataSizeByte = 4;
    // A REAL has limits, default and value in fields of its own; the integer fields of this member
    // keep their initial values.
    gain.MaxReal = 100;
    gain.DefaultReal = gain.ValueReal = 1.5;
    tc.ListParamObject = {speed, pad, mode, gain};
    return tc;
}

// The grid's open editor of the given kind (closed editors wait hidden for their deletion).
template <typename T> T* openEditor(QTableView* grid)
{
    // Item views create their editors as children of the viewport, so the search starts there. The
    // result is null when no editor of this kind is open.
    for (T* e : grid->viewport()->findChildren<T*>())
        if (e->isVisible())
            return e;
    return nullptr;
}

// A dialog that the keys under test did not close ends after a moment with `result`, so that
// the test fails instead of waiting.
void closeIfStillOpen(QWidget* w, int result = QDialog::Rejected)
{
    // The window is the timer's context object, so nothing is called once it has been destroyed.
    // The caller passes the result its test does not expect: a test waiting for OK leaves it at
    // Rejected, one waiting for Cancel passes Accepted.
    QTimer::singleShot(500, w, [w, result] {
        if (w->isVisible())
            static_cast<QDialog*>(w)->done(result);
    });
}

QStringList column(QAbstractItemModel* m, int c)
{
    // Collects the displayed texts of one column from top to bottom, so a whole column can be
    // compared with a list.
    QStringList r;
    for (int row = 0; row < m->rowCount(); ++row)
        r << m->index(row, c).data().toString();
    return r;
}

// Types text into the value cell of row through the grid's own editor and confirms it.
void typeValue(QTableView* grid, int row, const QString& text)
{
    const QModelIndex cell = grid->model()->index(row, DataSegModel::kValueColumn);
    grid->setCurrentIndex(grid->model()->index(row, 0)); // leaves any open editor
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    // Without an editor nothing is typed, and the caller notices it by the unchanged value.
    auto* editor = openEditor<QLineEdit>(grid);
    if (!editor)
        return;
    // The typed text has to replace the old one; otherwise typing 700 could give a mix with the
    // 500 already there.
    editor->selectAll();
    QTest::keyClicks(editor, text);
    // Return commits the text to the model, which the callers read or confirm with OK right
    // afterwards.
    QTest::keyClick(editor, Qt::Key_Return);
}

// Picks entry `item` of the drop-down of row; the pick is taken over at once.
bool pickEnum(QTableView* grid, int row, int item)
{
    const QModelIndex cell = grid->model()->index(row, DataSegModel::kValueColumn);
    grid->setCurrentIndex(grid->model()->index(row, 0)); // leaves any open editor
    grid->setCurrentIndex(cell);
    grid->edit(cell);
    auto* combo = openEditor<QComboBox>(grid);
    // The name makes sure that this is the drop-down for enumerations and not some other combo
    // box.
    if (!combo || combo->objectName() != QStringLiteral("EnumCombo"))
        return false;
    // Picked with the mouse in the open list, as the user does it.
    combo->showPopup();
    QAbstractItemView* list = combo->view();
    // The row's rectangle is asked from the open list itself, so the click lands on the wanted
    // entry wherever the popup stands.
    const QRect at = list->visualRect(list->model()->index(item, 0));
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at.center());
    // A list that has closed shows that the click was taken as a pick.
    return !list->isVisible();
}

} // namespace

// The dialog's run() blocks until the window closes, so each test first registers a callback with
// whenModalShown() that works in the open window and ends by pressing OK or Cancel. What the
// callback sees is copied into local variables and mostly compared after run() has returned,
// because a failing check inside the callback would leave only the callback and not the test.
// run() gives the changed description after OK and an empty optional after Cancel. The texts in
// m_state are shared by the tests, so a test that changes them has to put them back.
class TestDataSegmentEditor : public QObject
{
    Q_OBJECT

    ProgramState m_state;

private slots:
    void initTestCase()
    {
        // Runs once before the other tests and fills the shared text table that their dialogs
        // read.
        m_state.texts.textTable.defaultTexts();
        // The comma locale run: both the C library (set by QApplication) and the system's number
        // format must really use the separator asked for, or the run shows nothing.
        const QByteArray wanted = qgetenv("QX_TEST_DECIMAL_POINT");
        // Without the variable there is nothing to compare, and the tests run with whatever
        // separator the system has.
        if (!wanted.isEmpty()) {
            QCOMPARE(QByteArray(std::localeconv()->decimal_point), wanted);
            QCOMPARE(QLocale::system().decimalPoint(), QString::fromLatin1(wanted));
        }
    }

    void showsTheMembers()
    {
        RecordingPrompt prompt;
        DataSegmentEditor dlg(m_state.texts, prompt);
        auto* grid = dlg.findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
        // Attached while the grid is still empty, so the tester also watches the model being
        // filled by run().
        QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList values, enumValues, mins, names;
        Qt::ItemFlags padFlags, speedFlags, nameFlags;
        QVariant tint, padTint;
        test::whenModalShown([&](QWidget* w) {
            auto* m = grid->model();
            values = column(m, 4);
            enumValues = column(m, 8);
            mins = column(m, 6);
            names = column(m, 1);
            padFlags = m->flags(m->index(1, 4));
            speedFlags = m->flags(m->index(0, 4));
            nameFlags = m->flags(m->index(0, 1));
            tint = m->index(0, 4).data(Qt::BackgroundRole);
            padTint = m->index(1, 4).data(Qt::BackgroundRole);
            // The callback has to close the window, or run() would never return.
            QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton);
        });
        const std::optional<qx::ConfigDescription> changed = dlg.run(description());
        QVERIFY(!changed);
        // The enumeration's 5 has no entry, so its value cell is blank, while the padding shows 0.
        // The next check finds the 5 in the integer column, which is blank for members that are no
        // enumeration.
        QCOMPARE(values, (QStringList{QStringLiteral("500"), QStringLiteral("0"), QString(), QStringLiteral("1.5")}));
        QCOMPARE(enumValues, (QStringList{QString(), QString(), QStringLiteral("5"), QString()}));
        QCOMPARE(mins,
                 (QStringList{QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0"), QStringLiteral("0")}));
        QCOMPARE(names[3], QStringLiteral("Gain"));
        QVERIFY(speedFlags & Qt::ItemIsEditable);
        QVERIFY(!(padFlags & Qt::ItemIsEditable));
        QVERIFY(!(nameFlags & Qt::ItemIsEditable));
        QCOMPARE(tint.value<QBrush>().color(), QColor(224, 250, 254));
        // The tint marks cells that can be edited, so the padding has none.
        QVERIFY(!padTint.isValid());
        QVERIFY(prompt.messages.isEmpty());
    }

    // A key typed right after a click on the current value cell goes into the cell's editor.
    void aKeyRightAfterAClickIsKept()
    {
        RecordingPrompt prompt;
        DataSegmentEditor dlg(m_state.texts, prompt);
        auto* grid = dlg.findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
        QString typed;
        test::whenModalShown([&](QWidget* w) {
            const QModelIndex cell = grid->model()->index(0, DataSegModel::kValueColumn);
            // The cell is made current first because a click on the current cell can start editing
            // after a delay, and that delayed start is what could get in the way of the key.
            grid->setCurrentIndex(cell);
            const QPoint at = grid->visualRect(cell).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, at);
            QTest::keyClick(grid, Qt::Key_7);
            // Waits well past the double-click interval, so a delayed edit would have happened by
            // now and any harm to the typed text would show.
            QTest::qWait(2 * QApplication::doubleClickInterval());
            if (auto* editor = openEditor<QLineEdit>(grid))
                typed = editor->text();
            QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton);
        });
        dlg.run(description());
        // Just the typed key: not the old 500, and not empty, which would mean that no editor was
        // open.
        QCOMPARE(typed, QStringLiteral("7"));
    }

    // Ctrl+Return is OK (with the value still in its editor), Enter presses a focused button,
    // Ctrl+Tab leaves the grid.
    void okAndButtonsByKeyboard()
    {
        RecordingPrompt prompt;
        DataSegmentEditor dlg(m_state.texts, prompt);
        auto* grid = dlg.findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
        QWidget* afterCtrlTab = nullptr;
        test::whenModalShown([&](QWidget* w) {
            // Keyboard focus needs an active window; without one QApplication::focusWidget()
            // returns null and the keys below would have no receiver.
            w->activateWindow();
            (void)QTest::qWaitForWindowActive(w);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
            afterCtrlTab = QApplication::focusWidget();
            grid->setFocus();
            grid->setCurrentIndex(grid->model()->index(0, DataSegModel::kValueColumn));
            QTest::keyClick(grid, Qt::Key_4); // opens the editor; the next keys go to it
            // The first key opened the editor and was typed into it, and the focus moved there.
            // The following keys therefore go to the focused widget instead of the grid.
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_2);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return, Qt::ControlModifier);
            closeIfStillOpen(w);
        });
        const std::optional<qx::ConfigDescription> changed = dlg.run(description());
        QVERIFY(changed);
        QCOMPARE(afterCtrlTab, button(&dlg, "Btn_OK"));
        // The text was still in the open editor when Ctrl+Return was pressed. Had OK not committed
        // it first, the value would be the old 500.
        QCOMPARE(changed->ListParamObject[0].Value, 42);

        test::whenModalShown([&](QWidget* w) {
            button(w, "Btn_Cancel")->setFocus();
            // Enter on the number pad is a key of its own, different from Return. It has to press
            // the focused Cancel button and not act as OK.
            QTest::keyClick(button(w, "Btn_Cancel"), Qt::Key_Enter, Qt::KeypadModifier);
            closeIfStillOpen(w, QDialog::Accepted);
        });
        const std::optional<qx::ConfigDescription> cancelled = dlg.run(description());
        QVERIFY(!cancelled);
    }

    // A cell whose text is cut shows the whole text as hint; one that fits shows none.
    void cutCellsShowTheirWholeText()
    {
        RecordingPrompt prompt;
        DataSegmentEditor dlg(m_state.texts, prompt);
        auto* grid = dlg.findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
        qx::ConfigDescription tc = description();
        const QString longName = QStringLiteral("Output filter time constant of channel 3");
        tc.ListParamObject[0].Name = longName.toStdString();
        QStringList tips;
        int nameWidth = 0;
        test::whenModalShown([&](QWidget* w) {
            // The name takes the width it needs; narrowed by the user, it is cut and shows its
            // whole text as hint.
            nameWidth = grid->columnWidth(1);
            // Four hints are gathered, row 2 and then row 0 at each width. Only the last
            // combination, the long name at 100 pixels, is cut, so no hint shown earlier can be
            // mistaken for a later one.
            for (int width : {nameWidth, 100}) {
                grid->setColumnWidth(1, width);
                for (int row : {2, 0}) {
                    QToolTip::hideText();
                    const QPoint pos = grid->visualRect(grid->model()->index(row, 1)).center();
                    // The view answers hint requests that arrive at its viewport, so the event is
                    // sent there with the position in the viewport's own coordinates and on the
                    // screen.
                    QHelpEvent help(QEvent::ToolTip, pos, grid->viewport()->mapToGlobal(pos));
                    QApplication::sendEvent(grid->viewport(), &help);
                    tips << (QToolTip::isVisible() ? QToolTip::text() : QString());
                }
            }
            QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton);
        });
        dlg.run(tc);
        // The automatic width must exceed the bare text width, since a cell also needs some margin
        // around its text.
        QVERIFY(nameWidth > QFontMetrics(grid->font()).horizontalAdvance(longName));
        QCOMPARE(tips, (QStringList{QString(), QString(), QString(), longName}));
    }

    // A value OK would refuse is tinted while it stands in the cell, as the connection editor
    // tints a refused cell, with OK's message as its hint; the types show by name, the units of
    // the EDS beside the value.
    void outOfRangeValuesAreTintedAndTypesAndUnitsNamed()
    {
        RecordingPrompt prompt;
        DataSegmentEditor dlg(m_state.texts, prompt);
        auto* grid = dlg.findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
        qx::ConfigDescription tc = description();
        tc.ListParamObject[0].Units = "rpm";
        QStringList types, tips;
        QList<QColor> tints;
        QString unitsTitle, speedUnits, typeHint;
        bool unitsShown = false;
        int unitsBesideValue = -1;
        test::whenModalShown([&](QWidget* w) {
            auto* m = grid->model();
            types = column(m, DataSegModel::kDataTypeColumn);
            typeHint = m->index(0, DataSegModel::kDataTypeColumn).data(Qt::ToolTipRole).toString();
            unitsShown = !grid->isColumnHidden(DataSegModel::kUnitsColumn);
            unitsTitle = m->headerData(DataSegModel::kUnitsColumn, Qt::Horizontal).toString();
            speedUnits = m->index(0, DataSegModel::kUnitsColumn).data().toString();
            // Visual positions are compared because the header can show columns in another order
            // than the model numbers them. A difference of 1 puts the units directly to the right
            // of the value.
            unitsBesideValue = grid->horizontalHeader()->visualIndex(DataSegModel::kUnitsColumn) -
                               grid->horizontalHeader()->visualIndex(DataSegModel::kValueColumn);
            auto look = [&](int row) {
                const QModelIndex cell = m->index(row, DataSegModel::kValueColumn);
                tints << cell.data(Qt::BackgroundRole).value<QBrush>().color();
                tips << cell.data(Qt::ToolTipRole).toString();
            };
            // As the cell editor hands a typed text to the model.
            auto type = [&](int row, const char* text) {
                m->setData(m->index(row, DataSegModel::kValueColumn), QString::fromLatin1(text), Qt::EditRole);
            };
            // Traces one cell from good to refused and back: 500 is within 0 to 1000, 1001 is not,
            // and 0x10 is read as 16 and clears the tint. In between, 100.5 breaks the REAL's
            // upper limit of 100.
            look(0);
            type(0, "1001");
            look(0);
            type(3, "100.5");
            look(3);
            type(0, "0x10");
            look(0);
            QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton);
        });
        dlg.run(tc);
        // A known type code shows its name, with the code itself in the hint as hexadecimal and
        // decimal. The padding has no type and shows the plain 0.
        QCOMPARE(types, (QStringList{QStringLiteral("UINT"), QStringLiteral("0"), QStringLiteral("USINT"),
                                     QStringLiteral("REAL")}));
        QCOMPARE(typeHint, QStringLiteral("0xC7 (199)"));
        QVERIFY(unitsShown);
        QCOMPARE(unitsTitle, QStringLiteral("Units"));
        QCOMPARE(speedUnits, QStringLiteral("rpm"));
        QCOMPARE(unitsBesideValue, 1);
        QCOMPARE(tints, (QList<QColor>{DataSegModel::kEditableTint, DataSegModel::kFaultTint, DataSegModel::kFaultTint,
                                       DataSegModel::kEditableTint}));
        // The message prints REAL limits with two decimals and the separator in force, so the
        // expected text depends on the locale of the run.
        const QString realLimits = qx::systemDecimalSeparator(m_state.texts.decimalSeparator) == ','
                                       ? QStringLiteral("0,00 and 100,00")
                                       : QStringLiteral("0.00 and 100.00");
        // The message counts members from 1 with the padding included, so grid row 3 is "Param
        // Number 4".
        QCOMPARE(tips,
                 (QStringList{QString(), QStringLiteral("Param Number 1. The Value must be between 0 and 1000"),
                              QStringLiteral("Param Number 4. The Value must be between ") + realLimits, QString()}));
        QVERIFY(prompt.messages.isEmpty());
        // The two editors define the fault colour separately; this keeps them equal.
        QCOMPARE(QColor(DataSegModel::kFaultTint), QColor(RulesTableModel::kFaultColour));

        // Without units the column stays away.
        test::whenModalShown([&](QWidget* w) {
            unitsShown = !grid->isColumnHidden(DataSegModel::kUnitsColumn);
            QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton);
        });
        // The same dialog runs again with a description that has no units, so the column's
        // visibility has to be decided anew for each run.
        dlg.run(description());
        QVERIFY(!unitsShown);
    }

    void valuesOutOfRangeKeepTheWindowOpen()
    {
        // One refused entry: where it is typed, what is typed and the message OK must give. A text
        // that is no number, such as "ten", gets the same message as a number out of range.
        struct Case
        {
            int row;
            QString text;
            QString message;
        } cases[] = {
            {0, QStringLiteral("1001"), QStringLiteral("Param Number 1. The Value must be between 0 and 1000")},
            {0, QStringLiteral("ten"), QStringLiteral("Param Number 1. The Value must be between 0 and 1000")},
            {3, QStringLiteral("100.5"), QStringLiteral("Param Number 4. The Value must be between 0.00 and 100.00")},
        };
        for (const Case& c : cases) {
            // A new prompt and dialog for each case, so the recorded errors belong to this case
            // alone.
            RecordingPrompt prompt;
            DataSegmentEditor dlg(m_state.texts, prompt);
            auto* grid = dlg.findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
            bool openAfterOk = false;
            QString typed;
            test::whenModalShown([&](QWidget* w) {
                typeValue(grid, c.row, c.text);
                QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
                // Read straight after the click on OK: a window that is still visible means the
                // value was refused.
                openAfterOk = w->isVisible();
                typed = grid->model()->index(c.row, 4).data().toString();
                QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton);
            });
            // The refused OK hands nothing back.
            QVERIFY(!dlg.run(description()));
            QVERIFY(openAfterOk);
            QCOMPARE(typed, c.text); // the typed text stays
            QCOMPARE(prompt.errors(), QStringList{c.message});
        }
    }

    void valuesAndEnumerationTakenOnOk()
    {
        RecordingPrompt prompt;
        // Set before the dialog opens, so the comma is in force when the values are first shown.
        m_state.texts.decimalSeparator = ',';
        DataSegmentEditor dlg(m_state.texts, prompt);
        auto* grid = dlg.findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
        const qx::ConfigDescription original = description();
        bool picked = false, pickedAgain = false;
        QString enumText, enumValue, realShown;
        test::whenModalShown([&](QWidget* w) {
            realShown = grid->model()->index(3, 4).data().toString();
            typeValue(grid, 0, QStringLiteral("0x10"));
            picked = pickEnum(grid, 2, 2);
            // Both cells are read before the second pick replaces them: entry 2 is "Auto", and its
            // value 2 appears in the integer column.
            enumText = grid->model()->index(2, 4).data().toString();
            enumValue = grid->model()->index(2, 8).data().toString();
            // Two entries read "On": picking the second gives the first entry's value.
            pickedAgain = pickEnum(grid, 2, 3);
            typeValue(grid, 3, QStringLiteral("2.25"));
            QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
        });
        const std::optional<qx::ConfigDescription> changed = dlg.run(original);
        QVERIFY(changed);
        // The texts are shared with the tests that follow, so the point is put back as separator.
        m_state.texts.decimalSeparator = '.';
        QVERIFY(picked && pickedAgain);
        QCOMPARE(realShown, QStringLiteral("1,5")); // the system's number format
        QCOMPARE(enumText, QStringLiteral("Auto"));
        QCOMPARE(enumValue, QStringLiteral("2"));
        QVERIFY(prompt.messages.isEmpty());
        const qx::ConfigDescription& tc = *changed;
        QCOMPARE(tc.ListParamObject[0].Value, 16);
        // The last pick was entry 3, which reads "On"; the value is looked up by that text, and
        // the first match is entry 1.
        QCOMPARE(tc.ListParamObject[2].Value, 1);
        QCOMPARE(tc.ListParamObject[3].ValueReal, 2.25); // "." typed on a "," system
        // Each value is stored low byte first: 16 gives 0x10,0x00, the padding 0x00 and the
        // enumeration 0x01. The REAL 2.25 is 0x40100000 and ends the string as
        // 0x00,0x00,0x10,0x40.
        QCOMPARE(qx::configStrData(tc), std::string("0x10,0x00,0x00,0x01,0x00,0x00,0x10,0x40"));
        // The copy shares nothing with the original.
        QCOMPARE(original.ListParamObject[0].Value, 500);
        QCOMPARE(original.ListParamObject[2].Value, 5);
    }

    void restoringAMinimisedWindowKeepsTheTypedValues()
    {
        RecordingPrompt prompt;
        DataSegmentEditor dlg(m_state.texts, prompt);
        auto* grid = dlg.findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
        test::whenModalShown([&](QWidget* w) {
            typeValue(grid, 0, QStringLiteral("700"));
            // Restoring shows the window again. If that filled the grid anew from the description,
            // the typed 700 would turn back into 500.
            QVERIFY(test::minimiseAndRestore(w));
            test::screenshot(w, QStringLiteral("review-TFEtherNetIP_Data_Seg"));
            QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
        });
        const std::optional<qx::ConfigDescription> changed = dlg.run(description());
        QVERIFY(changed);
        QCOMPARE(changed->ListParamObject[0].Value, 700);
    }

    void modelOfAnEnumeratedReal()
    {
        // The value column of a real shows the real, the drop-down still offers the entries.
        qx::ConfigDescription tc = description();
        tc.ListParamObject[3].Enum = true;
        tc.ListParamObject[3].ListEnum = {{0, "Low"}};
        tc.ListParamObject[3].EnumString = {"Low"};
        DataSegModel model;
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        // The model is given the address of the description, which is declared before it and so
        // outlives it.
        model.reset(&tc, '.');
        QCOMPARE(model.index(3, 4).data().toString(), QStringLiteral("1.5"));
        // Now that the member counts as an enumeration, the integer column shows its integer
        // value, which was never set and is 0. Without the flag that cell is blank.
        QCOMPARE(model.index(3, 8).data().toString(), QStringLiteral("0"));
        // The texts come in member order, with an empty one for the enumeration whose 5 matches no
        // entry.
        QCOMPARE(model.valueTexts(), (std::vector<std::string>{"500", "0", "", "1.5"}));
        QVERIFY(!model.setData(model.index(1, 4), QStringLiteral("3"))); // padding
        QVERIFY(!model.setData(model.index(0, 5), QStringLiteral("3"))); // limits are shown only
        model.reset(nullptr, '.');
        // Without a description the model still has one row, the same single row the dialog shows
        // for a description without members.
        QCOMPARE(model.rowCount(), 1);
    }

    void paddingCannotBeEdited()
    {
        RecordingPrompt prompt;
        DataSegmentEditor dlg(m_state.texts, prompt);
        auto* grid = dlg.findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
        // Starts as true so that the test fails if the callback never runs.
        bool editorOpened = true;
        test::whenModalShown([&](QWidget* w) {
            const QModelIndex cell = grid->model()->index(1, 4);
            grid->setCurrentIndex(cell);
            // A double click would open the editor of an editable cell; on the padding it must
            // not.
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            editorOpened = openEditor<QLineEdit>(grid) != nullptr;
            QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
        });
        const std::optional<qx::ConfigDescription> changed = dlg.run(description());
        // OK still passes: the padding is not held against the limits in a way that would refuse
        // it.
        QVERIFY(changed);
        QVERIFY(!editorOpened);
        QVERIFY(changed->ListParamObject[1].Empty);
    }

    void withoutMembersOkPasses()
    {
        RecordingPrompt prompt;
        DataSegmentEditor dlg(m_state.texts, prompt);
        auto* grid = dlg.findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
        qx::ConfigDescription empty;
        empty.Size = "2";
        int rows = 0;
        QStringList cells;
        bool anyEditable = false;
        test::whenModalShown([&](QWidget* w) {
            rows = grid->model()->rowCount();
            for (int c = 0; c < 9; ++c) {
                cells << grid->model()->index(0, c).data().toString();
                // Gathers the flag over the row, so one editable cell is enough to fail the test.
                anyEditable |= bool(grid->model()->flags(grid->model()->index(0, c)) & Qt::ItemIsEditable);
            }
            QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
        });
        const std::optional<qx::ConfigDescription> changed = dlg.run(empty);
        QVERIFY(changed);
        QCOMPARE(rows, 1);
        // Joined together the cells give an empty text only if each of them is empty.
        QCOMPARE(cells.join(QString()), QString());
        QVERIFY(!anyEditable);
        QVERIFY(prompt.messages.isEmpty());
    }

    void messagesInTheSystemNumberFormat()
    {
        // An editor with the main window's texts, which take the decimal separator from the
        // system's regional settings; the C library's locale must change nothing.
        const bool comma = QLocale::system().decimalPoint() == QStringLiteral(",");
        test::TestProgramFolder folder;
        RecordingPrompt prompt;
        // The main window is created first because the editor uses its texts, with the separator
        // it has set there.
        MainWindow main(folder.path(), prompt);
        DataSegmentEditor editor(main.state().texts, prompt, &main);
        DataSegmentEditor* dlg = &editor;
        auto* grid = dlg->findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
        qx::ConfigDescription tc = description();
        // A copy of the REAL member with wider limits, large enough for the messages to need
        // thousands separators.
        qx::ConfigMember wide = tc.ListParamObject[3];
        wide.Name = "Wide";
        wide.MinReal = -1234.5;
        wide.MaxReal = 1234567.891;
        tc.ListParamObject.push_back(wide);
        QString shown, shownMin, shownMax;
        QStringList errors;
        test::whenModalShown([&](QWidget* w) {
            shown = grid->model()->index(3, 4).data().toString();
            shownMin = grid->model()->index(4, 6).data().toString();
            shownMax = grid->model()->index(4, 7).data().toString();
            typeValue(grid, 3, QStringLiteral("100.5"));
            // 100.5 is above 100, so this OK is refused and the window stays open for the next
            // entries.
            QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
            // The comma is accepted as decimal sign in both kinds of run, and 100 is allowed
            // because the limits themselves belong to the range. 2E7 is 20000000 and exceeds the
            // other member's maximum, so the second OK is refused for that member alone.
            typeValue(grid, 3, QStringLiteral("100,0"));
            typeValue(grid, 4, QStringLiteral("2E7"));
            QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
            // Copied before the last OK, when exactly the two refusals have been recorded.
            errors = prompt.errors();
            // Equal to the minimum and therefore accepted, which lets the final OK close the
            // window.
            typeValue(grid, 4, QStringLiteral("-1234,5"));
            QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
        });
        const std::optional<qx::ConfigDescription> changed = dlg->run(tc);
        QVERIFY(changed);
        if (comma) {
            QCOMPARE(shown, QStringLiteral("1,5"));
            // Cells show the limits with all their digits and no grouping, while the messages
            // group the thousands and round to two decimals: 1234567.891 becomes 1.234.567,89 here
            // and 1,234,567.89 in the other branch.
            QCOMPARE(shownMin + u' ' + shownMax, QStringLiteral("-1234,5 1234567,891"));
            QCOMPARE(errors, (QStringList{QStringLiteral("Param Number 4. The Value must be between 0,00 and 100,00"),
                                          QStringLiteral("Param Number 5. The Value must be between -1.234,50 and "
                                                         "1.234.567,89")}));
        } else {
            QCOMPARE(shown, QStringLiteral("1.5"));
            QCOMPARE(shownMin + u' ' + shownMax, QStringLiteral("-1234.5 1234567.891"));
            QCOMPARE(errors, (QStringList{QStringLiteral("Param Number 4. The Value must be between 0.00 and 100.00"),
                                          QStringLiteral("Param Number 5. The Value must be between -1,234.50 and "
                                                         "1,234,567.89")}));
        }
        QCOMPARE(changed->ListParamObject[3].ValueReal, 100.0);
        QCOMPARE(changed->ListParamObject[4].ValueReal, -1234.5);
    }

    void textsAndLanguageSwitch()
    {
        test::TestProgramFolder folder;
        RecordingPrompt prompt;
        MainWindow main(folder.path(), prompt);
        DataSegmentEditor editor(main.state().texts, prompt, &main);
        DataSegmentEditor* dlg = &editor;
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), test::builtInText(TextId::DataSegCaption));
        QCOMPARE(button(dlg, "Btn_Cancel")->toolTip(), test::builtInText(TextId::DataSegCancelHint));
        auto* grid = dlg->findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
        QCOMPARE(grid->model()->headerData(8, Qt::Horizontal).toString(),
                 test::builtInText(TextId::DataSegColumnValueInt));
        main.state().texts.textTable.setText(2414, "Wert (int)");
        main.state().texts.textTable.setText(2402, "Ja");
        // The switch is made on the main window alone. The editor, created with it as parent, has
        // to take over the new texts although it has not been shown.
        main.changeLanguage();
        QCOMPARE(grid->model()->headerData(8, Qt::Horizontal).toString(), QStringLiteral("Wert (int)"));
        QCOMPARE(button(dlg, "Btn_OK")->text(), QStringLiteral("Ja"));
    }

    void screenshotWithARealFile()
    {
        RecordingPrompt prompt;
        DataSegmentEditor dlg(m_state.texts, prompt);
        qx::ConfigDescription tc;
        tc.FileName = std::string(QX_TEST_FIXTURES) + "/eds/EIPStackGroup__OpENer__opener_sample_app.eds";
        tc.Format = "Assem151";
        tc.Size = "10";
        // Reads the EDS file named in the description and fills in its members, which is why the
        // file, the assembly and the size are set first.
        qx::decodeTargetConf(tc, '.');
        // A second description with an enumeration and a real beside it.
        for (const qx::ConfigMember& m : description().ListParamObject)
            tc.ListParamObject.push_back(m);
        QSize size;
        test::whenModalShown([&](QWidget* w) {
            size = w->size();
            auto* grid = w->findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
            // The members added by hand come last, so the grid is scrolled down before one of them
            // is picked and the picture taken.
            grid->scrollToBottom();
            pickEnum(grid, 12, 1);
            test::screenshot(w, QStringLiteral("TFEtherNetIP_Data_Seg"));
            QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton);
        });
        dlg.run(tc);
        // The size was read before anything was changed in the window, so it is the size the
        // editor opens with.
        QCOMPARE(size, QSize(800, 337));
    }
};

QTEST_MAIN(TestDataSegmentEditor)
#include "test_DataSegmentEditor.moc"
