// Verify as the converter runs the rows, against faulty and hostile devices.

#include "CipTestUtil.h"
#include "eip/SharedConnections.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace qx;
using namespace qx::cip;
using namespace qx::cip::test;
using std::chrono::milliseconds;

// The rows of one project on one device: opened together, so that a second owner of a connection
// gets the device's own answer and names the row holding it; a row the check refuses is not tried;
// a wrong key carries the key to type.
TEST(VerifyRows, TheRowsOfADeviceAreTriedTogetherAsTheConverterOpensThem)
{
    sim::AdapterSimulator device(simAt("127.0.0.150"));
    RulesFileRow noPoll = goodRow("127.0.0.150");
    noPoll.attrs[AttrTimePoll] = "";
    RulesFileRow wrongProduct = goodRow("127.0.0.150");
    wrongProduct.attrs[AttrElectronicKey] = "0x23, 0x01, 0x0C, 0x00, 0x57, 0x04, 0x02, 0x07";
    const std::vector<RulesFileRow> file = {goodRow("127.0.0.150"), goodRow("127.0.0.150"), noPoll, wrongProduct};
    const auto rows = rowConnections(file);
    const auto v = verifyRows(rows, fastOptions(device.port()), englishTexts());
    ASSERT_EQ(v.size(), 4u);

    EXPECT_EQ(v[0].verdict, Verdict::Accepted) << v[0].message;
    EXPECT_GE(v[0].packetsReceived, 1u);
    EXPECT_TRUE(v[0].conflictsWith.empty());

    EXPECT_EQ(v[1].verdict, Verdict::Refused) << v[1].message;
    EXPECT_EQ(v[1].extendedStatus, std::optional<uint16_t>(0x0106));
    EXPECT_EQ(v[1].conflictsWith, std::vector<int>{1});
    EXPECT_EQ(v[1].message.rfind("row 1 of this project holds this connection", 0), 0u) << v[1].message;

    // The check's own message, and nothing sent for the row.
    EXPECT_EQ(v[2].verdict, Verdict::NotTested);
    EXPECT_EQ(v[2].message, notTestedMessage(rows[2], englishTexts()));
    EXPECT_NE(v[2].message.find("Error row 3"), std::string::npos) << v[2].message;

    EXPECT_EQ(v[3].verdict, Verdict::Refused);
    EXPECT_EQ(v[3].fix, (std::optional<VerdictFix>(
                            VerdictFix{"ElectronicKey", "0x23, 0x01, 0x0C, 0x00, 0x56, 0x04, 0x02, 0x07"})));
    // The words name the column by its title, as the grid shows it, not by the file's attribute.
    EXPECT_NE(v[3].message.find("Fix: set Electronic Key to 0x23"), std::string::npos) << v[3].message;

    const sim::SimStats s = device.stats();
    EXPECT_EQ(s.sessionsRegistered, 1u);
    EXPECT_EQ(s.forwardOpens, 3u);
    EXPECT_EQ(s.forwardCloses, 1u);
    EXPECT_EQ(s.openConnections, 0u);
}

// Ten rows of one device in at most 25 exchanges: the identity once, each assembly's size once,
// a Forward_Open and a Forward_Close per row; all ten open at one time.
TEST(VerifyRows, TenRowsOfOneDeviceTakeAtMost25Exchanges)
{
    sim::SimConfig config = simAt("127.0.0.151");
    config.exclusiveOwner = false;
    sim::AdapterSimulator device(config);
    std::vector<RowConnection> rows;
    for (int i = 1; i <= 10; ++i)
        rows.push_back(rowConnection(goodRow("127.0.0.151"), i));
    const auto v = verifyRows(rows, fastOptions(device.port()), englishTexts());
    for (const RowVerdict& r : v)
        EXPECT_EQ(r.verdict, Verdict::Accepted) << r.message;
    const sim::SimStats s = device.stats();
    EXPECT_LE(s.requests, 25u);
    EXPECT_EQ(s.forwardOpens, 10u);
    EXPECT_EQ(s.forwardCloses, 10u);
    EXPECT_EQ(s.mostOpenConnections, 10u);
}

TEST(VerifyRows, AnAcceptedConnectionWithoutDataIsSilent)
{
    sim::SimConfig config = simAt("127.0.0.152");
    config.produces = false;
    sim::AdapterSimulator device(config);
    const RowVerdict v = verifyOne(goodRow("127.0.0.152"), fastOptions(device.port()));
    EXPECT_EQ(v.verdict, Verdict::Silent) << v.message;
    EXPECT_EQ(v.packetsReceived, 0u);
    // Four RPIs of 10 ms, but at least 100 ms.
    EXPECT_EQ(v.message.rfind("Accepted, but no data arrived within 100 ms", 0), 0u) << v.message;
    EXPECT_EQ(device.stats().forwardCloses, 1u);
    EXPECT_EQ(device.stats().openConnections, 0u);
}

