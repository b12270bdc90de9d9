#include "gui/eip/IoAreaBar.h"

#include "gui/common/Style.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>
#include <array>
#include <cmath>

namespace qx::gui
{

namespace
{
constexpr int kLabelsHeight = 18; // module numbers above the bar
constexpr int kBarHeight = 40;
constexpr int kScaleHeight = 16; // byte offsets below it
constexpr int kSideMargin = 8;
} // namespace

IoAreaBar::IoAreaBar(std::function<QString(const IoArea&, int64_t)> describe, QWidget* parent)
    : QWidget(parent), m_describe(std::move(describe))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(verdanaPx(11));
}

QColor IoAreaBar::rowColour(int row)
{
    // Ten light colours that stay apart from each other and from the red of the overrun.
    static const std::array<QColor, 10> colours = {QColor(110, 170, 235), QColor(120, 200, 120), QColor(240, 185, 85),
                                                   QColor(185, 145, 225), QColor(90, 200, 200),  QColor(235, 150, 175),
                                                   QColor(200, 200, 95),  QColor(150, 170, 205), QColor(220, 165, 120),
                                                   QColor(160, 215, 175)};
    return colours[static_cast<size_t>((std::max(row, 1) - 1) % 10)];
}

void IoAreaBar::setArea(const IoArea& area)
{
    m_area = area;
    if (m_current >= extent())
        m_current = extent() - 1;
    update();
    if (m_current >= 0)
        emit byteChosen(m_describe(m_area, m_current));
}

int64_t IoAreaBar::extent() const
{
    int64_t e = m_area.size;
    for (const IoConnection& c : m_area.connections)
        if (c.length > 0)
            e = std::max(e, c.end());
    return e;
}

QRectF IoAreaBar::barRect() const
{
    return QRectF(kSideMargin, kLabelsHeight, std::max(1, width() - 2 * kSideMargin), kBarHeight);
}

double IoAreaBar::xOf(int64_t b) const
{
    const QRectF r = barRect();
    const int64_t e = extent();
    return e <= 0 ? r.left() : r.left() + r.width() * static_cast<double>(b) / static_cast<double>(e);
}

int64_t IoAreaBar::byteAt(int x) const
{
    const QRectF r = barRect();
    const int64_t e = extent();
    if (e <= 0 || x < r.left() || x >= r.right())
        return -1;
    const auto b = static_cast<int64_t>((x - r.left()) * static_cast<double>(e) / r.width());
    return std::clamp<int64_t>(b, 0, e - 1);
}

void IoAreaBar::setCurrentByte(int64_t byte)
{
    const int64_t e = extent();
    m_current = e <= 0 ? -1 : std::clamp<int64_t>(byte, 0, e - 1);
    update();
    emit byteChosen(m_current >= 0 ? m_describe(m_area, m_current) : QString());
}

QSize IoAreaBar::sizeHint() const
{
    return {800, kLabelsHeight + kBarHeight + kScaleHeight + 4};
}

QSize IoAreaBar::minimumSizeHint() const
{
    return {300, kLabelsHeight + kBarHeight + kScaleHeight + 4};
}

void IoAreaBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing, false);
    const QRectF bar = barRect();
    const QFontMetrics fm(font());
    const int64_t e = extent();

    // The area's bytes start out free: hatched.
    const QRectF areaRect(bar.left(), bar.top(), xOf(m_area.size) - bar.left(), bar.height());
    p.fillRect(areaRect, Qt::white);
    p.fillRect(areaRect, QBrush(QColor(170, 170, 170), Qt::BDiagPattern));

    // The connections: a band each, its part past the area's end in red.
    for (const IoConnection& c : m_area.connections) {
        if (c.length <= 0)
            continue;
        const double x0 = xOf(c.offset), x1 = xOf(c.end());
        const double split = std::clamp(xOf(m_area.size), x0, x1);
        const QRectF inside(x0, bar.top(), split - x0, bar.height());
        const QRectF past(split, bar.top(), x1 - split, bar.height());
        p.fillRect(inside, rowColour(c.row));
        p.fillRect(past, kPastEndColour);
        p.setPen(QColor(60, 60, 60));
        p.drawRect(QRectF(x0, bar.top(), x1 - x0, bar.height()));
        const QString label = QString::number(c.row) + QStringLiteral(" \u00B7 ") + QString::fromStdString(c.address);
        const QRectF textRect = QRectF(x0, bar.top(), x1 - x0, bar.height()).adjusted(3, 2, -3, -2);
        const QString shown = fm.elidedText(label, Qt::ElideRight, static_cast<int>(textRect.width()));
        // A band too narrow for anything but the ellipsis keeps at least its row number.
        const QString text = shown == QStringLiteral("\u2026") || shown.isEmpty() ? QString::number(c.row) : shown;
        if (fm.horizontalAdvance(text) <= textRect.width() + 4) {
            p.setPen(split < x1 && split <= x0 ? Qt::white : Qt::black);
            p.drawText(textRect, Qt::AlignCenter, text);
        }
    }
    // The area's outline and its end.
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.drawRect(areaRect);
    if (e > m_area.size) {
        p.setPen(QPen(kPastEndColour, 2));
        const double x = xOf(m_area.size);
        p.drawLine(QPointF(x, bar.top() - 4), QPointF(x, bar.bottom() + 4));
    }

    // Module boundaries, numbered above the bar.
    p.setPen(QColor(40, 40, 40));
    for (const IoModule& m : m_area.modules) {
        const double x0 = xOf(m.offset), x1 = xOf(m.end());
        p.setPen(QPen(QColor(30, 30, 30), 2));
        p.drawLine(QPointF(x0, bar.top() - 6), QPointF(x0, bar.bottom()));
        p.drawLine(QPointF(x1, bar.top() - 6), QPointF(x1, bar.bottom()));
        p.setPen(QColor(30, 30, 30));
        p.drawText(QRectF(x0, 0, x1 - x0, kLabelsHeight - 2), Qt::AlignCenter, QString::number(m.number));
    }

    // Byte offsets below: 0, every module boundary and the end.
    p.setPen(kGreyText);
    std::vector<int64_t> ticks = {0, m_area.size};
    for (const IoModule& m : m_area.modules)
        ticks.push_back(m.offset);
    if (e > m_area.size)
        ticks.push_back(e);
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    double lastRight = -1e9;
    for (int64_t t : ticks) {
        const QString s = QString::number(t);
        const double w = fm.horizontalAdvance(s);
        double x = std::clamp(xOf(t) - w / 2, 0.0, width() - w);
        if (x < lastRight + 4)
            continue; // no overlapping numbers
        p.drawText(QPointF(x, bar.bottom() + fm.ascent() + 2), s);
        lastRight = x + w;
    }

    // The chosen byte.
    if (m_current >= 0) {
        const double x0 = xOf(m_current), x1 = std::max(xOf(m_current + 1), x0 + 2);
        p.setPen(QPen(hasFocus() ? QColor(0, 0, 0) : QColor(90, 90, 90), 2));
        p.drawRect(QRectF(x0, bar.top() - 2, x1 - x0, bar.height() + 4));
    }
    if (hasFocus()) {
        p.setPen(QPen(QColor(0, 90, 200), 1, Qt::DotLine));
        p.drawRect(rect().adjusted(0, 0, -1, -1));
    }
}

bool IoAreaBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int64_t b = byteAt(help->pos().x());
        if (b >= 0 && help->pos().y() >= barRect().top() && help->pos().y() <= barRect().bottom())
            QToolTip::showText(help->globalPos(), m_describe(m_area, b), this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void IoAreaBar::mouseMoveEvent(QMouseEvent* event)
{
    const int64_t b = byteAt(static_cast<int>(event->position().x()));
    if (b >= 0 && b != m_current)
        setCurrentByte(b);
    QWidget::mouseMoveEvent(event);
}

void IoAreaBar::mousePressEvent(QMouseEvent* event)
{
    setFocus(Qt::MouseFocusReason);
    mouseMoveEvent(event);
}

void IoAreaBar::keyPressEvent(QKeyEvent* event)
{
    const int64_t e = extent();
    int64_t b = m_current < 0 ? 0 : m_current;
    switch (event->key()) {
    case Qt::Key_Left:
        --b;
        break;
    case Qt::Key_Right:
        ++b;
        break;
    case Qt::Key_PageUp:
        b -= 16;
        break;
    case Qt::Key_PageDown:
        b += 16;
        break;
    case Qt::Key_Home:
        b = 0;
        break;
    case Qt::Key_End:
        b = e - 1;
        break;
    default:
        QWidget::keyPressEvent(event);
        return;
    }
    setCurrentByte(b);
}

void IoAreaBar::focusInEvent(QFocusEvent* event)
{
    if (m_current < 0 && extent() > 0)
        setCurrentByte(0);
    QWidget::focusInEvent(event);
}

} // namespace qx::gui
