// The I/O map's Live view: the rows' connections opened in listen mode against adapter
// simulators on the loopback, the bytes they send in the bar and the hover text, stale data
// greyed, and every connection closed when Live goes off or the map closes.
#include "AdapterSimulator.h"
#include "common/Path.h"
#include "gui/common/ProgramState.h"
#include "gui/eip/ConnectionRulesEditor.h"
#include "gui/eip/IoAreaBar.h"
#include "gui/eip/IoMapWindow.h"
#include "gui/eip/LiveIo.h"

#include "support/LiveNetwork.h"
#include "support/RecordingPrompt.h"
#include "support/RulesEditor.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QLabel>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace qx;
using namespace qx::gui;
using qx::cip::sim::AdapterSimulator;
using qx::cip::sim::SimConfig;
using qx::gui::test::areaBar;
using qx::gui::test::byteWords;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::simAt;
using qx::gui::test::TestProgramFolder;
using Health = LiveIo::Health;

namespace
{

// The rules editor over a project whose rows name simulators, and its I/O map.
struct Fixture : test::WindowFixture
{
    std::unique_ptr<ConnectionRulesEditor> editor;

    Fixture(const QList<test::RowAttributes>& rows, uint16_t port)
        : editor(test::showLiveRulesEditor(state, prompt, folder.path(), rows, port, std::chrono::milliseconds(3000)))
    {
    }
    IoMapWindow* openMap() { return test::openIoMap(*editor); }
    static QToolButton* live(IoMapWindow* map) { return map->findChild<QToolButton*>(QStringLiteral("Btn_Live")); }
    static QString status(IoMapWindow* map) { return map->findChild<QLabel*>(QStringLiteral("L_LiveStatus"))->text(); }
};

std::vector<int> values(const IoAreaBar* bar, int from, int count)
{
    std::vector<int> v;
    for (int i = from; i < from + count && i < static_cast<int>(bar->liveBytes().size()); ++i)
        v.push_back(bar->liveBytes()[static_cast<size_t>(i)].value);
    return v;
}

} // namespace

class TestIoMapWindowLive : public QObject
{
    Q_OBJECT

private slots:
    // Live on: the simulator's bytes, which change with every packet, reach the bar and the hover
    // text where the row places them; the outputs stay Idle. Live off: every connection closed.
    void showsTheAdaptersBytesChanging()
    {
        AdapterSimulator device(simAt("127.0.0.141"));
        // Row 1 keeps adapter bytes 4..11 at area bytes 0..7.
        Fixture f(
            {test::simulatorRow(QStringLiteral("127.0.0.141"), {{QStringLiteral("Start_Input"), QStringLiteral("4")},
                                                                {QStringLiteral("Num_Input"), QStringLiteral("8")}})},
            device.port());
        IoMapWindow* map = f.openMap();
        QVERIFY(map);
        IoAreaBar* bar = areaBar(map, IoDirection::ToMaster);
        QVERIFY(bar->liveBytes().empty());
        QCOMPARE(Fixture::live(map)->text(), QStringLiteral("&Live"));
        QVERIFY(Fixture::live(map)->isCheckable());

        QTest::mouseClick(Fixture::live(map), Qt::LeftButton);
        QVERIFY(map->findChild<LiveIo*>()->isRunning());
        QVERIFY(Fixture::live(map)->isChecked());
        QTRY_VERIFY_WITH_TIMEOUT(values(bar, 0, 1) != std::vector<int>{-1} && !values(bar, 0, 1).empty(), 15000);
        const std::vector<int> first = values(bar, 0, 8);
        // The simulator's byte i is its packet count plus i: the row's bytes follow each other.
        for (int i = 1; i < 8; ++i)
            QCOMPARE((first[static_cast<size_t>(i)] - first[0] + 256) % 256, i);
        QCOMPARE(bar->liveBytes()[8].value, -1); // no row keeps area byte 8
        QTRY_VERIFY_WITH_TIMEOUT(values(bar, 0, 8) != first, 15000);
        QVERIFY(!bar->liveBytes()[0].grey);

        // The hover text names the value, the adapter and the adapter's byte.
        const LiveIo::Row* row = map->findChild<LiveIo*>()->row(1);
        QVERIFY(row);
        const QString hover = byteWords(map, IoDirection::ToMaster, 2);
        const QString expected = QStringLiteral("Area byte 2 = 0x%1 from 127.0.0.141, adapter byte 6")
                                     .arg(QStringLiteral("%1").arg(row->data[6], 2, 16, QLatin1Char('0')).toUpper());
        QVERIFY2(hover.endsWith(expected), qPrintable(hover + QStringLiteral(" / ") + expected));
        QVERIFY2(Fixture::status(map).startsWith(QStringLiteral("Row 1 (127.0.0.141): receiving, ")),
                 qPrintable(Fixture::status(map)));
        test::screenshot(map, QStringLiteral("TFIoMap-Live"));
        QCOMPARE(device.stats().runPacketsConsumed, size_t{0});
        QCOMPARE(device.stats().openConnections, size_t{1});

        QTest::mouseClick(Fixture::live(map), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!map->findChild<LiveIo*>()->isRunning(), 15000);
        QVERIFY(!Fixture::live(map)->isChecked());
        QVERIFY(Fixture::live(map)->isEnabled());
        QVERIFY(bar->liveBytes().empty());
        QCOMPARE(device.stats().openConnections, size_t{0});
        QVERIFY(device.stats().forwardCloses >= 1);
        QCOMPARE(Fixture::status(map),
                 test::builtInText(TextId::LiveRowClosed).arg(1).arg(QStringLiteral("127.0.0.141")));
        QVERIFY(f.prompt.errors().isEmpty());
    }

