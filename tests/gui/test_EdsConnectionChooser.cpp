// The EDS connection chooser: the grid of a file's connections, choosing one, Cancel, and the
// timer path of a file without connections.
#include "gui/app/MainWindow.h"
#include "gui/common/GridView.h"
#include "gui/common/ProgramState.h"
#include "gui/eip/EdsConnectionChooser.h"

#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QFile>
#include <QHeaderView>
#include <QHelpEvent>
#include <QLabel>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <QToolTip>

#include <atomic>
#include <chrono>
#include <thread>

using namespace qx::gui;
using qx::TextId;
using qx::gui::test::RecordingPrompt;

namespace
{

std::string fixture(const char* name)
{
    return std::string(QX_TEST_FIXTURES) + "/eds/" + name;
}

const char* kOpener = "EIPStackGroup__OpENer__opener_sample_app.eds";

QToolButton* button(QWidget* w, const char* name)
{
    return w->findChild<QToolButton*>(QLatin1String(name));
}

QStringList rowTexts(QTableView* grid, int row)
{
    QStringList r;
    for (int c = 0; c < grid->model()->columnCount(); ++c)
        r << grid->model()->index(row, c).data().toString();
    return r;
}

// The row of the grid selected (the connection chosen), -1 when none is.
int selectedRow(QTableView* grid)
{
    const QModelIndexList rows = grid->selectionModel()->selectedRows();
    return rows.isEmpty() ? -1 : rows.front().row();
}

} // namespace

class TestEdsConnectionChooser : public QObject
{
    Q_OBJECT

    ProgramState m_state;

private slots:
    void initTestCase() { m_state.texts.textTable.defaultTexts(); }

