#include "cip/Drive.h"
#include "CipTestUtil.h"
#include "cip/Scan.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace qx;
using namespace qx::cip;
using namespace qx::cip::test;
using std::chrono::milliseconds;

namespace
{

sim::SimConfig mirroringSim(const std::string& address)
{
    sim::SimConfig c = simAt(address);
    c.mirrorOutputs = true;
    return c;
}

// One row of the simulator's sizes: its 8 output bytes from byte 4 of the area from the master,
// its 16 input bytes to byte 2 of the area to the master.
DrivePlan planFor(const std::string& address)
{
    DrivePlan plan;
    plan.rows = {rowConnection(goodRow(address), 1)};
    DrivePlacement p;
    p.row = 1;
    p.fromMasterOffset = 4;
    p.fromMasterLength = 8;
    p.toMasterOffset = 2;
    p.toMasterLength = 16;
    plan.placements = {p};
    plan.fromMasterSize = 20;
    plan.toMasterSize = 24;
    return plan;
}

const std::vector<uint8_t> kPattern{0, 0, 0, 0, 0x55, 0xAA, 1, 2, 3, 4, 5, 0xFE};

// Waits (at most a generous cap) until the area to the master holds `want` from byte 2 on.
bool waitForEcho(DriveSession& s, const std::vector<uint8_t>& want)
{
    for (int i = 0; i < 500; ++i) {
        const auto to = s.toMaster();
        if (std::equal(want.begin(), want.end(), to.begin() + 2))
            return true;
        std::this_thread::sleep_for(milliseconds(10));
    }
    return false;
}

// Every end of a drive: Run was sent, then at least three Idle packets with zero data, then the
// Forward_Close, and nothing left open.
void expectIdleThenClosed(const sim::AdapterSimulator& device)
{
    const sim::SimStats s = device.stats();
    EXPECT_GT(s.runPacketsConsumed, 0u);
    EXPECT_FALSE(s.lastRun);
    EXPECT_TRUE(s.lastDataZero);
    ASSERT_TRUE(s.idleBeforeCloseAfterRun.has_value());
    EXPECT_GE(*s.idleBeforeCloseAfterRun, size_t(kIdlePacketsBeforeClose));
    EXPECT_EQ(s.forwardCloses, 1u);
    EXPECT_EQ(s.openConnections, 0u);
}

} // namespace

TEST(Drive, TheAreaFromTheMasterComesBackInTheAreaToTheMasterAndEndsInIdleThenClose)
{
    sim::AdapterSimulator device(mirroringSim("127.0.0.121"));
    VerifyOptions o = fastOptions(device.port());
    o.listen = milliseconds(300);
    DriveSession session(planFor("127.0.0.121"), kPattern, o, englishTexts(), {});
    ASSERT_TRUE(session.wait(milliseconds(20000)));
    const auto results = session.results();
    ASSERT_EQ(results.size(), 1u);
    EXPECT_EQ(results[0].verdict, DriveVerdict::Driven) << results[0].message;
    EXPECT_GT(results[0].verify.runPackets, 0u);
    // Bytes 4..11 of the area went to adapter bytes 0..7 and came back to bytes 2..9; the
    // adapter's bytes 8..15 are 0, and nothing else of the area is touched.
    std::vector<uint8_t> want(24, 0);
    std::copy(kPattern.begin() + 4, kPattern.end(), want.begin() + 2);
    EXPECT_EQ(session.toMaster(), want);
    expectIdleThenClosed(device);
}

TEST(Drive, NewBytesReachTheAdapterWhileDrivenAndAStopEndsInIdleThenClose)
{
    sim::AdapterSimulator device(mirroringSim("127.0.0.122"));
    VerifyOptions o = fastOptions(device.port());
    o.listen = kListenUntilStopped;
    DriveSession session(planFor("127.0.0.122"), kPattern, o, englishTexts(), {});
    ASSERT_TRUE(waitForEcho(session, {0x55, 0xAA, 1, 2}));
    std::vector<uint8_t> next(20, 0);
    next[4] = 0x12;
    next[11] = 0x34;
    session.setFromMaster(next);
    ASSERT_TRUE(waitForEcho(session, {0x12, 0, 0, 0, 0, 0, 0, 0x34}));
    session.stop();
    EXPECT_TRUE(session.finished());
    EXPECT_EQ(session.results().at(0).verdict, DriveVerdict::Driven);
    expectIdleThenClosed(device);
}

