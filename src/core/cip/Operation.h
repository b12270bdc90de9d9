#pragma once

// Internal to the EtherNet/IP client: how one of its roles waits. Every step is an Asio
// operation with a timer of its own: the step ends when the operation completes, when its timer
// fires (the operation is then aborted) or when the run is cancelled, which posts the abort to
// the io_context. The caller's thread runs the io_context handler by handler until its step is
// done, so the other operations on the same context (the I/O connections' packets) go on
// meanwhile; nothing polls.

#include "cip/Cancel.h"

#include <asio.hpp>

#include <algorithm>
#include <chrono>
#include <functional>
#include <memory>
#include <utility>

namespace qx::cip::detail
{

using Clock = std::chrono::steady_clock;

enum class WaitResult { Done, TimedOut, Cancelled };

// After a cancel the closing steps still run, but none waits longer than this.
inline constexpr std::chrono::milliseconds kWaitAfterCancel{2000};

// Whether a cancel of the run ends a step (closing steps run all the same, within
// kWaitAfterCancel).
enum class Cancellable { Yes, No };

class OperationRunner
{
public:
    // cancel may be null; the runner subscribes to it for as long as it lives.
    OperationRunner(asio::io_context& io, CancelToken* cancel) : m_io(io), m_cancel(cancel)
    {
        if (m_cancel)
            m_subscription = m_cancel->subscribe([this] { asio::post(m_io, [this] { abortCurrent(); }); });
    }
    ~OperationRunner()
    {
        if (m_cancel)
            m_cancel->unsubscribe(m_subscription);
    }
    OperationRunner(const OperationRunner&) = delete;
    OperationRunner& operator=(const OperationRunner&) = delete;

    asio::io_context& io() { return m_io; }
    bool cancelled() const { return m_cancel && m_cancel->cancelled(); }

    // Starts one operation and waits for it: start(done) begins it and arranges that done() is
    // called exactly once when it completes, however it completes; abort() makes it complete
    // early (it is called at the time-out or the cancel).
    template <typename Start, typename Abort>
    WaitResult run(Clock::duration timeout, Start&& start, Abort&& abort, Cancellable cancellable = Cancellable::Yes)
    {
        if (cancellable == Cancellable::Yes && cancelled())
            return WaitResult::Cancelled;
        if (cancellable == Cancellable::No && cancelled())
            timeout = std::min<Clock::duration>(timeout, kWaitAfterCancel);
        auto step = std::make_shared<Step>();
        step->abort = std::forward<Abort>(abort);
        auto timer = std::make_shared<asio::steady_timer>(m_io, std::max<Clock::duration>(timeout, Clock::duration{}));
        timer->async_wait([step](const asio::error_code& ec) {
            if (!ec)
                step->end(WaitResult::TimedOut);
        });
        Step* outer = std::exchange(m_current, cancellable == Cancellable::Yes ? step.get() : nullptr);
        start([step, timer] {
            step->done = true;
            timer->cancel();
        });
        while (!step->done) {
            if (m_io.stopped())
                m_io.restart();
            if (m_io.run_one() == 0)
                break; // nothing left that could complete it (cannot happen while the timer waits)
        }
        m_current = outer;
        return step->result;
    }

    // Waits until the time point, until wake() is called by a handler of this context, or until
    // the cancel: Done when woken, TimedOut at the time point.
    WaitResult sleepUntil(Clock::time_point until)
    {
        asio::steady_timer sleeper(m_io);
        bool woken = false;
        m_sleeper = &sleeper;
        m_woken = &woken;
        const auto start = [&sleeper](auto done) {
            sleeper.expires_at(Clock::time_point::max());
            sleeper.async_wait([done](const asio::error_code&) { done(); });
        };
        const WaitResult r = run(until - Clock::now(), start, [&sleeper] { sleeper.cancel(); });
        m_sleeper = nullptr;
        m_woken = nullptr;
        return woken ? WaitResult::Done : r;
    }
    // Ends the current sleepUntil early (from a handler on this context).
    void wake()
    {
        if (m_sleeper && m_woken) {
            *m_woken = true;
            m_sleeper->cancel();
        }
    }

private:
    struct Step
    {
        bool done = false;
        bool ended = false;
        WaitResult result = WaitResult::Done;
        std::function<void()> abort;
        void end(WaitResult r)
        {
            if (done || ended)
                return;
            ended = true;
            result = r;
            abort();
        }
    };

    void abortCurrent()
    {
        if (m_current)
            m_current->end(WaitResult::Cancelled);
    }

    asio::io_context& m_io;
    CancelToken* m_cancel;
    size_t m_subscription = 0;
    Step* m_current = nullptr;
    asio::steady_timer* m_sleeper = nullptr;
    bool* m_woken = nullptr;
};

} // namespace qx::cip::detail