// Replies that must not count as accepted, sizes that must not wrap, and the encapsulation
// status of a request worded as such.
TEST(VerifyRows, HostileAnswersAreNeverAccepted)
{
    struct Case
    {
        const char* address;
        void (*configure)(sim::SimConfig&);
        Verdict verdict;
        const char* lead;
        size_t forwardOpens;
    };
    const Case cases[] = {
        {"127.0.0.153", [](sim::SimConfig& c) { c.foreignReplySerial = true; }, Verdict::Unreachable,
         "127.0.0.153 answered with a reply that is not this Forward_Open's", 1},
        {"127.0.0.162", [](sim::SimConfig& c) { c.cutForwardOpenReply = true; }, Verdict::Unreachable,
         "127.0.0.162 sent a reply that cannot be read", 1},
        {"127.0.0.154", [](sim::SimConfig& c) { c.reportedInputSize = 65535; }, Verdict::Refused,
         "The device's assembly 100 has 65535 bytes, more than a connection carries (65533)", 0},
        {"127.0.0.155", [](sim::SimConfig& c) { c.sendRRDataStatus = 0x0003; }, Verdict::Unreachable,
         "127.0.0.155 answered a request with encapsulation status 0x0003 (incorrectly formed data)", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.address);
        sim::SimConfig config = simAt(c.address);
        c.configure(config);
        sim::AdapterSimulator device(config);
        const RowVerdict v = verifyOne(goodRow(c.address), fastOptions(device.port()));
        EXPECT_EQ(v.verdict, c.verdict);
        EXPECT_EQ(v.message.rfind(c.lead, 0), 0u) << v.message;
        EXPECT_EQ(device.stats().forwardOpens, c.forwardOpens);
        // Whatever the reply, nothing stays open.
        EXPECT_EQ(device.stats().openConnections, 0u);
    }
}

// T->O packets larger than an Ethernet frame arrive whole when the connection is that large.
TEST(VerifyRows, TOPacketsUpToTheConnectionsOwnSize)
{
    sim::SimConfig config = simAt("127.0.0.156");
    config.inputSize = 4000;
    sim::AdapterSimulator device(config);
    RulesFileRow row = goodRow("127.0.0.156");
    row.attrs[AttrNumInput] = "4000";
    const RowVerdict v = verifyOne(row, fastOptions(device.port()));
    EXPECT_EQ(v.verdict, Verdict::Accepted) << v.message;
    EXPECT_EQ(v.data.size(), 4000u);
}

// A packet whose sequence number is not newer than the last one taken is dropped.
TEST(VerifyRows, OldClass1PacketsAreNotTakenAsNew)
{
    sim::SimConfig config = simAt("127.0.0.157");
    config.repeatsOldPackets = true;
    sim::AdapterSimulator device(config);
    VerifyOptions o = fastOptions(device.port());
    std::mutex m;
    std::condition_variable cv;
    size_t taken = 0;
    VerifyCallbacks cb;
    cb.ioData = [&](int, std::span<const uint8_t>, uint16_t) {
        std::lock_guard lock(m);
        ++taken;
        cv.notify_all();
    };
    o.listen = kListenUntilStopped;
    VerifySession session({rowConnection(goodRow("127.0.0.157"), 1)}, o, englishTexts(), cb);
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return taken >= 10; }));
    }
    session.stop();
    const sim::SimStats s = device.stats();
    // Every packet sent again came after a newer one: none of them counts.
    EXPECT_GE(s.ioPacketsRepeated, 5u);
    EXPECT_LE(session.results().at(0).packetsReceived, s.ioPacketsProduced);
}

// A listening scanner reopens a connection the device lost, and the data comes again.
TEST(VerifyRows, ListeningReopensALostConnection)
{
    sim::AdapterSimulator device(simAt("127.0.0.158"));
    VerifyOptions o = fastOptions(device.port());
    o.listen = kListenUntilStopped;
    o.reopenInterval = milliseconds(200);
    std::mutex m;
    std::condition_variable cv;
    size_t packets = 0, afterReopen = 0;
    int lost = 0, reopened = 0;
    VerifyCallbacks cb;
    cb.ioData = [&](int, std::span<const uint8_t>, uint16_t) {
        std::lock_guard lock(m);
        ++packets;
        if (reopened > 0)
            ++afterReopen;
        cv.notify_all();
    };
    cb.linkChanged = [&](int row, bool isLost) {
        EXPECT_EQ(row, 1);
        std::lock_guard lock(m);
        (isLost ? lost : reopened) += 1;
        cv.notify_all();
    };
    VerifySession session({rowConnection(goodRow("127.0.0.158"), 1)}, o, englishTexts(), cb);
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return packets >= 3; }));
    }
    device.restart();
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(20), [&] { return afterReopen >= 3; }));
    }
    session.stop();
    const RowVerdict v = session.results().at(0);
    EXPECT_EQ(v.verdict, Verdict::Accepted) << v.message;
    ASSERT_TRUE(v.listen);
    EXPECT_GE(v.listen->lost, 1u);
    EXPECT_GE(v.listen->reopened, 1u);
    EXPECT_GE(v.listen->packetsAfterReopen, 3u);
    EXPECT_EQ(v.listen->packets, v.packetsReceived);
    ASSERT_TRUE(v.listen->rpiMeanMs);
    EXPECT_LE(*v.listen->rpiMinMs, *v.listen->rpiMeanMs);
    EXPECT_LE(*v.listen->rpiMeanMs, *v.listen->rpiMaxMs);
    EXPECT_EQ(device.stats().openConnections, 0u);
}

