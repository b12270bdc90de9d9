// Drive Outputs on the I/O map's Live view, against a test adapter that mirrors its outputs into
// its inputs: it asks first (No by default) naming the device, drives only after Yes, shows the
// band and the adapter's answer in the area to the master, and ends in Idle and a Forward_Close
// on the switch again, Live off, the map closing, a minute without input and a lost connection.
// Test Connections and Live never set the Run bit.
#include "AdapterSimulator.h"
#include "gui/common/ProgramState.h"
#include "gui/eip/ConnectionRulesEditor.h"
#include "gui/eip/DriveOutputsPanel.h"
#include "gui/eip/IoAreaBar.h"
#include "gui/eip/IoMapWindow.h"
#include "gui/eip/LiveIo.h"

#include "support/LiveNetwork.h"
#include "support/RecordingPrompt.h"
#include "support/RulesEditor.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QCheckBox>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace qx;
using namespace qx::gui;
using qx::cip::sim::AdapterSimulator;
using qx::cip::sim::SimConfig;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

namespace
{

SimConfig mirroring(const char* address)
{
    SimConfig c = test::simAt(address);
    c.mirrorOutputs = true;
    return c;
}

struct Fixture
{
    TestProgramFolder folder;
    ProgramState state;
    RecordingPrompt prompt;
    std::unique_ptr<ConnectionRulesEditor> editor;
    IoMapWindow* map = nullptr;

    Fixture(const char* address, uint16_t port)
        : editor(test::showLiveRulesEditor(state, prompt, folder.path(), {test::simulatorRow(QLatin1String(address))},
                                           port, std::chrono::milliseconds(3000)))
    {
    }
    bool openLive()
    {
        map = test::openIoMap(*editor);
        if (!map)
            return false;
        QTest::mouseClick(liveSwitch(), Qt::LeftButton);
        return live()->isRunning();
    }
    QToolButton* liveSwitch() const { return map->findChild<QToolButton*>(QStringLiteral("Btn_Live")); }
    QToolButton* driveSwitch() const { return map->findChild<QToolButton*>(QStringLiteral("Btn_DriveOutputs")); }
    DriveOutputsPanel* panel() const { return map->findChild<DriveOutputsPanel*>(); }
    LiveIo* live() const { return map->findChild<LiveIo*>(); }
    QLabel* band() const { return map->findChild<QLabel*>(QStringLiteral("L_OutputsDriven")); }
    QString driveState() const { return map->findChild<QLabel*>(QStringLiteral("L_DriveState"))->text(); }
    // The field of the module that holds byte 0 of the area from the master.
    QLineEdit* firstField() const
    {
        return map->findChild<QLineEdit*>(QStringLiteral("E_Module%1").arg(firstModule()));
    }
    // Types over the whole first field, as a user who selects its text first.
    void type(const QString& text) const
    {
        firstField()->setFocus();
        firstField()->selectAll();
        QTest::keyClicks(firstField(), text);
    }
    int firstModule() const
    {
        int least = 1 << 30;
        for (QLineEdit* e : map->findChildren<QLineEdit*>())
            if (e->objectName().startsWith(QStringLiteral("E_Module")))
                least = std::min(least, e->objectName().mid(8).toInt());
        return least;
    }
    // Yes to the question, then Drive Outputs; true once the adapter consumes Run packets.
    bool drive(const AdapterSimulator& device)
    {
        prompt.answers.enqueue(true);
        QTest::mouseClick(driveSwitch(), Qt::LeftButton);
        return QTest::qWaitFor([&] { return panel()->isDriving() && device.stats().runPacketsConsumed >= 3; }, 20000);
    }
};

std::vector<int> toMaster(const IoMapWindow* map, int count)
{
    std::vector<int> v;
    const IoAreaBar* bar = test::areaBar(map, IoDirection::ToMaster);
    for (int i = 0; i < count && i < static_cast<int>(bar->liveBytes().size()); ++i)
        v.push_back(bar->liveBytes()[static_cast<size_t>(i)].value);
    return v;
}

const std::vector<int> kEcho{0x55, 0xAA, 0x01, 0x02, 0x03, 0x04, 0x05, 0x06};

// The end of a drive as the adapter saw it: Run before, Idle with zero data last, at least three
// Idle packets before the Forward_Close.
void expectIdleThenClosed(const AdapterSimulator& device)
{
    QVERIFY(device.waitFor([](const auto& s) { return s.idleBeforeCloseAfterRun.has_value(); },
                           std::chrono::milliseconds(20000)));
    const auto s = device.stats();
    QVERIFY(s.runPacketsConsumed > 0);
    QVERIFY(*s.idleBeforeCloseAfterRun >= 3);
}

} // namespace

