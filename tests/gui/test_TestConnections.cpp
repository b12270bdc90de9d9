// Test Connections in the rules editor: every enabled row tried against an adapter simulator on
// the loopback as the grid holds it, the verdicts beside the rows, the details of the chosen row,
// Stop, and no input to the grid while connections are open.
#include "AdapterSimulator.h"
#include "cip/CipTexts.h"
#include "common/Path.h"
#include "eip/RulesCheck.h"
#include "eip/RulesColumns.h"
#include "gui/common/ProgramState.h"
#include "gui/eip/ConnectionRulesEditor.h"
#include "gui/eip/ConnectionTestPanel.h"
#include "gui/eip/RulesTableModel.h"
#include "gui/eip/VerdictModel.h"

#include "support/LiveNetwork.h"
#include "support/RecordingPrompt.h"
#include "support/RulesEditor.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <memory>

using namespace qx;
using namespace qx::gui;
using qx::cip::Verdict;
using qx::cip::sim::AdapterSimulator;
using qx::cip::sim::SimConfig;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::simAt;
using qx::gui::test::TestProgramFolder;

namespace
{

struct Fixture : test::WindowFixture
{
    std::unique_ptr<ConnectionRulesEditor> editor;

    Fixture(const QList<test::RowAttributes>& rows, uint16_t port,
            std::chrono::milliseconds timeout = std::chrono::milliseconds(3000))
        : editor(test::showLiveRulesEditor(state, prompt, folder.path(), rows, port, timeout))
    {
    }
    QToolButton* button(const char* name) const { return editor->findChild<QToolButton*>(QLatin1String(name)); }
    ConnectionTestPanel* panel() const { return test::testPanel(*editor); }
    const VerdictModel::Entry& entry(int line) const { return panel()->model()->entries()[static_cast<size_t>(line)]; }
    QString cellOfResults(int line, int column) const
    {
        const VerdictModel* m = panel()->model();
        return m->data(m->index(line, column), Qt::DisplayRole).toString();
    }
    // Types into a cell of the grid as the user does: the cell, the text (its first key opens the
    // cell's editor), Enter.
    void type(int row, int column, const QString& text)
    {
        editor->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(editor.get()));
        QTableView* grid = test::rulesGrid(*editor);
        grid->setFocus();
        grid->setCurrentIndex(test::rulesModel(*editor)->index(row - 1, column));
        QTest::keyClicks(grid, text.left(1));
        auto* field = qobject_cast<QLineEdit*>(QApplication::focusWidget());
        QVERIFY(field);
        QTest::keyClicks(field, text.mid(1));
        QTest::keyClick(field, Qt::Key_Return);
        // The view commits the editor's text once the key is handled.
        QTRY_COMPARE(QString::fromStdString(test::editedRules(*editor)[static_cast<size_t>(row - 1)].text(
                         static_cast<RuleAttr>(column - 1))),
                     text);
    }
};

} // namespace

