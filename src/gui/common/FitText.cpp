#include "gui/common/FitText.h"

#include <QApplication>
#include <QFontMetrics>
#include <QWidget>

namespace qx::gui
{

int captionWidth(const QWidget* window)
{
    QFont bold = QApplication::font();
    bold.setBold(true);
    return QFontMetrics(bold).horizontalAdvance(window->windowTitle()) + 3 * 24 + 16;
}

} // namespace qx::gui
