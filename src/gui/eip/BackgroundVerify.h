#pragma once

#include "cip/Verify.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <memory>
#include <vector>

class QThread;
class QWidget;

namespace qx::gui
{

// A connection test (or a listening session) of the core run for a window: the core's threads do
// the work, and what they report reaches the window on its own thread. Stopping never blocks the
// window: the connections are closed in the background, or, when the window goes, while it shows
// that it waits. Every connection opened is closed before the session counts as ended.
class BackgroundVerify : public QObject
{
    Q_OBJECT
public:
    explicit BackgroundVerify(QObject* parent = nullptr);
    // Stops what still runs and waits for it.
    ~BackgroundVerify() override;

    // Starts a session (one at a time: false while one runs). rowStarted, rowOpened, rowDone and
    // linkChanged of callbacks are called on the thread of this object; ioData on the core's
    // threads, as the packets come. The session's end comes as `ended`, posted by the core (no
    // timer looks for it).
    bool start(std::vector<qx::cip::RowConnection> rows, const qx::cip::VerifyOptions& options,
               const qx::TextTable& texts, qx::cip::VerifyCallbacks callbacks);
    // True from start until the session has ended and every connection is closed.
    bool isRunning() const { return m_run != nullptr; }
    bool isStopping() const { return m_stopping; }
    // Ends the session early; the connections are closed in the background, then `ended` comes.
    void stop();
    // Ends the session and waits until every connection is closed: the window takes no input but
    // keeps painting and shows `waitingText` meanwhile.
    void stopAndWait(QWidget* window, const QString& waitingText);

signals:
    // The session ended (all rows done, or stopped): the verdicts of the core, in the order of
    // the rows.
    void ended(const std::vector<qx::cip::RowVerdict>& verdicts);

private:
    struct Run;
    void finish(const std::shared_ptr<Run>& run, const std::vector<qx::cip::RowVerdict>& verdicts);

    std::shared_ptr<Run> m_run;
    bool m_stopping = false;
};

} // namespace qx::gui
