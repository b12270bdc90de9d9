#include "gui/common/Style.h"

#include <QApplication>
#include <QFontDatabase>
#include <QGridLayout>
#include <QPalette>
#include <QSpacerItem>
#include <QWidget>

#include <algorithm>
#include <cmath>

namespace qx::gui
{

namespace
{
// Whether Verdana is installed, asked of the font database once: the answer lists every family.
bool hasVerdana()
{
    static const bool installed = QFontDatabase::families().contains(QStringLiteral("Verdana"));
    return installed;
}

QFont baseFont(bool bold)
{
    QFont f;
    if (hasVerdana())
        f.setFamily(QStringLiteral("Verdana"));
    else
        f = QFontDatabase::systemFont(QFontDatabase::GeneralFont);
    f.setStyleHint(QFont::SansSerif);
    f.setBold(bold);
    return f;
}

// How much larger than the system's the application's font is.
double fontScale()
{
    const double system = QFontDatabase::systemFont(QFontDatabase::GeneralFont).pointSizeF();
    const double application = QApplication::font().pointSizeF();
    return system > 0 && application > 0 ? application / system : 1.0;
}
} // namespace

QFont verdanaPt(int pointSize, bool bold)
{
    QFont f = baseFont(bold);
    f.setPointSizeF(pointSize * fontScale());
    return f;
}

QFont verdanaPx(int pixelSize, bool bold)
{
    QFont f = baseFont(bold);
    f.setPixelSize(static_cast<int>(std::lround(pixelSize * fontScale())));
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
    // No minimum of its own: the window's layout keeps it as large as its controls and their
    // captions need, in any language and at any font size.
    window->resize(clientWidth, clientHeight);
}

void growToWrappedTexts(QWidget* window)
{
    QLayout* layout = window->layout();
    if (!layout || !layout->hasHeightForWidth())
        return;
    layout->activate();
    const int need = layout->totalHeightForWidth(window->width());
    if (need > window->height())
        window->resize(window->width(), need);
}

QSpacerItem* layOutAtLeast(QWidget* window, QLayout* contents, QSize least)
{
    // One cell holds both the contents and an empty item of the least size: the cell, and with it
    // the window, takes the larger of the two.
    auto* root = new QGridLayout(window);
    root->setContentsMargins(0, 0, 0, 0);
    root->setSpacing(0);
    root->setSizeConstraint(QLayout::SetFixedSize);
    auto* spacer = new QSpacerItem(least.width(), least.height(), QSizePolicy::Minimum, QSizePolicy::Minimum);
    root->addItem(spacer, 0, 0);
    root->addLayout(contents, 0, 0);
    return spacer;
}

void setLeastSize(QWidget* window, QSpacerItem* least, QSize size)
{
    least->changeSize(size.width(), size.height(), QSizePolicy::Minimum, QSizePolicy::Minimum);
    if (QLayout* layout = window->layout())
        layout->invalidate();
}

} // namespace qx::gui
