// The update dialog: address fields, echo test, parameter file and the updater's start.
#include "gui/image/UpdateDeviceDialog.h"

#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "common/Path.h"
#include "gui/app/MainWindow.h"
#include "image/UpdaterParams.h"

#include "support/Layout.h"
#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <csignal>
#include <deque>

using namespace qx::gui;
using qx::TextId;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

namespace
{

// Runs `f` on the user-interface thread and waits for it: the echo test runs on a thread of its
// own, and what a test looks at in the windows meanwhile is looked at where the windows live.
void onUiThread(const std::function<void()>& f)
{
    if (QThread::currentThread() == qApp->thread())
        f();
    else
        QMetaObject::invokeMethod(qApp, f, Qt::BlockingQueuedConnection);
}

// Answers echo requests from a script on a fake clock: a reply at once, silence after the whole
// time-out, or an error for a target that cannot be sent to. `during` runs on the user-interface
// thread while the request is out.
class ScriptedEchoClient : public qx::EchoClient
{
public:
    enum class Outcome { Reply, Silent, Error };
    ScriptedEchoClient(Outcome outcome, qint64& now, std::function<void()> during = {})
        : m_outcome(outcome), m_now(now), m_during(std::move(during))
    {
    }
    qx::EchoReply echo(const std::string& address, std::string_view data, int timeoutMs,
                       const std::function<void()>& idle, const std::atomic<bool>*) override
    {
        worker->note();
        targets->push_back(address);
        if (m_during)
            onUiThread(m_during);
        if (m_outcome == Outcome::Error)
            throw qx::EchoError(qx::TextId::ErrorNotIpv4Address, {"no address"});
        if (m_outcome == Outcome::Reply)
            return {true, std::string(data)};
        m_now += timeoutMs;
        if (idle)
            idle();
        return {};
    }
    std::shared_ptr<std::vector<std::string>> targets = std::make_shared<std::vector<std::string>>();
    // The thread of the echo test that asks.
    std::shared_ptr<test::WorkerThreadWatch> worker = std::make_shared<test::WorkerThreadWatch>();

private:
    Outcome m_outcome;
    qint64& m_now;
    std::function<void()> m_during;
};

template <class... T> QStringList L(T... texts)
{
    return {QString::fromLatin1(texts)...};
}

} // namespace

class TestUpdateDeviceDialog : public QObject
{
    Q_OBJECT

    // The main window of a test program folder with an open project and a small updater.
    struct Fixture : test::MainWindowFixture
    {
        UpdateDeviceDialog* boot = nullptr;
        QString marker;
        qint64 now = 0;