    // An adapter that goes silent: its bytes are greyed and the map says how long no data came.
    void aSilentAdapterIsGreyedAndSaid()
    {
        auto device = std::make_unique<AdapterSimulator>(simAt("127.0.0.142"));
        Fixture f({test::simulatorRow(QStringLiteral("127.0.0.142"))}, device->port());
        IoMapWindow* map = f.openMap();
        QTest::mouseClick(Fixture::live(map), Qt::LeftButton);
        IoAreaBar* bar = areaBar(map, IoDirection::ToMaster);
        QTRY_VERIFY_WITH_TIMEOUT(!bar->liveBytes().empty() && bar->liveBytes()[0].value >= 0, 15000);
        device->stop();
        QTRY_VERIFY_WITH_TIMEOUT(bar->liveBytes()[0].grey, 15000);
        QVERIFY2(Fixture::status(map).contains(QStringLiteral(": stale, no data for ")) ||
                     Fixture::status(map).contains(QStringLiteral(": connection lost, no data for ")),
                 qPrintable(Fixture::status(map)));
        QVERIFY(byteWords(map, IoDirection::ToMaster, 0).contains(QStringLiteral("no data for")));
        test::screenshot(map, QStringLiteral("TFIoMap-Live-Stale"));
        map->close();
        QVERIFY(!f.editor->findChild<IoMapWindow*>() ||
                !f.editor->findChild<IoMapWindow*>()->findChild<LiveIo*>()->isRunning());
    }

