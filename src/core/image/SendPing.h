#pragma once

#include "image/EchoClient.h"

#include <cstdint>
#include <functional>
#include <string>

namespace qx
{

// A millisecond tick count; only differences matter.
using TickClock = std::function<std::int64_t()>;
TickClock steadyTickClock();

// How long the device test goes on at most, and how many answers it needs.
inline constexpr std::int64_t kSendPingLimitMs = 5000;
inline constexpr int kSendPingSuccesses = 2;

// The outcome of the latest echo attempt.
enum class EchoReplyKind {
    None,       // no attempt has ended yet
    WithData,   // the device answered with the data sent
    WithoutData // the attempt ended without an answer that carries the data
};

struct SendPingResult
{
    bool answered = false; // whether the device answered
    EchoReplyKind lastReply = EchoReplyKind::None;
    int attempts = 0;       // echo requests sent
    bool cancelled = false; // given up on `cancel`: no answer, lastReply as it was
};

// Asks with echo requests whether a device answers at `target` (the address as
// typed). Each attempt waits up to kEchoReplyTimeoutMs for its reply; the test stops after two
// attempts that left a reply with data as the latest outcome, or when more than
// kSendPingLimitMs have passed. lastReply is cleared only at the start, so once a reply has come
// every further attempt counts by the latest outcome. An error while sending ends it at once
// with false, lastReply keeping its value. `pump` is called about every 10 ms while a reply is
// awaited (the window processes its events there). Once `cancel` is set the test ends within
// about 10 ms with false and `cancelled`.
SendPingResult sendPing(EchoClient& client, const std::string& target, const TickClock& clock,
                        const std::function<void()>& pump, const std::atomic<bool>* cancel = nullptr);

} // namespace qx
