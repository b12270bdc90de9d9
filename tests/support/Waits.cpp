#include "support/Waits.h"

#include <QApplication>
#include <QEvent>
#include <QTest>
#include <QTimer>
#include <QWidget>

namespace qx::gui::test
{

namespace
{

// Closes every modal window that is shown while it lives, and remembers that one was.
class ModalCatcher : public QObject
{
public:
    ModalCatcher() { QApplication::instance()->installEventFilter(this); }
    ~ModalCatcher() override { QApplication::instance()->removeEventFilter(this); }
    ModalCatcher(const ModalCatcher&) = delete;
    ModalCatcher& operator=(const ModalCatcher&) = delete;

    bool seen = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Show && watched->isWidgetType()) {
            auto* w = static_cast<QWidget*>(watched);
            if (w->isWindow() && w->isModal()) {
                seen = true;
                // Closed from its own event loop, so that a dialog run with exec() returns.
                QTimer::singleShot(0, w, [w] { w->close(); });
            }
        }
        return false;
    }
};

} // namespace

void drainEvents()
{
    for (int round = 0; round < 10; ++round) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCoreApplication::processEvents();
    }
}

bool opensModal(const std::function<void()>& act)
{
    const ModalCatcher catcher;
    act();
    drainEvents();
    return catcher.seen;
}

bool minimiseAndRestore(QWidget* window)
{
    window->showMinimized();
    drainEvents();
    window->showNormal();
    drainEvents();
    return QTest::qWaitForWindowExposed(window) && window->isVisible() && !window->isMinimized();
}

} // namespace qx::gui::test
