#include "CipTestUtil.h"

#include <gtest/gtest.h>

#include <asio.hpp>

#include <condition_variable>
#include <mutex>
#include <thread>

using namespace qx;
using namespace qx::cip;
using namespace qx::cip::test;
using std::chrono::milliseconds;

TEST(Verify, TheRowOfTheDeviceIsAcceptedWithTheDeviceSizesAndClosedAgain)
{
    sim::AdapterSimulator device(simAt("127.0.0.21"));
    const RowVerdict v = verifyOne(goodRow("127.0.0.21"), fastOptions(device.port()));
    EXPECT_EQ(v.verdict, Verdict::Accepted) << v.message;
    EXPECT_TRUE(v.fits);
    EXPECT_EQ(v.sizesFrom, SizesFrom::Device);
    EXPECT_EQ(v.toSize, 16);
    EXPECT_EQ(v.otSize, 8);
    EXPECT_EQ(v.generalStatus, std::optional<uint8_t>(0));
    EXPECT_EQ(v.extendedStatus, std::nullopt);
    EXPECT_EQ(v.key, KeyResult::Match);
    ASSERT_TRUE(v.identity);
    EXPECT_EQ(*v.identity, device.config().identity);
    // The first T->O data is awaited before the verdict.
    EXPECT_EQ(v.data.size(), 16u);
    EXPECT_GE(v.packetsReceived, 1u);
    EXPECT_EQ(v.rpiMs, 10u);
    EXPECT_NE(v.message.find("16 bytes T>O, 8 bytes O>T (sizes from the device's assemblies)"), std::string::npos)
        << v.message;
    EXPECT_NE(v.message.find("RPI 10 ms"), std::string::npos) << v.message;

    const sim::SimStats s = device.stats();
    EXPECT_EQ(s.forwardOpens, 1u);
    EXPECT_EQ(s.forwardCloses, 1u);
    EXPECT_EQ(s.openConnections, 0u);
    // On the wire: 2 bytes of sequence count, and the 4-byte run/idle header O->T.
    EXPECT_EQ(s.lastToWireSize, 18);
    EXPECT_EQ(s.lastOtWireSize, 14);
    // While the first data is awaited the outputs say Idle, never Run.
    EXPECT_EQ(s.runPacketsConsumed, 0u);
    EXPECT_TRUE(device.waitFor([](const sim::SimStats& st) { return st.sessionsUnregistered == 1; }));
    // The key segment, then the application path: configuration instance 1, O->T 101, T->O 100.
    EXPECT_EQ(s.lastForwardOpenPath, (std::vector<uint8_t>{0x34, 0x04, 0x23, 0x01, 0x0C, 0x00, 0x56, 0x04, 0x02, 0x07,
                                                           0x20, 0x04, 0x24, 0x01, 0x2C, 0x65, 0x2C, 0x64}));
}

