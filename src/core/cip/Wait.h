#pragma once

// Internal to the EtherNet/IP client: waits on Asio with a deadline and a cancel flag. Asio's own
// blocking calls have no time-out, so every operation is started asynchronously and its
// io_context run in slices of at most 50 ms until it completes, the deadline passes or the flag is
// set; then the operation is cancelled and its handler drained.

#include <asio.hpp>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <system_error>

namespace qx::cip::detail
{

using Clock = std::chrono::steady_clock;
inline constexpr std::chrono::milliseconds kWaitSlice{50};

enum class WaitResult { Done, TimedOut, Cancelled };

// What an asynchronous operation's handler leaves; shared with the handler, so that a handler
// that runs late touches nothing that is gone.
struct OpState
{
    bool done = false;
    asio::error_code ec;
    size_t bytes = 0;
};
using OpStatePtr = std::shared_ptr<OpState>;
inline OpStatePtr newOp()
{
    return std::make_shared<OpState>();
}
inline auto opHandler(const OpStatePtr& st)
{
    return [st](const asio::error_code& ec, size_t n = 0) {
        st->ec = ec;
        st->bytes = n;
        st->done = true;
    };
}

inline bool cancelled(const std::atomic<bool>* cancel)
{
    return cancel && cancel->load();
}

// Runs io until done is set, the deadline passes or cancel is set; then calls abort (which
// cancels the operation) and runs the io_context until done.
template <typename Abort>
WaitResult waitUntil(asio::io_context& io, const bool& done, Clock::time_point deadline,
                     const std::atomic<bool>* cancel, Abort abort)
{
    WaitResult result = WaitResult::Done;
    while (!done) {
        if (cancelled(cancel)) {
            result = WaitResult::Cancelled;
            break;
        }
        const auto now = Clock::now();
        if (now >= deadline) {
            result = WaitResult::TimedOut;
            break;
        }
        if (io.stopped())
            io.restart();
        io.run_one_for(std::min<Clock::duration>(kWaitSlice, deadline - now));
    }
    if (!done) {
        abort();
        // The aborted operation's handler still runs; it sets done. Bounded: nothing else is
        // outstanding on this context.
        const auto drainEnd = Clock::now() + std::chrono::seconds(2);
        while (!done && Clock::now() < drainEnd) {
            if (io.stopped())
                io.restart();
            io.run_one_for(kWaitSlice);
        }
    }
    return result;
}

} // namespace qx::cip::detail
