#include "gui/common/BusyWait.h"

#include "gui/common/Style.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDeadlineTimer>
#include <QEvent>
#include <QEventLoop>
#include <QFrame>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QScreen>
#include <QTimer>
#include <QWidget>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace qx::gui
{

namespace
{

// Swallows every user input and every request to close a window while the program waits, so
// that nothing the user does can start a second command or tear down a window mid-wait; paint,
// timer and other events still go through.
class InputBlocker : public QObject
{
public:
    // Input for `open` (the wait's cancel button) goes through; Escape anywhere presses it.
    explicit InputBlocker(QAbstractButton* open = nullptr) : m_open(open) { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (m_open && event->type() != QEvent::Close) {
            if (watched == m_open)
                return QObject::eventFilter(watched, event);
            if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(event)->key() == Qt::Key_Escape &&
                !static_cast<QKeyEvent*>(event)->isAutoRepeat()) {
                m_open->click();
                return true;
            }
        }
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonRelease:
        case QEvent::MouseButtonDblClick:
        case QEvent::MouseMove:
        case QEvent::Wheel:
        case QEvent::KeyPress:
        case QEvent::KeyRelease:
        case QEvent::ShortcutOverride:
        case QEvent::Shortcut:
        case QEvent::ContextMenu:
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TabletPress:
        case QEvent::TabletRelease:
        case QEvent::TabletMove:
        case QEvent::DragEnter:
        case QEvent::DragMove:
        case QEvent::Drop:
            return true;
        case QEvent::Close:
            // A close event that is filtered but still accepted would close the window anyway.
            event->ignore();
            return true;
        default:
            return QObject::eventFilter(watched, event);
        }
    }

private:
    QPointer<QAbstractButton> m_open;
};

// The waits under way, innermost last; only the user-interface thread waits.
std::vector<std::function<void()>>& runningWaits()
{
    static std::vector<std::function<void()>> waits;
    return waits;
}

// The small frameless window that says what the program is waiting for.
class WaitingBox : public QFrame
{
public:
    WaitingBox(const QString& text, const QString& name, QWidget* over)
        : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("W_") + name);
        setAttribute(Qt::WA_ShowWithoutActivating);
        applyWindowStyle(this);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("L_") + name);
        label->setFont(verdanaPt(8, true));
        auto* layout = new QHBoxLayout(this);
        layout->setContentsMargins(24, 16, 24, 16);
        layout->addWidget(label);
        adjustSize();
        QRect area;
        if (over && over->isVisible())
            area = QRect(over->mapToGlobal(QPoint(0, 0)), over->size());
        else if (QScreen* screen = QGuiApplication::primaryScreen())
            area = screen->availableGeometry();
        if (area.isValid())
            move(area.center() - QPoint(width() / 2, height() / 2));
    }
};

// The busy cursor for as long as it lives.
class BusyCursor
{
public:
    BusyCursor() { QApplication::setOverrideCursor(Qt::WaitCursor); }
    ~BusyCursor() { QApplication::restoreOverrideCursor(); }
    BusyCursor(const BusyCursor&) = delete;
    BusyCursor& operator=(const BusyCursor&) = delete;
};

} // namespace

void endEveryWait()
{
    // A copy: ending a wait does not return from it yet, but keeps the list as it is.
    for (const auto& end : std::vector<std::function<void()>>(runningWaits()))
        end();
}

bool finishWithin(QObject* context, QThread* thread, int ms)
{
    if (!thread->wait(QDeadlineTimer(ms)))
        return false;
    // The thread has emitted `finished`; the call of `done` it queued for `context` runs now.
    QCoreApplication::sendPostedEvents(context, QEvent::MetaCall);
    return true;
}

namespace detail
{

bool waitBusy(QWidget* window, QThread* thread, const BusyWaitOptions& options)
{
    // The thread deletes itself once it has finished, maybe within the loop below.
    const QPointer<QThread> guard(thread);
    QEventLoop loop;
    bool finished = false;
    QObject::connect(thread, &QThread::finished, &loop, [&] {
        finished = true;
        loop.quit();
    });
    // Work that ended before the connection was made: its signal has gone already.
    if (thread->isFinished())
        return true;
    // However the wait ends before the work, the work is told.
    struct CancelOnEarlyEnd
    {
        const BusyWaitOptions& options;
        const QPointer<QThread>& guard;
        const bool& finished;
        ~CancelOnEarlyEnd()
        {
            if (options.cancel && !finished && !(guard && guard->isFinished()))
                *options.cancel = true;
        }
    } cancelOnEarlyEnd{options, guard, finished};
    runningWaits().push_back([&loop] { loop.quit(); });
    struct Unregister
    {
        ~Unregister() { runningWaits().pop_back(); }
    } unregister;
    if (options.cancelButton)
        QObject::connect(options.cancelButton, &QAbstractButton::clicked, &loop, &QEventLoop::quit);

    QTimer limit;
    limit.setSingleShot(true);
    // A coarse timer may fire a little early; the limit is a promise to wait at least that long.
    limit.setTimerType(Qt::PreciseTimer);
    if (options.timeoutMs >= 0) {
        QObject::connect(&limit, &QTimer::timeout, &loop, &QEventLoop::quit);
        limit.start(options.timeoutMs);
    }

    const InputBlocker blocker(options.cancelButton);
    std::unique_ptr<WaitingBox> box;
    std::optional<BusyCursor> cursor;
    const auto showSign = [&] {
        cursor.emplace();
        if (options.waitingSign)
            options.waitingSign->show();
        else if (!options.boxText.isEmpty()) {
            box = std::make_unique<WaitingBox>(options.boxText, options.boxName,
                                               options.boxOver ? options.boxOver : window);
            box->show();
        }
    };
    QTimer signDelay;
    if (options.signDelayMs > 0) {
        signDelay.setSingleShot(true);
        QObject::connect(&signDelay, &QTimer::timeout, &loop, showSign);
        signDelay.start(options.signDelayMs);
    } else {
        showSign();
    }
    // The loop ends when the work ends, when the time-out passes, or when the application quits
    // (then the work goes on by itself, as after a time-out).
    loop.exec();
    signDelay.stop();
    if (options.waitingSign)
        options.waitingSign->hide();
    box.reset();
    cursor.reset();
    return finished || (guard && guard->isFinished());
}

} // namespace detail

} // namespace qx::gui
