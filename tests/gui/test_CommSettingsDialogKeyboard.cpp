// The communication settings dialog over a project, the keyboard, the panels and the wheel: the "." chain, the first
// field, names and the tab chain, collapsing panels, scrolling.
#include "gui/comm/CommSettingsDialog.h"

#include "comm/ParGen.h"
#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "gui/app/MainWindow.h"
#include "gui/comm/CommSettingsStep.h"
#include "gui/common/CategoryPanel.h"
#include "gui/common/CategoryPanelGroup.h"
#include "gui/common/ProgramState.h"
#include "project/Projects.h"

#include "support/CommSettingsFixture.h"
#include "support/Layout.h"
#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QToolButton>
#include <QWheelEvent>
#include <QWindow>

using namespace qx::gui;
using qx::TextId;
using qx::gui::test::clickOk;
using qx::gui::test::edit;
using qx::gui::test::kDefaultsFile;
using qx::gui::test::kOctets;
using qx::gui::test::kRowNames;
using qx::gui::test::L;
using qx::gui::test::octetTexts;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::S;
using qx::gui::test::shownFields;
using qx::gui::test::TestProgramFolder;
using Fixture = qx::gui::test::CommSettingsFixture;

class TestCommSettingsDialogKeyboard : public QObject
{
    Q_OBJECT

private slots:
    void dotMovesAlongTheOctetChain()
    {
        Fixture f;
        CommSettingsDialog dlg(f.state.texts, f.prompt);
        f.attach(dlg);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        for (int i = 0; i < 12; ++i) {
            QLineEdit* e = edit(dlg, kOctets[i]);
            e->setFocus();
            const QString before = e->text();
            QTest::keyClick(e, '.');
            QCOMPARE(e->text(), before); // never inserted
            QCOMPARE(dlg.focusWidget(), i < 11 ? edit(dlg, kOctets[i + 1]) : e);
        }
        // Other characters than digits are not taken, and do not move on either; outside the
        // octets "." is no jump.
        QLineEdit* ip1 = edit(dlg, "E_EtherNetIP_Master_IP1");
        ip1->setFocus();
        ip1->clear();
        QTest::keyClicks(ip1, QStringLiteral("1a,"));
        QCOMPARE(ip1->text(), QStringLiteral("1"));
        QCOMPARE(dlg.focusWidget(), ip1);
        QLineEdit* station = edit(dlg, "E_PROFIBUS_IDDevice");
        station->setFocus();
        station->clear();
        QTest::keyClicks(station, QStringLiteral("1.5"));
        QCOMPARE(station->text(), QStringLiteral("15"));
        QCOMPARE(dlg.focusWidget(), station);

        // Typing a whole address with dots fills the row.
        edit(dlg, "E_EtherNetIP_Master_SM1")->setFocus();
        for (int i = 4; i < 8; ++i)
            edit(dlg, kOctets[i])->clear();
        for (const char* part : {"255", "255", "254", "0"}) {
            QTest::keyClicks(dlg.focusWidget(), QLatin1String(part));
            QTest::keyClick(dlg.focusWidget(), '.');
        }
        QCOMPARE(octetTexts(dlg).mid(4, 4), L({"255", "255", "254", "0"}));
        QCOMPARE(dlg.focusWidget(), edit(dlg, "E_EtherNetIP_Master_GAT1"));
    }

