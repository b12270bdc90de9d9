// The rules editor keeps the user's work: Esc stops a running test and leaves the editor, every
// way of closing asks before it drops unsaved changes, the verdicts follow the row commands, and
// the results panel comes and goes without the window growing each time. Against an adapter
// simulator on the loopback.
#include "AdapterSimulator.h"
#include "gui/common/ProgramState.h"
#include "gui/eip/ConnectionRulesEditor.h"
#include "gui/eip/ConnectionTestPanel.h"
#include "gui/eip/RulesTableModel.h"
#include "gui/eip/VerdictModel.h"

#include "support/LiveNetwork.h"
#include "support/RecordingPrompt.h"
#include "support/RulesEditor.h"
#include "support/TestSupport.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QImage>
#include <QProgressBar>
#include <QSpontaneKeyEvent>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <chrono>
#include <memory>

using namespace qx;
using namespace qx::gui;
using qx::cip::Verdict;
using qx::cip::sim::AdapterSimulator;
using qx::cip::sim::SimConfig;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::simAt;
using qx::gui::test::TestProgramFolder;
using namespace std::chrono_literals;

namespace
{

struct Fixture
{
    TestProgramFolder folder;
    ProgramState state;
    RecordingPrompt prompt;
    std::unique_ptr<ConnectionRulesEditor> editor;
    QList<test::RowAttributes> rows;
    uint16_t port = 1;
    std::chrono::milliseconds timeout{3000};

    Fixture(QList<test::RowAttributes> r, uint16_t p, std::chrono::milliseconds t = 3000ms)
        : rows(std::move(r)), port(p), timeout(t)
    {
        show();
    }
    // A showing of the editor over the project's files (the one before goes).
    void show()
    {
        editor.reset();
        editor = test::showLiveRulesEditor(state, prompt, folder.path(), rows, port, timeout);
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
    }
    QToolButton* button(const char* name) const { return editor->findChild<QToolButton*>(QLatin1String(name)); }
    void click(const char* name) const { QTest::mouseClick(button(name), Qt::LeftButton); }
    ConnectionTestPanel* panel() const { return test::testPanel(*editor); }
    const std::vector<VerdictModel::Entry>& entries() const { return panel()->model()->entries(); }
    QStringList questions() const { return prompt.texts(RecordingPrompt::Kind::Question); }
    QString discard() const { return state.texts.text(TextId::RulesAskDiscardChanges); }
    void selectRow(int row) const
    {
        test::rulesGrid(*editor)->setCurrentIndex(test::rulesModel(*editor)->index(row - 1, AttrMnemonic + 1));
    }
    // Runs a test to its end.
    void testToTheEnd() const
    {
        click("Btn_TestConnections");
        QTRY_VERIFY_WITH_TIMEOUT(!panel()->isRunning(), 20000);
    }
};

// The three ways a user closes the editor without OK.
enum class Closing { Escape, Cancel, CloseBox };

void close(ConnectionRulesEditor& editor, Closing how)
{
    switch (how) {
    case Closing::Escape:
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        return;
    case Closing::Cancel:
        QTest::mouseClick(editor.findChild<QToolButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
        return;
    case Closing::CloseBox: {
        // The window system's close, as the title bar's box sends it (notify keeps the event
        // spontaneous, as QTest does for its keys).
        QCloseEvent event;
        QSpontaneKeyEvent::setSpontaneous(&event);
        QApplication::instance()->notify(&editor, &event);
        return;
    }
    }
}

// How many pixels of a line's cell are drawn in the selection's own text colour.
int highlightTextPixels(QTableView* view, int line, int column)
{
    const QImage image = view->viewport()->grab().toImage();
    const QRect cell = view->visualRect(view->model()->index(line, column));
    const QRgb active = view->palette().color(QPalette::Active, QPalette::HighlightedText).rgb();
    const QRgb inactive = view->palette().color(QPalette::Inactive, QPalette::HighlightedText).rgb();
    const qreal ratio = image.devicePixelRatio();
    int n = 0;
    for (int y = qRound(cell.top() * ratio); y < qRound(cell.bottom() * ratio); ++y)
        for (int x = qRound(cell.left() * ratio); x < qRound(cell.right() * ratio); ++x)
            if (const QRgb p = image.pixel(x, y);
                (p | 0xFF000000u) == (active | 0xFF000000u) || (p | 0xFF000000u) == (inactive | 0xFF000000u))
                ++n;
    return n;
}

} // namespace

Q_DECLARE_METATYPE(Closing)

class TestRulesEditorKeepsWork : public QObject
{
    Q_OBJECT

private slots:
    // Esc while a test waits for a device that does not answer stops the test; the editor stays
    // with what was typed, and nothing is asked. The next Esc asks, and No keeps the editor.
    void escDuringATestKeepsTheEditor()
    {
        SimConfig silent = simAt("127.0.0.161");
        silent.silentForwardOpen = true;
        AdapterSimulator device(silent);
        Fixture f({test::simulatorRow(QStringLiteral("127.0.0.161"))}, device.port(), 60000ms);
        QVERIFY(test::typeInto(*f.editor, 1, AttrMnemonic + 1, QStringLiteral("edited")));
        f.click("Btn_TestConnections");
        QTRY_VERIFY_WITH_TIMEOUT(device.stats().forwardOpens >= 1, 15000);
        QVERIFY(f.panel()->isRunning());
        // While the first device is asked the bar shows it: no empty box.
        auto* progress = f.panel()->findChild<QProgressBar*>(QStringLiteral("PB_Test"));
        QVERIFY(progress->isVisible());
        QTRY_VERIFY(progress->value() > progress->minimum()); // the core's word reaches the window
        QVERIFY(progress->value() < progress->maximum());
        test::screenshot(f.editor.get(), QStringLiteral("RulesEditor-Testing"));

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY_WITH_TIMEOUT(!f.panel()->isRunning(), 15000);
        QVERIFY(f.editor->isVisible());
        QCOMPARE(test::editedRules(*f.editor)[0].text(AttrMnemonic), std::string("edited"));
        QVERIFY(f.questions().isEmpty());
        QCOMPARE(device.stats().openConnections, size_t{0});

        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QCOMPARE(f.questions(), QStringList{f.discard()});
        QVERIFY(f.editor->isVisible());
        QCOMPARE(test::editedRules(*f.editor)[0].text(AttrMnemonic), std::string("edited"));
    }

