#include "image/SendPing.h"
#include "common/TextId.h"

#include <gtest/gtest.h>

#include <deque>
#include <vector>

using namespace qx;

namespace
{

// An echo client that answers from a script and lets time pass on a fake clock: a reply takes
// 3 ms (a late one 10 ms less than the time-out), a time-out the whole reply time-out.
class ScriptedEchoClient : public EchoClient
{
public:
    enum class Outcome {
        Reply,
        LateReply, // a reply just before the time-out
        Silent,
        Error
    };
    explicit ScriptedEchoClient(std::int64_t& now) : m_now(now) {}

    EchoReply echo(const std::string& address, std::string_view data, int timeoutMs, const std::function<void()>& idle,
                   const std::atomic<bool>* cancel) override
    {
        addresses.push_back(address);
        datas.emplace_back(data);
        timeouts.push_back(timeoutMs);
        const Outcome o = script.empty() ? fallback : script.front();
        if (!script.empty())
            script.pop_front();
        if (o == Outcome::Error)
            throw EchoError(TextId::ErrorNotIpv4Address, {"not an address"});
        const int waited = o == Outcome::Reply ? 3 : o == Outcome::LateReply ? timeoutMs - 10 : timeoutMs;
        for (int t = 0; t < waited; t += 10) {
            if (cancel && cancel->load())
                return {};
            m_now += std::min(10, waited - t);
            if (idle)
                idle();
        }
        if (o == Outcome::Silent)
            return {};
        return {true, std::string(data)};
    }

    std::deque<Outcome> script;
    Outcome fallback = Outcome::Silent;
    std::vector<std::string> addresses;
    std::vector<std::string> datas;
    std::vector<int> timeouts;

private:
    std::int64_t& m_now;
};

using O = ScriptedEchoClient::Outcome;

struct PingRun
{
    SendPingResult result;
    std::int64_t elapsed;
    int pumps;
};

PingRun run(ScriptedEchoClient& client, std::int64_t& now, const std::string& target = "10.1.2.3")
{
    const std::int64_t start = now;
    int pumps = 0;
    const SendPingResult r = sendPing(
        client, target, [&] { return now; }, [&] { ++pumps; });
    return {r, now - start, pumps};
}

} // namespace

TEST(SendPing, AnsweringDeviceGivesTrueAfterTwoAttempts)
{
    std::int64_t now = 1000;
    ScriptedEchoClient client(now);
    client.fallback = O::Reply;
    const PingRun r = run(client, now, " 10.1.2.3");
    EXPECT_TRUE(r.result.answered);
    EXPECT_EQ(r.result.lastReply, EchoReplyKind::WithData);
    EXPECT_EQ(r.result.attempts, 2);
    // Every request goes to the address as typed, with the test data and the reply time-out.
    EXPECT_EQ(client.addresses, (std::vector<std::string>{" 10.1.2.3", " 10.1.2.3"}));
    EXPECT_EQ(client.datas, (std::vector<std::string>(2, "abcdefghijklmnopqrstuvwa")));
    EXPECT_EQ(client.timeouts, (std::vector<int>{400, 400}));
    EXPECT_GT(r.pumps, 0); // the window's events are processed while a reply is awaited
}

TEST(SendPing, SilentDeviceGivesFalseWithTimeOutAfterTheLimit)
{
    std::int64_t now = 0;
    ScriptedEchoClient client(now);
    const PingRun r = run(client, now);
    EXPECT_FALSE(r.result.answered);
    EXPECT_EQ(r.result.lastReply, EchoReplyKind::WithoutData);
    // 12 time-outs make 4800 ms, not yet more than 5000: a 13th request is sent.
    EXPECT_EQ(r.result.attempts, 13);
    EXPECT_EQ(r.elapsed, 13 * 400);
    // One pump per 10 ms of waiting.
    EXPECT_EQ(r.pumps, 13 * 40);
}

TEST(SendPing, SendErrorEndsAtOnceKeepingPingRes)
{
    struct Case
    {
        std::deque<O> script;
        EchoReplyKind lastReply;
        int attempts;
    };
    const Case cases[] = {
        {{O::Error}, EchoReplyKind::None, 1},                   // nothing sent: no reply event yet
        {{O::Silent, O::Error}, EchoReplyKind::WithoutData, 2}, // the time-out of the first attempt stays
        {{O::Reply, O::Error}, EchoReplyKind::WithData, 2},     // one answer is not enough; the error ends it
    };
    for (const Case& c : cases) {
        std::int64_t now = 0;
        ScriptedEchoClient client(now);
        client.script = c.script;
        client.fallback = O::Reply;
        const PingRun r = run(client, now);
        EXPECT_FALSE(r.result.answered);
        EXPECT_EQ(r.result.lastReply, c.lastReply);
        EXPECT_EQ(r.result.attempts, c.attempts);
    }
}

TEST(SendPing, SuccessesCountTheLatestOutcomeOfEachAttempt)
{
    struct Case
    {
        std::deque<O> script;
        O fallback;
        bool answered;
        EchoReplyKind lastReply;
        int attempts;
    };
    const Case cases[] = {
        // A device that answers from the second request on.
        {{O::Silent}, O::Reply, true, EchoReplyKind::WithData, 3},
        // Answers that are not in a row still add up.
        {{O::Reply, O::Silent, O::Silent}, O::Reply, true, EchoReplyKind::WithData, 4},
        // One answer, then silence until the limit: the latest outcome is the time-out.
        {{O::Reply}, O::Silent, false, EchoReplyKind::WithoutData, 14},
        // Silent until just before the limit, then one answer that ends past it: the result follows
        // the latest outcome, not the count.
        {[] {
             std::deque<O> d(12, O::Silent);
             d.push_back(O::LateReply);
             return d;
         }(),
         O::Silent, true, EchoReplyKind::WithData, 13},
    };
    for (const Case& c : cases) {
        std::int64_t now = 0;
        ScriptedEchoClient client(now);
        client.script = c.script;
        client.fallback = c.fallback;
        const PingRun r = run(client, now);
        EXPECT_EQ(r.result.answered, c.answered) << r.result.attempts;
        EXPECT_EQ(r.result.lastReply, c.lastReply);
        EXPECT_EQ(r.result.attempts, c.attempts);
    }
}

// The one who waits for the test may give up (the update dialog's Cancel, a signal): the test
// ends with the attempt under way, answers false and says it was cancelled, whatever came back.
TEST(SendPing, CancelEndsTheTestWithTheAttemptUnderWay)
{
    for (const O outcome : {O::Silent, O::Reply}) {
        std::int64_t now = 0;
        ScriptedEchoClient client(now);
        client.fallback = outcome;
        std::atomic<bool> cancel{false};
        int pumps = 0;
        const SendPingResult r = sendPing(
            client, "10.1.2.3", [&] { return now; },
            [&] {
                ++pumps;
                cancel = true;
            },
            &cancel);
        EXPECT_FALSE(r.answered);
        EXPECT_TRUE(r.cancelled);
        EXPECT_EQ(r.lastReply, EchoReplyKind::None);
        // Cancelled during the first attempt: no second request, and a silent device is not
        // waited out.
        EXPECT_EQ(r.attempts, 1);
        EXPECT_EQ(pumps, 1);
        EXPECT_LT(now, kEchoReplyTimeoutMs);
    }
}