class TestDriveOutputs : public QObject
{
    Q_OBJECT

private slots:
    void asksFirstDrivesAfterYesAndTheMapClosingEndsInIdle()
    {
        AdapterSimulator device(mirroring("127.0.0.151"));
        Fixture f("127.0.0.151", device.port());
        QVERIFY(f.openLive());
        QVERIFY(f.panel()->isVisible());
        QVERIFY(f.band()->isHidden());
        QVERIFY(QTest::qWaitFor([&] { return device.stats().ioPacketsConsumed >= 3; }, 20000));
        f.type(QStringLiteral("55AA0102 03040506"));
        QVERIFY(f.driveState().isEmpty());

        // No, the default, drives nothing; the question names the row and the device's address.
        QTest::mouseClick(f.driveSwitch(), Qt::LeftButton);
        const QStringList asked = f.prompt.texts(RecordingPrompt::Kind::Question);
        QCOMPARE(asked.size(), 1);
        QVERIFY2(asked[0].contains(QStringLiteral("row 1: 127.0.0.151")), qPrintable(asked[0]));
        QVERIFY(!f.panel()->isDriving());
        QVERIFY(!f.driveSwitch()->isChecked());

        QVERIFY(f.drive(device));
        QVERIFY(f.band()->isVisible());
        QCOMPARE(f.band()->text(), QStringLiteral("Outputs driven"));
        QVERIFY(f.driveSwitch()->isChecked());
        // The adapter's answer, where the map places its inputs.
        QTRY_VERIFY_WITH_TIMEOUT(toMaster(f.map, 8) == kEcho, 20000);
        test::screenshot(f.map, QStringLiteral("drive-outputs-driven"));

        // Esc closes the map: Idle, then the Forward_Close, before it goes.
        QTest::keyClick(f.map, Qt::Key_Escape);
        expectIdleThenClosed(device);
        QVERIFY(device.waitFor([](const auto& s) { return s.openConnections == 0; }));
        QVERIFY(!device.stats().lastRun);
        QVERIFY(device.stats().lastDataZero);
    }

