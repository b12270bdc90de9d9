#include "gui/eip/BackgroundVerify.h"

#include "gui/common/BusyWait.h"

#include <QCoreApplication>
#include <QEvent>

#include <mutex>

namespace qx::gui
{

// The session and the lock that lets one thread at a time stop it (stopping joins its thread).
struct BackgroundVerify::Run
{
    std::mutex stopping;
    std::unique_ptr<qx::cip::VerifySession> session;

    void stop()
    {
        const std::lock_guard lock(stopping);
        session->stop();
    }
};

BackgroundVerify::BackgroundVerify(QObject* parent) : QObject(parent) {}

BackgroundVerify::~BackgroundVerify()
{
    // No call of the core's threads may reach this object once it is gone.
    if (m_run)
        m_run->stop();
}

bool BackgroundVerify::start(std::vector<qx::cip::RowConnection> rows, const qx::cip::VerifyOptions& options,
                             const qx::TextTable& texts, qx::cip::VerifyCallbacks callbacks)
{
    if (m_run)
        return false;
    // The calls for the window are posted to it; this object outlives the session's threads, so
    // `this` is valid whenever a posted call runs.
    qx::cip::VerifyCallbacks posted;
    if (callbacks.rowStarted)
        posted.rowStarted = [this, f = callbacks.rowStarted](int row) {
            QMetaObject::invokeMethod(
                this, [f, row] { f(row); }, Qt::QueuedConnection);
        };
    if (callbacks.rowOpened)
        posted.rowOpened = [this, f = callbacks.rowOpened](const qx::cip::RowVerdict& v) {
            QMetaObject::invokeMethod(
                this, [f, v] { f(v); }, Qt::QueuedConnection);
        };
    if (callbacks.rowDone)
        posted.rowDone = [this, f = callbacks.rowDone](const qx::cip::RowVerdict& v) {
            QMetaObject::invokeMethod(
                this, [f, v] { f(v); }, Qt::QueuedConnection);
        };
    if (callbacks.linkChanged)
        posted.linkChanged = [this, f = callbacks.linkChanged](int row, bool lost) {
            QMetaObject::invokeMethod(
                this, [f, row, lost] { f(row, lost); }, Qt::QueuedConnection);
        };
    posted.ioData = std::move(callbacks.ioData);
    auto run = std::make_shared<Run>();
    // The session's end comes as a call posted after every row's; it names its run, so that the
    // end of an older session cannot end a newer one.
    posted.ended = [this, weak = std::weak_ptr<Run>(run)](const std::vector<qx::cip::RowVerdict>& verdicts) {
        QMetaObject::invokeMethod(
            this, [this, weak, verdicts] { finish(weak.lock(), verdicts); }, Qt::QueuedConnection);
    };
    run->session = std::make_unique<qx::cip::VerifySession>(std::move(rows), options, texts, std::move(posted));
    m_run = std::move(run);
    m_stopping = false;
    return true;
}

void BackgroundVerify::stop()
{
    if (!m_run || m_stopping)
        return;
    m_stopping = true;
    // The session ends its waits and closes its connections by itself; its end callback follows.
    m_run->session->requestStop();
}

void BackgroundVerify::stopAndWait(QWidget* window, const QString& waitingText)
{
    if (!m_run)
        return;
    m_stopping = true;
    BusyWaitOptions wait;
    wait.boxText = waitingText;
    wait.boxName = QStringLiteral("Closing");
    // Closing connections that answer at once shows nothing.
    wait.signDelayMs = 300;
    std::function<bool()> work = [run = m_run] {
        run->stop();
        return true;
    };
    runBlocking<bool>(window, work, wait);
    // The session has ended: its verdicts are there, whether or not its posted end has run.
    // Every row's callback was posted before the session counted as finished; they run first.
    if (m_run) {
        QCoreApplication::sendPostedEvents(this, QEvent::MetaCall);
        if (m_run)
            finish(m_run, m_run->session->results());
    }
}

void BackgroundVerify::finish(const std::shared_ptr<Run>& run, const std::vector<qx::cip::RowVerdict>& verdicts)
{
    if (!run || run != m_run)
        return;
    // The session's thread may still be ending; the last owner of the run joins it (a thread that
    // stops it in the background, or this one, at once).
    m_run.reset();
    m_stopping = false;
    emit ended(verdicts);
}

} // namespace qx::gui
