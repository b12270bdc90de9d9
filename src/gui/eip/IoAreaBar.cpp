#include "gui/eip/IoAreaBar.h"

#include "gui/common/Style.h"
#include "report/IoMapPicture.h"

#include <QHelpEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolTip>

#include <algorithm>

namespace qx::gui
{

IoAreaBar::IoAreaBar(std::function<QString(const IoArea&, int64_t)> describe, QWidget* parent)
    : QWidget(parent), m_describe(std::move(describe))
{
    setMouseTracking(true);
    setFocusPolicy(Qt::StrongFocus);
    setFont(verdanaPx(11));
}

QColor IoAreaBar::rowColour(int row)
{
    return ioRowColour(row);
}

void IoAreaBar::setArea(const IoArea& area)
{
    m_area = area;
    if (m_current >= extent())
        m_current = extent() - 1;
    update();
    // The words of the chosen byte follow the change, for the bar the user is looking at.
    if (m_current >= 0 && hasFocus())
        emit byteChosen(m_describe(m_area, m_current));
}

IoBarGeometry IoAreaBar::barGeometry() const
{
    return IoBarGeometry(QRectF(rect()), m_area);
}

int64_t IoAreaBar::extent() const
{
    return barGeometry().extent();
}

double IoAreaBar::xOf(int64_t b) const
{
    return barGeometry().xOf(b);
}

int64_t IoAreaBar::byteAt(int x) const
{
    return barGeometry().byteAt(x);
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
    return {800, IoBarGeometry::kHeight};
}

QSize IoAreaBar::minimumSizeHint() const
{
    return {300, IoBarGeometry::kHeight};
}

void IoAreaBar::setLiveBytes(std::vector<LiveByte> bytes)
{
    m_live = std::move(bytes);
    update();
}

void IoAreaBar::setLostRows(std::vector<int> rows)
{
    if (rows == m_lostRows)
        return;
    m_lostRows = std::move(rows);
    update();
}

void IoAreaBar::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    paintIoArea(p, QRectF(rect()), m_area, font(), m_current);
    if (!m_lostRows.empty()) {
        const IoBarGeometry g = barGeometry();
        const QRectF bar = g.bar();
        for (const IoConnection& c : m_area.connections)
            if (std::find(m_lostRows.begin(), m_lostRows.end(), c.row) != m_lostRows.end())
                p.fillRect(
                    QRectF(g.xOf(c.offset), bar.top(), g.xOf(c.offset + c.length) - g.xOf(c.offset), bar.height()),
                    QColor(190, 190, 190, 200));
    }
    if (!m_live.empty()) {
        // The values in a strip along the bottom of the bands: in hexadecimal where a byte is
        // wide enough, else as a bar as high as the value; old values grey, their band too.
        const IoBarGeometry g = barGeometry();
        const QRectF bar = g.bar();
        QFont small = font();
        small.setPixelSize(9);
        p.setFont(small);
        const QFontMetricsF fm(small, this);
        const double strip = 13;
        const double textWidth = fm.horizontalAdvance(QStringLiteral("FF")) + 2;
        const int64_t e = std::min<int64_t>(g.extent(), static_cast<int64_t>(m_live.size()));
        for (int64_t b = 0; b < e; ++b) {
            const LiveByte& live = m_live[static_cast<size_t>(b)];
            if (live.value < 0)
                continue;
            const double x0 = g.xOf(b), x1 = g.xOf(b + 1);
            if (live.grey)
                p.fillRect(QRectF(x0, bar.top(), x1 - x0, bar.height() - strip), QColor(200, 200, 200, 170));
            const QRectF cell(x0, bar.bottom() - strip, x1 - x0, strip);
            p.fillRect(cell, live.grey ? QColor(225, 225, 225) : QColor(255, 255, 255, 230));
            const QColor ink = live.grey ? QColor(140, 140, 140) : QColor(20, 20, 20);
            if (cell.width() >= textWidth) {
                p.setPen(ink);
                p.drawText(cell, Qt::AlignCenter,
                           QStringLiteral("%1").arg(live.value, 2, 16, QLatin1Char('0')).toUpper());
            } else {
                // Never less than two pixels, so that a byte of 0 shows it is there too.
                const double h = 2 + (strip - 4) * live.value / 255.0;
                const double w = cell.width() > 3 ? cell.width() - 1.5 : std::max(1.0, cell.width() - 0.5);
                p.fillRect(QRectF(x0, cell.bottom() - 1 - h, w, h), ink);
            }
        }
        p.setFont(font());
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
        const QRectF bar = barGeometry().bar();
        if (b >= 0 && help->pos().y() >= bar.top() && help->pos().y() <= bar.bottom())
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
