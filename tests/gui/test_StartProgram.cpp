// Starting the updater and waiting for it.
#include "gui/app/StartProgram.h"

#include "support/TestSupport.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <csignal>

using namespace qx::gui;
using qx::gui::test::TestProgramFolder;

class TestStartProgram : public QObject
{
    Q_OBJECT

    // A shell script made executable; `body` runs after "#!/bin/sh".
    static QString script(const TestProgramFolder& folder, const QString& name, const QString& body)
    {
        const QString path = folder.file(name);
        test::writeAll(path, (QStringLiteral("#!/bin/sh\n") + body + QStringLiteral("\n")).toUtf8());
        QFile::setPermissions(path, QFile::permissions(path) | QFileDevice::ExeOwner);
        return path;
    }

private slots:
    void waitsForTheProgramToEnd()
    {
        TestProgramFolder folder;
        const QString marker = folder.file(QStringLiteral("ended"));
        const QString program = script(folder, QStringLiteral("Ethernet Update.exe"),
                                       QStringLiteral("sleep 0.3\necho \"$#:$1\" > \"%1\"").arg(marker));
        // Arguments go to the program as they are, never through a shell.
        const QString touched = folder.file(QStringLiteral("touched"));
        const QString argument = QStringLiteral("a b; touch %1").arg(touched);
        // The marker is written after the program's pause: there on return, the end was waited for.
        QVERIFY(startProgram(program, {argument}, false, QStringLiteral("Waiting")));
        QVERIFY(QFile::exists(marker));
        QCOMPARE(test::readAll(marker), (QStringLiteral("1:") + argument + QStringLiteral("\n")).toUtf8());
        QVERIFY(!QFile::exists(touched));
        QVERIFY(!QApplication::overrideCursor());
    }

    void programThatCannotStartShowsNothingAndSaysSo()
    {
        TestProgramFolder folder;
        QVERIFY(!startProgram(folder.file(QStringLiteral("missing.exe")), {}, false, QStringLiteral("Waiting")));
        const QString notExecutable = folder.file(QStringLiteral("Ethernet_Update.exe"));
        test::writeAll(notExecutable, "MZ not a program here");
        QVERIFY(!startProgram(notExecutable, {}, false, QStringLiteral("Waiting")));
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        QVERIFY(!QApplication::overrideCursor());
    }

    void givesUpAfterTheLimitAndLeavesTheProgramRunning()
    {
        TestProgramFolder folder;
        const QString pidFile = folder.file(QStringLiteral("pid"));
        const QString program =
            script(folder, QStringLiteral("slow"), QStringLiteral("echo $$ > \"%1\"\nexec sleep 30").arg(pidFile));
        // The program runs for half a minute: returning while it still runs, the call gave up at
        // its limit.
        startProgram(program, {}, false, QStringLiteral("Waiting"), nullptr, 400);
        QTRY_VERIFY(QFile::exists(pidFile));
        const pid_t pid = test::readAll(pidFile).trimmed().toInt();
        QVERIFY(pid > 0);
        QCOMPARE(::kill(pid, 0), 0); // still running
        ::kill(pid, SIGTERM);
        // Its QProcess notices the end (the process is reaped) and goes away.
        QTRY_VERIFY_WITH_TIMEOUT(::kill(pid, 0) != 0, 10000);
        test::drainEvents();
    }

    void takesNoInputButKeepsProcessingWhileWaiting()
    {
        TestProgramFolder folder;
        // The updater runs until the test has looked (a bounded wait of its own, a hang guard), so
        // that the look comes while it runs on a machine under any load.
        const QString looked = folder.file(QStringLiteral("looked"));
        const QString program =
            script(folder, QStringLiteral("updater"),
                   QStringLiteral("n=0\nwhile [ ! -e \"%1\" ] && [ $n -lt 600 ]; do sleep 0.05; n=$((n+1)); done")
                       .arg(looked));
        QWidget window;
        auto* button = new QPushButton(QStringLiteral("Again"), &window);
        int clicks = 0;
        connect(button, &QPushButton::clicked, &window, [&] { ++clicks; });
        window.resize(300, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        bool timerRan = false;
        QString shown;
        bool busyCursor = false;
        bool closed = true;
        QTimer::singleShot(200, &window, [&] {
            timerRan = true;
            for (QWidget* w : QApplication::topLevelWidgets())
                if (auto* l = w->findChild<QLabel*>(QStringLiteral("L_Waiting_Updater")); l && w->isVisible()) {
                    shown = l->text();
                    test::screenshot(w, QStringLiteral("StartProgram_Waiting"));
                }
            busyCursor = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            QTest::mouseClick(button, Qt::LeftButton);
            QTest::keyClick(button, Qt::Key_Space);
            closed = window.close();
            test::writeAll(looked, "");
        });
        startProgram(program, {}, false, QStringLiteral("Waiting for the updater to end..."), &window);
        QVERIFY(timerRan);
        QCOMPARE(shown, QStringLiteral("Waiting for the updater to end..."));
        QVERIFY(busyCursor);
        QCOMPARE(clicks, 0);
        QVERIFY(!closed);
        QVERIFY(window.isVisible());
        // Afterwards the window takes input again.
        QTest::mouseClick(button, Qt::LeftButton);
        QCOMPARE(clicks, 1);
        QVERIFY(!QApplication::overrideCursor());
    }
};

QTEST_MAIN(TestStartProgram)
#include "test_StartProgram.moc"
