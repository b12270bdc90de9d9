#include "gui/app/StartProgram.h"

#include "gui/common/BusyWait.h"

#include <QProcess>

#include <functional>

#ifdef Q_OS_WIN
#include <windows.h>
#endif

namespace qx::gui
{

bool startProgram(const QString& program, const QStringList& arguments, bool hidden, const QString& waitingText,
                  QWidget* over, int limitMs)
{
    // The program is started and waited for on a thread of its own: the process object lives
    // there, and when the wait gives up it stays there until the program ends by itself (never
    // killed; it is not waited for at all if it outlives the configurator).
    const std::function<bool()> run = [program, arguments, hidden] {
        QProcess process;
        process.setProgram(program);
        process.setArguments(arguments);
        // The updater's output is its own; it inherits the configurator's channels and working folder.
        process.setProcessChannelMode(QProcess::ForwardedChannels);
#ifdef Q_OS_WIN
        process.setCreateProcessArgumentsModifier([hidden](QProcess::CreateProcessArguments* args) {
            args->startupInfo->dwFlags |= STARTF_USESHOWWINDOW;
            args->startupInfo->wShowWindow = hidden ? SW_HIDE : SW_SHOWNORMAL;
        });
#else
        Q_UNUSED(hidden);
#endif
        process.start();
        if (!process.waitForStarted())
            return false;
        process.waitForFinished(-1);
        return true;
    };
    BusyWaitOptions options;
    options.timeoutMs = limitMs;
    options.boxText = waitingText;
    options.boxOver = over;
    options.boxName = QStringLiteral("Waiting_Updater");
    // A program that cannot be started fails within a moment: no box, no busy cursor then.
    options.signDelayMs = kStartProgramSignDelayMs;
    // Given up waiting: the program had started long before (a start takes far less than the limit).
    return runBlocking(over, run, options).value_or(true);
}

} // namespace qx::gui