    // After Insert Row, Esc, Cancel and the close box each ask "Discard the changes?": No keeps
    // the editor with the new row, Yes closes it and the file stays as it was. Without a change
    // they close at once.
    void closingAfterInsertRowAsksFirst_data()
    {
        QTest::addColumn<Closing>("how");
        QTest::newRow("Esc") << Closing::Escape;
        QTest::newRow("Cancel") << Closing::Cancel;
        QTest::newRow("close box") << Closing::CloseBox;
    }

    void closingAfterInsertRowAsksFirst()
    {
        QFETCH(Closing, how);
        Fixture f({test::simulatorRow(QStringLiteral("127.0.0.162"))}, 1);
        const QByteArray file = test::readAll(qs(f.state.project.paths.rulesFile()));
        close(*f.editor, how);
        QVERIFY(!f.editor->isVisible());
        QVERIFY(f.questions().isEmpty());

        f.show();
        f.selectRow(1);
        f.click("Btn_InsRow");
        QCOMPARE(test::editedRules(*f.editor)[1].text(AttrIpAddress), std::string("127.0.0.162"));
        f.editor->activateWindow();
        test::rulesGrid(*f.editor)->setFocus();
        f.prompt.answers.enqueue(false);
        close(*f.editor, how);
        QCOMPARE(f.questions(), QStringList{f.discard()});
        QVERIFY(f.editor->isVisible());
        QCOMPARE(test::editedRules(*f.editor)[1].text(AttrIpAddress), std::string("127.0.0.162"));

        f.prompt.answers.enqueue(true);
        close(*f.editor, how);
        QCOMPARE(f.questions().size(), 2);
        QVERIFY(!f.editor->isVisible());
        QCOMPARE(f.editor->result(), int(QDialog::Rejected));
        QCOMPARE(test::readAll(qs(f.state.project.paths.rulesFile())), file);
    }

    // The verdicts follow Insert Row and Delete Row to the rows' new numbers; Paste Row over a
    // tested row makes its verdict stale, which stays grey when its line is selected.
    void verdictsFollowTheRowCommands()
    {
        AdapterSimulator device(simAt("127.0.0.163"));
        Fixture f(
            {test::simulatorRow(QStringLiteral("127.0.0.163")),
             test::simulatorRow(QStringLiteral("127.0.0.164"), {{QStringLiteral("Mnemonic"), QStringLiteral("B")}})},
            device.port());
        f.testToTheEnd();
        const auto lines = [&f] {
            QStringList r;
            for (const VerdictModel::Entry& e : f.entries())
                r << QStringLiteral("%1:%2%3")
                         .arg(e.row)
                         .arg(e.verdict && e.verdict->verdict == Verdict::Accepted ? QStringLiteral("A")
                                                                                   : QStringLiteral("x"))
                         .arg(e.changed ? QStringLiteral("*") : QString());
            return r.join(QLatin1Char(' '));
        };
        QCOMPARE(lines(), QStringLiteral("1:A 2:x"));

        f.selectRow(1);
        f.click("Btn_InsRow");
        QCOMPARE(lines(), QStringLiteral("2:A 3:x"));
        QCOMPARE(f.entries()[0].verdict->row, 2);
        f.selectRow(1);
        f.prompt.answers.enqueue(true);
        f.click("Btn_DelRow");
        QCOMPARE(lines(), QStringLiteral("1:A 2:x"));

        // Row 1 pasted over row 2: row 1's verdict stays, row 2 is not the row that was tested.
        f.selectRow(1);
        f.click("Btn_CopyRow");
        f.selectRow(2);
        f.prompt.answers.enqueue(true); // the row is in use: paste over it
        f.click("Btn_PasteRow");
        QCOMPARE(lines(), QStringLiteral("1:A 2:x*"));

        // Selected, the stale line draws no text in the selection's text colour; a fresh one does.
        f.panel()->results()->selectRow(0);
        const int fresh = highlightTextPixels(f.panel()->results(), 0, VerdictModel::VerdictColumn);
        f.panel()->results()->selectRow(1);
        QCOMPARE(f.panel()->results()->currentIndex().row(), 1);
        const int stale = highlightTextPixels(f.panel()->results(), 1, VerdictModel::VerdictColumn);
        QVERIFY2(fresh > 0, qPrintable(QString::number(fresh)));
        QCOMPARE(stale, 0);
        test::screenshot(f.editor.get(), QStringLiteral("RulesEditor-StaleSelected"));

        // Deleting a tested row takes its verdict along.
        f.selectRow(1);
        f.prompt.answers.enqueue(true);
        f.click("Btn_DelRow");
        QCOMPARE(lines(), QStringLiteral("1:x*"));
    }