class TestTestConnections : public QObject
{
    Q_OBJECT

private slots:
    // A good row is accepted; a row whose connection point the device lacks, typed into the grid
    // and not saved, is refused with the device's statuses and their words; a row whose address
    // refuses connections is unreachable. Each with its mark, message and details.
    void verdictsOfTheTableAsItStands()
    {
        AdapterSimulator device(simAt("127.0.0.131"));
        Fixture f(
            {test::simulatorRow(QStringLiteral("127.0.0.131")),
             test::simulatorRow(QStringLiteral("127.0.0.131"), {{QStringLiteral("Mnemonic"), QStringLiteral("B")}}),
             test::simulatorRow(QStringLiteral("127.0.0.132"))},
            device.port());
        f.type(2, AttrConnectionPointOT + 1, QStringLiteral("150"));
        QCOMPARE(QString::fromStdString(test::editedRules(*f.editor)[1].text(AttrConnectionPointOT)),
                 QStringLiteral("150"));

        QVERIFY(f.panel()->isHidden());
        const int heightBefore = f.editor->height();
        QTest::mouseClick(f.button("Btn_TestConnections"), Qt::LeftButton);
        // While it runs the grid and the commands that change the rows take no input.
        QVERIFY(f.panel()->isRunning());
        QVERIFY(f.panel()->isVisible());
        QVERIFY(!test::rulesGrid(*f.editor)->isEnabled());
        for (const char* name : {"Btn_OK", "Btn_DelRow", "Btn_InsRow", "Btn_PasteRow", "Btn_Import_EDS",
                                 "Btn_BrowseNetwork", "Btn_TestConnections"})
            QVERIFY2(!f.button(name)->isEnabled(), name);
        QVERIFY(f.button("Btn_StopTest")->isEnabled());
        QVERIFY(f.button("Btn_Cancel")->isEnabled());
        QCOMPARE(QApplication::focusWidget(), f.button("Btn_StopTest"));
        QTRY_VERIFY_WITH_TIMEOUT(!f.panel()->isRunning(), 20000);
        QVERIFY(test::rulesGrid(*f.editor)->isEnabled());
        QVERIFY(f.button("Btn_OK")->isEnabled());
        QVERIFY(f.editor->height() > heightBefore); // the panel came below the grid, which kept its room

        QCOMPARE(f.panel()->model()->rowCount(), 3);
        QCOMPARE(f.cellOfResults(0, VerdictModel::VerdictColumn), test::builtInText(TextId::CipVerdictAccepted));
        QCOMPARE(f.cellOfResults(1, VerdictModel::VerdictColumn), test::builtInText(TextId::CipVerdictRefused));
        QCOMPARE(f.cellOfResults(2, VerdictModel::VerdictColumn), test::builtInText(TextId::CipVerdictUnreachable));
        QCOMPARE(f.entry(0).verdict->verdict, Verdict::Accepted);
        const QString refusal = f.cellOfResults(1, VerdictModel::MessageColumn);
        QVERIFY2(refusal.startsWith(QStringLiteral("0x01/0x0315 Connection failure: Invalid segment in connection "
                                                   "path")),
                 qPrintable(refusal));
        QVERIFY(refusal.contains(test::builtInText(TextId::CipHintConnectionPoint)));
        // Marks: green, red, red; the whole message is the hint.
        QCOMPARE(VerdictModel::markColour(f.entry(0).verdict->verdict), QColor(0, 150, 60));
        QCOMPARE(VerdictModel::markColour(f.entry(1).verdict->verdict), QColor(210, 30, 30));
        QCOMPARE(VerdictModel::markColour(Verdict::DoesNotFit), QColor(230, 150, 0));
        const VerdictModel* m = f.panel()->model();
        QVERIFY(!m->data(m->index(0, VerdictModel::VerdictColumn), Qt::DecorationRole).value<QIcon>().isNull());
        QCOMPARE(m->data(m->index(1, VerdictModel::MessageColumn), Qt::ToolTipRole).toString(), refusal);
        QCOMPARE(f.panel()->findChild<QLabel*>(QStringLiteral("L_TestStatus"))->text(),
                 test::builtInText(TextId::TestSummary).arg(1).arg(3));

        // Choosing a row of the grid shows its details: identity, key, statuses, sizes, fit.
        test::rulesGrid(*f.editor)->setCurrentIndex(test::rulesModel(*f.editor)->index(1, 2));
        const QString refused = f.panel()->detailsText();
        QVERIFY2(refused.startsWith(QStringLiteral("Details of row 2: Refused\n")), qPrintable(refused));
        QVERIFY(refused.contains(QStringLiteral("Device: QX Test Adapter, vendor 291, device type 12, product code "
                                                "1110, revision 2.7, serial 1A2B3C4D")));
        QVERIFY(refused.contains(QStringLiteral("Electronic key: The electronic key matches the device")));
        QVERIFY(refused.contains(QStringLiteral("Answer to the Forward_Open: 0x01/0x0315 ")));
        test::rulesGrid(*f.editor)->setCurrentIndex(test::rulesModel(*f.editor)->index(0, 2));
        const QString accepted = f.panel()->detailsText();
        QVERIFY2(accepted.contains(QStringLiteral("Sizes: 16 bytes T>O, 8 bytes O>T, from the device's assemblies")),
                 qPrintable(accepted));
        QVERIFY(accepted.contains(test::builtInText(TextId::TestDetailsFits)));
        // The result line and the grid's row follow each other.
        QCOMPARE(f.panel()->results()->currentIndex().row(), 0);
        f.panel()->results()->setCurrentIndex(m->index(2, 0));
        QCOMPARE(test::rulesGrid(*f.editor)->currentIndex().row(), 2);
        QVERIFY(f.panel()->detailsText().contains(test::builtInText(TextId::CipVerdictUnreachable)));

        // Every connection opened was closed again; outputs were never driven.
        QCOMPARE(device.stats().openConnections, size_t{0});
        QVERIFY(device.stats().forwardCloses >= 1);
        QCOMPARE(device.stats().runPacketsConsumed, size_t{0});
        test::screenshot(f.editor.get(), QStringLiteral("TFEtherNetIP_Master_Access-TestConnections"));

        // A row changed after the test: its verdict is greyed and says so.
        f.type(1, AttrNumInput + 1, QStringLiteral("12"));
        QVERIFY(f.entry(0).changed);
        QVERIFY(!f.entry(1).changed);
        QVERIFY(m->data(m->index(0, VerdictModel::MessageColumn), Qt::ToolTipRole)
                    .toString()
                    .endsWith(test::builtInText(TextId::TestDetailsChanged)));
        QVERIFY(f.prompt.errors().isEmpty());
    }