// A cancel ends a wait of a minute at once, and the doubtful Forward_Open is still closed.
TEST(VerifyRows, ACancelEndsTheWaitAndStillCloses)
{
    sim::SimConfig config = simAt("127.0.0.159");
    config.silentForwardOpen = true;
    sim::AdapterSimulator device(config);
    VerifyOptions o = fastOptions(device.port());
    o.timeout = milliseconds(60000);
    VerifySession session({rowConnection(goodRow("127.0.0.159"), 1)}, o, englishTexts(), {});
    ASSERT_TRUE(device.waitFor([](const sim::SimStats& s) { return s.forwardOpens == 1; }, milliseconds(20000)));
    session.requestStop();
    // Far less than the minute the Forward_Open would have been awaited.
    ASSERT_TRUE(session.wait(std::chrono::seconds(20)));
    const RowVerdict v = session.results().at(0);
    EXPECT_EQ(v.verdict, Verdict::Unreachable);
    EXPECT_EQ(v.message.rfind("Cancelled while waiting for 127.0.0.159", 0), 0u) << v.message;
    EXPECT_EQ(device.stats().forwardCloses, 1u);
}

TEST(SharedConnections, LaterRowsOfTheSameConnectionNameTheEarlierOnes)
{
    const std::vector<ConnectionOwnerKey> rows = {
        {1, 0x7F000001, 101, 100}, {2, 0x7F000001, 101, 100}, {3, 0x7F000002, 101, 100},
        {4, 0x7F000001, 102, 100}, {5, 0x7F000001, 101, 100},
    };
    const std::vector<std::vector<int>> expected = {{}, {1}, {}, {}, {1, 2}};
    EXPECT_EQ(sharedConnections(rows), expected);
}

// A row whose turn comes after the run's limit is not tried; nothing is sent for it.
TEST(VerifyRows, TheRunsLimitEndsTheRowsNotYetTried)
{
    sim::AdapterSimulator device(simAt("127.0.0.160"));
    VerifyOptions o = fastOptions(device.port());
    o.runLimit = milliseconds(50);
    VerifyCallbacks cb;
    // The row starts only once the run's limit has passed (the steady clock decides, not the load).
    const auto limit = std::chrono::steady_clock::now() + o.runLimit;
    cb.rowStarted = [&](int) { std::this_thread::sleep_until(limit + milliseconds(5)); };
    const auto v = verifyRows({rowConnection(goodRow("127.0.0.160"), 1)}, o, englishTexts(), cb);
    EXPECT_EQ(v.at(0).verdict, Verdict::Unreachable);
    EXPECT_EQ(v.at(0).message, "Not tried: the run's time limit of 50 ms had passed");
    EXPECT_EQ(device.stats().requests, 0u);
}

// Where the device cannot tell a size because it has no such assembly, the message says so.
TEST(VerifyRows, AConnectionPointTheDeviceLacksIsNamed)
{
    sim::AdapterSimulator device(simAt("127.0.0.161"));
    RulesFileRow row = goodRow("127.0.0.161");
    row.attrs[AttrConnectionPointOT] = "150";
    const RowVerdict v = verifyOne(row, fastOptions(device.port()));
    EXPECT_EQ(v.verdict, Verdict::Refused);
    EXPECT_NE(v.message.find("the device has no assembly 150"), std::string::npos) << v.message;
}

// The device's EDS file names its connection points: the fix of a row whose point it refuses.
TEST(VerifyRows, TheEdsOfTheDeviceTellsTheConnectionPointToType)
{
    sim::AdapterSimulator device(simAt("127.0.0.163"));
    RulesFileRow row = goodRow("127.0.0.163");
    row.attrs[AttrConnectionPointOT] = "150";
    VerifyOptions o = fastOptions(device.port());
    o.edsFolder = QX_TEST_FIXTURES "/eds-verify";
    const RowVerdict v = verifyOne(row, o);
    EXPECT_EQ(v.verdict, Verdict::Refused);
    EXPECT_EQ(v.fix, (std::optional<VerdictFix>(VerdictFix{"Connection_Point_O_T", "101"})));
    EXPECT_NE(v.message.find("Fix: set Conn. Point O > T to 101"), std::string::npos) << v.message;
    // Without an EDS file nothing tells it.
    EXPECT_EQ(verifyOne(row, fastOptions(device.port())).fix, std::nullopt);
}
