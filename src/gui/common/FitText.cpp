#include "gui/common/FitText.h"

#include <QApplication>
#include <QTextLayout>
#include <QTextOption>
#include <QWidget>

#include <cmath>

namespace qx::gui
{

namespace
{
// How much larger the application's font is than `font`; 1 when either has no size in points.
double sizeRatio(const QFont& font)
{
    const QFont application = QApplication::font();
    if (application.pointSizeF() > 0 && font.pointSizeF() > 0)
        return application.pointSizeF() / font.pointSizeF();
    if (application.pixelSize() > 0 && font.pixelSize() > 0)
        return static_cast<double>(application.pixelSize()) / font.pixelSize();
    return 1.0;
}
} // namespace

int captionWidth(const QWidget* window)
{
    // The application's font in bold stands for the title bar's. The caption is measured in the
    // window's own font made bold, which its bold texts have loaded already, by the font's design
    // widths (they grow in proportion to the size), and scaled to the application's size; two
    // hundredths more allow for a font whose widths are rounded to whole pixels at each size.
    QFont bold = window->font();
    bold.setBold(true);
    QTextLayout layout(window->windowTitle(), bold);
    QTextOption option;
    option.setUseDesignMetrics(true);
    option.setWrapMode(QTextOption::NoWrap);
    layout.setTextOption(option);
    layout.beginLayout();
    QTextLine line = layout.createLine();
    layout.endLayout();
    const double width = line.isValid() ? line.naturalTextWidth() : 0.0;
    return static_cast<int>(std::ceil(width * sizeRatio(bold) * 1.02)) + 3 * 24 + 16;
}

} // namespace qx::gui
