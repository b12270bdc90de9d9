/*
 * Checks how controls lie in a window by comparing rectangles that rectIn() has brought into the
 * window's coordinates. The checks stop at the first fault and add the numbers from describe(), so
 * a failed test shows where the control really was.
 */
#include "support/Layout.h"

#include <QWidget>

namespace qx::gui::test
{

namespace
{

QString describe(const QWidget* w, const QWidget* window)
{
    const QRect r = rectIn(w, window);
    return QStringLiteral("%1 at (%2,%3) %4x%5 in %6x%7")
        .arg(w->objectName())
        .arg(r.x())
        .arg(r.y())
        .arg(r.width())
        .arg(r.height())
        .arg(window->width())
        .arg(window->height());
}

} // namespace

QRect rectIn(const QWidget* control, const QWidget* window)
{
    return {control->mapTo(window, QPoint(0, 0)), control->size()};
}

QString bandsFault(const QList<const QWidget*>& bands, const QWidget* window)
{
    int top = 0;
    for (const QWidget* band : bands) {
        const QRect r = rectIn(band, window);
        if (r.left() != 0 || r.width() != window->width())
            return QStringLiteral("not across the width: ") + describe(band, window);
        if (r.top() != top)
            return QStringLiteral("not right below the band before: ") + describe(band, window);
        // QRect::bottom() is the last line inside the rectangle, top + height - 1: a band at 0
        // that is 40 high has its bottom at 39, so the next must start at 40.
        top = r.bottom() + 1;
    }
    if (top != window->height())
        return QStringLiteral("the last band is not at the foot: ") + describe(bands.last(), window);
    return {};
}

QString footFault(const QWidget* band, const QWidget* window)
{
    const QRect r = rectIn(band, window);
    if (r.left() != 0 || r.width() != window->width() || r.bottom() + 1 != window->height())
        return QStringLiteral("not across the foot: ") + describe(band, window);
    return {};
}

} // namespace qx::gui::test