    void dotReplacesTheNextOctetAsTabDoes()
    {
        // Over octets that already hold text, a typed address replaces every one of them: the
        // "." selects the next octet's text just as Tab does.
        Fixture f;
        CommSettingsDialog dlg(f.state.texts, f.prompt);
        f.attach(dlg);
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        edit(dlg, "E_EtherNetIP_Master_IP1")->setFocus();
        edit(dlg, "E_EtherNetIP_Master_IP1")->selectAll();
        for (QChar c : QStringLiteral("10.1.2.3.255.255.0.0"))
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QCOMPARE(octetTexts(dlg).mid(0, 8), L({"10", "1", "2", "3", "255", "255", "0", "0"}));
        // Tab and "." leave the next field alike: all of its text selected.
        QLineEdit* sm4 = edit(dlg, "E_EtherNetIP_Master_SM4");
        QLineEdit* gat1 = edit(dlg, "E_EtherNetIP_Master_GAT1");
        QLineEdit* gat2 = edit(dlg, "E_EtherNetIP_Master_GAT2");
        sm4->setFocus();
        QTest::keyClick(sm4, '.');
        QCOMPARE(QApplication::focusWidget(), gat1);
        QCOMPARE(gat1->selectedText(), gat1->text());
        QTest::keyClick(gat1, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), gat2);
        QCOMPARE(gat2->selectedText(), gat2->text());
    }

    void everyShowingStartsAtTheTopOnTheFirstField()
    {
        // Whatever had the focus or the scroll position when the dialog closed, it opens again
        // scrolled to the top with the focus in the station address, its first field.
        Fixture f;
        CommSettingsDialog dlg(f.state.texts, f.prompt);
        f.attach(dlg);
        dlg.resize(460, 260); // small enough to scroll
        auto* group = dlg.findChild<QScrollArea*>(QStringLiteral("CPG"));
        QLineEdit* first = edit(dlg, "E_PROFIBUS_IDDevice");
        for (int showing = 0; showing < 3; ++showing) {
            dlg.show();
            dlg.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            QCOMPARE(group->verticalScrollBar()->value(), 0);
            QCOMPARE(QApplication::focusWidget(), first);
            QCOMPARE(first->selectedText(), first->text());
            QVERIFY(group->verticalScrollBar()->maximum() > 0);
            group->verticalScrollBar()->setValue(group->verticalScrollBar()->maximum());
            dlg.findChild<QToolButton*>(showing == 1 ? QStringLiteral("Btn_OK") : QStringLiteral("Btn_Cancel"))
                ->setFocus();
            dlg.reject();
        }
    }

    // Tab reaches every control that takes input, panel by panel, and each has a name for
    // assistive tools.
    void everyControlHasANameAndTheKeyboardReachesIt()
    {
        Fixture f;
        CommSettingsDialog dlg(f.state.texts, f.prompt);
        f.attach(dlg);
        dlg.show();
        dlg.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        QStringList nameless;
        const QStringList reached = test::tabChain(nameless);
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QLatin1Char(' '))));
        QStringList chain = {QStringLiteral("E_PROFIBUS_IDDevice"), QStringLiteral("E_PROFIBUS_NByte_In"),
                             QStringLiteral("E_PROFIBUS_NByte_Out")};
        for (int i = 0; i < 12; ++i) {
            if (i == 8)
                chain << QStringLiteral("CB_EtherNetIP_Master_GAT");
            chain << S(kOctets[i]);
        }
        // Then the group itself, which the arrow keys scroll.
        chain << QStringLiteral("Btn_OK") << QStringLiteral("Btn_Cancel") << QStringLiteral("CPG");
        QCOMPARE(reached, chain); // the disabled list and port are passed over
        QCOMPARE(edit(dlg, "E_PROFIBUS_NByte_In")->accessibleName(), test::builtInText(TextId::CommBytesIn));
        QCOMPARE(edit(dlg, "E_EtherNetIP_Master_SM2")->accessibleName(),
                 test::builtInText(TextId::CommSubnetOctet2Hint));
        QCOMPARE(dlg.findChild<QWidget*>(QStringLiteral("Btn_OK"))->accessibleName(), QStringLiteral("OK"));
    }

    void panelsCollapseAndExpandByTheirHeader()
    {
        Fixture f;
        CommSettingsDialog dlg(f.state.texts, f.prompt);
        f.attach(dlg);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* pb = dlg.findChild<CategoryPanel*>(QStringLiteral("CP_PROFIBUS"));
        auto* eip = dlg.findChild<CategoryPanel*>(QStringLiteral("CP_EtherNetIP_Master"));
        const int expanded = pb->height();
        QCOMPARE(eip->y(), expanded);
        QTest::mouseClick(pb->header(), Qt::LeftButton);
        QTest::qWait(0);
        QVERIFY(pb->isCollapsed());
        // Collapsed to its header, the next panel right below it.
        QCOMPARE(pb->height(), pb->header()->height());
        QVERIFY(pb->header()->height() >= CategoryPanel::kHeaderHeight);
        QVERIFY(!edit(dlg, "E_PROFIBUS_IDDevice")->isVisible());
        QCOMPARE(eip->y(), pb->height());
        test::screenshot(&dlg, QStringLiteral("TFParGen_collapsed"));
        // A collapsed panel's fields still load and write.
        clickOk(dlg);
        QCOMPARE(f.file(), kDefaultsFile);
        dlg.show();
        QTest::mouseClick(pb->header(), Qt::LeftButton);
        QTest::qWait(0);
        QVERIFY(!pb->isCollapsed());
        QCOMPARE(pb->height(), expanded);
        QCOMPARE(eip->y(), expanded);
        QVERIFY(edit(dlg, "E_PROFIBUS_IDDevice")->isVisible());
    }

    void theWheelScrollsTheGroupByLines()
    {
        Fixture f;
        CommSettingsDialog dlg(f.state.texts, f.prompt);
        f.attach(dlg);
        dlg.resize(460, 69 + 40 + 120);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        QScrollBar* bar = dlg.findChild<QScrollArea*>(QStringLiteral("CPG"))->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        const int linesBefore = QApplication::wheelScrollLines();
        // Delivered through the window as the platform does: to the widget under the pointer, then up.
        auto wheel = [&dlg](QPoint pos, int delta) {
            QWheelEvent e(pos, dlg.mapToGlobal(QPointF(pos)), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
            QApplication::sendEvent(dlg.windowHandle(), &e);
        };
        auto middleOf = [&dlg](QWidget* w) { return w->mapTo(&dlg, w->rect().center()); };
        const QPoint overStation = middleOf(edit(dlg, "E_PROFIBUS_IDDevice")); // before scrolling
        QCOMPARE(dlg.childAt(overStation), edit(dlg, "E_PROFIBUS_IDDevice"));
        const QPoint overBaudrate = middleOf(dlg.findChild<QComboBox*>(QStringLiteral("CB_PROFIBUS_Baudrate")));
        QCOMPARE(dlg.childAt(overBaudrate)->objectName(), QStringLiteral("CB_PROFIBUS_Baudrate"));
        const QPoint overTitle(300, 30);
        const int step = bar->singleStep();

        QApplication::setWheelScrollLines(2);
        wheel(overStation, -120);
        QCOMPARE(bar->value(), 2 * step);
        wheel(overTitle, -120); // outside the group: default handling, no scroll
        QCOMPARE(bar->value(), 2 * step);
        wheel(overStation, 60); // half a notch waits for the other half
        QCOMPARE(bar->value(), 2 * step);
        wheel(overStation, 60);
        QCOMPARE(bar->value(), 0);
        wheel(overBaudrate, -120);
        QCOMPARE(bar->value(), 2 * step);
        for (int i = 0; i < 20; ++i)
            wheel(overBaudrate, -120);
        QCOMPARE(bar->value(), bar->maximum());
        QApplication::setWheelScrollLines(3);
        wheel(overStation, 120);
        QCOMPARE(bar->value(), bar->maximum() - 3 * step);
        QApplication::setWheelScrollLines(linesBefore);
    }

    void wheelStepsPerNotch()
    {
        struct Case
        {
            std::vector<int> deltas;
            int lines;
            std::vector<int> steps;
        };
        const std::vector<Case> cases = {
            {{-120}, 3, {3}},
            {{120}, 3, {-3}},
            {{240}, 1, {-2}},
            {{60, 60}, 3, {0, -3}},
            {{-120}, 0, {0}},
            {{-120}, -1, {0}},
            {{-40, -40, -40}, 2, {0, 0, 2}},
            {{90, -60, 90}, 1, {0, 0, -1}},
        };
        for (const auto& c : cases) {
            int remainder = 0;
            for (size_t i = 0; i < c.deltas.size(); ++i)
                QCOMPARE(CategoryPanelGroup::wheelLineSteps(remainder, c.deltas[i], c.lines), c.steps[i]);
        }
    }
};

QTEST_MAIN(TestCommSettingsDialogKeyboard)
#include "test_CommSettingsDialogKeyboard.moc"