    void listsTheConnectionsAndChooses()
    {
        RecordingPrompt prompt;
        EdsConnectionChooser dlg(m_state.texts, prompt);
        auto* grid = dlg.findChild<QTableView*>(QStringLiteral("ACG"));
        QAbstractItemModelTester tester(grid->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QStringList first, titles;
        int rows = 0, selectedAtStart = -2, selectedCells = 0;
        bool editable = true;
        test::whenModalShown([&](QWidget* w) {
            rows = grid->model()->rowCount();
            first = rowTexts(grid, 0);
            for (int c = 0; c < 9; ++c)
                titles << grid->model()->headerData(c, Qt::Horizontal).toString();
            selectedAtStart = selectedRow(grid);
            // Whole-row selection; no cell can be edited.
            const QModelIndex cell = grid->model()->index(2, 4);
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
            editable = grid->model()->flags(cell) & Qt::ItemIsEditable;
            selectedCells = grid->selectionModel()->selectedIndexes().size();
            QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
        });
        const std::optional<EdsConnectionChooser::Choice> choice = dlg.run(fixture(kOpener));
        QVERIFY(choice);
        QCOMPARE(rows, 3);
        QCOMPARE(selectedAtStart, 0);
        QVERIFY(!editable);
        QCOMPARE(selectedCells, 11);
        // Names without their quotes, then the sizes the file declares: O>T from Assem150, T>O
        // from Assem100, both 32 bytes.
        QCOMPARE(first, (QStringList{QStringLiteral("Connection1"), QStringLiteral("Exlusive Owner"), QString(),
                                     QStringLiteral("151"), QStringLiteral("150"), QStringLiteral("151"),
                                     QStringLiteral("100"), QStringLiteral("Default"), QStringLiteral("Default"),
                                     QStringLiteral("32"), QStringLiteral("32")}));
        QCOMPARE(titles.front(), test::builtInText(TextId::EdsConnectionColumnNumber));
        QCOMPARE(titles.back(), test::builtInText(TextId::EdsConnectionColumnDimHeaderTO));
        QCOMPARE(grid->model()->headerData(9, Qt::Horizontal).toString(),
                 test::builtInText(TextId::EdsConnectionColumnSizeOT));
        QCOMPARE(grid->model()->headerData(10, Qt::Horizontal).toString(),
                 test::builtInText(TextId::EdsConnectionColumnSizeTO));
        QCOMPARE(choice->connection, 2);
        QCOMPARE(rowTexts(grid, 2)[4], QStringLiteral("153"));
        QCOMPARE(rowTexts(grid, 2)[7], QStringLiteral("3")); // header code 3 O>T is shown as a number
        QCOMPARE(choice->eds.VendCode, 1);
        QVERIFY(prompt.messages.isEmpty());
    }

    // The chooser can be enlarged and keeps the size the user gave it for the next showing.
    void canBeEnlargedAndKeepsItsSize()
    {
        RecordingPrompt prompt;
        EdsConnectionChooser dlg(m_state.texts, prompt);
        QVERIFY(dlg.windowFlags() & Qt::WindowMaximizeButtonHint);
        QVERIFY(dlg.maximumWidth() > 1150 && dlg.maximumHeight() > 337);
        QSize first, second;
        test::whenModalShown([&](QWidget* w) {
            first = w->size();
            w->resize(1400, 500);
            QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton);
        });
        dlg.run(fixture(kOpener));
        test::whenModalShown([&](QWidget* w) {
            second = w->size();
            QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton);
        });
        dlg.run(fixture(kOpener));
        QCOMPARE(first, QSize(1150, 337));
        QCOMPARE(second, QSize(1400, 500));
    }

    // Ctrl+Tab leaves the grid for the buttons; a cut cell's hint is its whole text, once.
    void keyboardAndHints()
    {
        RecordingPrompt prompt;
        EdsConnectionChooser dlg(m_state.texts, prompt);
        QWidget* focused = nullptr;
        QString tip, text;
        test::whenModalShown([&](QWidget* w) {
            auto* grid = w->findChild<QTableView*>(QStringLiteral("ACG"));
            w->activateWindow();
            (void)QTest::qWaitForWindowActive(w);
            grid->setFocus();
            QTest::keyClick(grid, Qt::Key_Tab, Qt::ControlModifier);
            focused = QApplication::focusWidget();
            const QModelIndex cell = grid->model()->index(0, 1);
            text = cell.data().toString();
            grid->setColumnWidth(1, 30);
            const QPoint pos = grid->visualRect(cell).center();
            QHelpEvent help(QEvent::ToolTip, pos, grid->viewport()->mapToGlobal(pos));
            QApplication::sendEvent(grid->viewport(), &help);
            tip = QToolTip::text();
            QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton);
        });
        dlg.run(fixture(kOpener));
        QCOMPARE(focused, button(&dlg, "Btn_OK"));
        QVERIFY(!text.isEmpty());
        QCOMPARE(tip, text);
    }

    void cancelGivesCancel()
    {
        RecordingPrompt prompt;
        EdsConnectionChooser dlg(m_state.texts, prompt);
        test::whenModalShown([&](QWidget* w) { QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton); });
        QVERIFY(!dlg.run(fixture(kOpener)));
        QVERIFY(prompt.messages.isEmpty());
    }

    void noConnectionClosesWithAMessage()
    {
        // A missing file, and a file whose paths all name parameters it does not hold.
        for (const std::string& file :
             {fixture("missing.eds"), std::string(QX_TEST_FIXTURES) + "/eds-cases/no_connection.eds"}) {
            RecordingPrompt prompt;
            EdsConnectionChooser dlg(m_state.texts, prompt);
            auto* grid = dlg.findChild<QTableView*>(QStringLiteral("ACG"));
            QVERIFY(!dlg.run(file)); // closed by the timer, nothing clicked
            QCOMPARE(prompt.errors(), QStringList{test::builtInText(TextId::ErrorNoValidConnection)});
            QCOMPARE(grid->model()->rowCount(), 1);
            QCOMPARE(rowTexts(grid, 0).join(QString()), QString());
            QCOMPARE(selectedRow(grid), -1);
            QVERIFY(!dlg.findChild<QTimer*>(QStringLiteral("TClose"))->isActive());
        }
    }

    // A file that is no EDS text is refused with the line the tool prints, in the user's language,
    // and then shows no connection.
    void aFileThatIsNoEdsTextIsRefused()
    {
        QTemporaryDir dir;
        const std::string empty = dir.filePath(QStringLiteral("empty.eds")).toStdString();
        QFile(QString::fromStdString(empty)).open(QIODevice::WriteOnly);
        Texts texts;
        texts.textTable.defaultTexts();
        texts.textTable.applyLngText("STR2161 = \"%1\" non e' un file EDS: non ha sezioni\n");
        RecordingPrompt prompt;
        prompt.setTexts(&texts);
        EdsConnectionChooser dlg(texts, prompt);
        QVERIFY(!dlg.run(empty));
        QCOMPARE(prompt.errors().size(), 2);
        QCOMPARE(prompt.errors().front(),
                 QString::fromStdString("\"" + empty + "\" non e' un file EDS: non ha sezioni"));
        QCOMPARE(prompt.errors().back(), texts.text(qx::TextId::ErrorNoValidConnection));
    }

    void restoringAMinimisedWindowKeepsTheChoice()
    {
        RecordingPrompt prompt;
        EdsConnectionChooser dlg(m_state.texts, prompt);
        auto* grid = dlg.findChild<QTableView*>(QStringLiteral("ACG"));
        test::whenModalShown([&](QWidget* w) {
            grid->selectRow(2);
            QVERIFY(test::minimiseAndRestore(w));
            test::screenshot(w, QStringLiteral("review-TFEtherNEtIP_EDS"));
            QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
        });
        const std::optional<EdsConnectionChooser::Choice> choice = dlg.run(fixture(kOpener));
        QVERIFY(choice);
        QCOMPARE(choice->connection, 2);
    }

    void eachShowingReadsAnew()
    {
        RecordingPrompt prompt;
        EdsConnectionChooser dlg(m_state.texts, prompt);
        auto* grid = dlg.findChild<QTableView*>(QStringLiteral("ACG"));
        test::whenModalShown([&](QWidget* w) { QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton); });
        const std::optional<EdsConnectionChooser::Choice> choice = dlg.run(fixture(kOpener));
        QVERIFY(choice);
        QCOMPARE(choice->eds.connectionList.size(), size_t(3));
        // The next showing forgets the connections of the file before.
        QVERIFY(!dlg.run(fixture("missing.eds")));
        QCOMPARE(grid->model()->rowCount(), 1);
        QCOMPARE(rowTexts(grid, 0).join(QString()), QString());
    }

    void textsAndLanguageSwitch()
    {
        test::TestProgramFolder folder;
        RecordingPrompt prompt;
        MainWindow main(folder.path(), prompt);
        EdsConnectionChooser chooser(main.state().texts, prompt, &main);
        EdsConnectionChooser* dlg = &chooser;
        QVERIFY(dlg);
        QCOMPARE(dlg->windowTitle(), test::builtInText(TextId::EdsConnectionCaption));
        QCOMPARE(dlg->findChild<QLabel*>(QStringLiteral("L_SW_Desc"))->text(),
                 test::builtInText(TextId::EdsConnectionDescription));
        QCOMPARE(dlg->findChild<QLabel*>(QStringLiteral("L_SW_Code"))->text(), QStringLiteral("QX40917"));
        QCOMPARE(button(dlg, "Btn_OK")->toolTip(), test::builtInText(TextId::EdsConnectionOkHint));
        main.state().texts.textTable.setText(2300, "Verbindung");
        main.state().texts.textTable.setText(2307, "Name der Verbindung");
        main.changeLanguage();
        QCOMPARE(dlg->windowTitle(), QStringLiteral("Verbindung"));
        auto* grid = dlg->findChild<QTableView*>(QStringLiteral("ACG"));
        QCOMPARE(grid->model()->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Name der Verbindung"));
    }

    void screenshotWithARealFile()
    {
        RecordingPrompt prompt;
        EdsConnectionChooser dlg(m_state.texts, prompt);
        QSize size;
        QList<int> widths;
        bool nameCut = false;
        test::whenModalShown([&](QWidget* w) {
            size = w->size();
            auto* grid = w->findChild<QTableView*>(QStringLiteral("ACG"));
            for (int c = 0; c < grid->model()->columnCount(); ++c)
                widths << grid->columnWidth(c);
            // No name is cut: the name column is as wide as its longest name.
            for (int r = 0; r < grid->model()->rowCount(); ++r)
                nameCut = nameCut || static_cast<GridView*>(grid)->isTextCut(grid->model()->index(r, 1));
            test::screenshot(w, QStringLiteral("TFEtherNEtIP_EDS"));
            QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton);
        });
        dlg.run(fixture("ME-Catalyst__iodd-manager__55514_MVK_ME_FDI6_FDO2_DIO4_IOL2_M12L_5P.eds"));
        QCOMPARE(size, QSize(1150, 337));
        QVERIFY(!nameCut);
        QVERIFY(widths[1] > 200);  // "E4 - DIO, IO-Link 2 Byte, Diagnostic Buffer" needs more
        QVERIFY(widths[2] >= 100); // and so do help texts
        widths[1] = 200;
        widths[2] = 100;
        QCOMPARE(widths, (QList<int>{100, 200, 100, 110, 120, 110, 120, 125, 125, 90, 90}));
    }

    void slowReadingShowsThatItIsBusy()
    {
        // A reading that takes long (a slow network folder): the window is on the screen and
        // painting with the busy indication, OK waits, then the connections show.
        // The reading goes on until the test lets it (or half a minute has passed, a hang guard),
        // so that the look at the busy window comes while it reads, on a machine under any load.
        RecordingPrompt prompt;
        EdsConnectionChooser dlg(m_state.texts, prompt);
        auto release = std::make_shared<std::atomic<bool>>(false);
        auto readEnded = std::make_shared<std::atomic<bool>>(false);
        const auto slowRead = [release, readEnded](qx::EdsReader& eds, const std::string& file) {
            for (int k = 0; k < 3000 && !*release; ++k)
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            eds.readEdsFile(file);
            *readEnded = true;
        };
        dlg.setReadFunction(slowRead);
        bool busyShown = false, okDisabled = false, painted = false, busyGone = false;
        int rows = 0;
        test::whenModalShown([&](QWidget* w) {
            auto* busy = w->findChild<QWidget*>(QStringLiteral("P_Busy"));
            QVERIFY(busy);
            QTRY_VERIFY_WITH_TIMEOUT(busy->isVisible(), 10000);
            busyShown = busy->isVisible();
            okDisabled = !button(w, "Btn_OK")->isEnabled();
            painted = !w->grab().isNull();
            test::screenshot(w, QStringLiteral("TFEtherNEtIP_EDS-busy"));
            *release = true;
            QTRY_VERIFY_WITH_TIMEOUT(button(w, "Btn_OK")->isEnabled(), 5000);
            busyGone = !busy->isVisible();
            rows = w->findChild<QTableView*>(QStringLiteral("ACG"))->model()->rowCount();
            QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
        });
        const std::optional<EdsConnectionChooser::Choice> choice =
            dlg.run(fixture("JonasFernandezGITHUB__SICK-Inspector-Ethernet-IP-guide__InspectorPI50_Kamera.eds"));
        QVERIFY(choice);
        QVERIFY(busyShown);
        QVERIFY(okDisabled);
        QVERIFY(painted);
        QVERIFY(busyGone);
        QCOMPARE(rows, 19);
        QCOMPARE(choice->connection, 0);
        QVERIFY(prompt.messages.isEmpty());

        // Cancel during a slow reading forgets it: no message comes after the window closed.
        *release = false;
        *readEnded = false;
        auto worker = std::make_shared<test::WorkerThreadWatch>();
        dlg.setReadFunction([slowRead, worker](qx::EdsReader& eds, const std::string& file) {
            worker->note();
            slowRead(eds, file);
        });
        test::whenModalShown([&](QWidget* w) { QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton); });
        QVERIFY(!dlg.run(fixture("missing.eds")));
        QVERIFY(!*readEnded);
        *release = true;
        QTRY_VERIFY(*readEnded);
        // The forgotten reading has gone its way back through the event loop once its thread is gone.
        QTRY_VERIFY_WITH_TIMEOUT(worker->finished(), 10000);
        QVERIFY(prompt.messages.isEmpty());
        QVERIFY(!dlg.findChild<QWidget*>(QStringLiteral("P_Busy"))->isVisibleTo(&dlg));
    }

    void connectionPointsChosenByParameters()
    {
        // The vision sensor's paths take their connection points from [Params]: "2C [Param14]".
        RecordingPrompt prompt;
        EdsConnectionChooser dlg(m_state.texts, prompt);
        QStringList first;
        int rows = 0;
        test::whenModalShown([&](QWidget* w) {
            auto* grid = w->findChild<QTableView*>(QStringLiteral("ACG"));
            rows = grid->model()->rowCount();
            first = rowTexts(grid, 0);
            test::screenshot(w, QStringLiteral("TFEtherNEtIP_EDS-parameter-paths"));
            QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
        });
        const std::optional<EdsConnectionChooser::Choice> choice =
            dlg.run(fixture("JonasFernandezGITHUB__SICK-Inspector-Ethernet-IP-guide__InspectorPI50_Kamera.eds"));
        QVERIFY(choice);
        QVERIFY(prompt.messages.isEmpty());
        QCOMPARE(rows, 19);
        QCOMPARE(first, (QStringList{QStringLiteral("Connection1"), QStringLiteral("Exclusive Owner 1"), QString(),
                                     QStringLiteral("1"), QStringLiteral("102"), QStringLiteral("1"),
                                     QStringLiteral("101"), QStringLiteral("Default"), QStringLiteral("Default"),
                                     QStringLiteral("32"), QStringLiteral("36")}));
    }

    // The list answers as lists do: Enter and a double click choose the connection, Alt with the
    // underlined letter presses a button.
    void enterAndDoubleClickChooseAConnection()
    {
        RecordingPrompt prompt;
        EdsConnectionChooser dlg(m_state.texts, prompt);
        auto* grid = dlg.findChild<QTableView*>(QStringLiteral("ACG"));
        bool closedByEnter = false;
        test::whenModalShown([&](QWidget* w) {
            QTRY_COMPARE(grid->model()->rowCount(), 3);
            QTest::keyClick(grid, Qt::Key_Down);
            QTest::keyClick(grid, Qt::Key_Return);
            closedByEnter = !w->isVisible();
            if (!closedByEnter)
                QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton);
        });
        std::optional<EdsConnectionChooser::Choice> choice = dlg.run(fixture(kOpener));
        QVERIFY(closedByEnter);
        QVERIFY(choice);
        QCOMPARE(choice->connection, 1);

        bool closedByDoubleClick = false;
        test::whenModalShown([&](QWidget* w) {
            QTRY_COMPARE(grid->model()->rowCount(), 3);
            // A double click is the press of a click followed by the second press.
            const QPoint cell = grid->visualRect(grid->model()->index(2, 1)).center();
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, cell);
            QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, cell);
            closedByDoubleClick = !w->isVisible();
            if (!closedByDoubleClick)
                QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton);
        });
        choice = dlg.run(fixture(kOpener));
        QVERIFY(closedByDoubleClick);
        QVERIFY(choice);
        QCOMPARE(choice->connection, 2);

        // Alt+C is Cancel; the buttons show their letters from the texts.
        QCOMPARE(button(&dlg, "Btn_OK")->text(), test::builtInText(TextId::EdsConnectionOk));
        test::whenModalShown([&](QWidget* w) {
            QTRY_COMPARE(grid->model()->rowCount(), 3);
            QApplication::setActiveWindow(w); // shortcuts go to the active window
            QVERIFY(QTest::qWaitForWindowActive(w));
            QTest::keyClick(w, Qt::Key_C, Qt::AltModifier);
            // The button is pressed as a click would: shown pressed for a moment.
            QTRY_VERIFY(!w->isVisible());
            if (w->isVisible())
                QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
        });
        QVERIFY(!dlg.run(fixture(kOpener)));
    }
};

QTEST_MAIN(TestEdsConnectionChooser)
#include "test_EdsConnectionChooser.moc"
