// The communication settings dialog over a project, the values: what a showing reads, what OK checks and writes,
// Cancel, a malformed file, a failed write.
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

// Drives the communication settings dialog against project files on disk and checks both what its
// fields show and the bytes that OK leaves in the file. Each test builds its own fixture, so no
// file, recorded message or field text carries over from one test to the next. Most tests attach
// the dialog to the project, show it, change fields and click OK, then read the recorded errors,
// the dialog's visibility and the file together, since a refusal must give one message, keep the
// dialog open and leave the file as it was. The last test goes without a project and runs the
// dialog modally with a commit function of its own.
class TestCommSettingsDialogValues : public QObject
{
    Q_OBJECT

private slots:
    // With no file in the project yet, the fields must show the defaults and OK must accept them
    // untouched, so the defaults themselves have to pass every check.
    void okAtOnceOnANewProjectWritesTheDefaults()
    {
        Fixture f;
        CommSettingsDialog dlg(f.state.texts, f.prompt);
        f.attach(dlg);
        dlg.show();
        // The twelve texts come in a fixed order: four octets of the IP address, four of the mask,
        // four of the gateway.
        QCOMPARE(octetTexts(dlg), L({"192", "168", "0", "5", "255", "255", "255", "0", "192", "168", "0", "1"}));
        QVERIFY(!dlg.findChild<QCheckBox*>(QStringLiteral("CB_EtherNetIP_Master_GAT"))->isChecked());
        QCOMPARE(edit(dlg, "E_PROFIBUS_IDDevice")->text(), QStringLiteral("10"));
        QCOMPARE(edit(dlg, "E_PROFIBUS_NByte_In")->text(), QStringLiteral("244"));
        QCOMPARE(edit(dlg, "E_PROFIBUS_NByte_Out")->text(), QStringLiteral("244"));
        QCOMPARE(edit(dlg, "E_EtherNetIP_Master_Port")->text(), QStringLiteral("44818"));
        clickOk(dlg);
        QVERIFY(f.prompt.messages.isEmpty());
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Accepted));
        // The whole file is compared byte for byte, so a change in element order, spacing or the
        // trailing comment fails here too.
        QCOMPARE(f.file(), kDefaultsFile);
    }

    // Loading and writing keep texts, not numbers: "007" comes back as "007" and is not turned
    // into 7. Elements the file lacks fall back to their defaults, as IP2 does with 168.
    void loadsTheFileAndWritesTheTextsAsTyped()
    {
        Fixture f;
        // The root element is Other instead of Par_Gen and is still read. The odd texts are chosen
        // so that a conversion to a number and back, or a copy of unknown elements, would show up
        // in the written file.
        test::writeAll(f.parGen(),
                       QByteArray("<Other><EtherNetIP_Master_IP1>007</EtherNetIP_Master_IP1>"
                                  "<EtherNetIP_Master_IP4>0x7</EtherNetIP_Master_IP4>"
                                  "<EtherNetIP_Master_GAT1>abc</EtherNetIP_Master_GAT1>"
                                  "<EtherNetIP_Master_EN_GAT>true</EtherNetIP_Master_EN_GAT>"
                                  "<EtherNetIP_Master_Port>80</EtherNetIP_Master_Port>"
                                  "<PROFIBUS_ID_Device>125</PROFIBUS_ID_Device><PROFINET_NB_IN>0</PROFINET_NB_IN>"
                                  "<Foreign>kept?</Foreign></Other>"));
        CommSettingsDialog dlg(f.state.texts, f.prompt);
        f.attach(dlg);
        dlg.show();
        QVERIFY(f.prompt.messages.isEmpty());
        // "abc" in the first gateway octet is shown as it stands; loading does not judge the
        // values, only OK does.
        QCOMPARE(octetTexts(dlg), L({"007", "168", "0", "0x7", "255", "255", "255", "0", "abc", "168", "0", "1"}));
        // The file says "true" for the gateway switch, yet the box stays unticked, and the file
        // written below holds 0 for it.
        QVERIFY(!dlg.findChild<QCheckBox*>(QStringLiteral("CB_EtherNetIP_Master_GAT"))->isChecked());
        // The port does not follow the file: 80 is read over, 44818 is shown, and 44818 is what
        // the next OK writes.
        QCOMPARE(edit(dlg, "E_EtherNetIP_Master_Port")->text(), QStringLiteral("44818"));
        QCOMPARE(edit(dlg, "E_PROFIBUS_IDDevice")->text(), QStringLiteral("125"));
        QCOMPARE(edit(dlg, "E_PROFIBUS_NByte_In")->text(), QStringLiteral("0"));
        QCOMPARE(edit(dlg, "E_PROFIBUS_NByte_Out")->text(), QStringLiteral("244"));

        edit(dlg, "E_PROFIBUS_NByte_Out")->clear();
        // The byte count fields accept a "$" from the keyboard, unlike the station address. "$10"
        // passes the 0 to 244 check and is written with its sign.
        QTest::keyClicks(edit(dlg, "E_PROFIBUS_NByte_Out"), QStringLiteral("$10"));
        clickOk(dlg);
        QVERIFY(f.prompt.messages.isEmpty());
        // Written back under Par_Gen with Foreign gone, so a save builds the file anew from the
        // known values. "abc" gets through because the gateway is unticked and its octets are then
        // not checked.
        QCOMPARE(f.file(),
                 QByteArray("<Par_Gen><EtherNetIP_Master_IP1>007</EtherNetIP_Master_IP1><EtherNetIP_Master_IP2>168"
                            "</EtherNetIP_Master_IP2><EtherNetIP_Master_IP3>0</EtherNetIP_Master_IP3>"
                            "<EtherNetIP_Master_IP4>0x7</EtherNetIP_Master_IP4><EtherNetIP_Master_SM1>255"
                            "</EtherNetIP_Master_SM1><EtherNetIP_Master_SM2>255</EtherNetIP_Master_SM2>"
                            "<EtherNetIP_Master_SM3>255</EtherNetIP_Master_SM3><EtherNetIP_Master_SM4>0"
                            "</EtherNetIP_Master_SM4><EtherNetIP_Master_GAT1>abc</EtherNetIP_Master_GAT1>"
                            "<EtherNetIP_Master_GAT2>168</EtherNetIP_Master_GAT2><EtherNetIP_Master_GAT3>0"
                            "</EtherNetIP_Master_GAT3><EtherNetIP_Master_GAT4>1</EtherNetIP_Master_GAT4>"
                            "<EtherNetIP_Master_EN_GAT>0</EtherNetIP_Master_EN_GAT><EtherNetIP_Master_Port>44818"
                            "</EtherNetIP_Master_Port><PROFIBUS_ID_Device>125</PROFIBUS_ID_Device><PROFINET_NB_IN>0"
                            "</PROFINET_NB_IN><PROFINET_NB_OUT>$10</PROFINET_NB_OUT></Par_Gen>"
                            "<!--SW_VERSION = 1.003-->"));

        // Ticking the gateway now makes "abc" fail; nothing is written.
        const QByteArray before = f.file();
        // Shown again without a new attach, the dialog still has "abc" in the gateway row, which
        // is what the tick below needs.
        dlg.show();
        QVERIFY(dlg.isVisible());
        // The click is aimed at a point near the left edge. QTest would otherwise click the middle
        // of the widget, which in a wide check box can miss the part that reacts.
        QTest::mouseClick(dlg.findChild<QCheckBox*>(QStringLiteral("CB_EtherNetIP_Master_GAT")), Qt::LeftButton, {},
                          QPoint(6, 8));
        clickOk(dlg);
        QCOMPARE(f.prompt.errors(), L({"Error EtherNet/IP Master!! GATEWAY IP 1 must be between 0 and 255"}));
        QVERIFY(dlg.isVisible());
        QCOMPARE(f.file(), before);
    }

    // Runs one OK per case on a new dialog over a project without a file. It covers both ends of
    // the ranges (station 0 and 126 fail, 1 passes; 245 bytes fail, 0 and 244 pass) and the order
    // in which faults are reported.
    void checkFailuresShowTheFirstMessageAndKeepTheDialogOpen()
    {
        struct Case
        {
            // Field name and text; fields not listed keep their defaults, so a failure can only
            // come from the listed ones.
            std::vector<std::pair<const char*, const char*>> texts;
            bool gateway;
            const char* message; // empty: passes
        };
        // Two cases depend on more than one field. IP1 = 300 with station 0 reports only the
        // address, because the EtherNet/IP values are checked before the PROFIBUS ones. GAT4 = 256
        // fails with the gateway ticked and passes with it unticked.
        const std::vector<Case> cases = {
            {{{"E_PROFIBUS_IDDevice", ""}}, false, "Error PROFIBUS!! ID Device must be between 1 and 125"},
            {{{"E_EtherNetIP_Master_SM3", ""}},
             false,
             "Error EtherNet/IP Master!! SUBNET Mask 3 must be between 0 and 255"},
            {{{"E_PROFIBUS_IDDevice", "0"}}, false, "Error PROFIBUS!! ID Device must be between 1 and 125"},
            {{{"E_PROFIBUS_IDDevice", "126"}}, false, "Error PROFIBUS!! ID Device must be between 1 and 125"},
            {{{"E_PROFIBUS_NByte_In", "245"}}, false, "Error PROFIBUS!! Number Bytes Input must be between 0 and 244"},
            {{{"E_PROFIBUS_NByte_Out", "-1"}}, false, "Error PROFIBUS!! Number Bytes OutPut must be between 0 and 244"},
            {{{"E_EtherNetIP_Master_IP1", "300"}, {"E_PROFIBUS_IDDevice", "0"}},
             false,
             "Error EtherNet/IP Master!! IP Address 1 must be between 0 and 255"},
            {{{"E_EtherNetIP_Master_GAT4", "256"}},
             true,
             "Error EtherNet/IP Master!! GATEWAY IP 4 must be between 0 and 255"},
            {{{"E_EtherNetIP_Master_GAT4", "256"}, {"E_EtherNetIP_Master_IP2", "7"}}, false, ""},
            {{{"E_EtherNetIP_Master_IP2", " 7"}},
             false,
             "Error EtherNet/IP Master!! IP Address 2 must be written with one to three digits, without blanks"},
            {{{"E_PROFIBUS_IDDevice", "1"}, {"E_PROFIBUS_NByte_In", "0"}, {"E_PROFIBUS_NByte_Out", "244"}}, false, ""},
        };
        for (const auto& c : cases) {
            Fixture f;
            CommSettingsDialog dlg(f.state.texts, f.prompt);
            f.attach(dlg);
            dlg.show();
            // setText() goes past the limits on typing, which is how " 7" with its blank can reach
            // the check at all.
            for (const auto& [name, text] : c.texts)
                edit(dlg, name)->setText(S(text));
            if (c.gateway)
                QTest::mouseClick(dlg.findChild<QCheckBox*>(QStringLiteral("CB_EtherNetIP_Master_GAT")), Qt::LeftButton,
                                  {}, QPoint(6, 8));
            clickOk(dlg);
            // Names the case by its first field and text, for instance "E_PROFIBUS_IDDevice=126",
            // so that a failure in the loop can be told from the others.
            const QString what = S(c.texts.front().first) + QLatin1Char('=') + S(c.texts.front().second);
            if (*c.message == 0) {
                QVERIFY2(f.prompt.messages.isEmpty(), qPrintable(what));
                QVERIFY2(!dlg.isVisible(), qPrintable(what));
                // The expected bytes are built from the texts still in the hidden dialog's fields,
                // through the same functions that make the file's content, so a passing case needs
                // no file text of its own.
                QCOMPARE(f.file(), QByteArray::fromStdString(qx::parGenXml(qx::parGenValues(shownFields(dlg)))));
            } else {
                // The list must hold exactly one message, even in the case where two fields are
                // wrong.
                QCOMPARE(f.prompt.errors(), QStringList{S(c.message)});
                QVERIFY2(dlg.isVisible(), qPrintable(what));
                // The project had no file before OK, so its absence proves that the refused values
                // were not written.
                QVERIFY2(!QFile::exists(f.parGen()), qPrintable(what));
            }
        }
    }

    // Addresses that cannot work are refused on OK, and the field at fault takes the focus with
    // its text selected, so the next digits typed replace it.
    void addressesThatCannotWorkAreRefusedAtTheirField()
    {
        // The texts are typed by keyboard here, and the field expected to take the focus is given
        // as well as the message.
        struct Case
        {
            std::vector<std::pair<const char*, const char*>> typed;
            bool gateway;
            const char* message;
            const char* focus;
        };
        const std::vector<Case> cases = {
            {{{"E_EtherNetIP_Master_SM1", "50"}, {"E_EtherNetIP_Master_SM3", "0"}, {"E_EtherNetIP_Master_SM4", "255"}},
             false,
             "Error EtherNet/IP Master!! The SUBNET Mask must be a run of ones followed by zeros (Ex. 255.255.255.0)",
             "E_EtherNetIP_Master_SM1"},
            {{{"E_EtherNetIP_Master_SM4", "253"}},
             false,
             "Error EtherNet/IP Master!! The SUBNET Mask must be a run of ones followed by zeros (Ex. 255.255.255.0)",
             "E_EtherNetIP_Master_SM4"},
            {{{"E_EtherNetIP_Master_IP4", "0"}},
             false,
             "Error EtherNet/IP Master!! The IP Address is the network address of its subnet: no device can use it",
             "E_EtherNetIP_Master_IP4"},
            {{{"E_EtherNetIP_Master_IP4", "255"}},
             false,
             "Error EtherNet/IP Master!! The IP Address is the broadcast address of its subnet: no device can use it",
             "E_EtherNetIP_Master_IP4"},
            {{{"E_EtherNetIP_Master_GAT3", "1"}},
             true,
             "Error EtherNet/IP Master!! The GATEWAY IP must be inside the subnet of the IP Address and the SUBNET "
             "Mask",
             "E_EtherNetIP_Master_GAT3"},
            {{{"E_PROFIBUS_NByte_Out", "300"}},
             false,
             "Error PROFIBUS!! Number Bytes OutPut must be between 0 and 244",
             "E_PROFIBUS_NByte_Out"},
            {{{"E_EtherNetIP_Master_SM2", ""}},
             false,
             "Error EtherNet/IP Master!! SUBNET Mask 2 must be between 0 and 255",
             "E_EtherNetIP_Master_SM2"},
        };
        for (const auto& c : cases) {
            Fixture f;
            CommSettingsDialog dlg(f.state.texts, f.prompt);
            f.attach(dlg);
            dlg.show();
            // hasFocus() holds only in the active window, so being exposed would not be enough for
            // the focus checks below.
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            for (const auto& [name, text] : c.typed) {
                QLineEdit* e = edit(dlg, name);
                e->setFocus();
                e->selectAll();
                // Empties the field by its selection before typing. The case with an empty text
                // types nothing more and so leaves the octet blank.
                QTest::keyClick(e, Qt::Key_Backspace);
                QTest::keyClicks(e, S(text));
            }
            if (c.gateway)
                QTest::mouseClick(dlg.findChild<QCheckBox*>(QStringLiteral("CB_EtherNetIP_Master_GAT")), Qt::LeftButton,
                                  {}, QPoint(6, 8));
            // Away from the field at fault, so that the focus has to move back to it.
            edit(dlg, "E_PROFIBUS_IDDevice")->setFocus();
            clickOk(dlg);
            // Without the tick, the gateway outside the subnet would pass, so the message also
            // shows that the click on the box took effect.
            QCOMPARE(f.prompt.errors(), QStringList{S(c.message)});
            QVERIFY(dlg.isVisible());
            QVERIFY(!QFile::exists(f.parGen()));
            QLineEdit* at = edit(dlg, c.focus);
            QVERIFY2(at->hasFocus(), c.focus);
            if (&c == &cases.front())
                test::screenshot(&dlg, QStringLiteral("TFParGen-MaskRefused"));
            // Everything in the field is selected. For the octet left empty both sides are empty
            // texts, so there only the focus check counts.
            QCOMPARE(at->selectedText(), at->text());
        }
    }

    // Checks what the fields let through while typing, which is narrower than what setText() or a
    // file can put into them.
    void theFieldsTakeWhatAnAddressAndAStationCanHold()
    {
        Fixture f;
        CommSettingsDialog dlg(f.state.texts, f.prompt);
        f.attach(dlg);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // An octet takes three digits at most and no blank; a "." still moves on.
        QLineEdit* ip3 = edit(dlg, "E_EtherNetIP_Master_IP3");
        ip3->setFocus();
        ip3->clear();
        // The blanks and the "x" are dropped one by one, leaving 1, 2 and 3; the 4 and 5 then find
        // the octet full.
        QTest::keyClicks(ip3, QStringLiteral(" 1 2x345"));
        QCOMPARE(ip3->text(), QStringLiteral("123"));
        QTest::keyClicks(ip3, QStringLiteral("."));
        QVERIFY(edit(dlg, "E_EtherNetIP_Master_IP4")->hasFocus());
        // The ID Device takes digits only.
        QLineEdit* station = edit(dlg, "E_PROFIBUS_IDDevice");
        station->setFocus();
        station->clear();
        // The sign, the letter, the blank, the "$" and the "." are dropped, and the digit 4 as
        // well, since the station address also stops at three digits.
        QTest::keyClicks(station, QStringLiteral("-1a 2$3.4"));
        QCOMPARE(station->text(), QStringLiteral("123"));
        station->clear();
        QTest::keyClicks(station, QStringLiteral("12"));
        clickOk(dlg);
        QVERIFY(f.prompt.messages.isEmpty());
        QVERIFY(f.file().contains("<EtherNetIP_Master_IP3>123</EtherNetIP_Master_IP3>"));
        QVERIFY(f.file().contains("<PROFIBUS_ID_Device>12</PROFIBUS_ID_Device>"));
    }

    // A file may hold what the fields cannot take: the check refuses it and points at it.
    void anOctetWithABlankFromTheFileIsRefused()
    {
        Fixture f;
        // Both octets would be in range as numbers (255 and 168). They are refused for their form:
        // "0255" has four digits and " 168" starts with a blank.
        test::writeAll(f.parGen(), QByteArray("<Par_Gen><EtherNetIP_Master_SM3>0255</EtherNetIP_Master_SM3>"
                                              "<EtherNetIP_Master_IP2> 168</EtherNetIP_Master_IP2></Par_Gen>"));
        CommSettingsDialog dlg(f.state.texts, f.prompt);
        f.attach(dlg);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        clickOk(dlg);
        // Only the address is reported, although the mask is wrong too: the address octets are
        // checked before the mask, and the first fault ends the check. The mask's turn comes once
        // IP2 is corrected.
        QCOMPARE(f.prompt.errors(),
                 L({"Error EtherNet/IP Master!! IP Address 2 must be written with one to three digits, without "
                    "blanks"}));
        QVERIFY(edit(dlg, "E_EtherNetIP_Master_IP2")->hasFocus());
        edit(dlg, "E_EtherNetIP_Master_IP2")->setText(QStringLiteral("168"));
        // The recorder keeps adding messages, so it is emptied before the next OK; otherwise the
        // comparison below would find both errors.
        f.prompt.clear();
        clickOk(dlg);
        QCOMPARE(f.prompt.errors(),
                 L({"Error EtherNet/IP Master!! SUBNET Mask 3 must be written with one to three digits, without "
                    "blanks"}));
        QVERIFY(edit(dlg, "E_EtherNetIP_Master_SM3")->hasFocus());
    }

    // Station 99 is a valid value that OK would have saved, so its absence from the file is due to
    // Cancel alone. Attached and shown again, the dialog drops the 99 and has the file's 10 back.
    void cancelWritesNothingAndTheNextStepStartsFromTheFile()
    {
        Fixture f;
        test::writeAll(f.parGen(), kDefaultsFile);
        CommSettingsDialog dlg(f.state.texts, f.prompt);
        f.attach(dlg);
        dlg.show();
        edit(dlg, "E_PROFIBUS_IDDevice")->setText(QStringLiteral("99"));
        QTest::mouseClick(dlg.findChild<QToolButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(f.file(), kDefaultsFile);
        f.attach(dlg);
        dlg.show();
        QCOMPARE(edit(dlg, "E_PROFIBUS_IDDevice")->text(), QStringLiteral("10"));
    }

    // A file that cannot be parsed may still hold the user's settings, so no OK replaces it,
    // however valid the fields are. The test walks through the check faults first, then shows that
    // the parse error remains.
    void aMalformedFileIsReportedAndNeverOverwritten()
    {
        Fixture f;
        const QByteArray broken = "<Par_Gen><PROFINET_NB_IN>12</Par_Gen>";
        test::writeAll(f.parGen(), broken);
        CommSettingsDialog dlg(f.state.texts, f.prompt);
        f.attach(dlg);
        dlg.show();
        QCOMPARE(f.prompt.errors().size(), 1);
        // Kept as the text to compare with later, since each OK that passes the checks must give
        // this very message again.
        const QString parseError = f.prompt.errors().front();
        QVERIFY2(parseError.contains(QStringLiteral("ParGen.xml")), qPrintable(parseError));
        // The first showing leaves the form's own texts in place.
        QCOMPARE(octetTexts(dlg), L({"192", "168", "0", "5", "192", "168", "0", "5", "192", "168", "0", "5"}));
        QCOMPARE(edit(dlg, "E_PROFIBUS_IDDevice")->text(), QStringLiteral("0"));
        QCOMPARE(edit(dlg, "E_PROFIBUS_NByte_In")->text(), QStringLiteral("244"));
        QCOMPARE(edit(dlg, "E_PROFIBUS_NByte_Out")->text(), QStringLiteral("244"));

        // The form's mask 192.168.0.5 fails the check first, then station 0; once both pass, OK
        // repeats the parse error.
        f.prompt.clear();
        clickOk(dlg);
        QCOMPARE(f.prompt.errors(), L({"Error EtherNet/IP Master!! The SUBNET Mask must be a run of ones followed by "
                                       "zeros (Ex. 255.255.255.0)"}));
        for (const char* name : {"E_EtherNetIP_Master_SM1", "E_EtherNetIP_Master_SM2", "E_EtherNetIP_Master_SM3"})
            edit(dlg, name)->setText(QStringLiteral("255"));
        edit(dlg, "E_EtherNetIP_Master_SM4")->setText(QStringLiteral("0"));
        f.prompt.clear();
        clickOk(dlg);
        QCOMPARE(f.prompt.errors(), L({"Error PROFIBUS!! ID Device must be between 1 and 125"}));
        edit(dlg, "E_PROFIBUS_IDDevice")->setText(QStringLiteral("10"));
        // OK is clicked twice to show that the refusal lasts: the first attempt neither clears the
        // error nor changes the file.
        for (int i = 0; i < 2; ++i) {
            f.prompt.clear();
            clickOk(dlg);
            QCOMPARE(f.prompt.errors(), QStringList{parseError});
            QVERIFY(dlg.isVisible());
            QCOMPARE(f.file(), broken);
        }
        QTest::mouseClick(dlg.findChild<QToolButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(f.file(), broken);

        // Put over a malformed file again, the dialog keeps what its fields held.
        test::writeAll(f.parGen(), kDefaultsFile);
        f.prompt.clear();
        // Attaching and showing over a readable file ends the error state, so the same dialog
        // object works again without being rebuilt.
        f.attach(dlg);
        dlg.show();
        QVERIFY(f.prompt.messages.isEmpty());
        edit(dlg, "E_EtherNetIP_Master_IP4")->setText(QStringLiteral("77"));
        // Hidden without OK or Cancel, so 77 is never saved. It has to be hidden, because show()
        // on a visible dialog would not be a new showing.
        dlg.hide();
        test::writeAll(f.parGen(), QByteArray("<Par_Gen>"));
        f.attach(dlg);
        dlg.show();
        QCOMPARE(f.prompt.errors().size(), 1);
        // 77 stays instead of the form's 5, and the station stays at 10 instead of going back to
        // 0: a failed read leaves the fields alone.
        QCOMPARE(edit(dlg, "E_EtherNetIP_Master_IP4")->text(), QStringLiteral("77"));
        QCOMPARE(edit(dlg, "E_PROFIBUS_IDDevice")->text(), QStringLiteral("10"));
    }

    // Covers two ways for a save to fail after the checks have passed: an error thrown while
    // saving, and a project folder that no longer exists.
    void aWriteErrorIsShownAndTheDialogStaysOpen()
    {
        Fixture f;
        test::writeAll(f.parGen(), kDefaultsFile);
        CommSettingsDialog dlg(f.state.texts, f.prompt);
        f.attach(dlg);
        dlg.show();
        edit(dlg, "E_PROFIBUS_IDDevice")->setText(QStringLiteral("11"));
        {
            // The fault lives only as long as this block. The OK further down therefore fails
            // because of the missing folder and not because of a fault still in place.
            qx::ScopedSaveFault fault([] { throw qx::FileError("Access is denied"); });
            clickOk(dlg);
        }
        QCOMPARE(f.prompt.errors().size(), 1);
        QVERIFY2(f.prompt.errors().front().contains(QStringLiteral("Access is denied")),
                 qPrintable(f.prompt.errors().front()));
        QVERIFY(dlg.isVisible());
        // The file still has station 10 and not the 11 in the field, so a failed save leaves the
        // old content whole.
        QCOMPARE(f.file(), kDefaultsFile);

        // The project folder gone: the same.
        f.prompt.clear();
        QDir(qs(f.state.project.paths.folder)).removeRecursively();
        clickOk(dlg);
        QCOMPARE(f.prompt.errors().size(), 1);
        QVERIFY(dlg.isVisible());
    }

    // run() hands back what the commit function took: a commit that fails keeps the dialog open
    // with the input, for another OK or for Cancel; Cancel hands back nothing.
    void runHandsBackWhatTheCommitTook()
    {
        struct Case
        {
            const char* what;
            std::vector<bool> commits; // the commit function's answers, one per OK
            bool cancelAtTheEnd;
            bool handedBack;
        };
        const std::vector<Case> cases = {
            {"committed", {true}, false, true},
            {"failed, then committed", {false, true}, false, true},
            {"failed, then cancelled", {false}, true, false},
            {"cancelled", {}, true, false},
        };
        // Each case runs the dialog with run(), which returns only when the dialog has closed.
        // Everything that happens while it is open must therefore be set up beforehand, in the
        // commit function and in the callback for the modal window.
        for (const auto& c : cases) {
            Fixture f;
            CommSettingsDialog dlg(f.state.texts, f.prompt);
            // Takes the field texts for a project without a file, so the dialog has valid values
            // although no project is attached.
            dlg.setValues(qx::parGenFields(std::nullopt));
            std::vector<qx::ParGenValues> offered;
            dlg.setCommit([&](const qx::ParGenValues& values) {
                offered.push_back(values);
                // The values are stored first, so size() - 1 is the index of this OK: the first
                // takes commits[0], the second commits[1]. The callback clicks OK exactly
                // commits.size() times, which keeps the index in range.
                return c.commits[offered.size() - 1];
            });
            QStringList stationAfterEachOk;
            // Registered before run(), since the code after run() is not reached while the dialog
            // is open.
            test::whenModalShown([&](QWidget* modal) {
                QLineEdit* station = edit(*modal, "E_PROFIBUS_IDDevice");
                station->setFocus();
                station->selectAll();
                QTest::keyClicks(station, QStringLiteral("12"));
                for (size_t i = 0; i < c.commits.size(); ++i) {
                    clickOk(*modal);
                    // The dialog is a local variable of the test, so it can still be asked for its
                    // visibility after it has closed. An empty text stands for "closed".
                    stationAfterEachOk << (modal->isVisible() ? station->text() : QString());
                }
                // Needed where the last commit failed or none was made: the dialog would stay open
                // and run() would not return.
                if (c.cancelAtTheEnd)
                    QTest::mouseClick(modal->findChild<QToolButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
            });
            const std::optional<CommSettingsDialog::Result> result = dlg.run();
            QVERIFY2(result.has_value() == c.handedBack, c.what);
            // One offer per OK and none for Cancel, so cancelling does not reach the commit
            // function.
            QCOMPARE(offered.size(), c.commits.size());
            for (size_t i = 0; i < offered.size(); ++i) {
                // Counted from 0 in the order of the written file: the three rows of octets are 0
                // to 11, the gateway switch 12, the port 13, and so the station address 14.
                QCOMPARE(offered[i][14], std::string("12")); // PROFIBUS_ID_Device, as typed
                // Refused, the input stays; taken, the dialog is gone.
                QCOMPARE(stationAfterEachOk[int(i)], c.commits[i] ? QString() : QStringLiteral("12"));
            }
            // After a refused and then an accepted commit, the result must match the last offer,
            // the one that was taken.
            if (result)
                QCOMPARE(*result, offered.back());
            QVERIFY(!QFile::exists(f.parGen())); // the commit function alone saves
            QVERIFY(f.prompt.messages.isEmpty());
        }
    }
};

// QTEST_MAIN supplies main() with a QApplication and runs the private slots in the order of their
// declaration. The .moc include is needed because a class with Q_OBJECT is defined in this source
// file and not in a header.
QTEST_MAIN(TestCommSettingsDialogValues)
#include "test_CommSettingsDialogValues.moc"
