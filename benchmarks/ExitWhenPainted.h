#pragma once

#include <QEvent>
#include <QMetaObject>
#include <QObject>

#include <cstdio>
#include <cstdlib>

// Ends the program as soon as the window it watches has been painted for the first time: the
// start-up benchmarks time how long a window takes to appear, not how a program closes (the
// configurator saves its settings file when it closes).
class ExitWhenPainted : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            // After the paint: the call waits in the queue behind the event being delivered.
            QMetaObject::invokeMethod(
                this,
                [] {
                    std::fflush(nullptr);
                    std::_Exit(0);
                },
                Qt::QueuedConnection);
        return QObject::eventFilter(watched, event);
    }
};
