#include "gui/common/FitText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QVariant>
#include <QWidget>

#include <algorithm>

namespace qx::gui
{

namespace
{
const char* const kDesignWidth = "qx_designWidth";
}

int fittedWidth(QWidget* control)
{
    // The design width is remembered once, so that a shorter language gives the control back its
    // own width instead of keeping the widest one ever shown.
    QVariant design = control->property(kDesignWidth);
    if (!design.isValid()) {
        design = control->width();
        control->setProperty(kDesignWidth, design);
    }
    return std::max(design.toInt(), control->sizeHint().width());
}

int captionWidth(const QWidget* window)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 3 * 24 + 16;
}

int fitRow(const std::vector<QWidget*>& controls, int left, int gap)
{
    int x = left;
    int right = left;
    for (QWidget* c : controls) {
        const int w = fittedWidth(c);
        c->setGeometry(x, c->y(), w, c->height());
        right = x + w;
        x = right + gap;
    }
    return right;
}

} // namespace qx::gui