// Each refusal as the device gives it, the verdict's statuses and the words of its message.
TEST(Verify, RefusalsCarryTheDevicesStatusesAndNameTheCause)
{
    struct Case
    {
        const char* name;
        std::vector<std::pair<RuleAttr, std::string>> change;
        uint16_t configSize;
        uint16_t extended;
        const char* words;
        KeyResult key;
    };
    const std::vector<Case> cases = {
        {"wrong product code",
         {{AttrElectronicKey, "0x23, 0x01, 0x0C, 0x00, 0x57, 0x04, 0x02, 0x07"}},
         0,
         0x0114,
         "Wrong product code: the row has 1111, the device is 1110; 0x01/0x0114 Connection failure: Vendor ID or "
         "product code mismatch; The electronic key does not match the device in: product code; The device is vendor "
         "291, device type 12, product code 1110",
         KeyResult::Mismatch},
        {"wrong major revision",
         {{AttrElectronicKey, "0x23, 0x01, 0x0C, 0x00, 0x56, 0x04, 0x03, 0x07"}},
         0,
         0x0116,
         "Wrong major revision: the row has 3, the device is 2; 0x01/0x0116 Connection failure: Revision mismatch; The "
         "electronic key does not match the device in: major revision; The device has revision 2.7",
         KeyResult::Mismatch},
        {"wrong configuration data length",
         {{AttrEnableDataSegment, "Y"}, {AttrDataSegment, "1,2,3,4"}},
         6,
         0x0129,
         "0x01/0x0129 Connection failure: Invalid configuration application path; Check the row's data segment (4 "
         "bytes sent)",
         KeyResult::Match},
        {"wrong connection point",
         {{AttrConnectionPointOT, "150"}},
         0,
         0x0315,
         "0x01/0x0315 Connection failure: Invalid segment in connection path; Check the row's instance and connection "
         "point numbers",
         KeyResult::Match},
    };
    uint8_t host = 30;
    // Each case also from a device that appends an item it does not count to its refusal.
    for (const bool uncounted : {false, true})
        for (const Case& c : cases) {
            SCOPED_TRACE(std::string(c.name) + (uncounted ? ", with an uncounted item" : ""));
            const std::string address = "127.0.0." + std::to_string(host++);
            sim::SimConfig config = simAt(address);
            config.configSize = c.configSize;
            config.uncountedSockaddrOnRefusal = uncounted;
            sim::AdapterSimulator device(config);
            RulesFileRow row = goodRow(address);
            for (const auto& [a, v] : c.change)
                row.attrs[a] = v;
            const RowVerdict v = verifyOne(row, fastOptions(device.port()));
            EXPECT_EQ(v.verdict, Verdict::Refused);
            EXPECT_EQ(v.generalStatus, std::optional<uint8_t>(0x01));
            EXPECT_EQ(v.extendedStatus, std::optional<uint16_t>(c.extended));
            EXPECT_EQ(v.message.rfind(c.words, 0), 0u) << v.message;
            EXPECT_EQ(v.key, c.key);
            EXPECT_FALSE(v.fits);
            // A refused Forward_Open leaves nothing open, so nothing needs closing.
            EXPECT_EQ(device.stats().openConnections, 0u);
        }
}

// The fault leads the message, with the columns by their titles, and the fix is the count the
// device's size allows.
TEST(Verify, RowsThatKeepOrWriteMoreThanTheDeviceHasDoNotFit)
{
    struct Case
    {
        RuleAttr start, num;
        const char* startValue;
        const char* numValue;
        const char* lead;
        VerdictFix fix;
    };
    const Case cases[] = {
        {AttrStartInput,
         AttrNumInput,
         "4",
         "14",
         "Does not fit: the row keeps bytes up to 18 (Start Input + Num Input), but the device produces 16",
         {"Num_Input", "12"}},
        {AttrStartOutput,
         AttrNumOutput,
         "0",
         "9",
         "Does not fit: the row writes bytes up to 9 (Start Output + Num Output), but the device consumes 8",
         {"Num_Output", "8"}},
    };
    sim::AdapterSimulator device(simAt("127.0.0.40"));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lead);
        RulesFileRow row = goodRow("127.0.0.40");
        row.attrs[c.start] = c.startValue;
        row.attrs[c.num] = c.numValue;
        const RowVerdict v = verifyOne(row, fastOptions(device.port()));
        EXPECT_EQ(v.verdict, Verdict::DoesNotFit);
        EXPECT_FALSE(v.fits);
        EXPECT_EQ(v.sizesFrom, SizesFrom::Device);
        EXPECT_EQ(v.message.rfind(c.lead, 0), 0u) << v.message;
        EXPECT_EQ(v.fix, std::optional<VerdictFix>(c.fix));
    }
    const sim::SimStats s = device.stats();
    EXPECT_EQ(s.forwardCloses, 2u);
    EXPECT_EQ(s.openConnections, 0u);
}

// Without the size attribute the row's sizes go first; the device names the sizes it expects,
// in either of the two ways devices do, and the connection is tried again with them.
TEST(Verify, SizesTheDeviceNamesInARefusalAreTriedAgain)
{
    uint8_t host = 45;
    for (const uint16_t code : {uint16_t(0x0127), uint16_t(0x0109)}) {
        SCOPED_TRACE(code);
        const std::string address = "127.0.0." + std::to_string(host++);
        sim::SimConfig config = simAt(address);
        config.offersAssemblySize = false;
        config.sizeRefusalCode = code;
        sim::AdapterSimulator device(config);
        RulesFileRow row = goodRow(address);
        row.attrs[AttrNumInput] = "10"; // the device has 16
        row.attrs[AttrNumOutput] = "4"; // and consumes 8
        const RowVerdict v = verifyOne(row, fastOptions(device.port()));
        EXPECT_EQ(v.verdict, Verdict::Accepted) << v.message;
        EXPECT_EQ(v.sizesFrom, SizesFrom::Refusal);
        EXPECT_EQ(v.toSize, 16);
        EXPECT_EQ(v.otSize, 8);
        EXPECT_TRUE(v.fits);
        EXPECT_EQ(device.stats().forwardOpens, 3u);
        EXPECT_EQ(device.stats().openConnections, 0u);
    }
}

