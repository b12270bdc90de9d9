// The connection rules editor, what the grid tells while the user types: rows OK would not save, refused cells tinted,
// cut cells and long data segments as hints.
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

class TestConnectionRulesEditorHints : public QObject
{
    Q_OBJECT

private slots:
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
        const QString cut = test::builtInText(TextId::RulesCutEnabled).arg(2);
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
        QCOMPARE(f.cell(2, 2).data(Qt::ToolTipRole).toString(), test::builtInText(TextId::RulesCutDisabled).arg(2));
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
        QCOMPARE(start.data(Qt::ToolTipRole).toString(), rulesRefusal(TextId::ErrorRuleStartInput, 1));
        // The key's cell follows the key's check box.
        QVERIFY(test::tick(*f.form, 1, 14, true));
        QCOMPARE(f.cell(1, 15).data(Qt::ToolTipRole).toString(), rulesRefusal(TextId::ErrorRuleKeyByteCount, 1));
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

    // Cells show their text up to the end of the cell and elide only what does not fit; a cut
    // cell shows its whole text as hint.
    void cutCellsShowTheirWholeTextAsHint()
    {
        Fixture f;
        const QString key = QStringLiteral("1,0,12,0,34,0,1,2");
        RulesTable rules;
        rules[0] = goodRule("10.0.0.1");
        rules[0].texts[AttrElectronicKey] = key.toStdString();
        rules[0].texts[AttrEnableElectronicKey] = "Y"; // sent: the cell has no hint of its own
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
        rules[0].texts[AttrDataSegment] = segment.toStdString();
        rules[0].texts[AttrEnableDataSegment] = "Y";
        f.writeRules(rules);
        f.show();
        QTableView* grid = f.grid();
        const QModelIndex cell = f.cell(1, AttrDataSegment + 1);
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
};

QTEST_MAIN(TestConnectionRulesEditorHints)
#include "test_ConnectionRulesEditorHints.moc"
