#pragma once

#include <QPointer>
#include <QThread>

#include <functional>
#include <mutex>

class QWidget;

namespace qx::gui::test
{

// Negative checks ("nothing more happens") without a fixed wait: what an action set going has
// happened once the events it posted are handled, which is counted in rounds, not timed; what a
// background thread sends back has arrived (or was dropped) once its thread object is gone.

// Handles the events already posted and those they post in turn, in a bounded number of rounds.
void drainEvents();

// Whether `act` opens a modal window, seen by an event filter while it runs and while the events
// it posted are handled; one that opens is closed at once.
bool opensModal(const std::function<void()>& act);

// Minimises and restores a window as the user does, and comes back once the window is shown again
// and what the two changes posted is handled. False when it is not shown again.
bool minimiseAndRestore(QWidget* window);

// The thread a piece of background work runs on, noted from inside the work (note() on that
// thread). The work's thread deletes itself once its end has gone through the user-interface
// thread's event loop, after the result was handed on; so when finished() is true, nothing of that
// work can arrive any more.
class WorkerThreadWatch
{
public:
    void note()
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        if (!m_noted) {
            m_thread = QThread::currentThread();
            m_noted = true;
        }
    }
    bool noted() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_noted;
    }
    bool finished() const
    {
        const std::lock_guard<std::mutex> lock(m_mutex);
        return m_noted && !m_thread;
    }

private:
    mutable std::mutex m_mutex;
    QPointer<QThread> m_thread;
    bool m_noted = false;
};

} // namespace qx::gui::test
