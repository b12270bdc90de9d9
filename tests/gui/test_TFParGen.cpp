// The communication settings dialog: loading, checking and writing ParGen.xml, the "." chain,
// the panels and the layout.
#include "gui/comm/TFParGen.h"

#include "app/Projects.h"
#include "comm/ParGen.h"
#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "gui/app/TFOfficinaFirmWare.h"
#include "gui/common/CategoryPanel.h"
#include "gui/common/CategoryPanelGroup.h"
#include "gui/common/ProgramState.h"

#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"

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
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

namespace
{

// The file the dialog writes for its defaults.
const QByteArray kDefaultsFile =
    "<Par_Gen><EtherNetIP_Master_IP1>192</EtherNetIP_Master_IP1><EtherNetIP_Master_IP2>168</EtherNetIP_Master_IP2>"
    "<EtherNetIP_Master_IP3>0</EtherNetIP_Master_IP3><EtherNetIP_Master_IP4>5</EtherNetIP_Master_IP4>"
    "<EtherNetIP_Master_SM1>255</EtherNetIP_Master_SM1><EtherNetIP_Master_SM2>255</EtherNetIP_Master_SM2>"
    "<EtherNetIP_Master_SM3>255</EtherNetIP_Master_SM3><EtherNetIP_Master_SM4>0</EtherNetIP_Master_SM4>"
    "<EtherNetIP_Master_GAT1>192</EtherNetIP_Master_GAT1><EtherNetIP_Master_GAT2>168</EtherNetIP_Master_GAT2>"
    "<EtherNetIP_Master_GAT3>0</EtherNetIP_Master_GAT3><EtherNetIP_Master_GAT4>1</EtherNetIP_Master_GAT4>"
    "<EtherNetIP_Master_EN_GAT>0</EtherNetIP_Master_EN_GAT><EtherNetIP_Master_Port>44818</EtherNetIP_Master_Port>"
    "<PROFIBUS_ID_Device>10</PROFIBUS_ID_Device><PROFINET_NB_IN>244</PROFINET_NB_IN>"
    "<PROFINET_NB_OUT>244</PROFINET_NB_OUT></Par_Gen><!--SW_VERSION = 1.003-->";

const char* const kOctets[12] = {"E_EtherNetIP_Master_IP1",  "E_EtherNetIP_Master_IP2",  "E_EtherNetIP_Master_IP3",
                                 "E_EtherNetIP_Master_IP4",  "E_EtherNetIP_Master_SM1",  "E_EtherNetIP_Master_SM2",
                                 "E_EtherNetIP_Master_SM3",  "E_EtherNetIP_Master_SM4",  "E_EtherNetIP_Master_GAT1",
                                 "E_EtherNetIP_Master_GAT2", "E_EtherNetIP_Master_GAT3", "E_EtherNetIP_Master_GAT4"};

// A program folder with one open project and the built-in texts.
struct Fixture
{
    TestProgramFolder folder;
    RecordingPrompt prompt;
    ProgramState state;

    Fixture()
    {
        state.texts.Text_Table.defaultTexts();
        state.folders.layout.folder = folder.path().toStdString();
        folder.mkpath(QStringLiteral("PROJECTS"));
        qx::createProject(state.folders.layout.projectsFolder(), "Plant");
        state.project.open(state.folders.layout.projectsFolder(), "Plant");
    }
    QString parGen() const { return qs(state.project.paths.parGenFile()); }
    QByteArray file() const { return test::readAll(parGen()); }
};

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

QStringList L(std::initializer_list<const char*> texts)
{
    QStringList r;
    for (const char* t : texts)
        r << S(t);
    return r;
}

QLineEdit* edit(QWidget& w, const char* name)
{
    auto* e = w.findChild<QLineEdit*>(QLatin1String(name));
    if (!e)
        qFatal("no edit %s", name);
    return e;
}

void clickOk(QWidget& w)
{
    QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
}

QStringList octetTexts(QWidget& w)
{
    QStringList r;
    for (const char* n : kOctets)
        r << edit(w, n)->text();
    return r;
}

} // namespace

