#pragma once

#include <cstddef>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace qx::cip
{

// Ends the work of a scan, a verify or a live session from any thread. Cancelling calls every
// subscriber once (each posts the end of its current wait to its own event loop, so nothing
// polls the token); a subscriber that comes after the cancel is called at once.
class CancelToken
{
public:
    CancelToken() = default;
    CancelToken(const CancelToken&) = delete;
    CancelToken& operator=(const CancelToken&) = delete;

    void cancel();
    bool cancelled() const;

    // Returns the number that unsubscribe takes. Subscribers run on the cancelling thread, under
    // the token's lock: they must only post work, never wait.
    size_t subscribe(std::function<void()> onCancel);
    void unsubscribe(size_t id);

private:
    mutable std::mutex m_mutex;
    bool m_cancelled = false;
    size_t m_nextId = 1;
    std::vector<std::pair<size_t, std::function<void()>>> m_subscribers;
};

// While it lives, SIGINT and SIGTERM cancel the token (the command-line tool's Ctrl+C: the waits
// end and what was opened is closed, instead of leaving the device with a connection until its
// time-out). The signals are taken on a thread of its own, so the token is never touched from a
// signal handler.
class InterruptCancel
{
public:
    explicit InterruptCancel(CancelToken& token);
    ~InterruptCancel();
    InterruptCancel(const InterruptCancel&) = delete;
    InterruptCancel& operator=(const InterruptCancel&) = delete;

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace qx::cip
