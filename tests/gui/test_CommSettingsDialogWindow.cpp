// The communication settings dialog over a project, the window: its layout and texts, larger fonts and longer texts,
// and its showing from the main window in the user's language.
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

// Checks the communication settings dialog as a window: where its bands, panels, labels and fields
// stand, which texts they show, and how it behaves when fonts, texts or the language change. The
// first two tests attach the dialog to a fixture's project and measure it directly, and they wait
// until the window is exposed, since the layout has no final geometry before that. The last test
// goes through the main window, whose button opens the dialog as a modal one. A callback set up
// beforehand inspects that dialog and closes it.
class TestCommSettingsDialogWindow : public QObject
{
    Q_OBJECT

private slots:
    void layoutAndTexts()
    {
        Fixture f;
        CommSettingsDialog dlg(f.state.texts, f.prompt);
        f.attach(dlg);
        // The size is read before the dialog is shown, so this is the size it gives itself, not
        // one a window manager chose.
        QCOMPARE(dlg.size(), QSize(460, 700));
        QCOMPARE(dlg.windowTitle(), test::builtInText(TextId::CommCaption));
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("L_SW_Code"))->text(), QStringLiteral("QX40917"));
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("L_SW_Desc"))->text(),
                 test::builtInText(TextId::CommDescription));
        auto* ok = dlg.findChild<QToolButton*>(QStringLiteral("Btn_OK"));
        auto* cancel = dlg.findChild<QToolButton*>(QStringLiteral("Btn_Cancel"));
        QCOMPARE(ok->text(), test::builtInText(TextId::CommOk));
        QCOMPARE(cancel->toolTip(), test::builtInText(TextId::CommCancelHint));

        auto* pb = dlg.findChild<CategoryPanel*>(QStringLiteral("CP_PROFIBUS"));
        auto* eip = dlg.findChild<CategoryPanel*>(QStringLiteral("CP_EtherNetIP_Master"));
        QVERIFY(pb && eip);
        QCOMPARE(pb->caption(), QStringLiteral("1. PROFIBUS"));
        QCOMPARE(eip->caption(), QStringLiteral("2. EtherNet/IP Master"));
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        // The title band on top, the button band at the foot, the group of panels between them.
        // The button band is 40 pixels high, or as high as its buttons need with 6 pixels above
        // and below them.
        QWidget* buttons = ok->parentWidget();
        // Kept for the end of the test, where the band must have the same height after the window
        // has become lower.
        const int band = buttons->height();
        QVERIFY(band >= 40);
        const QList<const QWidget*> bands = {dlg.findChild<QWidget*>(QStringLiteral("P_Title")),
                                             dlg.findChild<QScrollArea*>(QStringLiteral("CPG")), buttons};
        QCOMPARE(test::bandsFault(bands, &dlg), QString());
        // OK, then Cancel, at the right of the band, at least as wide as the design made them.
        for (QToolButton* b : {ok, cancel}) {
            // The sizes are lower limits because a wider text or a larger font of the platform may
            // make the buttons grow. The next check ties the height to the size hint, so nothing
            // else may stretch them.
            QVERIFY(b->width() >= 110);
            QVERIFY(b->height() >= 28);
            QCOMPARE(b->height(), b->sizeHint().height());
            QCOMPARE(b->y(), 6);
            // QRect::bottom() is the last pixel row inside the rectangle, so 1 is added to reach
            // the edge. A button 28 high at y 6 has its bottom at 33, and 33 + 1 + 6 gives a band
            // of 40.
            QCOMPARE(b->geometry().bottom() + 1 + 6, band);
        }
        QVERIFY(ok->geometry().right() < cancel->x());
        // Positions are relative to the band, which spans the 460 pixels of the dialog. Cancel
        // must therefore end at 440 or further right.
        QVERIFY(cancel->geometry().right() >= 460 - 20);
        // The panels stacked without a gap, each as high as its fields need.
        QCOMPARE(pb->y(), 0);
        QCOMPARE(eip->y(), pb->height());
        // A field's own geometry is relative to its direct parent, which need not be the panel.
        // mapTo() gives its place in panel coordinates, and it needs the panel to be an ancestor
        // of the field.
        auto inPanel = [](QWidget* w, CategoryPanel* panel) { return QRect(w->mapTo(panel, QPoint(0, 0)), w->size()); };
        for (const auto& [panel, last] :
             {std::pair{pb, "E_PROFIBUS_NByte_Out"}, std::pair{eip, "E_EtherNetIP_Master_Port"}}) {
            const QRect r = inPanel(edit(dlg, last), panel);
            // The lowest field of each panel has to lie wholly between the header and the panel's
            // lower edge. If it does, the panel is high enough for the fields above it too.
            QVERIFY2(r.top() > panel->header()->height() && r.bottom() < panel->height(), last);
        }

        // The label is looked up as a plain widget further down, because the gateway row has a
        // check box where the other rows have a label. The fields are mixed as well: line edits
        // and one combo box.
        const std::vector<std::tuple<const char*, const char*, TextId>> fields = {
            {"E_PROFIBUS_IDDevice", "L_PROFIBUS_IDDevice", TextId::CommIdDeviceHint},
            {"CB_PROFIBUS_Baudrate", "L_PROFIBUS_Baudrate", TextId::CommBaudrateHint},
            {"E_PROFIBUS_NByte_Out", "L_PROFIBUS_NByte_Out", TextId::CommBytesOutHint},
            {"E_EtherNetIP_Master_IP1", "L_EtherNetIP_Master_IP", TextId::CommIpOctet1Hint},
            {"E_EtherNetIP_Master_SM4", "L_EtherNetIP_Master_SM", TextId::CommSubnetOctet4Hint},
            {"E_EtherNetIP_Master_GAT2", "CB_EtherNetIP_Master_GAT", TextId::CommGatewayOctet2Hint},
            {"E_EtherNetIP_Master_Port", "L_EtherNetIP_Master_TunnelPort", TextId::CommPortHint},
        };
        // Each field in the row of its label, to the right of it.
        for (const auto& [name, labelName, hint] : fields) {
            auto* w = dlg.findChild<QWidget*>(QLatin1String(name));
            auto* l = dlg.findChild<QWidget*>(QLatin1String(labelName));
            QVERIFY2(w && l, name);
            QCOMPARE(w->toolTip(), test::builtInText(hint));
            QVERIFY2(l->geometry().right() < w->x(), name);
            // Label and field differ in height and center() rounds to whole pixels, so the two
            // middles may lie up to 2 pixels apart.
            QVERIFY2(qAbs(l->geometry().center().y() - w->geometry().center().y()) <= 2, name);
        }
        QCOMPARE(dlg.findChild<QCheckBox*>(QStringLiteral("CB_EtherNetIP_Master_GAT"))->toolTip(),
                 test::builtInText(TextId::CommGatewayEnableHint));
        // The fields of a panel start at one edge; the four octets of the three addresses stand in
        // columns that the port field spans.
        QCOMPARE(edit(dlg, "E_PROFIBUS_NByte_In")->x(), edit(dlg, "E_PROFIBUS_IDDevice")->x());
        QCOMPARE(dlg.findChild<QWidget*>(QStringLiteral("CB_PROFIBUS_Baudrate"))->geometry().right(),
                 edit(dlg, "E_PROFIBUS_IDDevice")->geometry().right());
        // The first address row is the pattern for the other two. For row 2 and col 1, octet 9 is
        // compared with octet 1 moved down by the distance between them. The y values thus agree
        // by construction, and what is really checked is x, width and height.
        for (int col = 0; col < 4; ++col)
            for (int row = 1; row < 3; ++row)
                QCOMPARE(edit(dlg, kOctets[4 * row + col])->geometry(),
                         edit(dlg, kOctets[col])
                             ->geometry()
                             .translated(0, edit(dlg, kOctets[4 * row + col])->y() - edit(dlg, kOctets[col])->y()));
        QCOMPARE(edit(dlg, "E_EtherNetIP_Master_Port")->x(), edit(dlg, "E_EtherNetIP_Master_IP1")->x());
        QCOMPARE(edit(dlg, "E_EtherNetIP_Master_Port")->geometry().right(),
                 edit(dlg, "E_EtherNetIP_Master_IP4")->geometry().right());
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("L_EtherNetIP_Master_TunnelPort"))->text(),
                 test::builtInText(TextId::CommPort));
        QCOMPARE(dlg.findChild<QCheckBox*>(QStringLiteral("CB_EtherNetIP_Master_GAT"))->text(),
                 test::builtInText(TextId::CommGateway));
        auto* baud = dlg.findChild<QComboBox*>(QStringLiteral("CB_PROFIBUS_Baudrate"));
        // The box offers a single entry and is locked, so the user can read the baud rate setting
        // but not change it.
        QVERIFY(!baud->isEnabled());
        QCOMPARE(baud->count(), 1);
        QCOMPARE(baud->currentText(), QStringLiteral("Auto Baudrate"));
        QVERIFY(!edit(dlg, "E_EtherNetIP_Master_Port")->isEnabled());
        // The gateway box does not lock its edits.
        QVERIFY(edit(dlg, "E_EtherNetIP_Master_GAT1")->isEnabled());
        // A "." between each two octets of a row.
        int dots = 0;
        // The labels must come in the order of the rows, and from left to right within a row,
        // because the running count alone decides which name and which octets belong to a dot.
        for (QLabel* l : eip->findChildren<QLabel*>()) {
            if (l->text() != QLatin1String("."))
                continue;
            ++dots;
            // Each row has 3 dots but 4 octets. For the fifth dot, (5 - 1) / 3 is row 1 and (5 -
            // 1) % 3 is 1, so the octet left of it is 1 * 4 + 1 = 5 and the one right of it is 6.
            // Its name ends in Dot2.
            const int at = (dots - 1) / 3 * 4 + (dots - 1) % 3; // the octet left of it
            QCOMPARE(l->objectName(), QStringLiteral("L_EtherNetIP_Master_%1_Dot%2")
                                          .arg(QLatin1String(kRowNames[(dots - 1) / 3]))
                                          .arg((dots - 1) % 3 + 1));
            QVERIFY2(edit(dlg, kOctets[at])->geometry().right() < l->x(), qPrintable(l->objectName()));
            QVERIFY2(l->geometry().right() < edit(dlg, kOctets[at + 1])->x(), qPrintable(l->objectName()));
        }
        // Three rows with three dots each. Without this count the loop would also pass if dots
        // were absent.
        QCOMPARE(dots, 9);
        test::screenshot(&dlg, QStringLiteral("TFParGen"));

        // The width is held, the height is free.
        const QRect okAt = ok->geometry();
        // Both dimensions are asked to change, but only the height may follow: 600 falls back to
        // 460, while 400 is taken.
        dlg.resize(600, 400);
        QCOMPARE(dlg.size(), QSize(460, 400));
        QCOMPARE(ok->geometry(), okAt);
        QCOMPARE(buttons->height(), band);
        QCOMPARE(test::bandsFault(bands, &dlg), QString());
    }

    // At a font half as large again, and with every text 40 % longer, the dialog grows as wide as
    // its texts need: no label, box or button is cut.
    void largerFontsAndLongerTextsAreNotCut()
    {
        // The first pass enlarges only the font, the second also lengthens the texts. Each pass
        // has its own fixture, so the changed text table does not carry over.
        for (const bool longer : {false, true}) {
            Fixture f;
            if (longer) {
                // The table is changed before the dialog is constructed, so the dialog is built
                // with the longer texts from the start.
                for (int n = 0; n < f.state.texts.textTable.size(); ++n) {
                    const std::string t = f.state.texts.textTable.text(n);
                    // The integer division rounds up: 10 characters get (40 + 9) / 10 = 4 more, 3
                    // characters get 21 / 10 = 2. An empty text gets 9 / 10 = 0 and stays empty.
                    f.state.texts.textTable.setText(n, t + std::string((t.size() * 4 + 9) / 10, 'w'));
                }
            }
            CommSettingsDialog dlg(f.state.texts, f.prompt);
            f.attach(dlg);
            // The window's own font (the one its controls inherit), half as large again.
            QFont larger = dlg.font();
            larger.setPointSizeF(larger.pointSizeF() * 1.5);
            dlg.setFont(larger);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            // Lets pending layout events run, so that the widths measured below are the settled
            // ones.
            QApplication::processEvents();
            test::screenshot(&dlg, longer ? QStringLiteral("TFParGen-LargerFontLongerTexts")
                                          : QStringLiteral("TFParGen-LargerFont"));
            // Names are collected instead of failing at the first one, so a single run reports
            // every widget that is cut.
            QStringList cut;
            for (QWidget* w : dlg.findChildren<QWidget*>()) {
                auto* l = qobject_cast<QLabel*>(w);
                auto* b = qobject_cast<QAbstractButton*>(w);
                // Hidden widgets have no meaningful width, and widgets that are neither labels nor
                // buttons are not measured here. Panel headers are left to the loop below, which
                // reports them under the name of their panel.
                if (!w->isVisibleTo(&dlg) || (!l && !b) || qobject_cast<CategoryPanelHeader*>(w))
                    continue;
                // A text can be cut in two ways: the widget is narrower than its size hint, or it
                // runs past the right edge of the dialog. The mapped point lies one pixel beyond
                // the widget, so a value equal to the dialog's width still fits.
                if (w->sizeHint().width() > w->width() || w->mapTo(&dlg, QPoint(w->width(), 0)).x() > dlg.width())
                    cut << w->objectName();
            }
            for (CategoryPanel* p : dlg.findChildren<CategoryPanel*>())
                if (p->header()->sizeHint().width() > p->header()->width())
                    cut << p->objectName();
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char(' '))));
        }
    }

    void shownFromTheMainWindowAndSwitchedWithTheLanguage()
    {
        // The folder and the prompt are declared before the window, so they are destroyed after
        // it. The window keeps working with both as long as it lives.
        TestProgramFolder folder;
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        QVERIFY(qx::createProject(w.state().folders.layout.projectsFolder(), "Line") ==
                qx::CreateProjectResult::Created);
        w.state().project.open(w.state().folders.layout.projectsFolder(), "Line");

        bool shown = false;
        // The callback must be in place before the click, because the click opens the modal dialog
        // and the test goes on only after it is closed. It presses OK in any case, so even a wrong
        // dialog does not leave the test hanging, and shown then stays false.
        test::whenModalShown([&](QWidget* modal) {
            shown = qobject_cast<CommSettingsDialog*>(modal) != nullptr;
            clickOk(*modal);
        });
        QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Btn_Prm_Gen")), Qt::LeftButton);
        QVERIFY(shown);
        // Nothing was edited, so OK has to write exactly the defaults.
        QCOMPARE(test::readAll(qs(w.state().project.paths.parGenFile())), kDefaultsFile);

        // A switch while the dialog is open reaches it.
        QString title, label, tip, caption;
        test::whenModalShown([&](QWidget* modal) {
            // The entries are replaced first and the switch is announced afterwards, since
            // changeLanguage() is what makes the open dialog fetch its texts again. The first
            // three come back as title, label and tool tip, while "PROFIBUS DP" must not show up
            // in the caption.
            w.state().texts.textTable.setText(400, "Kommunikation");
            w.state().texts.textTable.setText(529, "Stationsadresse");
            w.state().texts.textTable.setText(530, "Adresse 1..125");
            w.state().texts.textTable.setText(528, "PROFIBUS DP");
            w.changeLanguage();
            // The texts are copied out while the dialog is still open and compared after the
            // click. A failing QCOMPARE inside the lambda would only leave the lambda, before
            // clickOk(), and the dialog would stay open.
            title = modal->windowTitle();
            label = modal->findChild<QLabel*>(QStringLiteral("L_PROFIBUS_IDDevice"))->text();
            tip = edit(*modal, "E_PROFIBUS_IDDevice")->toolTip();
            caption = modal->findChild<CategoryPanel*>(QStringLiteral("CP_PROFIBUS"))->caption();
            clickOk(*modal);
        });
        QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Btn_Prm_Gen")), Qt::LeftButton);
        QCOMPARE(title, QStringLiteral("Kommunikation"));
        QCOMPARE(label, QStringLiteral("Stationsadresse"));
        QCOMPARE(tip, QStringLiteral("Adresse 1..125"));
        // The panel captions were composed at creation and stay.
        QCOMPARE(caption, QStringLiteral("1. PROFIBUS"));
        // Covers both showings: neither OK may have caused a message.
        QVERIFY(prompt.messages.isEmpty());
    }
};

// QTEST_MAIN creates the QApplication and runs the private slots in the order of their
// declaration. The moc file is included below because the Q_OBJECT class is defined in a source
// file, not in a header.
QTEST_MAIN(TestCommSettingsDialogWindow)
#include "test_CommSettingsDialogWindow.moc"
