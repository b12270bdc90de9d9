// The options dialog, the version check: the manual check off the interface thread, and the periodic one of the main
// window.
#include "gui/app/MainWindow.h"
#include "gui/app/OptionsDialog.h"

#include "support/OptionsDialog.h"
#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QCheckBox>
#include <QImage>
#include <QLabel>
#include <QScopeGuard>
#include <QStyle>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QThread>
#include <QTimer>
#include <QToolButton>

#include <atomic>
#include <memory>
#include <optional>

using namespace qx::gui;
using qx::TextId;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;
using namespace qx::gui::test::options;

class TestOptionsDialogVersionCheck : public QObject
{
    Q_OBJECT

private slots:
    // Cancel during a manual check closes the dialog at once; the answer that comes later is
    // dropped with the dialog.
    void closingDuringAManualCheckDoesNotWaitForIt()
    {
        TestProgramFolder folder;
        writeSettings(folder, true, true);
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        // The query answers only once the test lets it, after the dialog has closed (or after
        // half a minute, a hang guard: then the dialog waited for it and the check below fails).
        std::atomic<bool> asked{false}, release{false}, answered{false};
        test::WorkerThreadWatch worker;
        w.setVersionQuery([&] {
            worker.note();
            asked = true;
            for (int k = 0; k < 3000 && !release; ++k)
                QThread::msleep(10);
            answered = true;
            return qx::VersionAnswer::Newer;
        });
        runOptions(
            w,
            [&](QWidget* modal) {
                showTab(modal, 1);
                click(modal, "Btn_Check_Update");
                QTRY_VERIFY(asked);
            },
            false);
        QVERIFY(!answered);
        release = true;
        QTRY_VERIFY_WITH_TIMEOUT(!w.findChild<OptionsDialog*>(), 5000);
        QTRY_VERIFY(answered);
        // The late answer has gone its way back through the event loop once its thread is gone.
        QTRY_VERIFY_WITH_TIMEOUT(worker.finished(), 10000);
        QVERIFY(prompt.messages.isEmpty());
    }

    void manualCheckRunsOffTheInterfaceThread()
    {
        TestProgramFolder folder;
        writeSettings(folder, true, true);
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        QList<QUrl> opened;
        const auto options = optionsOf(w, prompt);
        OptionsDialog* d = options.get();
        d->setUrlOpener([&](const QUrl& url) { opened << url; });
        std::atomic<qx::VersionAnswer> answer{qx::VersionAnswer::Newer};
        std::atomic<bool> release{false};
        std::atomic<bool> onOtherThread{false};
        std::atomic<bool> asked{false};
        QThread* ui = QThread::currentThread();
        d->setVersionQuery([&] {
            onOtherThread = QThread::currentThread() != ui;
            asked = true;
            // Half a minute at most: a hang guard.
            for (int k = 0; k < 6000 && !release; ++k)
                QThread::msleep(5);
            return answer.load();
        });
        d->show();
        showTab(d, 1);
        auto* result = child<QLabel>(d, "LL_Check_Update");
        auto* check = child<QWidget>(d, "Btn_Check_Update");
        QVERIFY(result->isHidden());

        click(d, "Btn_Check_Update");
        // While the query runs (it waits for the release) the window goes on handling events; the
        // button shows it is busy.
        QTRY_VERIFY(asked);
        test::drainEvents();
        QVERIFY(d->checkRunning());
        QVERIFY(!check->isEnabled());
        QVERIFY(result->isHidden());
        release = true;
        QTRY_VERIFY(!d->checkRunning());
        QVERIFY(onOtherThread);
        QVERIFY(check->isEnabled());
        QVERIFY(result->isVisible());
        QVERIFY(result->text().contains(test::builtInText(TextId::OptionsNewVersionAvailable)));
        QVERIFY(result->text().contains(kDownloadPage));
        clickLink(result);
        QCOMPARE(opened, QList<QUrl>{QUrl(kDownloadPage)});

        answer = qx::VersionAnswer::NoNewer;
        click(d, "Btn_Check_Update");
        QTRY_VERIFY(!d->checkRunning());
        QCOMPARE(result->text(), test::builtInText(TextId::OptionsNoUpdateAvailable));
        QCOMPARE(result->textFormat(), Qt::PlainText);
        QVERIFY(result->isVisible());

        // A service that cannot be reached is not "no update": the answer says what happened,
        // in the window's width.
        answer = qx::VersionAnswer::Unreachable;
        click(d, "Btn_Check_Update");
        QTRY_VERIFY(!d->checkRunning());
        QCOMPARE(result->text(), test::builtInText(TextId::OptionsVersionUnreachable));
        QVERIFY(result->isVisible());
        QVERIFY(result->geometry().right() < d->width());
        test::screenshot(d, QStringLiteral("TFSoftOptions-Unreachable"));

        // Hidden again when the dialog is shown again.
        d->hide();
        d->show();
        QVERIFY(result->isHidden());
        QCOMPARE(child<QTabWidget>(d, "PC_Options")->currentIndex(), 0);
        QVERIFY(prompt.messages.isEmpty());
    }

