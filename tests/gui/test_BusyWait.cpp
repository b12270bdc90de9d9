// Waiting for slow work: off the user-interface thread, input blocked, painting on, a time-out.
#include "gui/common/BusyWait.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QThread>
#include <QTimer>

#include <atomic>
#include <stdexcept>

using namespace qx::gui;

namespace
{

// A window with a button and a waiting text, counting its clicks and its paintings.
class Window : public QWidget
{
public:
    Window()
    {
        resize(300, 200);
        button = new QPushButton(QStringLiteral("Again"), this);
        connect(button, &QPushButton::clicked, this, [this] { ++clicks; });
        waiting = new QLabel(QStringLiteral("Waiting..."), this);
        waiting->move(0, 100);
        waiting->hide();
    }
    QPushButton* button;
    QLabel* waiting;
    int clicks = 0;
    int paintings = 0;

protected:
    void paintEvent(QPaintEvent* event) override
    {
        ++paintings;
        QWidget::paintEvent(event);
    }
};

// Blocks the thread that calls it until released (or a few seconds have passed).
void waitFor(const std::atomic<bool>& release)
{
    QElapsedTimer t;
    t.start();
    while (!release && t.elapsed() < 5000)
        QThread::msleep(5);
}

QWidget* visibleTopLevel(const QString& name)
{
    for (QWidget* w : QApplication::topLevelWidgets())
        if (w->objectName() == name && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

class TestBusyWait : public QObject
{
    Q_OBJECT

private slots:
    void waitsWithoutInputButPaintsAndHandsTheResultBack()
    {
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QThread* ui = QThread::currentThread();
        std::atomic<bool> release{false};
        QThread* worker = nullptr;

        int paintingsBefore = 0, paintingsDuring = 0, clicksDuring = -1;
        bool signShown = false, busyCursor = false, closed = true;
        QTimer::singleShot(100, &window, [&] {
            paintingsBefore = window.paintings;
            window.update();
        });
        QTimer::singleShot(300, &window, [&] {
            paintingsDuring = window.paintings;
            signShown = window.waiting->isVisible();
            busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QTest::mouseClick(window.button, Qt::LeftButton);
            window.button->setFocus();
            QTest::keyClick(window.button, Qt::Key_Space);
            clicksDuring = window.clicks;
            closed = window.close();
            release = true;
        });
        BusyWaitOptions options;
        options.waitingSign = window.waiting;
        const std::optional<int> result = runBlocking<int>(
            &window,
            [&] {
                worker = QThread::currentThread();
                waitFor(release);
                return 42;
            },
            options);

        QCOMPARE(result, std::optional<int>(42));
        QVERIFY(worker && worker != ui);
        QCOMPARE(QThread::currentThread(), ui); // the result comes back where the caller waits
        QVERIFY2(paintingsDuring > paintingsBefore, "the window was not painted while it waited");
        QVERIFY(signShown);
        QVERIFY(busyCursor);
        QCOMPARE(clicksDuring, 0);
        QVERIFY(!closed);
        QVERIFY(window.isVisible());
        // Afterwards: no sign, no busy cursor, input again.
        QVERIFY(!window.waiting->isVisible());
        QVERIFY(!QApplication::overrideCursor());
        QTest::mouseClick(window.button, Qt::LeftButton);
        QCOMPARE(window.clicks, 1);
    }

    void givesUpAfterTheTimeOutAndTheWorkGoesOn()
    {
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        auto release = std::make_shared<std::atomic<bool>>(false);
        auto ended = std::make_shared<std::atomic<bool>>(false);
        BusyWaitOptions options;
        options.timeoutMs = 300;
        options.boxText = QStringLiteral("Waiting for the updater to end...");
        options.boxName = QStringLiteral("Waiting_Test");
        QString boxText;
        QTimer::singleShot(150, &window, [&] {
            if (QWidget* box = visibleTopLevel(QStringLiteral("W_Waiting_Test")))
                boxText = box->findChild<QLabel*>(QStringLiteral("L_Waiting_Test"))->text();
        });
        // The work runs until it is released, after the wait: only the time-out can end the wait
        // without a result.
        const std::optional<int> result = runBlocking<int>(
            &window,
            [release, ended] {
                waitFor(*release);
                *ended = true;
                return 1;
            },
            options);
        QVERIFY(!result);
        QCOMPARE(boxText, options.boxText);
        QVERIFY(!visibleTopLevel(QStringLiteral("W_Waiting_Test")));
        QVERIFY(!QApplication::overrideCursor());
        QTest::mouseClick(window.button, Qt::LeftButton);
        QCOMPARE(window.clicks, 1);
        // The work was not stopped: released, it runs to its end.
        QVERIFY(!*ended);
        *release = true;
        QTRY_VERIFY(*ended);
    }

    void anExceptionOfTheWorkComesBackToTheCaller()
    {
        bool caught = false;
        try {
            runBlocking<int>(nullptr, []() -> int { throw std::runtime_error("No space left on device"); });
        } catch (const std::runtime_error& e) {
            caught = QByteArray(e.what()) == "No space left on device";
        }
        QVERIFY(caught);
        QVERIFY(!QApplication::overrideCursor());
    }

    void aWaitThatEndsAtOnceShowsNoSignWithADelay()
    {
        Window window;
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        bool everShown = false;
        QTimer probe;
        probe.setInterval(5);
        connect(&probe, &QTimer::timeout, &probe,
                [&] { everShown = everShown || window.waiting->isVisible() || QApplication::overrideCursor(); });
        probe.start();
        BusyWaitOptions options;
        options.waitingSign = window.waiting;
        // Ends at once, far within the delay (a minute, which no load stretches a return to):
        // nothing shows.
        options.signDelayMs = 60000;
        QCOMPARE(runBlocking<int>(
                     &window, [] { return 1; }, options),
                 std::optional<int>(1));
        QVERIFY(!everShown);
        // One that runs on shows the sign after the delay: the work ends only once the sign was
        // seen (or after the few seconds of waitFor, a hang guard, and then the check fails).
        options.signDelayMs = 400;
        std::atomic<bool> seen{false};
        connect(&probe, &QTimer::timeout, &probe, [&] { seen = everShown; });
        QCOMPARE(runBlocking<int>(
                     &window,
                     [&] {
                         waitFor(seen);
                         return 2;
                     },
                     options),
                 std::optional<int>(2));
        QVERIFY(everShown);
        QVERIFY(!window.waiting->isVisible());
        probe.stop();
    }

    void backgroundWorkReportsOnTheInterfaceThread()
    {
        QObject context;
        QThread* ui = QThread::currentThread();
        // A quick answer is there when finishWithin returns.
        QThread* reportedOn = nullptr;
        int answer = 0;
        QThread* quick = runInBackground<int>(
            &context, [] { return 7; },
            [&](int v) {
                answer = v;
                reportedOn = QThread::currentThread();
            });
        // (finishWithin returns as soon as the work is done; the minute is only a hang guard.)
        QVERIFY(finishWithin(&context, quick, 60000));
        QCOMPARE(answer, 7);
        QCOMPARE(reportedOn, ui);

        // A slow one is not; it reports later through the event loop.
        std::atomic<bool> release{false};
        answer = 0;
        QThread* slow = runInBackground<int>(
            &context,
            [&] {
                waitFor(release);
                return 8;
            },
            [&](int v) { answer = v; });
        QVERIFY(!finishWithin(&context, slow, 50));
        QCOMPARE(answer, 0);
        release = true;
        QTRY_COMPARE(answer, 8);

        // A context that is gone first hears nothing.
        auto gone = std::make_unique<QObject>();
        std::atomic<bool> releaseGone{false};
        bool called = false;
        const QPointer<QThread> orphan = runInBackground<int>(
            gone.get(),
            [&] {
                waitFor(releaseGone);
                return 9;
            },
            [&](int) { called = true; });
        gone.reset();
        releaseGone = true;
        QTRY_VERIFY(!orphan);
        QVERIFY(!called);
    }
};

QTEST_MAIN(TestBusyWait)
#include "test_BusyWait.moc"