    // A device that restarts: the connection is lost, Live says it reconnects and greys the row's
    // bands in both areas; once it is open again the bytes come again, not greyed.
    void aLostConnectionIsReopened()
    {
        AdapterSimulator device(simAt("127.0.0.146"));
        Fixture f({test::simulatorRow(QStringLiteral("127.0.0.146"))}, device.port());
        IoMapWindow* map = f.openMap();
        QTest::mouseClick(Fixture::live(map), Qt::LeftButton);
        IoAreaBar* toMaster = areaBar(map, IoDirection::ToMaster);
        IoAreaBar* fromMaster = areaBar(map, IoDirection::FromMaster);
        QTRY_VERIFY_WITH_TIMEOUT(!toMaster->liveBytes().empty() && toMaster->liveBytes()[0].value >= 0, 15000);
        QVERIFY(toMaster->lostRows().empty());
        const size_t opensBefore = device.stats().forwardOpens;
        device.restart();
        // The line of the row, around the seconds without data.
        const QStringList line = f.state.texts.text(TextId::LiveRowReconnecting)
                                     .arg(1)
                                     .arg(QStringLiteral("127.0.0.146"), QStringLiteral("\x01"))
                                     .split(QLatin1Char('\x01'));
        QCOMPARE(line.size(), 2);
        QTRY_VERIFY_WITH_TIMEOUT(map->findChild<LiveIo*>()->row(1)->reconnecting, 15000);
        // The view follows at its next refresh.
        QTRY_VERIFY2(Fixture::status(map).startsWith(line[0]) && Fixture::status(map).endsWith(line[1]),
                     qPrintable(Fixture::status(map)));
        QCOMPARE(toMaster->lostRows(), std::vector<int>{1});
        QCOMPARE(fromMaster->lostRows(), std::vector<int>{1});
        QVERIFY(toMaster->liveBytes()[0].grey);
        test::screenshot(map, QStringLiteral("TFIoMap-Live-Reconnecting"));

        QTRY_VERIFY_WITH_TIMEOUT(device.stats().forwardOpens > opensBefore, 15000);
        QTRY_VERIFY_WITH_TIMEOUT(Fixture::status(map).startsWith(QStringLiteral("Row 1 (127.0.0.146): receiving")),
                                 15000);
        QVERIFY(toMaster->lostRows().empty());
        QVERIFY(fromMaster->lostRows().empty());
        QVERIFY(!toMaster->liveBytes()[0].grey);
        QCOMPARE(map->findChild<LiveIo*>()->row(1)->reconnects, size_t{1});
        map->close();
        QCOMPARE(device.stats().openConnections, size_t{0});
        QCOMPARE(device.stats().runPacketsConsumed, size_t{0});
    }

