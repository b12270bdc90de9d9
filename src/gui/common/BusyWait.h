#pragma once

#include <QObject>
#include <QPointer>
#include <QString>
#include <QThread>

#include <atomic>
#include <exception>
#include <functional>
#include <memory>
#include <optional>

class QAbstractButton;
class QWidget;

namespace qx::gui
{

// The one way this program waits for slow work (a network query, the echo test, the updater):
// the work runs on a thread of its own and its result comes back on the user-interface thread.
// runInBackground does not wait: the windows stay usable and `done` runs when the work ends.
// runBlocking waits: the windows take no input but keep painting and show that they are busy.

// Starts `work` on a thread of its own and returns at once; `done` runs later with the result on
// the thread of `context` (the user-interface thread). When `context` is destroyed first, `done`
// is not called. The work must not throw, and must own what it uses (capture by value or by
// shared pointer) when `context` may go before it ends. The returned thread deletes itself when
// it has finished.
template <typename Result>
QThread* runInBackground(QObject* context, std::function<Result()> work, std::function<void(Result)> done)
{
    auto result = std::make_shared<std::optional<Result>>();
    QThread* thread = QThread::create([result, work = std::move(work)] { result->emplace(work()); });
    QObject::connect(thread, &QThread::finished, context,
                     [result, done = std::move(done)] { done(std::move(**result)); });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    return thread;
}

// Waits for a thread started by runInBackground that may still be running (the work must not
// outlive the objects it was started for).
inline void waitForBackground(const QPointer<QThread>& thread)
{
    if (thread)
        thread->wait();
}

// Waits up to `ms` for work started by runInBackground for `context`, without handling events.
// When the work ends within that time its `done` has run when this returns true; so a quick
// answer is there at once, and only a slow one needs a sign of waiting.
bool finishWithin(QObject* context, QThread* thread, int ms);

// How runBlocking waits.
struct BusyWaitOptions
{
    // Gives up waiting after this many milliseconds; negative: waits until the work ends.
    int timeoutMs = -1;
    // A control of the window that says what it waits for: shown while it waits, hidden after.
    QWidget* waitingSign = nullptr;
    // Otherwise, when not empty: a small box with this text, centred over `boxOver` (else over
    // the waiting window, else over the screen); its objectName is "W_" + boxName, its label's
    // "L_" + boxName.
    QString boxText;
    QWidget* boxOver = nullptr;
    QString boxName = QStringLiteral("Waiting");
    // The busy cursor and the sign of waiting come after this many milliseconds: a wait that ends
    // at once (a program that cannot be started) shows nothing.
    int signDelayMs = 0;
    // A button of the waiting window that stays usable: a click on it, or Escape, ends the wait
    // before the work ends. Every other input is still swallowed.
    QAbstractButton* cancelButton = nullptr;
    // Set when the wait ends before the work (time-out, the cancel button, endEveryWait), so that
    // work which looks at it stops soon instead of running on unwatched.
    std::shared_ptr<std::atomic<bool>> cancel;
};

// Ends every wait of runBlocking now, as its cancel button would: the program is asked to end
// (a signal) and must not sit out an echo test or an updater first.
void endEveryWait();

namespace detail
{
// Waits for `thread` in an event loop of its own: paint, timer and other events go on, every user
// input and every request to close a window is swallowed (but what goes to the cancel button),
// the cursor is busy and the sign of waiting shows. True when the thread has finished; false
// after the time-out, on the cancel button, on endEveryWait, or when the application quits
// meanwhile.
bool waitBusy(QWidget* window, QThread* thread, const BusyWaitOptions& options);
} // namespace detail

// Runs `work` on a thread of its own and waits for it as detail::waitBusy does; returns its
// result on the calling (user-interface) thread, or nothing when the wait gave up first. An
// exception of the work is thrown again here. Given up waiting, the work goes on to its end and
// its result is dropped: the work must own what it uses (capture by value or by shared pointer).
// `window` is the window that waits (the sign of waiting belongs to it); it may be null.
template <typename Result>
std::optional<Result> runBlocking(QWidget* window, std::function<Result()> work, const BusyWaitOptions& options = {})
{
    struct Outcome
    {
        std::optional<Result> result;
        std::exception_ptr error;
    };
    auto outcome = std::make_shared<Outcome>();
    QThread* thread = QThread::create([outcome, work = std::move(work)] {
        try {
            outcome->result.emplace(work());
        } catch (...) {
            outcome->error = std::current_exception();
        }
    });
    QObject::connect(thread, &QThread::finished, thread, &QObject::deleteLater);
    thread->start();
    if (!detail::waitBusy(window, thread, options))
        return std::nullopt;
    if (outcome->error)
        std::rethrow_exception(outcome->error);
    return std::move(outcome->result);
}

} // namespace qx::gui