TEST(Drive, ALostConnectionEndsTheDriveByItself)
{
    auto device = std::make_unique<sim::AdapterSimulator>(mirroringSim("127.0.0.123"));
    VerifyOptions o = fastOptions(device->port());
    o.timeout = milliseconds(300);
    o.listen = kListenUntilStopped;
    std::mutex m;
    std::vector<int> lost;
    DriveCallbacks cb;
    cb.lost = [&](int row) {
        std::lock_guard lock(m);
        lost.push_back(row);
    };
    DriveSession session(planFor("127.0.0.123"), kPattern, o, englishTexts(), cb);
    ASSERT_TRUE(waitForEcho(session, {0x55, 0xAA}));
    device->stop();
    ASSERT_TRUE(session.wait(milliseconds(20000)));
    EXPECT_EQ(session.results().at(0).verdict, DriveVerdict::Lost);
    std::lock_guard lock(m);
    EXPECT_EQ(lost, std::vector<int>{1});
}

TEST(Drive, RowsThatCannotSayIdleOrDoNotFitAreNotDriven)
{
    struct Case
    {
        const char* name;
        RuleAttr attr;
        const char* value;
        bool header;
    };
    const Case cases[] = {
        {"modeless O>T", AttrDimHeaderOT, "0", false},
        {"keeps more bytes than the device has", AttrNumInput, "40", true},
    };
    int n = 0;
    for (const Case& c : cases) {
        const std::string address = "127.0.0." + std::to_string(124 + n++);
        sim::SimConfig config = mirroringSim(address);
        config.outputRunIdleHeader = c.header;
        sim::AdapterSimulator device(config);
        DrivePlan plan = planFor(address);
        RulesFileRow row = goodRow(address);
        row.attrs[c.attr] = c.value;
        plan.rows = {rowConnection(row, 1)};
        VerifyOptions o = fastOptions(device.port());
        o.listen = milliseconds(200);
        DriveSession session(plan, kPattern, o, englishTexts(), {});
        ASSERT_TRUE(session.wait(milliseconds(20000))) << c.name;
        EXPECT_EQ(session.results().at(0).verdict, DriveVerdict::NotDriven) << c.name;
        EXPECT_EQ(session.results().at(0).verify.runPackets, 0u) << c.name;
        EXPECT_EQ(device.stats().runPacketsConsumed, 0u) << c.name;
    }
}

// Run is said only where a drive asks for it: a verify, a listen and a session until stopped,
// all with the same device and rows, never send it.
TEST(Drive, EveryOtherPathSendsOnlyIdle)
{
    sim::AdapterSimulator device(mirroringSim("127.0.0.127"));
    const auto rows = std::vector<RowConnection>{rowConnection(goodRow("127.0.0.127"), 1)};
    VerifyOptions o = fastOptions(device.port());
    verifyRows(rows, o, englishTexts());
    o.listen = milliseconds(300);
    verifyRows(rows, o, englishTexts());
    o.listen = kListenUntilStopped;
    {
        std::mutex m;
        std::condition_variable cv;
        size_t packets = 0;
        VerifyCallbacks cb;
        cb.ioData = [&](int, std::span<const uint8_t>, uint16_t) {
            std::lock_guard lock(m);
            ++packets;
            cv.notify_all();
        };
        VerifySession session(rows, o, englishTexts(), cb);
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, milliseconds(10000), [&] { return packets >= 5; }));
    }
    ScanRequest request;
    request.targets = {"127.0.0.127"};
    request.port = device.port();
    EXPECT_EQ(scan(request).devices.size(), 1u);
    const sim::SimStats s = device.stats();
    EXPECT_EQ(s.forwardCloses, 3u);
    EXPECT_GT(s.idlePacketsConsumed, 5u);
    EXPECT_EQ(s.runPacketsConsumed, 0u);
}
