#pragma once

#include <QColor>
#include <QFont>

class QLayout;
class QSpacerItem;
class QWidget;

namespace qx::gui
{

inline const QColor kBackground(248, 247, 237);
inline const QColor kGreyText(128, 128, 128);

// Verdana when installed, else the system's sans-serif font. The sizes are those of the design at
// the system's font size; an application font set larger (or smaller) than the system's scales
// them alike, so that the windows follow a user's larger font.
QFont verdanaPt(int pointSize, bool bold = false);
QFont verdanaPx(int pixelSize, bool bold = false);

// Background colour and Verdana 8 pt for a window and everything in it.
void applyWindowStyle(QWidget* window);

// Fixed single border with only the system menu (close box), no minimise or maximise.
void makeFixedDialog(QWidget* window, int clientWidth, int clientHeight);

// A dialog that opens at the given client size and that the user can enlarge (border, maximise
// box); it keeps the size the user gives it for as long as the window object lives.
void makeResizableDialog(QWidget* window, int clientWidth, int clientHeight);

// A window whose wrapped texts got longer than its height holds grows as high as its layout
// needs at its width (a layout's minimum does not count the lines a wrapped text takes).
void growToWrappedTexts(QWidget* window);

// Lays the window out with `contents` as its one layout, at the size the contents need and never
// smaller than `least` (its design size): a window of fixed size grows with longer texts and
// larger fonts. The returned item holds the least size; setLeastSize changes it, for a window
// whose caption needs more width than its contents.
QSpacerItem* layOutAtLeast(QWidget* window, QLayout* contents, QSize least);
void setLeastSize(QWidget* window, QSpacerItem* least, QSize size);

} // namespace qx::gui
