// SIGTERM, SIGINT and SIGHUP end the configurator as its close button does, in every state: idle,
// during the echo test, while it waits for the updater, with a dialog or a message box open. The
// waits run in this process with the program's own parts; the start-up box is the real program's.
#include "gui/app/MainWindow.h"
#include "gui/common/CloseOnSignals.h"
#include "gui/image/UpdateDeviceDialog.h"
#include "image/EchoClient.h"

#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QFileInfo>
#include <QLineEdit>
#include <QProcess>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <chrono>
#include <csignal>
#include <memory>
#include <thread>

#include <sys/types.h>
#include <unistd.h>

using namespace qx::gui;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

namespace
{

// A device that never answers: each request waits until the test is cancelled (at most 20 s).
class HangingEchoClient : public qx::EchoClient
{
public:
    qx::EchoReply echo(const std::string&, std::string_view, int, const std::function<void()>&,
                       const std::atomic<bool>* cancel) override
    {
        *asked = true;
        for (int i = 0; i < 2000 && !(cancel && cancel->load()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        *cancelled = cancel && cancel->load();
        return {};
    }
    std::shared_ptr<std::atomic<bool>> asked = std::make_shared<std::atomic<bool>>(false);
    std::shared_ptr<std::atomic<bool>> cancelled = std::make_shared<std::atomic<bool>>(false);
};

// A device that answers at once.
class AnsweringEchoClient : public qx::EchoClient
{
public:
    qx::EchoReply echo(const std::string&, std::string_view data, int, const std::function<void()>&,
                       const std::atomic<bool>*) override
    {
        return {true, std::string(data)};
    }
};

// Sends the signal to this process once `ready` holds (polled every 10 ms, at most 10 s).
void signalWhen(int signal, std::function<bool()> ready)
{
    auto poll = std::make_shared<std::function<void()>>();
    auto left = std::make_shared<int>(1000);
    *poll = [=] {
        if (ready()) {
            ::kill(::getpid(), signal);
            return;
        }
        if (--*left > 0)
            QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

} // namespace

class TestCloseOnSignals : public QObject
{
    Q_OBJECT

    // A program folder with the worked example open, and a small updater that says it runs.
    struct Fixture : test::MainWindowFixture
    {
        CloseOnSignals closer;
        QString updaterPid;

        Fixture() : test::MainWindowFixture({.remembered = true})
        {
            updaterPid = folder.file(QStringLiteral("updater.pid"));
            const QString updater = folder.file(QStringLiteral("Ethernet_Update.exe"));
            test::writeAll(updater,
                           QStringLiteral("#!/bin/sh\necho $$ > \"%1.tmp\"\nmv \"%1.tmp\" \"%1\"\nexec sleep 30\n")
                               .arg(updaterPid)
                               .toUtf8());
            QFile::setPermissions(updater, QFile::permissions(updater) | QFileDevice::ExeOwner);
            closer.setWindow(main.get());
            main->show();
            QVERIFY(QTest::qWaitForWindowExposed(main.get()));
        }
        ~Fixture()
        {
            // The updater this test started, if it still runs.
            const QByteArray pid = test::readAll(updaterPid).trimmed();
            if (!pid.isEmpty())
                ::kill(static_cast<pid_t>(pid.toLong()), SIGKILL);
        }
        QString settings() const { return folder.file(QStringLiteral("Atelier.xml")); }
        // The settings as the close writes them: the address the update dialog remembered.
        bool settingsWritten() const { return test::readAll(settings()).contains("<ipaddress>"); }
        void click(const char* name)
        {
            QTest::mouseClick(main->findChild<QToolButton*>(QLatin1String(name)), Qt::LeftButton);
        }
    };

private slots:
    void initTestCase() { QVERIFY(CloseOnSignals::install()); }

    void idleWindowCloses()
    {
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            Fixture f;
            ::kill(::getpid(), signal);
            QTRY_VERIFY_WITH_TIMEOUT(!f.main->isVisible(), 10000);
            QVERIFY(f.settingsWritten());
            QVERIFY(f.prompt.messages.isEmpty());
        }
    }

    // The echo test ends as its Cancel would (the work is told and stops), the update dialog
    // goes, then the main window, which writes the settings.
    void duringTheEchoTest()
    {
        Fixture f;
        auto client = std::make_unique<HangingEchoClient>();
        const auto asked = client->asked;
        const auto cancelled = client->cancelled;
        test::whenModalShown([&](QWidget* dialog) {
            auto* boot = qobject_cast<UpdateDeviceDialog*>(dialog);
            QVERIFY(boot);
            boot->setEchoClient(std::move(client));
            signalWhen(SIGTERM, [asked] { return asked->load(); });
            QTest::mouseClick(boot->findChild<QToolButton*>(QStringLiteral("Btn_Update")), Qt::LeftButton);
        });
        f.click("Btn_CreateBin");
        QTRY_VERIFY_WITH_TIMEOUT(!f.main->isVisible(), 10000);
        QVERIFY(asked->load());
        QTRY_VERIFY_WITH_TIMEOUT(cancelled->load(), 5000);
        QVERIFY(f.settingsWritten());
        QVERIFY2(f.prompt.messages.isEmpty(), qPrintable(f.prompt.messages.value(0).text));
        QVERIFY(f.main->findChildren<UpdateDeviceDialog*>().isEmpty());
    }

    // The wait for the updater ends (the updater goes on by itself, as after the time limit), the
    // dialog closes, then the main window.
    void whileWaitingForTheUpdater()
    {
        Fixture f;
        test::whenModalShown([&](QWidget* dialog) {
            auto* boot = qobject_cast<UpdateDeviceDialog*>(dialog);
            QVERIFY(boot);
            boot->setEchoClient(std::make_unique<AnsweringEchoClient>());
            for (int i = 1; i <= 4; ++i)
                boot->findChild<QLineEdit*>(QStringLiteral("E_IP%1").arg(i))
                    ->setText(i == 1   ? QStringLiteral("127")
                              : i == 4 ? QStringLiteral("1")
                                       : QStringLiteral("0"));
            const QString pidFile = f.updaterPid;
            signalWhen(SIGHUP, [pidFile] { return QFileInfo::exists(pidFile); });
            QTest::mouseClick(boot->findChild<QToolButton*>(QStringLiteral("Btn_Update")), Qt::LeftButton);
        });
        f.click("Btn_CreateBin");
        QTRY_VERIFY_WITH_TIMEOUT(!f.main->isVisible(), 10000);
        QVERIFY(QFileInfo::exists(f.updaterPid)); // the updater did start
        // Written at the close, with the address of the update just started.
        QVERIFY(test::readAll(f.settings()).contains("<ipaddress>127.0.0.1</ipaddress>"));
        QVERIFY2(f.prompt.messages.isEmpty(), qPrintable(f.prompt.messages.value(0).text));
    }

    // A dialog open over the main window is closed as by its close box (nothing it holds is
    // saved), then the main window.
    void withADialogOpen()
    {
        Fixture f;
        bool shown = false;
        test::whenModalShown([&](QWidget*) {
            shown = true;
            ::kill(::getpid(), SIGINT);
        });
        f.click("Btn_Opz");
        QVERIFY(shown);
        QTRY_VERIFY_WITH_TIMEOUT(!f.main->isVisible(), 10000);
        QVERIFY(f.settingsWritten());
    }

    // The real program, with the real message box of an unreadable settings file open at start-up:
    // the box closes, the window closes, the settings are written, the unreadable file stays kept.
    void theRealProgramWithItsStartUpBoxOpen()
    {
        for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
            TestProgramFolder folder;
            // A program folder of its own: the program file's folder, as in a portable run.
            const QString program = folder.file(QStringLiteral("qx40917-configurator"));
            QVERIFY(QFile::copy(QStringLiteral(QX_CONFIGURATOR), program));
            const QByteArray broken = "<Conf_Settings><lastproj><projectname>Line 4";
            QVERIFY(test::writeAll(folder.file(QStringLiteral("Atelier.xml")), broken));
            QProcess p;
            p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
            QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
            env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
            p.setProcessEnvironment(env);
            p.start(program, {});
            QVERIFY(p.waitForStarted(10000));
            // The file is kept aside just before the box opens.
            QTRY_VERIFY_WITH_TIMEOUT(QFileInfo::exists(folder.file(QStringLiteral("Atelier.xml.bad"))), 10000);
            QTest::qWait(200); // the box is on screen
            ::kill(static_cast<pid_t>(p.processId()), signal);
            const bool ended = p.waitForFinished(15000);
            if (!ended) {
                p.kill();
                p.waitForFinished(5000);
            }
            QVERIFY2(ended, "the program did not end on the signal");
            QCOMPARE(p.exitStatus(), QProcess::NormalExit);
            QCOMPARE(p.exitCode(), 0);
            QVERIFY(test::readAll(folder.file(QStringLiteral("Atelier.xml"))).contains("<ipaddress>192.168.2.205<"));
            QCOMPARE(test::readAll(folder.file(QStringLiteral("Atelier.xml.bad"))), broken);
        }
    }
};

QTEST_MAIN(TestCloseOnSignals)
#include "test_CloseOnSignals.moc"
