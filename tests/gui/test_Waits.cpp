// The hooks the window tests' negative checks wait for: they must see what they look for, or a
// check of "nothing happened" passes by default.
#include "gui/common/BusyWait.h"

#include "support/Layout.h"
#include "support/Waits.h"

#include <QDialog>
#include <QTest>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <atomic>

using namespace qx::gui;

class TestWaits : public QObject
{
    Q_OBJECT

private slots:
    void opensModalSeesEveryWayADialogOpens()
    {
        QWidget owner;
        owner.show();
        QVERIFY(QTest::qWaitForWindowExposed(&owner));
        QDialog dialog(&owner);
        // Run with exec(): closed again, so that the action returns.
        QVERIFY(test::opensModal([&] { dialog.exec(); }));
        QVERIFY(!dialog.isVisible());
        // Opened without waiting, and opened from an event the action posted.
        QVERIFY(test::opensModal([&] { dialog.open(); }));
        QVERIFY(test::opensModal([&] { QTimer::singleShot(0, &dialog, [&] { dialog.open(); }); }));
        // A window that is not modal, and no window at all.
        QWidget plain;
        QVERIFY(!test::opensModal([&] { plain.show(); }));
        QVERIFY(!test::opensModal([] {}));
    }

    void drainEventsHandlesWhatTheHandledEventsPost()
    {
        int handled = 0;
        QTimer::singleShot(0, this, [&] {
            ++handled;
            QTimer::singleShot(0, this, [&] {
                ++handled;
                QMetaObject::invokeMethod(
                    this, [&] { ++handled; }, Qt::QueuedConnection);
            });
        });
        auto* doomed = new QObject;
        QPointer<QObject> watched = doomed;
        doomed->deleteLater();
        test::drainEvents();
        QCOMPARE(handled, 3);
        QVERIFY(!watched);
    }

    void workerThreadIsFinishedOnlyAfterItsResultArrived()
    {
        QObject context;
        test::WorkerThreadWatch worker;
        std::atomic<bool> release{false};
        bool delivered = false;
        runInBackground<int>(
            &context,
            [&] {
                worker.note();
                for (int k = 0; k < 3000 && !release; ++k)
                    QThread::msleep(10);
                return 7;
            },
            [&](int) { delivered = true; });
        QTRY_VERIFY(worker.noted());
        QVERIFY(!worker.finished());
        release = true;
        QTRY_VERIFY_WITH_TIMEOUT(worker.finished(), 10000);
        QVERIFY(delivered);
    }

    void bandsAreCheckedEdgeToEdge()
    {
        QWidget window;
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        column->setSpacing(0);
        QWidget* top = new QWidget;
        QWidget* foot = new QWidget;
        column->addWidget(top);
        column->addWidget(foot);
        window.resize(200, 100);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        QCOMPARE(test::bandsFault({top, foot}, &window), QString());
        QCOMPARE(test::footFault(foot, &window), QString());
        QVERIFY(!test::footFault(top, &window).isEmpty());
        QVERIFY(!test::bandsFault({foot, top}, &window).isEmpty());
        QVERIFY(!test::bandsFault({top}, &window).isEmpty());
        // A gap or a margin is a fault too.
        column->setSpacing(4);
        column->activate();
        QVERIFY(!test::bandsFault({top, foot}, &window).isEmpty());
        column->setSpacing(0);
        column->setContentsMargins(2, 0, 0, 0);
        column->activate();
        QVERIFY(!test::bandsFault({top, foot}, &window).isEmpty());
    }
};

QTEST_MAIN(TestWaits)
#include "test_Waits.moc"
