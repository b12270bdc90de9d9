#pragma once

#include <QColor>
#include <QFont>

class QWidget;

namespace qx::gui
{

inline const QColor kBackground(248, 247, 237);
inline const QColor kGreyText(128, 128, 128);

// Verdana when installed, else the system's sans-serif font.
QFont verdanaPt(int pointSize, bool bold = false);
QFont verdanaPx(int pixelSize, bool bold = false);

// Background colour and Verdana 8 pt for a window and everything in it.
void applyWindowStyle(QWidget* window);

// Fixed single border with only the system menu (close box), no minimise or maximise.
void makeFixedDialog(QWidget* window, int clientWidth, int clientHeight);

// A dialog that opens at the given client size and that the user can enlarge (border, maximise
// box); it keeps the size the user gives it for as long as the window object lives.
void makeResizableDialog(QWidget* window, int clientWidth, int clientHeight);

} // namespace qx::gui