class TestParGen : public QObject
{
    Q_OBJECT

private slots:
    void okAtOnceOnANewProjectWritesTheDefaults()
    {
        Fixture f;
        TFParGen dlg(f.state.texts, f.state.project, f.prompt);
        dlg.show();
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
        QCOMPARE(f.file(), kDefaultsFile);
    }

    void loadsTheFileAndWritesTheTextsAsTyped()
    {
        Fixture f;
        test::writeAll(f.parGen(),
                       QByteArray("<Other><EtherNetIP_Master_IP1>007</EtherNetIP_Master_IP1>"
                                  "<EtherNetIP_Master_IP4>0x7</EtherNetIP_Master_IP4>"
                                  "<EtherNetIP_Master_GAT1>abc</EtherNetIP_Master_GAT1>"
                                  "<EtherNetIP_Master_EN_GAT>true</EtherNetIP_Master_EN_GAT>"
                                  "<EtherNetIP_Master_Port>80</EtherNetIP_Master_Port>"
                                  "<PROFIBUS_ID_Device>125</PROFIBUS_ID_Device><PROFINET_NB_IN>0</PROFINET_NB_IN>"
                                  "<Foreign>kept?</Foreign></Other>"));
        TFParGen dlg(f.state.texts, f.state.project, f.prompt);
        dlg.show();
        QVERIFY(f.prompt.messages.isEmpty());
        QCOMPARE(octetTexts(dlg), L({"007", "168", "0", "0x7", "255", "255", "255", "0", "abc", "168", "0", "1"}));
        QVERIFY(!dlg.findChild<QCheckBox*>(QStringLiteral("CB_EtherNetIP_Master_GAT"))->isChecked());
        QCOMPARE(edit(dlg, "E_EtherNetIP_Master_Port")->text(), QStringLiteral("44818"));
        QCOMPARE(edit(dlg, "E_PROFIBUS_IDDevice")->text(), QStringLiteral("125"));
        QCOMPARE(edit(dlg, "E_PROFIBUS_NByte_In")->text(), QStringLiteral("0"));
        QCOMPARE(edit(dlg, "E_PROFIBUS_NByte_Out")->text(), QStringLiteral("244"));

        edit(dlg, "E_PROFIBUS_NByte_Out")->clear();
        QTest::keyClicks(edit(dlg, "E_PROFIBUS_NByte_Out"), QStringLiteral("$10"));
        clickOk(dlg);
        QVERIFY(f.prompt.messages.isEmpty());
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
        dlg.show();
        QVERIFY(dlg.isVisible());
        QTest::mouseClick(dlg.findChild<QCheckBox*>(QStringLiteral("CB_EtherNetIP_Master_GAT")), Qt::LeftButton, {},
                          QPoint(6, 8));
        clickOk(dlg);
        QCOMPARE(f.prompt.errors(), L({"Error EtherNet/IP Master!! GATEWAY IP 1 must be between 0 and 255"}));
        QVERIFY(dlg.isVisible());
        QCOMPARE(f.file(), before);
    }