    void theSwitchAgainEndsTheDriveAndLiveListensOn()
    {
        AdapterSimulator device(mirroring("127.0.0.152"));
        Fixture f("127.0.0.152", device.port());
        QVERIFY(f.openLive());
        f.type(QStringLiteral("55AA"));
        QVERIFY(f.drive(device));
        QTest::mouseClick(f.driveSwitch(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.panel()->isDriving() && f.live()->isRunning(), 20000);
        QVERIFY(f.band()->isHidden());
        QVERIFY(f.liveSwitch()->isChecked());
        QCOMPARE(f.driveState(), QStringLiteral("Outputs driven no more: Idle sent and the connections closed"));
        expectIdleThenClosed(device);
        // What was driven and what came back, for the report.
        QCOMPARE(f.panel()->records().size(), size_t{1});
        QCOMPARE(f.panel()->records()[0].driven.at(0), uint8_t{0x55});
        // Listening again: Idle only.
        const size_t runs = device.stats().runPacketsConsumed;
        QVERIFY(QTest::qWaitFor([&] { return device.stats().openConnections == 1; }, 20000));
        const size_t consumed = device.stats().ioPacketsConsumed;
        QVERIFY(device.waitFor([&](const auto& s) { return s.ioPacketsConsumed >= consumed + 5; }));
        QCOMPARE(device.stats().runPacketsConsumed, runs);
        test::screenshot(f.map, QStringLiteral("drive-outputs-ended"));
    }

    void liveOffAMinuteWithoutInputAndALostConnectionEndTheDrive()
    {
        {
            AdapterSimulator device(mirroring("127.0.0.153"));
            Fixture f("127.0.0.153", device.port());
            QVERIFY(f.openLive());
            QVERIFY(f.drive(device));
            QTest::mouseClick(f.liveSwitch(), Qt::LeftButton);
            QTRY_VERIFY_WITH_TIMEOUT(!f.live()->isRunning(), 20000);
            QVERIFY(!f.panel()->isDriving());
            QVERIFY(!f.liveSwitch()->isChecked());
            expectIdleThenClosed(device);
        }
        {
            AdapterSimulator device(mirroring("127.0.0.154"));
            Fixture f("127.0.0.154", device.port());
            QVERIFY(f.openLive());
            f.panel()->setIdleLimit(300);
            QVERIFY(f.drive(device));
            QTRY_VERIFY_WITH_TIMEOUT(!f.panel()->isDriving(), 20000);
            QCOMPARE(f.driveState(),
                     QStringLiteral("Outputs driven no more after 60 s without input: Idle sent and the "
                                    "connections closed"));
            expectIdleThenClosed(device);
        }
        {
            auto device = std::make_unique<AdapterSimulator>(mirroring("127.0.0.155"));
            Fixture f("127.0.0.155", device->port());
            QVERIFY(f.openLive());
            QVERIFY(f.drive(*device));
            device->stop();
            QTRY_VERIFY_WITH_TIMEOUT(!f.panel()->isDriving(), 20000);
            QVERIFY2(f.driveState().contains(QStringLiteral("the connection of row 1 was lost")),
                     qPrintable(f.driveState()));
        }
    }

    // The report button with the tick: the rows verified first, their verdicts with the device's
    // serial number, and what Drive Outputs drove in this map and what came back.
    void theReportWithTheNetworkTestRecordsTheIoCheck()
    {
        AdapterSimulator device(mirroring("127.0.0.157"));
        Fixture f("127.0.0.157", device.port());
        QVERIFY(f.openLive());
        f.type(QStringLiteral("55AA"));
        QVERIFY(f.drive(device));
        QTRY_VERIFY_WITH_TIMEOUT(toMaster(f.map, 2) == (std::vector<int>{0x55, 0xAA}), 20000);
        QTest::mouseClick(f.liveSwitch(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.live()->isRunning(), 20000);

        const QString plain = f.folder.file(QStringLiteral("plain.html"));
        f.prompt.files.enqueue(plain);
        QTest::mouseClick(f.map->findChild<QToolButton*>(QStringLiteral("Btn_Report")), Qt::LeftButton);
        QVERIFY(QFile::exists(plain));
        QVERIFY(!test::readAll(plain).contains("Tested on the network"));

        const size_t opens = device.stats().forwardOpens;
        const QString tested = f.folder.file(QStringLiteral("tested.html"));
        f.prompt.files.enqueue(tested);
        f.map->findChild<QCheckBox*>(QStringLiteral("CB_NetworkTest"))->setChecked(true);
        QTest::mouseClick(f.map->findChild<QToolButton*>(QStringLiteral("Btn_Report")), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(QFile::exists(tested), 20000);
        const QString text = QString::fromUtf8(test::readAll(tested));
        QVERIFY(text.contains(QStringLiteral("<h2>Tested on the network</h2>")));
        QVERIFY2(text.contains(QStringLiteral("Row 1 127.0.0.157: Accepted")), qPrintable(text.right(1200)));
        QVERIFY(text.contains(QStringLiteral("serial number 1A2B3C4D")));
        QVERIFY(text.contains(QStringLiteral("I/O check of row 1 (127.0.0.157): bytes driven 55 AA 00")));
        QVERIFY(text.contains(QStringLiteral("bytes that came back 55 AA 00")));
        QCOMPARE(device.stats().forwardOpens, opens + 1);
        QVERIFY(f.prompt.errors().isEmpty());
    }

    // Run only after Drive Outputs and Yes: Test Connections and Live send Idle.
    void testConnectionsAndLiveNeverSetTheRunBit()
    {
        AdapterSimulator device(mirroring("127.0.0.156"));
        Fixture f("127.0.0.156", device.port());
        QTest::mouseClick(f.editor->findChild<QToolButton*>(QStringLiteral("Btn_TestConnections")), Qt::LeftButton);
        QVERIFY(device.waitFor([](const auto& s) { return s.forwardCloses >= 1; }, std::chrono::milliseconds(20000)));
        QVERIFY(f.openLive());
        QVERIFY(
            device.waitFor([](const auto& s) { return s.idlePacketsConsumed >= 5; }, std::chrono::milliseconds(20000)));
        QTest::mouseClick(f.liveSwitch(), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!f.live()->isRunning(), 20000);
        QCOMPARE(device.stats().runPacketsConsumed, size_t{0});
        QVERIFY(f.prompt.texts(RecordingPrompt::Kind::Question).isEmpty());
    }
};

QTEST_MAIN(TestDriveOutputs)
#include "test_DriveOutputs.moc"