    // The panel takes its room below the grid when it comes and gives it back when it goes:
    // the window has the same height after each showing of the panel, and the next editor opens
    // at the size it had without the panel.
    void thePanelDoesNotGrowTheEditor()
    {
        AdapterSimulator device(simAt("127.0.0.165"));
        Fixture f({test::simulatorRow(QStringLiteral("127.0.0.165"))}, device.port());
        const int without = f.editor->height();
        const int gridHeight = test::rulesGrid(*f.editor)->height();
        f.testToTheEnd();
        const int with = f.editor->height();
        QVERIFY(with > without);
        QCOMPARE(test::rulesGrid(*f.editor)->height(), gridHeight);
        for (int i = 0; i < 2; ++i) {
            f.click("Btn_HideTest");
            QVERIFY(f.panel()->isHidden());
            QCOMPARE(f.editor->height(), without);
            f.testToTheEnd();
            QCOMPARE(f.editor->height(), with);
        }
        f.testToTheEnd(); // a test while the panel shows leaves the size alone
        QCOMPARE(f.editor->height(), with);
        f.click("Btn_Cancel");
        QVERIFY(!f.editor->isVisible());
        f.show();
        QCOMPARE(f.editor->height(), without);
    }

    // The verdict list over the row commands, as a model: a verdict pushed past row 10 goes, a
    // deleted row's verdict goes, the others take their rows' new numbers, and one that names a
    // holder that moved is stale. The model keeps Qt's rules throughout.
    void verdictModelFollowsTheRows()
    {
        ProgramState state;
        state.texts.textTable.defaultTexts();
        VerdictModel model(state.texts);
        QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::QtTest);
        model.reset({{1, "a"}, {3, "b"}, {4, "c"}, {10, "d"}});
        for (int row : {1, 3, 4, 10}) {
            cip::RowVerdict v;
            v.row = row;
            v.verdict = Verdict::Accepted;
            if (row == 4)
                v.conflictsWith = {3};
            model.setVerdict(v);
        }
        const auto rows = [&model] {
            QStringList r;
            for (const VerdictModel::Entry& e : model.entries())
                r << QString::number(e.row) + (e.changed ? QStringLiteral("*") : QString());
            return r.join(QLatin1Char(' '));
        };
        model.ruleInserted(5); // below every holder: nothing stale
        QCOMPARE(rows(), QStringLiteral("1 3 4"));
        model.ruleInserted(2);
        QCOMPARE(rows(), QStringLiteral("1 4 5*"));
        QCOMPARE(model.entries()[1].verdict->row, 4);
        model.ruleDeleted(4);
        QCOMPARE(rows(), QStringLiteral("1 4*"));
        QCOMPARE(model.lineOf(4), 1);
        QCOMPARE(model.lineOf(5), -1);
    }

    // Time Poll says its unit in the title and in the title's hint.
    void timePollSaysItsUnit()
    {
        Fixture f({}, 1);
        const QAbstractItemModel* model = test::rulesModel(*f.editor);
        const Texts& texts = f.state.texts;
        QCOMPARE(model->headerData(AttrTimePoll + 1, Qt::Horizontal, Qt::DisplayRole).toString(),
                 texts.text(TextId::RulesColumnWithUnit).arg(texts.text(TextId::RulesColumnTimePoll)));
        QCOMPARE(model->headerData(AttrTimePoll + 1, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 texts.text(TextId::RulesTimePollUnitHint).arg(texts.text(TextId::RulesTimePollHint)));
        QVERIFY(f.questions().isEmpty());
    }
};

QTEST_MAIN(TestRulesEditorKeepsWork)
#include "test_RulesEditorKeepsWork.moc"