        Fixture()
        {
            // The update dialog as the main window opens it: over it, with its parts of the state
            // and its startProgram.
            ProgramState& s = main->state();
            boot = new UpdateDeviceDialog(s.texts, updateFolders(s.folders, s.project), s.session, prompt, main.get());
            boot->setProgramStarter([this](const QString& program, const QStringList& arguments, bool hidden) {
                return main->startProgram(program, arguments, hidden, boot->updaterBoxArea());
            });
            // The updater ends a moment after it was started; the marker shows it ran to its end.
            marker = folder.file(QStringLiteral("updater-ran"));
            const QString updater = folder.file(QStringLiteral("Ethernet_Update.exe"));
            test::writeAll(updater,
                           QStringLiteral("#!/bin/sh\nsleep 0.3\necho \"$#\" > \"%1\"\n").arg(marker).toUtf8());
            QFile::setPermissions(updater, QFile::permissions(updater) | QFileDevice::ExeOwner);
        }
        ~Fixture()
        {
            if (boot->isVisible())
                boot->done(QDialog::Rejected);
        }
        void script(ScriptedEchoClient::Outcome outcome, std::function<void()> during = {})
        {
            auto client = std::make_unique<ScriptedEchoClient>(outcome, now, std::move(during));
            targets = client->targets;
            echoThread = client->worker;
            boot->setEchoClient(std::move(client), [this] { return now; });
        }
        template <class T> T* get(const char* name) const { return boot->findChild<T*>(QLatin1String(name)); }
        QLineEdit* ip(int i) const { return get<QLineEdit>(QByteArray("E_IP" + QByteArray::number(i)).constData()); }
        void show()
        {
            boot->show();
            QVERIFY(QTest::qWaitForWindowExposed(boot));
        }
        void setAddress(const QStringList& parts)
        {
            for (int i = 0; i < 4; ++i)
                ip(i + 1)->setText(parts[i]);
        }
        QStringList address() const { return {ip(1)->text(), ip(2)->text(), ip(3)->text(), ip(4)->text()}; }
        void update() { QTest::mouseClick(get<QToolButton>("Btn_Update"), Qt::LeftButton); }
        QString paramsFile() const { return folder.file(QStringLiteral("Ethernet_Update.xml")); }
        std::shared_ptr<std::vector<std::string>> targets;
        std::shared_ptr<test::WorkerThreadWatch> echoThread;
    };

private slots:
    void layoutAndTexts()
    {
        Fixture f;
        f.show();
        QCOMPARE(f.boot->width(), 449);
        QCOMPARE(f.boot->windowTitle(), test::builtInText(TextId::UpdateCaption));
        QCOMPARE(f.get<QLabel>("L_SW_Code")->text(), QStringLiteral("QX40917"));
        QCOMPARE(f.get<QLabel>("L_SW_Desc")->text(), test::builtInText(TextId::UpdateDescription));
        QCOMPARE(f.get<QLabel>("L_IP_Address")->text(), test::builtInText(TextId::UpdateIpAddressLabel));
        auto at = [&f](const char* name) {
            auto* w = f.get<QWidget>(name);
            if (!w)
                qFatal("no control %s", name);
            return QRect(w->mapTo(f.boot, QPoint(0, 0)), w->size());
        };
        // Title, address, options and buttons stacked over the whole width, the buttons at the foot.
        QCOMPARE(test::bandsFault({f.get<QWidget>("P_Title"), f.get<QWidget>("P_IP_Address"),
                                   f.get<QWidget>("P_Options"), f.get<QWidget>("P_Button")},
                                  f.boot),
                 QString());
        // The button band is 40 pixels high, or as high as its buttons need.
        QVERIFY(at("P_Button").height() >= 40);
        QCOMPARE(at("P_Button").height(), f.get<QWidget>("P_Button")->sizeHint().height());
        // The four address fields in a row below their label and a little right of it; the
        // options list below its label, in line with the first field.
        for (int i = 1; i <= 4; ++i) {
            const QByteArray field = "E_IP" + QByteArray::number(i);
            QVERIFY2(at(field.constData()).top() > at("L_IP_Address").bottom(), field.constData());
            QCOMPARE(at(field.constData()).top(), at("E_IP1").top());
            QVERIFY(at(field.constData()).width() >= 41);
            if (i > 1)
                QVERIFY(at(field.constData()).left() > at(("E_IP" + QByteArray::number(i - 1)).constData()).right());
        }
        QVERIFY(at("E_IP1").left() > at("L_IP_Address").left());
        QCOMPARE(at("CB_Update_Options").left(), at("E_IP1").left());
        QVERIFY(at("CB_Update_Options").top() > at("L_Update_Option").bottom());
        QVERIFY(at("CB_Update_Options").width() >= 382);
        QVERIFY(at("CB_Update_Option_Read_Back").top() > at("CB_Update_Options").bottom());
        // Cancel, then the update, at the left of the button band, with the band's margins.
        QCOMPARE(at("Btn_Cancel").topLeft() - at("P_Button").topLeft(), QPoint(16, 6));
        // As wide as its design, or as its text needs.
        QCOMPARE(at("Btn_Cancel").width(), qMax(110, f.get<QWidget>("Btn_Cancel")->sizeHint().width()));
        QVERIFY(at("Btn_Cancel").height() >= 28);
        QCOMPARE(at("Btn_Update").top(), at("Btn_Cancel").top());
        QVERIFY(at("Btn_Update").left() > at("Btn_Cancel").right());
        QVERIFY(at("Btn_Update").width() >= 228);
        auto* options = f.get<QComboBox>("CB_Update_Options");
        QCOMPARE(options->count(), 3);
        QCOMPARE(options->itemText(0), test::builtInText(TextId::UpdateFirmwareAndConfiguration));
        QCOMPARE(options->itemText(2), test::builtInText(TextId::UpdateConfiguration));
        QVERIFY(!options->isEditable());
        QCOMPARE(f.get<QCheckBox>("CB_Update_Option_Read_Back")->text(), test::builtInText(TextId::UpdateReadBack));
        QCOMPARE(f.ip(3)->toolTip(), QStringLiteral("Insert third byte of IP Address"));
        QCOMPARE(f.get<QToolButton>("Btn_Update")->text(), test::builtInText(TextId::UpdateExecute));
        // The dialog has no serial or search panel.
        QVERIFY(!f.get<QWidget>("P_Serial"));
        QVERIFY(!f.get<QWidget>("P_Eth_Search"));
        QCOMPARE(QApplication::focusWidget(), f.ip(1));
        test::screenshot(f.boot, QStringLiteral("TFBoot"));

        // The texts are applied at every showing and by the main window's language switch.
        f.boot->hide();
        f.main->state().texts.textTable.setText(1002, "Aggiornamento");
        f.show();
        QCOMPARE(f.boot->windowTitle(), QStringLiteral("Aggiornamento"));
        f.main->state().texts.textTable.setText(1020, "Esegui");
        f.main->changeLanguage();
        QCOMPARE(f.get<QToolButton>("Btn_Update")->text(), QStringLiteral("Esegui"));
    }

