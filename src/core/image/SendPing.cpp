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
EchoReplyKind replyKind(const EchoReply& reply)
{
    return reply.replied ? EchoReplyKind::WithData : EchoReplyKind::WithoutData;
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
        // it returns, so lastReply is always set when an attempt ends: nothing more to wait for.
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
        r.lastReply = replyKind(reply);
        if (r.lastReply == EchoReplyKind::WithData)
            ++successes;
        if (successes >= kSendPingSuccesses || clock() - start > kSendPingLimitMs)
            break;
    }
    r.answered = r.lastReply == EchoReplyKind::WithData;
    return r;
}

} // namespace qx
