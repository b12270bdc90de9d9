#pragma once

#include <QObject>
#include <QPointer>
#include <QThread>

#include <functional>
#include <memory>

namespace qx::gui
{

// Runs `work` on a thread of its own, so that a slow network call does not freeze the windows,
// and then `done` with its result on the thread of `context` (the user-interface thread). When
// `context` is destroyed first, `done` is not called. The returned thread deletes itself when it
// has finished; an owner that may be destroyed earlier waits for it (waitForBackground).
template <typename Result>
QThread* runInBackground(QObject* context, std::function<Result()> work, std::function<void(Result)> done)
{
    auto result = std::make_shared<Result>();
    QThread* thread = QThread::create([result, work = std::move(work)] { *result = work(); });
    QObject::connect(thread, &QThread::finished, context, [result, done = std::move(done)] { done(*result); });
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

} // namespace qx::gui
