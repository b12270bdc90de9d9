#include "gui/common/Style.h"

#include <QFontDatabase>
#include <QPalette>
#include <QWidget>

#include <algorithm>

namespace qx::gui
{

namespace
{
QFont baseFont(bool bold)
{
    QFont f;
    if (QFontDatabase::families().contains(QStringLiteral("Verdana")))
        f.setFamily(QStringLiteral("Verdana"));
    else
        f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setStyleHint(QFont::SansSerif);
    f.setBold(bold);
    return f;
}
} // namespace

QFont verdanaPt(int pointSize, bool bold)
{
    QFont f = baseFont(bold);
    f.setPointSize(pointSize);
    return f;
}

QFont verdanaPx(int pixelSize, bool bold)
{
    QFont f = baseFont(bold);
    f.setPixelSize(pixelSize);
    return f;
}

void applyWindowStyle(QWidget* window)
{
    QPalette pal = window->palette();
    pal.setColor(QPalette::Window, kBackground);
    window->setPalette(pal);
    window->setAutoFillBackground(true);
    window->setFont(verdanaPt(8));
}

void makeFixedDialog(QWidget* window, int clientWidth, int clientHeight)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowCloseButtonHint | Qt::MSWindowsFixedSizeDialogHint);
    window->setFixedSize(clientWidth, clientHeight);
}

void makeResizableDialog(QWidget* window, int clientWidth, int clientHeight)
{
    window->setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                           Qt::WindowMaximizeButtonHint | Qt::WindowCloseButtonHint);
    window->setMinimumSize(std::min(clientWidth, 640), std::min(clientHeight, 240));
    window->resize(clientWidth, clientHeight);
}

} // namespace qx::gui
