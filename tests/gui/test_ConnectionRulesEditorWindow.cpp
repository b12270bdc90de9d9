// The connection rules editor, the window: its model, columns and texts, the totals in two languages, its size, and its
// picture.
#include "common/Path.h"
#include "gui/eip/ConnectionRulesEditor.h"

#include "eip/RulesFile.h"
#include "gui/app/MainWindow.h"
#include "gui/common/GridView.h"
#include "gui/common/ProgramState.h"
#include "gui/eip/DataSegmentEditor.h"
#include "gui/eip/RulesTableModel.h"

#include "support/Layout.h"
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

// Each test builds its own fixture, writes the files the editor is to load, and only then calls
// show(); from there the model, the buttons and the totals label are read back through the
// fixture. Cells are addressed by grid row from 1, with column 0 holding the row number, while
// rules() is indexed from 0, so grid row 3 is rules()[2]. Edits are made through the model or the
// buttons and compared with the stored rules, and text changes reach the open window by a
// LanguageChange event.
class TestConnectionRulesEditorWindow : public QObject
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
        // The tester stays connected until the end of the function, so it also checks the signals
        // of the edits, the insert and the delete further down. In QtTest mode a broken model rule
        // fails the test.
        QAbstractItemModelTester tester(f.model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
        QCOMPARE(f.model()->rowCount(), 10);
        QCOMPARE(f.model()->columnCount(), 20);
        QCOMPARE(f.cell(3, 0).data().toString(), QStringLiteral("3"));
        QCOMPARE(f.text(2, 2), QStringLiteral("10.0.0.2"));
        QCOMPARE(f.cell(2, 1).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Checked);
        QCOMPARE(f.cell(2, 14).data(Qt::CheckStateRole).value<Qt::CheckState>(), Qt::Unchecked);
        // A text column must answer the check state role with an invalid value, otherwise the view
        // would draw a check box beside the text.
        QVERIFY(!f.cell(2, 2).data(Qt::CheckStateRole).isValid());
        QVERIFY(f.model()->flags(f.cell(1, 1)) & Qt::ItemIsUserCheckable);
        // Check box cells are switched by a click and never open a text editor, so they are
        // checkable but not editable. The row number in column 0 is not editable either.
        QVERIFY(!(f.model()->flags(f.cell(1, 1)) & Qt::ItemIsEditable));
        QVERIFY(!(f.model()->flags(f.cell(1, 0)) & Qt::ItemIsEditable));
        QVERIFY(f.model()->flags(f.cell(1, 12)) & Qt::ItemIsEditable);
        // Titles, title hints (GridHint) and the column look.
        QCOMPARE(f.model()->headerData(9, Qt::Horizontal).toString(),
                 test::builtInText(TextId::RulesColumnConnPointTO));
        QCOMPARE(f.model()->headerData(3, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 f.state.texts.text(TextId::RulesStartInputHint));
        QCOMPARE(f.model()->headerData(19, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 f.state.texts.text(TextId::RulesMnemonicHint));
        QVERIFY(!f.model()->headerData(0, Qt::Horizontal, Qt::ToolTipRole).isValid());
        QCOMPARE(f.grid()->columnWidth(2), 110);
        QCOMPARE(f.cell(1, 7).data(Qt::BackgroundRole).value<QColor>(), QColor(168, 255, 168));

        // Check boxes store Y/N; edits go through the tester's watch.
        QVERIFY(f.model()->setData(f.cell(1, 18), Qt::Checked, Qt::CheckStateRole));
        QCOMPARE(f.rules()[0].texts[AttrResetData], std::string("Y"));
        QVERIFY(f.model()->setData(f.cell(1, 1), Qt::Unchecked, Qt::CheckStateRole));
        QCOMPARE(f.rules()[0].texts[AttrEnable], std::string("N"));
        // The row number column refuses the write by returning false. The next write is accepted,
        // and its blanks reach the rules untrimmed.
        QVERIFY(!f.model()->setData(f.cell(1, 0), QStringLiteral("7")));
        QVERIFY(f.model()->setData(f.cell(3, 19), QStringLiteral(" pump ")));
        QCOMPARE(f.rules()[2].texts[AttrMnemonic], std::string(" pump "));
        f.select(1);
        f.click("Btn_InsRow");
        // Deleting asks first, so the Yes has to be in the queue before the click. Inserting at
        // row 1 needed no answer.
        f.prompt.answers.enqueue(true);
        f.click("Btn_DelRow");
    }

    void languageSwitchReachesTitlesHintsAndTotals()
    {
        Fixture f;
        f.show();
        // Changing the table alone tells the window nothing. The event sent below makes it read
        // its texts again, and sendEvent returns only once it has been handled.
        f.state.texts.textTable.setText(816, "Indirizzo IP");
        f.state.texts.textTable.setText(824, "Indirizzo dello slave");
        f.state.texts.textTable.setText(805, "Inserisci");
        f.state.texts.textTable.setText(879, "Ingressi ");
        f.state.texts.textTable.setText(880, "Uscite ");
        f.state.texts.textTable.setText(1816, "(dagli adattatori al master) ");
        f.state.texts.textTable.setText(1817, "(dal master agli adattatori) ");
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(f.form.get(), &change);
        QCOMPARE(f.model()->headerData(2, Qt::Horizontal).toString(), QStringLiteral("Indirizzo IP"));
        QCOMPARE(f.model()->headerData(2, Qt::Horizontal, Qt::ToolTipRole).toString(),
                 QStringLiteral("Indirizzo dello slave"));
        QCOMPARE(f.button("Btn_InsRow")->text(), QStringLiteral("Inserisci"));
        QCOMPARE(f.button("Btn_Import_EDS")->toolTip(), f.state.texts.text(TextId::RulesImportEdsHint));
        // No communication settings were written here, so both limits are 244. The blanks ending
        // the entries separate the parts: "Ingressi ", "(dagli adattatori al master) " and "0 /
        // 244" are simply joined.
        QCOMPARE(f.totals(), QStringLiteral("Ingressi (dagli adattatori al master) 0 / 244 \u00B7 Uscite (dal master "
                                            "agli adattatori) 0 / 244"));
    }

    // Every word of the totals and of their hint comes from the text table; the hint names the
    // PROFIBUS setting each limit comes from.
    void totalsAndTheirHintAreTranslated()
    {
        Fixture f;
        // The two sizes differ so that a swap would show: the first, 100, limits the outputs and
        // the second, 200, limits the inputs.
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

        // Beside the words, the table replaces the count pattern (entry 1200), the separator
        // between the two totals (1201) and the sentence of the hint (1202), so no fixed text may
        // remain in the result.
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
            f.state.texts.textTable.setText(entry, text);
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(f.form.get(), &change);
        QCOMPARE(f.totals(), QStringLiteral("Ingressi 0 di 200 - Uscite 0 di 100"));
        // The hint drops the blank that ends entries 879 and 880: "Ingressi " becomes "Ingressi:".
        // The settings stay crossed in translation too, the input line naming "Numero Byte Uscita"
        // and the output line "Numero Byte Ingresso".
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
        // Lets the layout take up the new size before the grid is measured.
        QApplication::processEvents();
        // The grid gets all of the growth, 320 pixels in width and 263 in height; the parts around
        // it keep their size.
        QCOMPARE(f.grid()->width() - gridBefore.width(), 1500 - 1180);
        QCOMPARE(f.grid()->height() - gridBefore.height(), 600 - 337);
        auto* totals = f.form->findChild<QLabel*>(QStringLiteral("L_Totals"));
        // The totals keep the band's right margin.
        QCOMPARE(test::rectIn(totals, f.form.get()).right(), f.form->width() - 16 - 1);
        f.click("Btn_Cancel");
        // The second showing after Cancel must not fall back to 1180 by 337.
        f.show();
        QCOMPARE(f.form->size(), QSize(1500, 600));
    }

    void screenshotWithRows()
    {
        Fixture f;
        // The second size, 64, is the input limit. The rows below add up to more than that, so the
        // picture shows a total above its limit.
        f.writeParGen("244", "64");
        RulesTable rules;
        rules[0] = goodRule("192.168.10.21", "32", "16");
        rules[0].texts[AttrEnableElectronicKey] = "Y";
        rules[0].texts[AttrElectronicKey] = "0x01, 0x00, 0x0C, 0x00, 0x2A, 0x00, 0x01, 0x02";
        rules[1] = goodRule("192.168.10.22", "24", "8");
        rules[1].texts[AttrTimePoll] = "0";
        rules[2] = goodRule("192.168.10.23", "16", "4");
        rules[2].texts[AttrDimHeaderOT] = "4";
        rules[2].texts[AttrEnableDataSegment] = "Y";
        rules[2].texts[AttrDataSegment] = "0x01,0x00,0x10";
        f.writeRules(rules);
        f.show();
        // Row 4 is left blank while row 5 is typed: row 5 would not be saved, and the band says so.
        f.rules()[4] = goodRule("192.168.10.25", "8", "8");
        f.rules()[4].texts[AttrElectronicKey] = "0x01, 0x00, 0x0C, 0x00, 0x2A, 0x00, 0x01, 0x02";
        // The row was written straight into the rules, which sends no model signal. Without this
        // call the view would not know of the change.
        f.model()->refreshAll();
        f.select(4, 2);
        test::screenshot(f.form.get(), QStringLiteral("TFEtherNetIP_Master_Access"));
        // Brings the last column into view, so the second picture shows the right part of the
        // grid.
        f.grid()->scrollTo(f.cell(1, 19));
        test::screenshot(f.form.get(), QStringLiteral("TFEtherNetIP_Master_Access_right"));
        // Counting stops at the blank row 4: the inputs are 32 + 24 + 16 = 72 and the outputs 16 +
        // 8 + 4 = 28. With row 5 they would be 80 and 36.
        QCOMPARE(
            f.totals(),
            QStringLiteral("Row 4 has no IP Address: the rows after it are not saved or counted\nIn (adapters "
                           "\u2192 PROFIBUS master) 72 / 64 \u00B7 Out (PROFIBUS master \u2192 adapters) 28 / 244"));
    }
};

// Supplies main() with a QApplication and runs the private slots. The moc file is included below
// because the Q_OBJECT class is declared in this source file.
QTEST_MAIN(TestConnectionRulesEditorWindow)
#include "test_ConnectionRulesEditorWindow.moc"