TEST(Verify, RowSizesWithoutTheAttributeAreAcceptedAsTheyAre)
{
    sim::SimConfig config = simAt("127.0.0.48");
    config.offersAssemblySize = false;
    sim::AdapterSimulator device(config);
    const RowVerdict v = verifyOne(goodRow("127.0.0.48"), fastOptions(device.port()));
    EXPECT_EQ(v.verdict, Verdict::Accepted) << v.message;
    EXPECT_EQ(v.sizesFrom, SizesFrom::Row);
    EXPECT_EQ(device.stats().forwardOpens, 1u);
}

TEST(Verify, AddressesThatDoNotAnswerAreUnreachable)
{
    // A port where nothing listens: refused at once.
    uint16_t closedPort = 0;
    {
        asio::io_context io;
        asio::ip::tcp::acceptor a(io, asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.50"), 0));
        closedPort = a.local_endpoint().port();
    }
    const RowVerdict refused = verifyOne(goodRow("127.0.0.50"), fastOptions(closedPort));
    EXPECT_EQ(refused.verdict, Verdict::Unreachable);
    EXPECT_EQ(refused.identity, std::nullopt);
    EXPECT_EQ(refused.generalStatus, std::nullopt);
    EXPECT_EQ(refused.message, "127.0.0.50 refuses connections on port " + std::to_string(closedPort));
    // The row's key never reached a device, nor was it compared with an identity.
    EXPECT_EQ(refused.key, KeyResult::NotSent);

    // A listener that never answers: the time-out, and how long was waited.
    asio::io_context io;
    asio::ip::tcp::acceptor silent(io, asio::ip::tcp::endpoint(asio::ip::make_address_v4("127.0.0.51"), 0));
    VerifyOptions o = fastOptions(silent.local_endpoint().port());
    o.timeout = milliseconds(300);
    const RowVerdict quiet = verifyOne(goodRow("127.0.0.51"), o);
    EXPECT_EQ(quiet.verdict, Verdict::Unreachable);
    EXPECT_EQ(quiet.waited, milliseconds(300));
    EXPECT_EQ(
        quiet.message,
        "No answer from 127.0.0.51 within 300 ms: check the address, the subnet, the cable and the device's power");
    EXPECT_EQ(quiet.key, KeyResult::NotSent);

    // An address that is none is not contacted at all.
    const RowVerdict none = verifyOne(goodRow("10.1.2"), o);
    EXPECT_EQ(none.verdict, Verdict::Unreachable);
    EXPECT_EQ(none.message, "The row's address \"10.1.2\" is no IPv4 address");
    EXPECT_EQ(none.key, KeyResult::NotSent);
}

TEST(Verify, AForwardOpenLeftUnansweredIsClosedAllTheSame)
{
    sim::SimConfig config = simAt("127.0.0.52");
    config.silentForwardOpen = true;
    sim::AdapterSimulator device(config);
    VerifyOptions o = fastOptions(device.port());
    o.timeout = milliseconds(1000);
    const RowVerdict v = verifyOne(goodRow("127.0.0.52"), o);
    EXPECT_EQ(v.verdict, Verdict::Unreachable);
    EXPECT_EQ(v.message, "The device did not answer the Forward_Open within 1000 ms");
    EXPECT_EQ(device.stats().forwardCloses, 1u);
}

TEST(Verify, ListeningShowsTheChangingInputsAndSendsOnlyIdle)
{
    sim::AdapterSimulator device(simAt("127.0.0.55"));
    VerifyOptions o = fastOptions(device.port());
    o.listen = milliseconds(400);
    std::mutex m;
    std::vector<std::vector<uint8_t>> received;
    VerifyCallbacks cb;
    cb.ioData = [&](int row, std::span<const uint8_t> data, uint16_t) {
        EXPECT_EQ(row, 1);
        std::lock_guard lock(m);
        received.emplace_back(data.begin(), data.end());
    };
    const auto verdicts = verifyRows({rowConnection(goodRow("127.0.0.55"), 1)}, o, englishTexts(), cb);
    const RowVerdict& v = verdicts.at(0);
    EXPECT_EQ(v.verdict, Verdict::Accepted) << v.message;
    ASSERT_GE(received.size(), 3u);
    EXPECT_EQ(v.packetsReceived, received.size());
    EXPECT_EQ(v.data, received.back());
    EXPECT_EQ(v.data.size(), 16u);
    // The simulator's data moves on with every packet.
    EXPECT_NE(received.front(), received.back());
    EXPECT_FALSE(v.outputsHeldBack);

    const sim::SimStats s = device.stats();
    EXPECT_GE(s.ioPacketsConsumed, 3u);
    EXPECT_EQ(s.runPacketsConsumed, 0u);
    // Idle header and 8 zero bytes of data.
    EXPECT_EQ(s.lastConsumedPayload, std::vector<uint8_t>(12, 0));
    EXPECT_EQ(s.forwardCloses, 1u);
    EXPECT_EQ(s.openConnections, 0u);
    EXPECT_EQ(s.connectionsTimedOut, 0u);
}

TEST(Verify, AFormatWithoutRunIdleHeaderGetsNoOutputsAtAll)
{
    sim::SimConfig config = simAt("127.0.0.56");
    config.outputRunIdleHeader = false;
    sim::AdapterSimulator device(config);
    RulesFileRow row = goodRow("127.0.0.56");
    row.attrs[AttrDimHeaderOT] = "0"; // modeless: the device would take any data as outputs
    VerifyOptions o = fastOptions(device.port());
    o.listen = milliseconds(200);
    const RowVerdict v = verifyOne(row, o);
    EXPECT_EQ(v.verdict, Verdict::Accepted) << v.message;
    EXPECT_TRUE(v.outputsHeldBack);
    EXPECT_NE(v.message.find("Outputs not sent"), std::string::npos) << v.message;
    EXPECT_EQ(device.stats().ioPacketsConsumed, 0u);
    EXPECT_EQ(device.stats().lastOtWireSize, 10); // 8 data bytes and the sequence count, no header
}

TEST(Verify, LargeSizesGoThroughLargeForwardOpen)
{
    sim::SimConfig config = simAt("127.0.0.57");
    config.inputSize = 600;
    sim::AdapterSimulator device(config);
    RulesFileRow row = goodRow("127.0.0.57");
    row.attrs[AttrNumInput] = "600";
    const RowVerdict v = verifyOne(row, fastOptions(device.port()));
    EXPECT_EQ(v.verdict, Verdict::Accepted) << v.message;
    EXPECT_EQ(v.toSize, 600);
    EXPECT_EQ(device.stats().largeForwardOpens, 1u);
    EXPECT_EQ(device.stats().lastToWireSize, 602);
}

TEST(Verify, ASessionListeningUntilStoppedClosesEveryConnectionOnStop)
{
    sim::AdapterSimulator a(simAt("127.0.0.60"));
    sim::SimConfig second = simAt("127.0.0.61");
    second.port = a.port(); // one port for both devices, as on a real network
    std::unique_ptr<sim::AdapterSimulator> b;
    try {
        b = std::make_unique<sim::AdapterSimulator>(second);
    } catch (const std::system_error&) {
        GTEST_SKIP() << "the port of the first simulator is taken on 127.0.0.61";
    }
    VerifyOptions o = fastOptions(a.port());
    o.listen = kListenUntilStopped;
    std::mutex m;
    std::condition_variable cv;
    int opened = 0;
    size_t packets = 0;
    VerifyCallbacks cb;
    cb.rowOpened = [&](const RowVerdict& v) {
        EXPECT_EQ(v.verdict, Verdict::Accepted);
        std::lock_guard lock(m);
        ++opened;
        cv.notify_all();
    };
    cb.ioData = [&](int, std::span<const uint8_t>, uint16_t) {
        std::lock_guard lock(m);
        ++packets;
        cv.notify_all();
    };
    VerifySession session({rowConnection(goodRow("127.0.0.60"), 1), rowConnection(goodRow("127.0.0.61"), 2)}, o,
                          englishTexts(), cb);
    {
        std::unique_lock lock(m);
        ASSERT_TRUE(cv.wait_for(lock, std::chrono::seconds(10), [&] { return opened == 2 && packets >= 4; }));
    }
    EXPECT_FALSE(session.finished());
    EXPECT_EQ(a.stats().openConnections, 1u);
    EXPECT_EQ(b->stats().openConnections, 1u);
    session.stop();
    EXPECT_TRUE(session.finished());
    const auto results = session.results();
    ASSERT_EQ(results.size(), 2u);
    EXPECT_EQ(results[0].verdict, Verdict::Accepted);
    EXPECT_EQ(results[1].verdict, Verdict::Accepted);
    EXPECT_EQ(a.stats().openConnections, 0u);
    EXPECT_EQ(b->stats().openConnections, 0u);
    EXPECT_EQ(a.stats().forwardCloses, 1u);
    EXPECT_EQ(a.stats().runPacketsConsumed, 0u);
}

TEST(Verify, TheSameConnectionCanBeOpenedAgainAtOnce)
{
    sim::AdapterSimulator device(simAt("127.0.0.62"));
    for (int i = 0; i < 3; ++i) {
        const RowVerdict v = verifyOne(goodRow("127.0.0.62"), fastOptions(device.port()));
        EXPECT_EQ(v.verdict, Verdict::Accepted) << v.message;
    }
    EXPECT_EQ(device.stats().forwardOpens, 3u);
    EXPECT_EQ(device.stats().forwardCloses, 3u);
}

// Ten devices side by side: each gets its rows and nothing else, one connection at a time.
TEST(Verify, RowsOfManyDevicesRunSideBySideAndEachDeviceSeesOnlyItsRows)
{
    std::vector<std::unique_ptr<sim::AdapterSimulator>> devices;
    devices.push_back(std::make_unique<sim::AdapterSimulator>(simAt("127.0.0.70")));
    const uint16_t port = devices.front()->port();
    std::vector<RowConnection> rows;
    for (int i = 0; i < 10; ++i) {
        const std::string address = "127.0.0." + std::to_string(70 + i);
        if (i > 0) {
            sim::SimConfig c = simAt(address);
            c.port = port;
            try {
                devices.push_back(std::make_unique<sim::AdapterSimulator>(c));
            } catch (const std::system_error&) {
                GTEST_SKIP() << "port " << port << " is taken on " << address;
            }
        }
        rows.push_back(rowConnection(goodRow(address), i + 1));
    }
    // Every row waits at its start until all ten have started: rows tried one after the other
    // would never get there.
    std::mutex m;
    std::condition_variable cv;
    int started = 0;
    bool allStarted = false;
    VerifyCallbacks cb;
    cb.rowStarted = [&](int) {
        std::unique_lock lock(m);
        ++started;
        cv.notify_all();
        if (cv.wait_for(lock, std::chrono::seconds(10), [&] { return started == 10; }))
            allStarted = true;
    };
    const auto verdicts = verifyRows(rows, fastOptions(port), englishTexts(), cb);
    ASSERT_EQ(verdicts.size(), 10u);
    for (size_t i = 0; i < verdicts.size(); ++i) {
        EXPECT_EQ(verdicts[i].row, int(i) + 1);
        EXPECT_EQ(verdicts[i].verdict, Verdict::Accepted) << verdicts[i].message;
        const sim::SimStats s = devices[i]->stats();
        EXPECT_EQ(s.forwardOpens, 1u);
        EXPECT_EQ(s.forwardCloses, 1u);
        EXPECT_EQ(s.mostTcpClients, 1u);
    }
    EXPECT_TRUE(allStarted);
}

TEST(Verify, CancelledBeforeTheStartTriesNothing)
{
    sim::AdapterSimulator device(simAt("127.0.0.80"));
    CancelToken cancel;
    cancel.cancel();
    const auto verdicts =
        verifyRows({rowConnection(goodRow("127.0.0.80"), 1)}, fastOptions(device.port()), englishTexts(), {}, &cancel);
    EXPECT_EQ(verdicts.at(0).verdict, Verdict::Unreachable);
    EXPECT_EQ(verdicts.at(0).message, "Cancelled before the row was tried");
    EXPECT_EQ(device.stats().sessionsRegistered, 0u);
}

TEST(Verify, AStopFromACallbackEndsTheSessionWithoutWaitingForItself)
{
    sim::AdapterSimulator device(simAt("127.0.0.81"));
    VerifyOptions o = fastOptions(device.port());
    o.listen = kListenUntilStopped;
    std::atomic<VerifySession*> self{nullptr};
    VerifyCallbacks cb;
    cb.ioData = [&](int, std::span<const uint8_t>, uint16_t) {
        if (VerifySession* s = self.load())
            s->stop();
    };
    VerifySession session({rowConnection(goodRow("127.0.0.81"), 1)}, o, englishTexts(), cb);
    self = &session;
    ASSERT_TRUE(session.wait(std::chrono::seconds(20)));
    EXPECT_EQ(session.results().at(0).verdict, Verdict::Accepted);
    EXPECT_EQ(device.stats().forwardCloses, 1u);
    EXPECT_EQ(device.stats().openConnections, 0u);
}

// A peer that answers the session with a header announcing more than any reply may hold, and one
// that answers with bytes of another protocol: neither is read further, both are unreachable.
TEST(Verify, RepliesPastTheCapOrOfAnotherProtocolAreNotRead)
{
    struct Case
    {
        const char* address;
        std::vector<uint8_t> answer;
    };
    std::vector<uint8_t> huge(24, 0);
    huge[0] = 0x65; // RegisterSession
    huge[2] = 0xFF; // length 65535
    huge[3] = 0xFF;
    const std::string http = "HTTP/1.1 400 Bad Request\r\n\r\n";
    for (const Case& c : std::vector<Case>{{"127.0.0.85", huge}, {"127.0.0.86", {http.begin(), http.end()}}}) {
        SCOPED_TRACE(c.address);
        asio::io_context io;
        asio::ip::tcp::acceptor acceptor(io, asio::ip::tcp::endpoint(asio::ip::make_address_v4(c.address), 0));
        const uint16_t port = acceptor.local_endpoint().port();
        std::thread peer([&] {
            asio::error_code ec;
            asio::ip::tcp::socket s = acceptor.accept(ec);
            if (ec)
                return;
            std::array<uint8_t, 28> request{};
            asio::read(s, asio::buffer(request), ec);
            asio::write(s, asio::buffer(c.answer), ec);
            // Then it keeps the connection open, sending nothing more.
            asio::read(s, asio::buffer(request), ec);
        });
        VerifyOptions o = fastOptions(port);
        o.timeout = milliseconds(1000);
        const RowVerdict v = verifyOne(goodRow(c.address), o);
        EXPECT_EQ(v.verdict, Verdict::Unreachable);
        EXPECT_EQ(v.message, std::string(c.address) + " sent a reply that cannot be read");
        peer.join();
    }
}

TEST(Verify, TheDeviceSendsToThePortTheForwardOpenNames)
{
    sim::AdapterSimulator device(simAt("127.0.0.87"));
    uint16_t free = 0;
    {
        asio::io_context io;
        asio::ip::udp::socket s(io, asio::ip::udp::endpoint(asio::ip::make_address_v4("127.0.0.1"), 0));
        free = s.local_endpoint().port();
    }
    for (const uint16_t ioPort : {uint16_t(0), free}) {
        VerifyOptions o = fastOptions(device.port());
        o.listen = milliseconds(200);
        o.ioPort = ioPort;
        const RowVerdict v = verifyOne(goodRow("127.0.0.87"), o);
        EXPECT_EQ(v.verdict, Verdict::Accepted) << v.message;
        EXPECT_GT(v.packetsReceived, 0u);
        if (ioPort != 0)
            EXPECT_EQ(device.stats().lastOriginatorPort, ioPort);
        else
            EXPECT_NE(device.stats().lastOriginatorPort, kIoPort);
    }
}
