#pragma once

#include <vector>

class QWidget;

namespace qx::gui
{

// The width a window needs for its caption in the frame's title bar (bold, beside the title
// buttons), as far as the program can tell without knowing the window manager's font. A layout
// knows nothing of the caption: a window gives it this width at least.
int captionWidth(const QWidget* window);

// For windows that place their controls by hand; a window built with layouts gives its controls
// minimum widths and lets the layout do this.
//
// The width a control needs for its whole text in the current language: its size hint, never
// less than the width the design gives it (the first width it had when this was first asked).
int fittedWidth(QWidget* control);

// Gives each control of a row the width of fittedWidth and lines them up from `left`, `gap`
// apart, at their own tops and heights. Returns the right edge of the last one.
int fitRow(const std::vector<QWidget*>& controls, int left, int gap);

} // namespace qx::gui
