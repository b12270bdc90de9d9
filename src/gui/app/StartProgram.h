#pragma once

#include <QString>
#include <QStringList>

class QWidget;

namespace qx::gui
{

inline constexpr int kStartProgramLimitMs = 150000;
// How soon the busy cursor and the waiting box show.
inline constexpr int kStartProgramSignDelayMs = 50;

// Starts `program` with `arguments` (as a list, never through a shell) with its window shown or
// hidden, and waits until it ends or limitMs have passed; after the limit the program goes on
// running. A program that cannot be started is not reported here: the result says whether it
// started. While it waits the configurator takes no input (mouse, keys, closing windows are
// swallowed) but keeps painting, shows a busy cursor and, over `over`, a small status window with
// `waitingText` (runBlocking; both come after kStartProgramSignDelayMs, so a failed start shows
// nothing).
bool startProgram(const QString& program, const QStringList& arguments, bool hidden, const QString& waitingText,
                  QWidget* over = nullptr, int limitMs = kStartProgramLimitMs);

} // namespace qx::gui
