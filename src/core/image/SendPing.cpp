#include "image/SendPing.h"

#include <chrono>

namespace qx
{

TickClock steadyTickClock()
{
    return [] {
        return std::chrono::duration_cast<std::chrono::milliseconds>(
                   std::chrono::steady_clock::now().time_since_epoch())
            .count();
    };
}

namespace
{
// PingReply: the outcome of the echo client's reply event.
int PingReply(const EchoReply& reply)
{
    return reply.replied ? 1 : 2;
}
} // namespace

SendPingResult sendPing(EchoClient& client, const std::string& target, const TickClock& clock,
                        const std::function<void()>& pump, const std::atomic<bool>* cancel)
{
    SendPingResult r;
    const std::int64_t start = clock();
    int successes = 0;
    for (;;) {
        // The echo client waits for the reply itself (up to its time-out) and reports it before
        // it returns, so ping_res is always set when an attempt ends: nothing more to wait for.
        EchoReply reply;
        try {
            ++r.attempts;
            reply = client.echo(target, kEchoData, kEchoReplyTimeoutMs, pump, cancel);
        } catch (const EchoError&) {
            r.answered = false;
            return r;
        }
        if (cancel && cancel->load()) {
            // Whatever this attempt brought, the one who waited for it has gone.
            r.answered = false;
            r.cancelled = true;
            return r;
        }
        r.ping_res = PingReply(reply);
        if (r.ping_res == 1)
            ++successes;
        if (successes >= kSendPingSuccesses || clock() - start > kSendPingLimitMs)
            break;
    }
    r.answered = r.ping_res == 1;
    return r;
}

} // namespace qx
