#pragma once

#include <functional>

class QWidget;

namespace qx::gui
{

class Prompt;

// The general error handler at the boundary of a window's command: runs it and shows any error
// it raises in an error box, in the language of the prompt's texts (a core failure from its text
// entry and arguments, a lack of memory in words, never an exception's name). Returns false when the
// command was abandoned because of an error. Nothing escapes into Qt's event loop.
bool guarded(Prompt& prompt, QWidget* parent, const std::function<void()>& command);

} // namespace qx::gui
