#pragma once

class QDialog;

namespace qx::gui
{

struct Session;

// The dialogs are created each time they are opened. A resizable one opens as the user last
// arranged one of its kind during the run (its size, its grids' column widths, its collapsed
// panels), and how it is closed is remembered for the next.
void keepArrangement(QDialog& dialog, Session& session);

// A language switch fits every grid's columns to the new titles again: the widths arranged under
// the earlier language are forgotten.
void forgetColumnWidths(Session& session);

} // namespace qx::gui