    // Stop ends a test that waits for a device that does not answer; the connection is left
    // free, and the grid takes input again.
    void stopEndsTheTest()
    {
        SimConfig silent = simAt("127.0.0.133");
        silent.silentForwardOpen = true;
        AdapterSimulator device(silent);
        Fixture f({test::simulatorRow(QStringLiteral("127.0.0.133"))}, device.port(), std::chrono::milliseconds(60000));
        QTest::mouseClick(f.button("Btn_TestConnections"), Qt::LeftButton);
        QVERIFY(f.panel()->isRunning());
        QTRY_VERIFY_WITH_TIMEOUT(device.stats().forwardOpens >= 1, 15000);
        QTRY_COMPARE_WITH_TIMEOUT(f.cellOfResults(0, VerdictModel::VerdictColumn),
                                  test::builtInText(TextId::TestRowTesting), 5000);
        QTest::keyClick(f.button("Btn_StopTest"), Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(!f.panel()->isRunning(), 15000);
        QCOMPARE(f.panel()->findChild<QLabel*>(QStringLiteral("L_TestStatus"))->text(),
                 test::builtInText(TextId::TestStopped).arg(1).arg(1));
        QVERIFY(test::rulesGrid(*f.editor)->isEnabled());
        QCOMPARE(device.stats().openConnections, size_t{0});
    }

    // Closing the editor while a test runs closes the connections before the window goes.
    void closingTheEditorEndsTheTest()
    {
        SimConfig silent = simAt("127.0.0.134");
        silent.silentForwardOpen = true;
        AdapterSimulator device(silent);
        Fixture f({test::simulatorRow(QStringLiteral("127.0.0.134"))}, device.port(), std::chrono::milliseconds(60000));
        QTest::mouseClick(f.button("Btn_TestConnections"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(device.stats().forwardOpens >= 1, 15000);
        QTest::mouseClick(f.button("Btn_Cancel"), Qt::LeftButton);
        QVERIFY(!f.editor->isVisible());
        QVERIFY(!f.panel()->isRunning());
        f.editor.reset();
    }

    // Without an enabled row there is nothing to try: said, and nothing is contacted.
    void noEnabledRowIsSaid()
    {
        Fixture f(
            {test::simulatorRow(QStringLiteral("127.0.0.135"), {{QStringLiteral("Enable"), QStringLiteral("N")}})}, 1);
        QTest::mouseClick(f.button("Btn_TestConnections"), Qt::LeftButton);
        QCOMPARE(f.prompt.errors(), QStringList{test::builtInText(TextId::TestNoEnabledRow)});
        QVERIFY(!f.panel()->isRunning());
        QVERIFY(f.panel()->isHidden());
    }

    // As the converter runs them: of a good row, a second owner of its connection and a row
    // without a poll time, only the good row is accepted. The band names the second owner before
    // any test; its verdict names row 1; the third is not tried and says what the check says.
    void onlyTheRowTheConverterCanRunIsAccepted()
    {
        AdapterSimulator device(simAt("127.0.0.136"));
        Fixture f(
            {test::simulatorRow(QStringLiteral("127.0.0.136")),
             test::simulatorRow(QStringLiteral("127.0.0.136"), {{QStringLiteral("Mnemonic"), QStringLiteral("B")}}),
             test::simulatorRow(QStringLiteral("127.0.0.136"),
                                {{QStringLiteral("Time_Poll"), QString()},
                                 {QStringLiteral("Connection_Point_O_T"), QStringLiteral("150")}})},
            device.port());
        const Texts& texts = f.state.texts;
        const QString conflict =
            texts.text(TextId::RulesRowConflict).arg(2).arg(texts.text(TextId::CipConflictRow).arg(1));
        const auto band = [&f] {
            return QTextDocumentFragment::fromHtml(f.editor->findChild<QLabel*>(QStringLiteral("L_Totals"))->text())
                .toPlainText();
        };
        QVERIFY2(band().contains(conflict), qPrintable(band()));
        // The check's own message for row 3, as OK would show it.
        const auto failure = checkRulesTable(test::editedRules(*f.editor), AreaSizes{100, 40});
        QVERIFY(failure);
        QCOMPARE(failure->row, std::optional<int>(3));
        const QString checkMessage = qs(rulesFailureMessage(*failure, texts.textTable));

        QTest::mouseClick(f.button("Btn_TestConnections"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.panel()->isRunning(), 20000);
        QCOMPARE(f.panel()->model()->rowCount(), 3);
        QCOMPARE(f.entry(0).verdict->verdict, Verdict::Accepted);
        QVERIFY(f.entry(0).verdict->packetsReceived > 0);
        QVERIFY(f.entry(1).verdict->verdict != Verdict::Accepted);
        QCOMPARE(f.entry(1).verdict->conflictsWith, std::vector<int>{1});
        QVERIFY2(f.cellOfResults(1, VerdictModel::MessageColumn).contains(texts.text(TextId::CipConflictRow).arg(1)),
                 qPrintable(f.cellOfResults(1, VerdictModel::MessageColumn)));
        QCOMPARE(f.entry(2).verdict->verdict, Verdict::NotTested);
        QCOMPARE(f.cellOfResults(2, VerdictModel::MessageColumn), checkMessage);
        QCOMPARE(f.cellOfResults(2, VerdictModel::VerdictColumn),
                 qs(cip::verdictText(Verdict::NotTested, texts.textTable)));
        QCOMPARE(VerdictModel::markColour(Verdict::NotTested), QColor(128, 128, 128));
        QCOMPARE(f.panel()->findChild<QLabel*>(QStringLiteral("L_TestStatus"))->text(),
                 texts.text(TextId::TestSummary).arg(1).arg(3));
        // The details name the RPI asked for and the data that came.
        f.panel()->results()->setCurrentIndex(f.panel()->model()->index(0, 0));
        QVERIFY(f.panel()->detailsText().contains(texts.text(TextId::CipRpiUsed).arg(10)));
        QVERIFY(f.panel()->detailsText().contains(
            texts.text(TextId::CipTOPackets).arg(static_cast<qulonglong>(f.entry(0).verdict->packetsReceived))));
        // Of the row not tried, the details say no more than the check.
        f.panel()->results()->setCurrentIndex(f.panel()->model()->index(2, 0));
        QCOMPARE(f.panel()->detailsText(), texts.text(TextId::TestDetailsHeading).arg(3) + QStringLiteral(": ") +
                                               f.cellOfResults(2, VerdictModel::VerdictColumn) + QLatin1Char('\n') +
                                               texts.text(TextId::TestDetailsMessage).arg(checkMessage));
        f.panel()->results()->setCurrentIndex(f.panel()->model()->index(1, 0));
        QVERIFY(f.panel()->detailsText().contains(
            texts.text(TextId::TestDetailsConflict).arg(texts.text(TextId::CipConflictRow).arg(1))));
        test::screenshot(f.editor.get(), QStringLiteral("TFEtherNetIP_Master_Access-Conflict"));
        // A row inserted above row 1: the verdicts move down, and the one that names row 1 no
        // longer says what holds its connection.
        test::rulesGrid(*f.editor)->setCurrentIndex(test::rulesModel(*f.editor)->index(0, 2));
        QTest::mouseClick(f.button("Btn_InsRow"), Qt::LeftButton);
        QCOMPARE(f.entry(0).row, 2);
        QCOMPARE(f.entry(1).row, 3);
        QVERIFY(!f.entry(0).changed);
        QVERIFY(f.entry(1).changed);
        QCOMPARE(device.stats().openConnections, size_t{0});
        QCOMPARE(device.stats().runPacketsConsumed, size_t{0});
    }

    // A row with a value the device tells better: the verdict carries the value, Apply Fix puts
    // it into the row's cell, the verdict greys, and the row tested again is accepted. The key
    // comes from the device's identity, the size from its assembly, the connection point from
    // its EDS file in the folder Browse Network looks in.
    void applyFixPutsTheDevicesValueIntoTheGrid_data()
    {
        QTest::addColumn<QString>("attribute");
        QTest::addColumn<QString>("wrong");
        QTest::addColumn<int>("column");
        QTest::newRow("key") << QStringLiteral("ElectronicKey")
                             << QStringLiteral("0x23, 0x01, 0x0C, 0x00, 0x99, 0x09, 0x02, 0x07")
                             << int(AttrElectronicKey);
        QTest::newRow("input size") << QStringLiteral("Num_Input") << QStringLiteral("40") << int(AttrNumInput);
        QTest::newRow("connection point")
            << QStringLiteral("Connection_Point_O_T") << QStringLiteral("150") << int(AttrConnectionPointOT);
    }

    void applyFixPutsTheDevicesValueIntoTheGrid()
    {
        QFETCH(QString, attribute);
        QFETCH(QString, wrong);
        QFETCH(int, column);
        AdapterSimulator device(simAt("127.0.0.137"));
        Fixture f({test::simulatorRow(QStringLiteral("127.0.0.137"), {{attribute, wrong}})}, device.port());
        f.state.session.lastEdsFolder = QX_TEST_FIXTURES "/eds-verify";
        QToolButton* apply = f.button("Btn_ApplyFix");
        QVERIFY(apply);
        QTest::mouseClick(f.button("Btn_TestConnections"), Qt::LeftButton);
        QVERIFY(!apply->isEnabled());
        QTRY_VERIFY_WITH_TIMEOUT(!f.panel()->isRunning(), 20000);
        QVERIFY(f.entry(0).verdict->verdict != Verdict::Accepted);
        QVERIFY2(f.entry(0).verdict->fix, qPrintable(qs(f.entry(0).verdict->message)));
        const cip::VerdictFix fix = *f.entry(0).verdict->fix;
        QCOMPARE(qs(fix.attribute), attribute);
        f.panel()->results()->setCurrentIndex(f.panel()->model()->index(0, 0));
        // The details name the column by its title.
        QVERIFY2(f.panel()->detailsText().contains(
                     f.state.texts.text(TextId::TestDetailsFix)
                         .arg(f.state.texts.text(kRulesColumnTitles[static_cast<size_t>(column) + 1]), qs(fix.value))),
                 qPrintable(f.panel()->detailsText()));
        QVERIFY(apply->isEnabled());
        if (column == AttrElectronicKey)
            test::screenshot(f.editor.get(), QStringLiteral("TFEtherNetIP_Master_Access-ApplyFix"));
        QTest::mouseClick(apply, Qt::LeftButton);
        QCOMPARE(test::editedRules(*f.editor)[0].text(static_cast<RuleAttr>(column)), fix.value);
        QCOMPARE(test::rulesGrid(*f.editor)->currentIndex(), test::rulesModel(*f.editor)->index(0, column + 1));
        QVERIFY(f.entry(0).changed);
        QVERIFY(!apply->isEnabled());

        QTest::mouseClick(f.button("Btn_TestConnections"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.panel()->isRunning(), 20000);
        QCOMPARE(f.entry(0).verdict->verdict, Verdict::Accepted);
        QVERIFY(f.prompt.errors().isEmpty());
    }

    // The new buttons carry their captions and names for assistive tools; the panel's controls
    // too.
    void captionsAndAccessibleNames()
    {
        Fixture f({}, 1);
        QCOMPARE(f.button("Btn_BrowseNetwork")->text(), test::builtInText(TextId::BrowseNetworkButton));
        QCOMPARE(f.button("Btn_TestConnections")->text(), test::builtInText(TextId::TestConnectionsButton));
        for (const char* name :
             {"Btn_BrowseNetwork", "Btn_TestConnections", "Btn_StopTest", "Btn_HideTest", "Btn_ApplyFix"})
            QCOMPARE(f.button(name)->accessibleName(), f.button(name)->text().remove(QLatin1Char('&')));
        QCOMPARE(f.panel()->results()->accessibleName(), test::builtInText(TextId::TestPanelHeading));
        QCOMPARE(f.panel()->findChild<QPlainTextEdit*>()->accessibleName(),
                 test::builtInText(TextId::TestDetailsLabel));
    }
};

QTEST_MAIN(TestTestConnections)
#include "test_TestConnections.moc"
