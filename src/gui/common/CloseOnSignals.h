#pragma once

#include <QObject>
#include <QPointer>
#include <QTimer>

class QSocketNotifier;
class QWidget;

namespace qx::gui
{

// SIGTERM, SIGINT and SIGHUP (the session ends, Ctrl+C in a terminal) end the program as the main
// window's close button does, so that the settings are written as on every close, in whatever
// state the program is: a wait (the echo test, the updater) ends as its Cancel would, an open
// message box or dialog is closed as its close box would, then the main window closes.
//
// The handler only writes a byte into a socket pair; the closing runs from the event loop, step by
// step (a nested wait or dialog returns only when its caller gets control back), until the main
// window is closed.
class CloseOnSignals : public QObject
{
public:
    // Catches the three signals, process-wide, once; a signal that comes before an event loop runs
    // waits in the socket. False when the system refuses (the signals then keep their default).
    static bool install();

    // Listens from now on: make it before the main window, so that a box the window shows while
    // it is made (an unreadable settings file) is closed as well.
    explicit CloseOnSignals(QObject* parent = nullptr);
    // The window whose close ends the program.
    void setWindow(QWidget* window) { m_window = window; }

private:
    void onSignal();
    void closeStep();

    QPointer<QWidget> m_window;
    QSocketNotifier* m_notifier = nullptr;
    QTimer m_steps;
};

} // namespace qx::gui