    void checkFailuresShowTheFirstMessageAndKeepTheDialogOpen()
    {
        struct Case
        {
            std::vector<std::pair<const char*, const char*>> texts;
            bool gateway;
            const char* message; // empty: passes
        };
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
            TFParGen dlg(f.state.texts, f.state.project, f.prompt);
            dlg.show();
            for (const auto& [name, text] : c.texts)
                edit(dlg, name)->setText(S(text));
            dlg.findChild<QCheckBox*>(QStringLiteral("CB_EtherNetIP_Master_GAT"))->setChecked(c.gateway);
            clickOk(dlg);
            const QString what = S(c.texts.front().first) + QLatin1Char('=') + S(c.texts.front().second);
            if (*c.message == 0) {
                QVERIFY2(f.prompt.messages.isEmpty(), qPrintable(what));
                QVERIFY2(!dlg.isVisible(), qPrintable(what));
                QCOMPARE(f.file(), QByteArray::fromStdString(qx::parGenXml(qx::parGenValues(dlg.fields()))));
            } else {
                QCOMPARE(f.prompt.errors(), QStringList{S(c.message)});
                QVERIFY2(dlg.isVisible(), qPrintable(what));
                QVERIFY2(!QFile::exists(f.parGen()), qPrintable(what));
            }
        }
    }

    // Addresses that cannot work are refused on OK, and the field at fault takes the focus with
    // its text selected, so the next digits typed replace it.
    void addressesThatCannotWorkAreRefusedAtTheirField()
    {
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
            TFParGen dlg(f.state.texts, f.state.project, f.prompt);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowActive(&dlg));
            for (const auto& [name, text] : c.typed) {
                QLineEdit* e = edit(dlg, name);
                e->setFocus();
                e->selectAll();
                QTest::keyClick(e, Qt::Key_Backspace);
                QTest::keyClicks(e, S(text));
            }
            if (c.gateway)
                QTest::mouseClick(dlg.findChild<QCheckBox*>(QStringLiteral("CB_EtherNetIP_Master_GAT")), Qt::LeftButton,
                                  {}, QPoint(6, 8));
            // Away from the field at fault, so that the focus has to move back to it.
            edit(dlg, "E_PROFIBUS_IDDevice")->setFocus();
            clickOk(dlg);
            QCOMPARE(f.prompt.errors(), QStringList{S(c.message)});
            QVERIFY(dlg.isVisible());
            QVERIFY(!QFile::exists(f.parGen()));
            QLineEdit* at = edit(dlg, c.focus);
            QVERIFY2(at->hasFocus(), c.focus);
            if (&c == &cases.front())
                test::screenshot(&dlg, QStringLiteral("TFParGen-MaskRefused"));
            QCOMPARE(at->selectedText(), at->text());
        }
    }

    void theFieldsTakeWhatAnAddressAndAStationCanHold()
    {
        Fixture f;
        TFParGen dlg(f.state.texts, f.state.project, f.prompt);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        // An octet takes three digits at most and no blank; a "." still moves on.
        QLineEdit* ip3 = edit(dlg, "E_EtherNetIP_Master_IP3");
        ip3->setFocus();
        ip3->clear();
        QTest::keyClicks(ip3, QStringLiteral(" 1 2x345"));
        QCOMPARE(ip3->text(), QStringLiteral("123"));
        QTest::keyClicks(ip3, QStringLiteral("."));
        QVERIFY(edit(dlg, "E_EtherNetIP_Master_IP4")->hasFocus());
        // The ID Device takes digits only.
        QLineEdit* station = edit(dlg, "E_PROFIBUS_IDDevice");
        station->setFocus();
        station->clear();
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
        test::writeAll(f.parGen(), QByteArray("<Par_Gen><EtherNetIP_Master_SM3>0255</EtherNetIP_Master_SM3>"
                                              "<EtherNetIP_Master_IP2> 168</EtherNetIP_Master_IP2></Par_Gen>"));
        TFParGen dlg(f.state.texts, f.state.project, f.prompt);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowActive(&dlg));
        clickOk(dlg);
        QCOMPARE(f.prompt.errors(),
                 L({"Error EtherNet/IP Master!! IP Address 2 must be written with one to three digits, without "
                    "blanks"}));
        QVERIFY(edit(dlg, "E_EtherNetIP_Master_IP2")->hasFocus());
        edit(dlg, "E_EtherNetIP_Master_IP2")->setText(QStringLiteral("168"));
        f.prompt.clear();
        clickOk(dlg);
        QCOMPARE(f.prompt.errors(),
                 L({"Error EtherNet/IP Master!! SUBNET Mask 3 must be written with one to three digits, without "
                    "blanks"}));
        QVERIFY(edit(dlg, "E_EtherNetIP_Master_SM3")->hasFocus());
    }

    void cancelWritesNothingAndTheNextShowingReloads()
    {
        Fixture f;
        test::writeAll(f.parGen(), kDefaultsFile);
        TFParGen dlg(f.state.texts, f.state.project, f.prompt);
        dlg.show();
        edit(dlg, "E_PROFIBUS_IDDevice")->setText(QStringLiteral("99"));
        QTest::mouseClick(dlg.findChild<QToolButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
        QVERIFY(!dlg.isVisible());
        QCOMPARE(dlg.result(), int(QDialog::Rejected));
        QCOMPARE(f.file(), kDefaultsFile);
        dlg.show();
        QCOMPARE(edit(dlg, "E_PROFIBUS_IDDevice")->text(), QStringLiteral("10"));
    }

    void aMalformedFileIsReportedAndNeverOverwritten()
    {
        Fixture f;
        const QByteArray broken = "<Par_Gen><PROFINET_NB_IN>12</Par_Gen>";
        test::writeAll(f.parGen(), broken);
        TFParGen dlg(f.state.texts, f.state.project, f.prompt);
        dlg.show();
        QCOMPARE(f.prompt.errors().size(), 1);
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

        // A later showing over a malformed file keeps what the previous showing loaded.
        test::writeAll(f.parGen(), kDefaultsFile);
        f.prompt.clear();
        dlg.show();
        QVERIFY(f.prompt.messages.isEmpty());
        edit(dlg, "E_EtherNetIP_Master_IP4")->setText(QStringLiteral("77"));
        dlg.hide();
        test::writeAll(f.parGen(), QByteArray("<Par_Gen>"));
        dlg.show();
        QCOMPARE(f.prompt.errors().size(), 1);
        QCOMPARE(edit(dlg, "E_EtherNetIP_Master_IP4")->text(), QStringLiteral("77"));
        QCOMPARE(edit(dlg, "E_PROFIBUS_IDDevice")->text(), QStringLiteral("10"));
    }

    void aWriteErrorIsShownAndTheDialogStaysOpen()
    {
        Fixture f;
        test::writeAll(f.parGen(), kDefaultsFile);
        TFParGen dlg(f.state.texts, f.state.project, f.prompt);
        dlg.show();
        edit(dlg, "E_PROFIBUS_IDDevice")->setText(QStringLiteral("11"));
        {
            qx::ScopedSaveFault fault([] { throw qx::FileError("Access is denied"); });
            clickOk(dlg);
        }
        QCOMPARE(f.prompt.errors().size(), 1);
        QVERIFY2(f.prompt.errors().front().contains(QStringLiteral("Access is denied")),
                 qPrintable(f.prompt.errors().front()));
        QVERIFY(dlg.isVisible());
        QCOMPARE(f.file(), kDefaultsFile);

        // The project folder gone: the same.
        f.prompt.clear();
        QDir(qs(f.state.project.paths.folder)).removeRecursively();
        clickOk(dlg);
        QCOMPARE(f.prompt.errors().size(), 1);
        QVERIFY(dlg.isVisible());
    }

    void dotMovesAlongTheOctetChain()
    {
        Fixture f;
        TFParGen dlg(f.state.texts, f.state.project, f.prompt);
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
        TFParGen dlg(f.state.texts, f.state.project, f.prompt);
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
        TFParGen dlg(f.state.texts, f.state.project, f.prompt);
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

    void layoutAndTexts()
    {
        Fixture f;
        TFParGen dlg(f.state.texts, f.state.project, f.prompt);
        QCOMPARE(dlg.size(), QSize(460, 700));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Set Communication"));
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("L_SW_Code"))->text(), QStringLiteral("QX40917"));
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("L_SW_Desc"))->text(),
                 QStringLiteral("Set Communication Setting"));
        auto* ok = dlg.findChild<QToolButton*>(QStringLiteral("Btn_OK"));
        auto* cancel = dlg.findChild<QToolButton*>(QStringLiteral("Btn_Cancel"));
        QCOMPARE(ok->geometry(), QRect(217, 6, 110, 28));
        QCOMPARE(cancel->geometry(), QRect(335, 6, 110, 28));
        QCOMPARE(ok->text(), QStringLiteral("&OK"));
        QCOMPARE(cancel->toolTip(), QStringLiteral("Exit and Discard the current configuration"));
        QCOMPARE(ok->parentWidget()->geometry(), QRect(0, 660, 460, 40));

        auto* pb = dlg.findChild<CategoryPanel*>(QStringLiteral("CP_PROFIBUS"));
        auto* eip = dlg.findChild<CategoryPanel*>(QStringLiteral("CP_EtherNetIP_Master"));
        QVERIFY(pb && eip);
        QCOMPARE(pb->caption(), QStringLiteral("1. PROFIBUS"));
        QCOMPARE(eip->caption(), QStringLiteral("2. EtherNet/IP Master"));
        dlg.show();
        QCOMPARE(pb->height(), 150);
        QCOMPARE(eip->height(), 150);
        QCOMPARE(pb->y(), 0);
        QCOMPARE(eip->y(), 150);
        QCOMPARE(dlg.findChild<QScrollArea*>(QStringLiteral("CPG"))->geometry(), QRect(0, 69, 460, 591));

        const std::vector<std::tuple<const char*, QRect, const char*>> fields = {
            {"E_PROFIBUS_IDDevice", {191, 9, 238, 21}, "Insert the ID Device for the PROFIBUS, between 1 and 125"},
            {"CB_PROFIBUS_Baudrate", {191, 37, 238, 22}, "Select the Baudrate of PROFIBUS, fixed to AutoBaudrate"},
            {"E_PROFIBUS_NByte_Out",
             {191, 93, 238, 21},
             "Insert the Number Bytes in Output from the Converter, "
             "between 0 and 244"},
            {"E_EtherNetIP_Master_IP1", {191, 9, 55, 21}, "Insert First byte of IP Address"},
            {"E_EtherNetIP_Master_SM4", {374, 37, 55, 21}, "Insert Fourth byte of SubNet Mask"},
            {"E_EtherNetIP_Master_GAT2", {252, 66, 55, 21}, "Insert Second byte of Default Gateway"},
            {"CB_EtherNetIP_Master_GAT", {14, 68, 175, 17}, "Enable/disable the Default Gateway"},
            {"E_EtherNetIP_Master_Port", {191, 93, 238, 21}, "Insert the Port of EtherNet/IP (fixed to 44818)"},
        };
        for (const auto& [name, rect, hint] : fields) {
            auto* w = dlg.findChild<QWidget*>(QLatin1String(name));
            QVERIFY2(w, name);
            QCOMPARE(w->geometry(), rect);
            QCOMPARE(w->toolTip(), S(hint));
        }
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("L_PROFIBUS_NByte_In"))->pos(), QPoint(14, 68));
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("L_EtherNetIP_Master_TunnelPort"))->text(),
                 QStringLiteral("Port"));
        QCOMPARE(dlg.findChild<QCheckBox*>(QStringLiteral("CB_EtherNetIP_Master_GAT"))->text(),
                 QStringLiteral("Gateway"));
        auto* baud = dlg.findChild<QComboBox*>(QStringLiteral("CB_PROFIBUS_Baudrate"));
        QVERIFY(!baud->isEnabled());
        QCOMPARE(baud->count(), 1);
        QCOMPARE(baud->currentText(), QStringLiteral("Auto Baudrate"));
        QVERIFY(!edit(dlg, "E_EtherNetIP_Master_Port")->isEnabled());
        // The gateway box does not lock its edits.
        QVERIFY(edit(dlg, "E_EtherNetIP_Master_GAT1")->isEnabled());
        int dots = 0;
        for (QLabel* l : eip->findChildren<QLabel*>()) {
            if (l->text() == QLatin1String(".")) {
                ++dots;
                QVERIFY(l->x() == 247 || l->x() == 308 || l->x() == 369);
            }
        }
        QCOMPARE(dots, 9);
        test::screenshot(&dlg, QStringLiteral("TFParGen"));

        // The width is held, the height is free.
        dlg.resize(600, 400);
        QCOMPARE(dlg.size(), QSize(460, 400));
        QCOMPARE(ok->geometry(), QRect(217, 6, 110, 28));
        QCOMPARE(ok->parentWidget()->geometry(), QRect(0, 360, 460, 40));
    }

    void panelsCollapseAndExpandByTheirHeader()
    {
        Fixture f;
        TFParGen dlg(f.state.texts, f.state.project, f.prompt);
        dlg.show();
        QVERIFY(QTest::qWaitForWindowExposed(&dlg));
        auto* pb = dlg.findChild<CategoryPanel*>(QStringLiteral("CP_PROFIBUS"));
        auto* eip = dlg.findChild<CategoryPanel*>(QStringLiteral("CP_EtherNetIP_Master"));
        QTest::mouseClick(pb->header(), Qt::LeftButton);
        QTest::qWait(0);
        QVERIFY(pb->isCollapsed());
        QCOMPARE(pb->height(), 24);
        QVERIFY(!edit(dlg, "E_PROFIBUS_IDDevice")->isVisible());
        QCOMPARE(eip->y(), 24);
        test::screenshot(&dlg, QStringLiteral("TFParGen_collapsed"));
        // A collapsed panel's fields still load and write.
        clickOk(dlg);
        QCOMPARE(f.file(), kDefaultsFile);
        dlg.show();
        QTest::mouseClick(pb->header(), Qt::LeftButton);
        QTest::qWait(0);
        QVERIFY(!pb->isCollapsed());
        QCOMPARE(pb->height(), 150);
        QCOMPARE(eip->y(), 150);
        QVERIFY(edit(dlg, "E_PROFIBUS_IDDevice")->isVisible());
    }

    void theWheelScrollsTheGroupByLines()
    {
        Fixture f;
        TFParGen dlg(f.state.texts, f.state.project, f.prompt);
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
        const QPoint overStation(300, 69 + 24 + 9 + 5); // E_PROFIBUS_IDDevice before scrolling
        QCOMPARE(dlg.childAt(overStation), edit(dlg, "E_PROFIBUS_IDDevice"));
        const QPoint overBaudrate(300, 69 + 24 + 37 + 5); // the disabled list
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

    void shownFromTheMainWindowAndSwitchedWithTheLanguage()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        QVERIFY(qx::createProject(w.state().folders.layout.projectsFolder(), "Line") ==
                qx::CreateProjectResult::Created);
        w.state().project.open(w.state().folders.layout.projectsFolder(), "Line");

        bool shown = false;
        test::whenModalShown([&](QWidget* modal) {
            shown = qobject_cast<TFParGen*>(modal) != nullptr;
            clickOk(*modal);
        });
        QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Btn_Prm_Gen")), Qt::LeftButton);
        QVERIFY(shown);
        QCOMPARE(test::readAll(qs(w.state().project.paths.parGenFile())), kDefaultsFile);

        // A switch while the dialog is open reaches it.
        QString title, label, tip, caption;
        test::whenModalShown([&](QWidget* modal) {
            w.state().texts.Text_Table.setText(400, "Kommunikation");
            w.state().texts.Text_Table.setText(529, "Stationsadresse");
            w.state().texts.Text_Table.setText(530, "Adresse 1..125");
            w.state().texts.Text_Table.setText(528, "PROFIBUS DP");
            w.Change_Language();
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
        QVERIFY(prompt.messages.isEmpty());
    }
};

QTEST_MAIN(TestParGen)
#include "test_TFParGen.moc"