    // A row the device refuses is not open and says why; the other row's bytes still come.
    void aRefusedRowSaysWhy()
    {
        AdapterSimulator device(simAt("127.0.0.143"));
        Fixture f(
            {test::simulatorRow(QStringLiteral("127.0.0.143"), {{QStringLiteral("Num_Input"), QStringLiteral("4")}}),
             test::simulatorRow(QStringLiteral("127.0.0.143"),
                                {{QStringLiteral("Connection_Point_T_O"), QStringLiteral("150")},
                                 {QStringLiteral("Start_Input"), QStringLiteral("0")},
                                 {QStringLiteral("Num_Input"), QStringLiteral("4")}})},
            device.port());
        IoMapWindow* map = f.openMap();
        QTest::mouseClick(Fixture::live(map), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(Fixture::status(map).contains(QStringLiteral("Row 2 (127.0.0.143): not open. 0x01/")),
                                 15000);
        QTRY_VERIFY_WITH_TIMEOUT(Fixture::status(map).startsWith(QStringLiteral("Row 1 (127.0.0.143): receiving")),
                                 15000);
        QVERIFY(byteWords(map, IoDirection::ToMaster, 4)
                    .contains(QStringLiteral("Area byte 4: the connection to 127.0.0.143 is not open")));
    }

    // Closing the map closes every connection before it goes.
    void closingTheMapClosesEveryConnection()
    {
        AdapterSimulator device(simAt("127.0.0.144"));
        Fixture f({test::simulatorRow(QStringLiteral("127.0.0.144"))}, device.port());
        IoMapWindow* map = f.openMap();
        QTest::mouseClick(Fixture::live(map), Qt::LeftButton);
        QTRY_COMPARE_WITH_TIMEOUT(device.stats().openConnections, size_t{1}, 15000);
        map->close();
        QCOMPARE(device.stats().openConnections, size_t{0});
        QVERIFY(device.stats().forwardCloses >= 1);
        QVERIFY(f.prompt.errors().isEmpty());
    }

    // The window sees the packets only at its refresh, however many come in between: the bars
    // change at most once per refresh of kRefreshMs.
    void packetsReachTheViewOnlyAtItsRefresh()
    {
        static_assert(LiveIo::kRefreshMs >= 100, "at most ten refreshes a second");
        TextTable texts;
        texts.defaultTexts();
        LiveIo live;
        qx::cip::RowConnection row;
        row.row = 1;
        row.address = "no address"; // answered at once, without contacting anything
        QSignalSpy ended(&live, &LiveIo::ended);
        QVERIFY(live.start({row}, qx::cip::VerifyOptions{}, texts));
        QTRY_COMPARE_WITH_TIMEOUT(ended.count(), 1, 15000);
        QSignalSpy refreshed(&live, &LiveIo::refreshed);
        const size_t before = live.refreshCount();
        for (uint8_t i = 0; i < 100; ++i) {
            const uint8_t data[2] = {i, static_cast<uint8_t>(i + 1)};
            live.packet(1, data);
        }
        QApplication::processEvents();
        QCOMPARE(live.refreshCount(), before);
        QCOMPARE(refreshed.count(), 0);
        QVERIFY(live.row(1)->data.empty());
        live.refresh();
        QCOMPARE(live.refreshCount(), before + 1);
        QCOMPARE(refreshed.count(), 1);
        QCOMPARE(live.row(1)->packets, size_t{100});
        QCOMPARE(live.row(1)->data, (std::vector<uint8_t>{99, 100}));
        live.refresh(); // nothing new: no refresh
        QCOMPARE(refreshed.count(), 1);
    }

    // When data counts as fresh, stale or lost, by the row's RPI.
    void healthOfARowByItsRpi_data()
    {
        QTest::addColumn<int>("rpiMs");
        QTest::addColumn<int>("quietMs");
        QTest::addColumn<bool>("received");
        QTest::addColumn<int>("health");
        QTest::newRow("fresh") << 10 << 100 << true << int(Health::Receiving);
        QTest::newRow("open, nothing yet") << 10 << 100 << false << int(Health::OpenNoData);
        QTest::newRow("stale after half a second at a short RPI") << 10 << 500 << true << int(Health::Stale);
        QTest::newRow("lost after two seconds at a short RPI") << 10 << 2000 << true << int(Health::Lost);
        QTest::newRow("a long RPI waits four of them") << 1000 << 3999 << true << int(Health::Receiving);
        QTest::newRow("four long RPIs: stale") << 1000 << 4000 << true << int(Health::Stale);
        QTest::newRow("sixteen long RPIs: lost") << 1000 << 16000 << true << int(Health::Lost);
        QTest::newRow("never anything: stale too") << 10 << 600 << false << int(Health::Stale);
    }

    void healthOfARowByItsRpi()
    {
        QFETCH(int, rpiMs);
        QFETCH(int, quietMs);
        QFETCH(bool, received);
        QFETCH(int, health);
        LiveIo::Row r;
        r.rpiMs = static_cast<uint32_t>(rpiMs);
        r.opened = true;
        const LiveIo::Clock::time_point t0{std::chrono::seconds(1000)};
        r.openedAt = t0;
        if (received)
            r.lastPacket = t0;
        QCOMPARE(int(LiveIo::health(r, t0 + std::chrono::milliseconds(quietMs))), health);
        r.done = true;
        QCOMPARE(LiveIo::health(r, t0), Health::Closed);
        r.opened = false;
        QCOMPARE(LiveIo::health(r, t0), Health::NotOpen);
    }
};

QTEST_MAIN(TestIoMapWindowLive)
#include "test_IoMapWindowLive.moc"