    void timerFollowsThePreferencesAtStartUp_data()
    {
        QTest::addColumn<bool>("internet");
        QTest::addColumn<bool>("update");
        QTest::newRow("both") << true << true;
        QTest::newRow("internet only") << true << false;
        QTest::newRow("update only") << false << true;
        QTest::newRow("neither") << false << false;
    }

    void timerFollowsThePreferencesAtStartUp()
    {
        QFETCH(bool, internet);
        QFETCH(bool, update);
        TestProgramFolder folder;
        writeSettings(folder, internet, update);
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        QCOMPARE(versionTimer(w)->isActive(), internet && update);
        QCOMPARE(versionTimer(w)->interval(), 60000);
        QVERIFY(!child<QLabel>(&w, "LL_Update")->isVisible());
    }

    void timerChecksThenRunsEveryTwoHours()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        QList<QUrl> opened;
        w.setUrlOpener([&](const QUrl& url) { opened << url; });
        std::atomic<bool> answer{true};
        w.setVersionQuery([&] { return answer ? qx::VersionAnswer::Newer : qx::VersionAnswer::NoNewer; });
        w.show();
        auto* timer = versionTimer(w);
        auto* link = child<QLabel>(&w, "LL_Update");
        QVERIFY(!timer->isActive());

        // Confirming both preferences starts the timer with the interval it has.
        runOptions(
            w,
            [&](QWidget* modal) {
                setBox(modal, "CB_En_Con", true);
                setBox(modal, "CB_Update", true);
            },
            true);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 60000);

        runOutNow(versionTimer(w));
        QTRY_VERIFY(link->isVisible());
        QVERIFY(link->text().contains(test::builtInText(TextId::MainNewVersionAvailable)));
        QVERIFY(link->text().contains(kDownloadPage));
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 7200000);
        test::screenshot(&w, QStringLiteral("TFOfficinaFirmWare-Update"));
        clickLink(link);
        QCOMPARE(opened, QList<QUrl>{QUrl(kDownloadPage)});

        answer = false;
        runOutNow(versionTimer(w));
        QTRY_VERIFY(!link->isVisible());
        QTRY_VERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 7200000);

        // Turning the checks off stops the timer; on again, it keeps its two-hour interval.
        runOptions(
            w, [&](QWidget* modal) { setBox(modal, "CB_Update", false); }, true);
        QVERIFY(!timer->isActive());
        runOptions(
            w, [&](QWidget* modal) { setBox(modal, "CB_Update", true); }, true);
        QVERIFY(timer->isActive());
        QCOMPARE(timer->interval(), 7200000);

        // The maker's address on the main window opens the home page.
        click(&w, "L_Trelmo");
        QCOMPARE(opened.last(), QUrl(QStringLiteral(QX_MAKER_URL "/HOME/default.asp?frompg=QX40917")));
    }

    void checkThatEndsAfterTheChecksWereTurnedOffLeavesTheTimerOff()
    {
        TestProgramFolder folder;
        writeSettings(folder, true, true);
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        std::atomic<bool> release{false};
        w.setVersionQuery([&] {
            // Half a minute at most: a hang guard.
            for (int k = 0; k < 6000 && !release; ++k)
                QThread::msleep(5);
            return qx::VersionAnswer::NoNewer;
        });
        runOutNow(versionTimer(w));
        // The timer has run out and the check waits for its answer.
        QTRY_VERIFY(!versionTimer(w)->isActive());
        runOptions(
            w, [&](QWidget* modal) { setBox(modal, "CB_En_Con", false); }, true);
        release = true;
        QTRY_COMPARE(versionTimer(w)->interval(), 7200000);
        QVERIFY(!versionTimer(w)->isActive());
    }
};

QTEST_MAIN(TestOptionsDialogVersionCheck)
#include "test_OptionsDialogVersionCheck.moc"
