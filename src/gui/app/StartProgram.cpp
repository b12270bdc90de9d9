#include "gui/app/StartProgram.h"

#include "gui/common/Style.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProcess>
#include <QScreen>
#include <QWidget>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace qx::gui
{

namespace
{

// Swallows every user input and every request to close a window while the updater runs, so that
// nothing the user does can start a second command or tear down a window mid-wait; paint, timer
// and other events still go through.
class InputBlocker : public QObject
{
public:
    InputBlocker() { qApp->installEventFilter(this); }
    ~InputBlocker() override { qApp->removeEventFilter(this); }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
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
};

// The small frameless window that says what the configurator is waiting for.
class WaitingWindow : public QFrame
{
public:
    WaitingWindow(const QString& text, QWidget* over)
        : QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint)
    {
        setObjectName(QStringLiteral("W_Waiting_Updater"));
        setAttribute(Qt::WA_ShowWithoutActivating);
        applyWindowStyle(this);
        setFrameStyle(QFrame::Box | QFrame::Plain);
        auto* label = new QLabel(text, this);
        label->setObjectName(QStringLiteral("L_Waiting_Updater"));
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

} // namespace

bool Start_Program(const QString& NomeSW, const QStringList& Parameter, bool tipo, const QString& waitingText,
                   QWidget* over, int limitMs)
{
    auto* process = new QProcess;
    process->setProgram(NomeSW);
    process->setArguments(Parameter);
    // The updater's output is its own; it inherits the configurator's channels and working folder.
    process->setProcessChannelMode(QProcess::ForwardedChannels);
#ifdef Q_OS_WIN
    process->setCreateProcessArgumentsModifier([tipo](QProcess::CreateProcessArguments* args) {
        args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
        args->startupInfo->wShowWindow = tipo ? SW_HIDE : SW_SHOWNORMAL;
    });
#else
    Q_UNUSED(tipo);
#endif
    process->start();
    if (!process->waitForStarted()) {
        delete process;
        return false;
    }

    QElapsedTimer clock;
    clock.start();
    {
        InputBlocker blocker;
        WaitingWindow waiting(waitingText, over);
        waiting.show();
        QApplication::setOverrideCursor(Qt::WaitCursor);
        while (process->state() != QProcess::NotRunning && clock.elapsed() < limitMs) {
            process->waitForFinished(10);
            QCoreApplication::processEvents(QEventLoop::AllEvents);
        }
        QApplication::restoreOverrideCursor();
    }

    if (process->state() == QProcess::NotRunning) {
        delete process;
        return true;
    }
    // Given up waiting: the updater goes on. Destroying its QProcess would kill it, so the object
    // stays until the program ends by itself (and is never destroyed if it outlives the
    // configurator).
    QObject::connect(process, &QProcess::finished, process, &QObject::deleteLater);
    return true;
}

} // namespace qx::gui
