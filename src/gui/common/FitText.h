#pragma once

class QWidget;

namespace qx::gui
{

// The width a window needs for its caption in the frame's title bar (bold, beside the title
// buttons), as far as the program can tell without knowing the window manager's font. A layout
// knows nothing of the caption: a window gives it this width at least.
int captionWidth(const QWidget* window);

} // namespace qx::gui