    // At a font half as large again, and with every text 40 % longer, the dialog grows with its
    // texts: no label, box or button is cut.
    void largerFontsAndLongerTextsAreNotCut()
    {
        for (const bool longer : {false, true}) {
            Fixture f;
            qx::TextTable& table = f.main->state().texts.textTable;
            if (longer) {
                for (int n = 0; n < table.size(); ++n) {
                    const std::string t = table.text(n);
                    table.setText(n, t + std::string((t.size() * 4 + 9) / 10, 'w'));
                }
            }
            // The window's own font (the one its controls inherit), half as large again.
            QFont larger = f.boot->font();
            larger.setPointSizeF(larger.pointSizeF() * 1.5);
            f.boot->setFont(larger);
            f.show();
            QApplication::processEvents();
            test::screenshot(f.boot, longer ? QStringLiteral("TFBoot-LargerFontLongerTexts")
                                            : QStringLiteral("TFBoot-LargerFont"));
            QStringList cut;
            for (QWidget* w : f.boot->findChildren<QWidget*>()) {
                if (!w->isVisibleTo(f.boot) || (!qobject_cast<QLabel*>(w) && !qobject_cast<QAbstractButton*>(w)))
                    continue;
                const QRect r(w->mapTo(f.boot, QPoint(0, 0)), w->size());
                if (w->sizeHint().width() > w->width() || r.right() >= f.boot->width() ||
                    r.bottom() >= f.boot->height())
                    cut << w->objectName();
            }
            QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char(' '))));
            QVERIFY(f.boot->width() >= 449);
        }
    }

    // run() shows the dialog until it is left, and says whether an updater was started in it.
    void runSaysWhetherAnUpdaterWasStarted()
    {
        const struct
        {
            const char* what;
            bool update;
            bool updaterThere;
            bool started;
        } cases[] = {
            {"left at once", false, true, false},
            {"updated", true, true, true},
            {"the updater missing", true, false, false},
        };
        for (const auto& c : cases) {
            Fixture f;
            if (!c.updaterThere)
                QVERIFY(QFile::remove(f.folder.file(QStringLiteral("Ethernet_Update.exe"))));
            f.script(ScriptedEchoClient::Outcome::Reply);
            test::whenModalShown([&](QWidget* dialog) {
                QCOMPARE(dialog, f.boot);
                if (c.update) {
                    f.setAddress(L("127", "0", "0", "1"));
                    f.update();
                }
                QTest::mouseClick(f.get<QToolButton>("Btn_Cancel"), Qt::LeftButton);
            });
            const std::optional<UpdateDeviceDialog::Result> result = f.boot->run();
            QVERIFY2(result.has_value() == c.started, c.what);
            QCOMPARE(QFile::exists(f.marker), c.started);
            QVERIFY2(!f.boot->isVisible(), c.what);
        }
    }

    void showingFillsTheFieldsFromTheLastAddress()
    {
        Fixture f;
        // The default address, then texts that are no address: the fields keep what they had.
        const std::pair<std::string, QStringList> cases[] = {
            {"192.168.2.205", L("192", "168", "2", "205")}, {"", L("192", "168", "2", "205")},
            {"10.1.2", L("192", "168", "2", "205")},        {" 10 . 1.2.3 ", L("10", "1", "2", "3")},
            {"10.1.2.256", L("10", "1", "2", "3")},
        };
        for (const auto& [last, fields] : cases) {
            f.main->state().session.lastIpAddress = last;
            f.show();
            QCOMPARE(f.address(), fields);
            f.boot->hide();
        }
        // A first showing with an unusable address shows the initial "0".
        Fixture g;
        g.main->state().session.lastIpAddress = "none";
        g.show();
        QCOMPARE(g.address(), L("0", "0", "0", "0"));
        // The remembered choices are selected again.
        g.boot->hide();
        g.main->state().session.lastUpdateOption = 2;
        g.main->state().session.lastReadBack = false;
        g.show();
        QCOMPARE(g.get<QComboBox>("CB_Update_Options")->currentIndex(), 2);
        QVERIFY(!g.get<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
    }

    // Tab reaches every control, and each has a name for assistive tools.
    void everyControlHasANameAndTheKeyboardReachesIt()
    {
        Fixture f;
        f.show();
        f.boot->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.boot));
        QStringList nameless;
        const QStringList reached = test::tabChain(nameless);
        QVERIFY2(nameless.isEmpty(), qPrintable(nameless.join(QLatin1Char(' '))));
        QCOMPARE(reached, L("E_IP1", "E_IP2", "E_IP3", "E_IP4", "CB_Update_Options", "CB_Update_Option_Read_Back",
                            "Btn_Cancel", "Btn_Update"));
        QCOMPARE(f.get<QWidget>("CB_Update_Options")->accessibleName(), test::builtInText(TextId::UpdateOptionsLabel));
        QCOMPARE(f.get<QWidget>("Btn_Update")->accessibleName(), QStringLiteral("Execute Update Firmware"));
    }

    void dotMovesToTheNextField()
    {
        Fixture f;
        f.show();
        f.boot->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.boot));
        f.ip(1)->clear();
        f.ip(1)->setFocus();
        for (QChar c : QStringLiteral("127.0.0.1"))
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        QCOMPARE(f.address(), L("127", "0", "0", "1"));
        // In the last field "." is dropped and the focus stays.
        QTest::keyClick(f.ip(4), '.');
        QCOMPARE(QApplication::focusWidget(), f.ip(4));
        QCOMPARE(f.ip(4)->text(), QStringLiteral("1"));
        // Other keys are typed as they are: the fields have no filter of their own.
        QTest::keyClicks(f.ip(4), QStringLiteral("x "));
        QCOMPARE(f.ip(4)->text(), QStringLiteral("1x "));
        // A next field that cannot take the focus: the "." is still not typed.
        f.ip(3)->setEnabled(false);
        f.ip(2)->setFocus();
        QTest::keyClick(f.ip(2), '.');
        QCOMPARE(QApplication::focusWidget(), f.ip(2));
        QCOMPARE(f.ip(2)->text(), QStringLiteral("0"));
    }

    void updateOfAnAnsweringDeviceStartsTheUpdaterAndWaits()
    {
        Fixture f;
        // The real echo client, to the loopback address only.
        qx::SocketEchoClient probe;
        try {
            probe.echo("127.0.0.1", qx::kEchoData, qx::kEchoReplyTimeoutMs);
        } catch (const qx::EchoError& e) {
            QSKIP(qPrintable(QStringLiteral("this system permits no ICMP socket: ") + QString::fromUtf8(e.what())));
        }
        f.main->state().session.lastIpAddress = "";
        f.show();
        f.boot->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.boot));
        f.ip(1)->clear();
        for (QChar c : QStringLiteral("127.0.0.1"))
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        // On to the options by keyboard: the second option, Read Back off.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), f.get<QWidget>("CB_Update_Options"));
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        QCOMPARE(f.get<QComboBox>("CB_Update_Options")->currentIndex(), 1);
        QVERIFY(!f.get<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
        f.update();

        // The handler returned only after the updater had ended; it got no arguments.
        QCOMPARE(test::readAll(f.marker), QByteArray("0\n"));
        QVERIFY(f.prompt.messages.isEmpty());
        QVERIFY(f.boot->isVisible()); // the dialog stays open
        const ProgramState& s = f.main->state();
        QCOMPARE(s.session.lastIpAddress, std::string("127.0.0.1"));
        QCOMPARE(s.session.lastUpdateOption, 1);
        QCOMPARE(s.session.lastReadBack, false);
        qx::UpdaterParams expected;
        expected.deviceAddress = "127.0.0.1";
        expected.updateOption = 1;
        expected.readBack = false;
        expected.masterFolder = s.folders.layout.masterFolder();
        expected.projectFolder = s.project.paths.folder;
        QCOMPARE(test::readAll(f.paramsFile()), QByteArray::fromStdString(qx::updaterParamsXml(expected)));
        QVERIFY(test::readAll(f.paramsFile())
                    .contains(QByteArray::fromStdString(f.folder.path().toStdString() + "/MASTER/Sim40917.sim")));

        // Closed and shown again: the choices of the started update are selected again.
        f.boot->hide();
        f.show();
        QCOMPARE(f.get<QComboBox>("CB_Update_Options")->currentIndex(), 1);
        QVERIFY(!f.get<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
        QCOMPARE(f.address(), L("127", "0", "0", "1"));
    }

    void failedEchoTestWritesAndRemembersNothing()
    {
        using O = ScriptedEchoClient::Outcome;
        const struct
        {
            O outcome;
            RecordingPrompt::Kind kind;
            QString text;
        } cases[] = {
            // No reply that brings the data back.
            {O::Silent, RecordingPrompt::Kind::Warning, test::builtInText(TextId::UpdateDeviceNotFound)},
            // The address cannot be sent to.
            {O::Error, RecordingPrompt::Kind::Error, test::builtInText(TextId::ErrorCheckIpAddress)},
        };
        for (const auto& c : cases) {
            Fixture f;
            f.script(c.outcome);
            f.show();
            f.setAddress(L("10", "9", "8", "x"));
            QTest::keyClick(f.get<QComboBox>("CB_Update_Options"), Qt::Key_End); // the last option
            QTest::mouseClick(f.get<QCheckBox>("CB_Update_Option_Read_Back"), Qt::LeftButton, {}, QPoint(6, 8));
            QCOMPARE(f.get<QComboBox>("CB_Update_Options")->currentIndex(), 2);
            QVERIFY(!f.get<QCheckBox>("CB_Update_Option_Read_Back")->isChecked());
            f.update();
            QCOMPARE(f.prompt.messages.size(), 1);
            QCOMPARE(f.prompt.messages[0].kind, c.kind);
            QCOMPARE(f.prompt.messages[0].text, c.text);
            QCOMPARE(f.targets->front(), std::string("10.9.8.x")); // the address as typed
            QVERIFY(!QFile::exists(f.paramsFile()));
            QVERIFY(!QFile::exists(f.marker));
            const ProgramState& s = f.main->state();
            QCOMPARE(s.session.lastIpAddress, std::string("192.168.2.205"));
            QCOMPARE(s.session.lastUpdateOption, 0);
            QCOMPARE(s.session.lastReadBack, true);
            // After the test the dialog takes input again.
            QVERIFY(f.get<QToolButton>("Btn_Update")->isEnabled());
            QVERIFY(f.ip(1)->isEnabled());
        }
    }

    void controlsAreDisabledWhileThePingRuns()
    {
        Fixture f;
        QStringList disabled;
        int cancelEnabled = 0;
        bool closed = true;
        f.script(ScriptedEchoClient::Outcome::Silent, [&] {
            for (const char* name : {"E_IP1", "E_IP4", "CB_Update_Options", "CB_Update_Option_Read_Back", "Btn_Update"})
                if (!f.get<QWidget>(name)->isEnabled())
                    disabled << QLatin1String(name);
            cancelEnabled += f.get<QWidget>("Btn_Cancel")->isEnabled();
            closed = f.boot->close();
        });
        f.show();
        f.update();
        // Every control but Cancel, in each of the 13 attempts of 400 ms.
        QCOMPARE(disabled.size(), 5 * 13);
        QCOMPARE(cancelEnabled, 13);
        QVERIFY(!closed);
        QVERIFY(f.boot->isVisible());
        QCOMPARE(f.prompt.texts(RecordingPrompt::Kind::Warning), L("Device Not Found!"));
    }

    // The echo test can be cancelled: Cancel (clicked, or Space on it, where the focus rests during
    // the test) or Escape ends the test at once and leaves the dialog without an update and without
    // a message; nothing is written, nothing remembered.
    void cancelEndsTheEchoTestAndLeavesTheDialog()
    {
        const struct
        {
            const char* how;
            std::function<void(UpdateDeviceDialog*)> cancel;
        } ways[] = {
            {"click",
             [](UpdateDeviceDialog* b) {
                 QTest::mouseClick(b->findChild<QToolButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
             }},
            {"space", [](UpdateDeviceDialog*) { QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space); }},
            {"escape",
             [](UpdateDeviceDialog* b) {
                 QTest::keyClick(b->findChild<QLineEdit*>(QStringLiteral("E_IP1")), Qt::Key_Escape);
             }},
        };
        for (const auto& way : ways) {
            Fixture f;
            // Shared with the echo test's thread, which may outlive this round by an attempt.
            auto attempts = std::make_shared<int>(0);
            auto focused = std::make_shared<QString>();
            const QPointer<UpdateDeviceDialog> boot = f.boot;
            f.script(ScriptedEchoClient::Outcome::Silent, [attempts, focused, boot, cancel = way.cancel] {
                if (++*attempts != 2 || !boot)
                    return;
                *focused = QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString();
                cancel(boot);
            });
            f.show();
            f.boot->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(f.boot));
            f.setAddress(L("127", "0", "0", "1"));
            f.update();
            QVERIFY2(!f.boot->isVisible(), way.how);
            QCOMPARE(*focused, QStringLiteral("Btn_Cancel"));
            QCOMPARE(f.boot->result(), int(QDialog::Rejected));
            QVERIFY2(f.prompt.messages.isEmpty(), way.how);
            QVERIFY(!QFile::exists(f.paramsFile()));
            QCOMPARE(f.main->state().session.lastIpAddress, std::string("192.168.2.205"));
            // The attempts stop with the wait: the one under way may end, no further one is made
            // for a window that has gone (13 attempts when the test runs to its limit). Counted
            // once the echo test's thread is gone.
            QTRY_VERIFY_WITH_TIMEOUT(f.echoThread->finished(), 10000);
            QVERIFY2(*attempts < 13, qPrintable(QString::number(*attempts)));
        }
    }

    void anUpdaterThatCannotStartIsReportedWithItsPath()
    {
        // Missing, or there but not a program the system can start: either way a message names
        // the program, and the parameter file written for it stays.
        for (const bool present : {false, true}) {
            Fixture f;
            const QString updater = f.folder.file(QStringLiteral("Ethernet_Update.exe"));
            if (present)
                QFile::setPermissions(updater, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
            else
                QVERIFY(QFile::remove(updater));
            f.script(ScriptedEchoClient::Outcome::Reply);
            f.show();
            f.setAddress(L("127", "0", "0", "1"));
            f.update();
            const QString path = qs(f.main->state().folders.layout.folder / "Ethernet_Update.exe");
            QCOMPARE(f.prompt.errors(), QStringList{test::builtInText(TextId::ErrorUpdaterNotStarted) + path});
            QVERIFY(test::readAll(f.paramsFile()).contains("<IP_Address_Dev>127.0.0.1</IP_Address_Dev>"));
            QVERIFY(f.boot->isVisible());
        }
    }

    void anAddressTypedAtOnceReplacesTheRememberedOne()
    {
        Fixture f;
        f.main->state().session.lastIpAddress = "10.20.30.40";
        for (int showing = 0; showing < 2; ++showing) {
            f.show();
            f.boot->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(f.boot));
            QCOMPARE(f.boot->focusWidget(), f.ip(1));
            QCOMPARE(f.ip(1)->selectedText(), f.ip(1)->text());
            if (showing == 0) {
                for (QChar c : QStringLiteral("127.0.0.1"))
                    QTest::keyClick(f.boot->focusWidget(), c.toLatin1());
                QCOMPARE(f.address(), L("127", "0", "0", "1"));
            }
            f.get<QToolButton>("Btn_Cancel")->setFocus();
            f.boot->hide();
        }
    }

    void theKeyboardStaysOnTheUpdateButtonAfterTheEchoTest()
    {
        Fixture f;
        f.script(ScriptedEchoClient::Outcome::Silent);
        f.show();
        f.boot->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(f.boot));
        auto* update = f.get<QToolButton>("Btn_Update");
        update->setFocus(Qt::TabFocusReason);
        QTest::keyClick(update, Qt::Key_Space);
        QCOMPARE(f.prompt.texts(RecordingPrompt::Kind::Warning), L("Device Not Found!"));
        QCOMPARE(QApplication::focusWidget(), update);
    }

    void theEchoTestSaysThatItWaitsForTheDevice()
    {
        Fixture f;
        QStringList shown;
        bool uncut = true;
        f.script(ScriptedEchoClient::Outcome::Silent, [&] {
            auto* waiting = f.get<QLabel>("L_Waiting_Echo");
            if (waiting && waiting->isVisible()) {
                if (shown.isEmpty())
                    test::screenshot(f.boot, QStringLiteral("TFBoot-waiting-echo"));
                shown << waiting->text();
                // Its whole text in the room beside the address.
                uncut = uncut && waiting->heightForWidth(waiting->width()) <= waiting->height();
            }
        });
        f.show();
        f.update();
        QVERIFY(!shown.isEmpty());
        QCOMPARE(shown.first(), test::builtInText(TextId::UpdateWaitingForEcho));
        QVERIFY(uncut);
        QVERIFY(!f.get<QLabel>("L_Waiting_Echo")->isVisible());
    }

    void theUpdaterBoxLeavesTheAddressFree()
    {
        Fixture f;
        f.script(ScriptedEchoClient::Outcome::Reply);
        f.show();
        QRect box;
        QTimer probe;
        probe.setInterval(20);
        QObject::connect(&probe, &QTimer::timeout, &probe, [&] {
            for (QWidget* w : QApplication::topLevelWidgets())
                if (w->objectName() == QLatin1String("W_Waiting_Updater") && w->isVisible())
                    box = w->frameGeometry();
        });
        probe.start();
        f.update();
        probe.stop();
        QVERIFY(box.isValid());
        for (int i = 1; i <= 4; ++i) {
            const QRect field(f.ip(i)->mapToGlobal(QPoint(0, 0)), f.ip(i)->size());
            QVERIFY2(!box.intersects(field), qPrintable(QStringLiteral("E_IP%1 covered").arg(i)));
        }
        const QLabel* label = f.get<QLabel>("L_IP_Address");
        QVERIFY(!box.intersects(QRect(label->mapToGlobal(QPoint(0, 0)), label->size())));
    }

    void failedWriteOfTheParameterFileStartsNothing()
    {
        Fixture f;
        f.script(ScriptedEchoClient::Outcome::Reply);
        f.show();
        f.setAddress(L("10", "0", "0", "7"));
        {
            qx::ScopedSaveFault fault([] { throw qx::FileError("The disk is full"); });
            f.update();
        }
        QCOMPARE(f.prompt.errors().size(), 1);
        QVERIFY(f.prompt.errors()[0].endsWith(QStringLiteral("The disk is full")));
        QVERIFY(!QFile::exists(f.paramsFile()));
        QVERIFY(!QFile::exists(f.marker));
        // The device had answered: the address is remembered all the same.
        QCOMPARE(f.main->state().session.lastIpAddress, std::string("10.0.0.7"));
    }

    void updaterThatRunsOnIsLeftRunningAfterTheLimit()
    {
        Fixture f;
        const QString pidFile = f.folder.file(QStringLiteral("pid"));
        const QString updater = f.folder.file(QStringLiteral("Ethernet_Update.exe"));
        test::writeAll(updater, QStringLiteral("#!/bin/sh\necho $$ > \"%1\"\nexec sleep 30\n").arg(pidFile).toUtf8());
        f.main->setStartProgramLimit(300);
        f.script(ScriptedEchoClient::Outcome::Reply);
        f.show();
        // The updater runs for half a minute: that the step ends with it still running shows
        // that the limit ended the wait.
        f.update();
        QTRY_VERIFY(QFile::exists(pidFile));
        const pid_t pid = test::readAll(pidFile).trimmed().toInt();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, 0), 0);
        ::kill(pid, SIGTERM);
        // The updater's end reaches the wait that gave up on it once its process is reaped there;
        // nothing comes of it.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0, 10000);
        test::drainEvents();
        // The dialog takes input again.
        QVERIFY(f.boot->isVisible());
        QVERIFY(f.prompt.messages.isEmpty());
    }

    void updateDeviceStepShowsTheDialogForEthernet()
    {
        Fixture f;
        bool shown = false;
        test::whenModalShown([&](QWidget* dlg) {
            shown = qobject_cast<UpdateDeviceDialog*>(dlg) && dlg != f.boot;
            // Over Ethernet: the device's address and the update options.
            QVERIFY(dlg->findChild<QLineEdit*>(QStringLiteral("E_IP1"))->isVisible());
            QVERIFY(dlg->findChild<QComboBox*>(QStringLiteral("CB_Update_Options"))->isVisible());
            // The image it hands over was compiled and written first.
            QVERIFY(QFile::exists(f.folder.file(QStringLiteral("PROJECTS/Plant/bin/bank.bin"))));
            QTest::mouseClick(dlg->findChild<QToolButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
        });
        QTest::mouseClick(f.main->findChild<QToolButton*>(QStringLiteral("Btn_CreateBin")), Qt::LeftButton);
        QVERIFY(shown);
        // The step's dialog lived for the time it was open.
        QCOMPARE(f.main->findChildren<UpdateDeviceDialog*>().size(), 1);
    }
};

QTEST_MAIN(TestUpdateDeviceDialog)
#include "test_UpdateDeviceDialog.moc"
