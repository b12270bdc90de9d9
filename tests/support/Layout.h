#pragma once

#include <QList>
#include <QRect>
#include <QString>

class QWidget;

namespace qx::gui::test
{

// Layout invariants of a window, stated between its controls instead of in pixels, so that they
// hold for any font, language and style. Each returns what is wrong, empty when all is well.

// Where a control stands in a window: its rectangle in the window's coordinates.
QRect rectIn(const QWidget* control, const QWidget* window);

// The bands fill the window from its top to its foot in this order: each as wide as the window,
// the first at its top edge, each starting on the line below the one before, the last ending on
// its bottom edge.
QString bandsFault(const QList<const QWidget*>& bands, const QWidget* window);

// The band lies across the whole width of the window, its bottom edge on the window's.
QString footFault(const QWidget* band, const QWidget* window);

} // namespace qx::gui::test
