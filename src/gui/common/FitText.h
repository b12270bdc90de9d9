#pragma once

#include <vector>

class QWidget;

namespace qx::gui
{

// The width a control needs for its whole text in the current language: its size hint, never
// less than the width the design gives it (the first width it had when this was first asked).
int fittedWidth(QWidget* control);

// The width a window needs for its caption in the frame's title bar (bold, beside the title
// buttons), as far as the program can tell without knowing the window manager's font.
int captionWidth(const QWidget* window);

// Gives each control of a row the width of fittedWidth and lines them up from `left`, `gap`
// apart, at their own tops and heights. Returns the right edge of the last one.
int fitRow(const std::vector<QWidget*>& controls, int left, int gap);

} // namespace qx::gui
