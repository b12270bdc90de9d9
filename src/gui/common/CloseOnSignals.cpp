#include "gui/common/CloseOnSignals.h"

#include "gui/common/BusyWait.h"

#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <cerrno>
#include <csignal>

#include <sys/socket.h>
#include <unistd.h>

namespace qx::gui
{

namespace
{

// Written by the signal handler, read by the event loop. Process-wide, as the signals are.
int g_signalSocket[2] = {-1, -1};

void onCloseSignal(int)
{
    const int saved = errno;
    const char byte = 1;
    [[maybe_unused]] const ssize_t n = ::write(g_signalSocket[0], &byte, 1);
    errno = saved;
}

constexpr int kStepMs = 20;

} // namespace

bool CloseOnSignals::install()
{
    if (g_signalSocket[1] >= 0)
        return true;
    if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, g_signalSocket) != 0)
        return false;
    struct sigaction action = {};
    action.sa_handler = onCloseSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    bool all = true;
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        all = sigaction(signal, &action, nullptr) == 0 && all;
    return all;
}

CloseOnSignals::CloseOnSignals(QObject* parent) : QObject(parent)
{
    m_steps.setInterval(kStepMs);
    connect(&m_steps, &QTimer::timeout, this, &CloseOnSignals::closeStep);
    if (g_signalSocket[1] < 0)
        return;
    m_notifier = new QSocketNotifier(g_signalSocket[1], QSocketNotifier::Read, this);
    connect(m_notifier, &QSocketNotifier::activated, this, &CloseOnSignals::onSignal);
}

void CloseOnSignals::onSignal()
{
    char bytes[64];
    while (::read(g_signalSocket[1], bytes, sizeof bytes) > 0) {
    }
    // A timer, not a loop: each step runs in whatever event loop is running then, and the next
    // one comes after the waits and dialogs it ended have returned to their callers.
    if (!m_steps.isActive()) {
        m_steps.start();
        closeStep();
    }
}

void CloseOnSignals::closeStep()
{
    // Innermost first: a wait swallows every request to close a window, a modal box holds its
    // dialog, a dialog the main window.
    endEveryWait();
    if (QWidget* popup = QApplication::activePopupWidget()) {
        popup->close();
        return;
    }
    if (QWidget* modal = QApplication::activeModalWidget()) {
        modal->close();
        return;
    }
    if (!m_window)
        return; // the main window is still being made (a box of its start-up was closed)
    if (m_window->isVisible()) {
        m_window->close();
        return;
    }
    m_steps.stop();
}

} // namespace qx::gui
