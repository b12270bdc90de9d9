// The communication settings dialog over a project: loading, checking and writing ParGen.xml,
// the "." chain, the panels and the layout.
#include "gui/comm/TFParGen.h"

#include "comm/ParGen.h"
#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "gui/app/TFOfficinaFirmWare.h"
#include "gui/comm/CommSettingsStep.h"
#include "gui/common/CategoryPanel.h"
#include "gui/common/CategoryPanelGroup.h"
#include "gui/common/ProgramState.h"
#include "project/Projects.h"

#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"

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

const char* const kRowNames[3] = {"IP", "SM", "GAT"};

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
    // The dialog as the step opens it: over the project's settings, saving them on OK.
    void attach(TFParGen& dialog) { editProjectCommSettings(dialog, state.project, prompt); }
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

// The fields as they stand.
qx::ParGenFields shownFields(QWidget& w)
{
    qx::ParGenFields f;
    for (size_t i = 0; i < f.octets.size(); ++i)
        f.octets[i] = edit(w, kOctets[i])->text().toStdString();
    f.gatewayEnabled = w.findChild<QCheckBox*>(QStringLiteral("CB_EtherNetIP_Master_GAT"))->isChecked();
    f.port = edit(w, "E_EtherNetIP_Master_Port")->text().toStdString();
    f.stationAddress = edit(w, "E_PROFIBUS_IDDevice")->text().toStdString();
    f.fromMasterSize = edit(w, "E_PROFIBUS_NByte_In")->text().toStdString();
    f.toMasterSize = edit(w, "E_PROFIBUS_NByte_Out")->text().toStdString();
    return f;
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
        TFParGen dlg(f.state.texts, f.prompt);
        f.attach(dlg);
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
        TFParGen dlg(f.state.texts, f.prompt);
        f.attach(dlg);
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
            TFParGen dlg(f.state.texts, f.prompt);
            f.attach(dlg);
            dlg.show();
            for (const auto& [name, text] : c.texts)
                edit(dlg, name)->setText(S(text));
            if (c.gateway)
                QTest::mouseClick(dlg.findChild<QCheckBox*>(QStringLiteral("CB_EtherNetIP_Master_GAT")), Qt::LeftButton,
                                  {}, QPoint(6, 8));
            clickOk(dlg);
            const QString what = S(c.texts.front().first) + QLatin1Char('=') + S(c.texts.front().second);
            if (*c.message == 0) {
                QVERIFY2(f.prompt.messages.isEmpty(), qPrintable(what));
                QVERIFY2(!dlg.isVisible(), qPrintable(what));
                QCOMPARE(f.file(), QByteArray::fromStdString(qx::parGenXml(qx::parGenValues(shownFields(dlg)))));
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
            TFParGen dlg(f.state.texts, f.prompt);
            f.attach(dlg);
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
        TFParGen dlg(f.state.texts, f.prompt);
        f.attach(dlg);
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
        TFParGen dlg(f.state.texts, f.prompt);
        f.attach(dlg);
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

    void cancelWritesNothingAndTheNextStepStartsFromTheFile()
    {
        Fixture f;
        test::writeAll(f.parGen(), kDefaultsFile);
        TFParGen dlg(f.state.texts, f.prompt);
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

    void aMalformedFileIsReportedAndNeverOverwritten()
    {
        Fixture f;
        const QByteArray broken = "<Par_Gen><PROFINET_NB_IN>12</Par_Gen>";
        test::writeAll(f.parGen(), broken);
        TFParGen dlg(f.state.texts, f.prompt);
        f.attach(dlg);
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

        // Put over a malformed file again, the dialog keeps what its fields held.
        test::writeAll(f.parGen(), kDefaultsFile);
        f.prompt.clear();
        f.attach(dlg);
        dlg.show();
        QVERIFY(f.prompt.messages.isEmpty());
        edit(dlg, "E_EtherNetIP_Master_IP4")->setText(QStringLiteral("77"));
        dlg.hide();
        test::writeAll(f.parGen(), QByteArray("<Par_Gen>"));
        f.attach(dlg);
        dlg.show();
        QCOMPARE(f.prompt.errors().size(), 1);
        QCOMPARE(edit(dlg, "E_EtherNetIP_Master_IP4")->text(), QStringLiteral("77"));
        QCOMPARE(edit(dlg, "E_PROFIBUS_IDDevice")->text(), QStringLiteral("10"));
    }

    void aWriteErrorIsShownAndTheDialogStaysOpen()
    {
        Fixture f;
        test::writeAll(f.parGen(), kDefaultsFile);
        TFParGen dlg(f.state.texts, f.prompt);
        f.attach(dlg);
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
        for (const auto& c : cases) {
            Fixture f;
            TFParGen dlg(f.state.texts, f.prompt);
            dlg.setValues(qx::parGenFields(std::nullopt));
            std::vector<qx::ParGenValues> offered;
            dlg.setCommit([&](const qx::ParGenValues& values) {
                offered.push_back(values);
                return c.commits[offered.size() - 1];
            });
            QStringList stationAfterEachOk;
            test::whenModalShown([&](QWidget* modal) {
                QLineEdit* station = edit(*modal, "E_PROFIBUS_IDDevice");
                station->setFocus();
                station->selectAll();
                QTest::keyClicks(station, QStringLiteral("12"));
                for (size_t i = 0; i < c.commits.size(); ++i) {
                    clickOk(*modal);
                    stationAfterEachOk << (modal->isVisible() ? station->text() : QString());
                }
                if (c.cancelAtTheEnd)
                    QTest::mouseClick(modal->findChild<QToolButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
            });
            const std::optional<TFParGen::Result> result = dlg.run();
            QVERIFY2(result.has_value() == c.handedBack, c.what);
            QCOMPARE(offered.size(), c.commits.size());
            for (size_t i = 0; i < offered.size(); ++i) {
                QCOMPARE(offered[i][14], std::string("12")); // PROFIBUS_ID_Device, as typed
                // Refused, the input stays; taken, the dialog is gone.
                QCOMPARE(stationAfterEachOk[int(i)], c.commits[i] ? QString() : QStringLiteral("12"));
            }
            if (result)
                QCOMPARE(*result, offered.back());
            QVERIFY(!QFile::exists(f.parGen())); // the commit function alone saves
            QVERIFY(f.prompt.messages.isEmpty());
        }
    }

    void dotMovesAlongTheOctetChain()
    {
        Fixture f;
        TFParGen dlg(f.state.texts, f.prompt);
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
        TFParGen dlg(f.state.texts, f.prompt);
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
        TFParGen dlg(f.state.texts, f.prompt);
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

    void layoutAndTexts()
    {
        Fixture f;
        TFParGen dlg(f.state.texts, f.prompt);
        f.attach(dlg);
        QCOMPARE(dlg.size(), QSize(460, 700));
        QCOMPARE(dlg.windowTitle(), QStringLiteral("Set Communication"));
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("L_SW_Code"))->text(), QStringLiteral("QX40917"));
        QCOMPARE(dlg.findChild<QLabel*>(QStringLiteral("L_SW_Desc"))->text(),
                 QStringLiteral("Set Communication Setting"));
        auto* ok = dlg.findChild<QToolButton*>(QStringLiteral("Btn_OK"));
        auto* cancel = dlg.findChild<QToolButton*>(QStringLiteral("Btn_Cancel"));
        QCOMPARE(ok->text(), QStringLiteral("&OK"));
        QCOMPARE(cancel->toolTip(), QStringLiteral("Exit and Discard the current configuration"));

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
        const int band = ok->parentWidget()->height();
        QVERIFY(band >= 40);
        QCOMPARE(ok->parentWidget()->geometry(), QRect(0, 700 - band, 460, band));
        QCOMPARE(dlg.findChild<QScrollArea*>(QStringLiteral("CPG"))->geometry(), QRect(0, 69, 460, 631 - band));
        // OK, then Cancel, at the right of the band, at least as wide as the design made them.
        for (QToolButton* b : {ok, cancel}) {
            QVERIFY(b->width() >= 110);
            QVERIFY(b->height() >= 28);
            QCOMPARE(b->height(), b->sizeHint().height());
            QCOMPARE(b->y(), 6);
            QCOMPARE(b->geometry().bottom() + 1 + 6, band);
        }
        QVERIFY(ok->geometry().right() < cancel->x());
        QVERIFY(cancel->geometry().right() >= 460 - 20);
        // The panels stacked without a gap, each as high as its fields need.
        QCOMPARE(pb->y(), 0);
        QCOMPARE(eip->y(), pb->height());
        auto inPanel = [](QWidget* w, CategoryPanel* panel) { return QRect(w->mapTo(panel, QPoint(0, 0)), w->size()); };
        for (const auto& [panel, last] :
             {std::pair{pb, "E_PROFIBUS_NByte_Out"}, std::pair{eip, "E_EtherNetIP_Master_Port"}}) {
            const QRect r = inPanel(edit(dlg, last), panel);
            QVERIFY2(r.top() > panel->header()->height() && r.bottom() < panel->height(), last);
        }

        const std::vector<std::tuple<const char*, const char*, const char*>> fields = {
            {"E_PROFIBUS_IDDevice", "L_PROFIBUS_IDDevice", "Insert the ID Device for the PROFIBUS, between 1 and 125"},
            {"CB_PROFIBUS_Baudrate", "L_PROFIBUS_Baudrate", "Select the Baudrate of PROFIBUS, fixed to AutoBaudrate"},
            {"E_PROFIBUS_NByte_Out", "L_PROFIBUS_NByte_Out",
             "Insert the Number Bytes in Output from the Converter, between 0 and 244"},
            {"E_EtherNetIP_Master_IP1", "L_EtherNetIP_Master_IP", "Insert First byte of IP Address"},
            {"E_EtherNetIP_Master_SM4", "L_EtherNetIP_Master_SM", "Insert Fourth byte of SubNet Mask"},
            {"E_EtherNetIP_Master_GAT2", "CB_EtherNetIP_Master_GAT", "Insert Second byte of Default Gateway"},
            {"E_EtherNetIP_Master_Port", "L_EtherNetIP_Master_TunnelPort",
             "Insert the Port of EtherNet/IP (fixed to 44818)"},
        };
        // Each field in the row of its label, to the right of it.
        for (const auto& [name, labelName, hint] : fields) {
            auto* w = dlg.findChild<QWidget*>(QLatin1String(name));
            auto* l = dlg.findChild<QWidget*>(QLatin1String(labelName));
            QVERIFY2(w && l, name);
            QCOMPARE(w->toolTip(), S(hint));
            QVERIFY2(l->geometry().right() < w->x(), name);
            QVERIFY2(qAbs(l->geometry().center().y() - w->geometry().center().y()) <= 2, name);
        }
        QCOMPARE(dlg.findChild<QCheckBox*>(QStringLiteral("CB_EtherNetIP_Master_GAT"))->toolTip(),
                 QStringLiteral("Enable/disable the Default Gateway"));
        // The fields of a panel start at one edge; the four octets of the three addresses stand in
        // columns that the port field spans.
        QCOMPARE(edit(dlg, "E_PROFIBUS_NByte_In")->x(), edit(dlg, "E_PROFIBUS_IDDevice")->x());
        QCOMPARE(dlg.findChild<QWidget*>(QStringLiteral("CB_PROFIBUS_Baudrate"))->geometry().right(),
                 edit(dlg, "E_PROFIBUS_IDDevice")->geometry().right());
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
        // A "." between each two octets of a row.
        int dots = 0;
        for (QLabel* l : eip->findChildren<QLabel*>()) {
            if (l->text() != QLatin1String("."))
                continue;
            ++dots;
            const int at = (dots - 1) / 3 * 4 + (dots - 1) % 3; // the octet left of it
            QCOMPARE(l->objectName(), QStringLiteral("L_EtherNetIP_Master_%1_Dot%2")
                                          .arg(QLatin1String(kRowNames[(dots - 1) / 3]))
                                          .arg((dots - 1) % 3 + 1));
            QVERIFY2(edit(dlg, kOctets[at])->geometry().right() < l->x(), qPrintable(l->objectName()));
            QVERIFY2(l->geometry().right() < edit(dlg, kOctets[at + 1])->x(), qPrintable(l->objectName()));
        }
        QCOMPARE(dots, 9);
        test::screenshot(&dlg, QStringLiteral("TFParGen"));

        // The width is held, the height is free.
        const QRect okAt = ok->geometry();
        dlg.resize(600, 400);
        QCOMPARE(dlg.size(), QSize(460, 400));
        QCOMPARE(ok->geometry(), okAt);
        QCOMPARE(ok->parentWidget()->geometry(), QRect(0, 400 - band, 460, band));
    }

    // At a font half as large again, and with every text 40 % longer, the dialog grows as wide as
    // its texts need: no label, box or button is cut.
    void largerFontsAndLongerTextsAreNotCut()
    {
        for (const bool longer : {false, true}) {
            Fixture f;
            if (longer) {
                for (int n = 0; n < f.state.texts.Text_Table.size(); ++n) {
                    const std::string t = f.state.texts.Text_Table.text(n);
                    f.state.texts.Text_Table.setText(n, t + std::string((t.size() * 4 + 9) / 10, 'w'));
                }
            }
            TFParGen dlg(f.state.texts, f.prompt);
            f.attach(dlg);
            // The window's own font (the one its controls inherit), half as large again.
            QFont larger = dlg.font();
            larger.setPointSizeF(larger.pointSizeF() * 1.5);
            dlg.setFont(larger);
            dlg.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dlg));
            QApplication::processEvents();
            test::screenshot(&dlg, longer ? QStringLiteral("TFParGen-LargerFontLongerTexts")
                                          : QStringLiteral("TFParGen-LargerFont"));
            QStringList cut;
            for (QWidget* w : dlg.findChildren<QWidget*>()) {
                auto* l = qobject_cast<QLabel*>(w);
                auto* b = qobject_cast<QAbstractButton*>(w);
                if (!w->isVisibleTo(&dlg) || (!l && !b) || qobject_cast<CategoryPanelHeader*>(w))
                    continue;
                if (w->sizeHint().width() > w->width() || w->mapTo(&dlg, QPoint(w->width(), 0)).x() > dlg.width())
                    cut << w->objectName();
            }
            for (CategoryPanel* p : dlg.findChildren<CategoryPanel*>())
                if (p->header()->sizeHint().width() > p->header()->width())
                    cut << p->objectName();
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char(' '))));
        }
    }

    // Tab reaches every control that takes input, panel by panel, and each has a name for
    // assistive tools.
    void everyControlHasANameAndTheKeyboardReachesIt()
    {
        Fixture f;
        TFParGen dlg(f.state.texts, f.prompt);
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
        QCOMPARE(edit(dlg, "E_PROFIBUS_NByte_In")->accessibleName(), QStringLiteral("Number Byte In"));
        QCOMPARE(edit(dlg, "E_EtherNetIP_Master_SM2")->accessibleName(),
                 QStringLiteral("Insert Second byte of SubNet Mask"));
        QCOMPARE(dlg.findChild<QWidget*>(QStringLiteral("Btn_OK"))->accessibleName(), QStringLiteral("OK"));
    }

    void panelsCollapseAndExpandByTheirHeader()
    {
        Fixture f;
        TFParGen dlg(f.state.texts, f.prompt);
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
        QCOMPARE(pb->height(), expanded);
        QCOMPARE(eip->y(), expanded);
        QVERIFY(edit(dlg, "E_PROFIBUS_IDDevice")->isVisible());
    }

    void theWheelScrollsTheGroupByLines()
    {
        Fixture f;
        TFParGen dlg(f.state.texts, f.prompt);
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
            w.changeLanguage();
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
