#include "report/IoMapPicture.h"

#include "text/TextTable.h"

#include <QFontMetrics>
#include <QPainter>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

namespace qx::gui
{

namespace
{
QString qstr(const std::string& s)
{
    return QString::fromStdString(s);
}
} // namespace

IoBarGeometry::IoBarGeometry(const QRectF& rect, const IoArea& area)
    : m_bar(rect.left() + kSideMargin, rect.top() + kLabelsHeight, std::max(1.0, rect.width() - 2 * kSideMargin),
            kBarHeight)
{
    m_extent = area.size;
    for (const IoConnection& c : area.connections)
        if (c.length > 0)
            m_extent = std::max(m_extent, c.end());
}

double IoBarGeometry::xOf(int64_t byte) const
{
    if (m_extent <= 0)
        return m_bar.left();
    return m_bar.left() + m_bar.width() * static_cast<double>(byte) / static_cast<double>(m_extent);
}

int64_t IoBarGeometry::byteAt(double x) const
{
    if (m_extent <= 0 || x < m_bar.left() || x >= m_bar.right())
        return -1;
    const auto b = static_cast<int64_t>((x - m_bar.left()) * static_cast<double>(m_extent) / m_bar.width());
    return std::clamp<int64_t>(b, 0, m_extent - 1);
}

QColor ioRowColour(int row)
{
    // Ten light colours that stay apart from each other and from the red of the overrun.
    static const std::array<QColor, 10> colours = {QColor(110, 170, 235), QColor(120, 200, 120), QColor(240, 185, 85),
                                                   QColor(185, 145, 225), QColor(90, 200, 200),  QColor(235, 150, 175),
                                                   QColor(200, 200, 95),  QColor(150, 170, 205), QColor(220, 165, 120),
                                                   QColor(160, 215, 175)};
    return colours[static_cast<size_t>((std::max(row, 1) - 1) % 10)];
}

void paintIoArea(QPainter& p, const QRectF& rect, const IoArea& area, const QFont& font, int64_t currentByte)
{
    const IoBarGeometry g(rect, area);
    const QRectF bar = g.bar();
    p.save();
    p.setFont(font);
    const QFontMetrics fm(font, p.device());
    const int64_t e = g.extent();

    // The area's bytes start out free: hatched.
    const QRectF areaRect(bar.left(), bar.top(), g.xOf(area.size) - bar.left(), bar.height());
    p.fillRect(areaRect, Qt::white);
    p.fillRect(areaRect, QBrush(QColor(170, 170, 170), Qt::BDiagPattern));

    // The connections: a band each, its part past the area's end in red.
    for (const IoConnection& c : area.connections) {
        if (c.length <= 0)
            continue;
        const double x0 = g.xOf(c.offset), x1 = g.xOf(c.end());
        const double split = std::clamp(g.xOf(area.size), x0, x1);
        p.fillRect(QRectF(x0, bar.top(), split - x0, bar.height()), ioRowColour(c.row));
        p.fillRect(QRectF(split, bar.top(), x1 - split, bar.height()), kIoPastEndColour);
        p.setPen(QColor(60, 60, 60));
        p.drawRect(QRectF(x0, bar.top(), x1 - x0, bar.height()));
        const QString label = QString::number(c.row) + QStringLiteral(" \u00B7 ") + qstr(c.address);
        const QRectF textRect = QRectF(x0, bar.top(), x1 - x0, bar.height()).adjusted(3, 2, -3, -2);
        QString text = fm.elidedText(label, Qt::ElideRight, static_cast<int>(textRect.width()));
        // A band too narrow for more than the ellipsis keeps at least its row number.
        if (text.isEmpty() || text == QStringLiteral("\u2026"))
            text = QString::number(c.row);
        if (fm.horizontalAdvance(text) <= textRect.width() + 4) {
            p.setPen(split <= x0 ? Qt::white : Qt::black);
            p.drawText(textRect, Qt::AlignCenter, text);
        }
    }
    p.setPen(QPen(QColor(80, 80, 80), 1));
    p.drawRect(areaRect);
    if (e > area.size) {
        p.setPen(QPen(kIoPastEndColour, 2));
        const double x = g.xOf(area.size);
        p.drawLine(QPointF(x, bar.top() - 4), QPointF(x, bar.bottom() + 4));
    }

    // Module boundaries, numbered above the bar.
    for (const IoModule& m : area.modules) {
        const double x0 = g.xOf(m.offset), x1 = g.xOf(m.end());
        p.setPen(QPen(QColor(30, 30, 30), 2));
        p.drawLine(QPointF(x0, bar.top() - 6), QPointF(x0, bar.bottom()));
        p.drawLine(QPointF(x1, bar.top() - 6), QPointF(x1, bar.bottom()));
        p.setPen(QColor(30, 30, 30));
        p.drawText(QRectF(x0, rect.top(), x1 - x0, IoBarGeometry::kLabelsHeight - 2), Qt::AlignCenter,
                   QString::number(m.number));
    }

    // Byte offsets below: 0, every module boundary, the area's end and the end of an overrun.
    p.setPen(QColor(110, 110, 110));
    std::vector<int64_t> ticks = {0, area.size};
    for (const IoModule& m : area.modules)
        ticks.push_back(m.offset);
    if (e > area.size)
        ticks.push_back(e);
    std::sort(ticks.begin(), ticks.end());
    ticks.erase(std::unique(ticks.begin(), ticks.end()), ticks.end());
    double lastRight = -1e9;
    for (int64_t t : ticks) {
        const QString s = QString::number(t);
        const double w = fm.horizontalAdvance(s);
        const double x = std::clamp(g.xOf(t) - w / 2, rect.left(), rect.right() - w);
        if (x < lastRight + 4)
            continue; // numbers never overlap
        p.drawText(QPointF(x, bar.bottom() + fm.ascent() + 2), s);
        lastRight = x + w;
    }

    if (currentByte >= 0) {
        const double x0 = g.xOf(currentByte), x1 = std::max(g.xOf(currentByte + 1), x0 + 2);
        p.setPen(QPen(Qt::black, 2));
        p.drawRect(QRectF(x0, bar.top() - 2, x1 - x0, bar.height() + 4));
    }
    p.restore();
}

std::string ioAreaHeading(const IoArea& area, const TextTable& texts)
{
    const bool toMaster = area.direction == IoDirection::ToMaster;
    const QString used = qstr(texts.text(TextId::IoMapBytesUsed))
                             .arg(static_cast<qlonglong>(area.total()))
                             .arg(static_cast<qlonglong>(area.size));
    return texts.text(toMaster ? TextId::IoMapAreaToMaster : TextId::IoMapAreaFromMaster) + "  \u00B7  " +
           texts.text(toMaster ? TextId::IoMapGsdInputModules : TextId::IoMapGsdOutputModules) + "  \u00B7  " +
           used.toStdString();
}

QImage ioMapImage(const IoMap& map, const TextTable& texts, int width, int scale)
{
    QFont font(QStringLiteral("Sans Serif"));
    font.setPixelSize(11);
    QFont bold = font;
    bold.setBold(true);
    bold.setPixelSize(12);
    // A heading takes the lines its text needs in the picture's width (a translation may be
    // longer than the picture is wide).
    const QFontMetricsF boldMetrics(bold);
    const double textWidth = width - 2 * IoBarGeometry::kSideMargin;
    std::vector<double> headingHeights;
    double height = 0;
    for (const IoArea* a : {&map.toMaster, &map.fromMaster}) {
        const QRectF need =
            boldMetrics.boundingRect(QRectF(0, 0, textWidth, 1000), Qt::TextWordWrap, qstr(ioAreaHeading(*a, texts)));
        headingHeights.push_back(std::max(20.0, std::ceil(need.height()) + 4));
        height += headingHeights.back() + IoBarGeometry::kHeight + 10;
    }
    // Drawn at `scale` times the size it is shown at, so that the printed picture stays sharp.
    QImage image(width * scale, static_cast<int>(std::ceil(height)) * scale, QImage::Format_RGB32);
    image.setDevicePixelRatio(scale);
    image.fill(Qt::white);
    QPainter p(&image);
    double y = 0;
    size_t k = 0;
    for (const IoArea* a : {&map.toMaster, &map.fromMaster}) {
        const double headingHeight = headingHeights[k++];
        p.setFont(bold);
        p.setPen(a->total() > a->size ? kIoPastEndColour : QColor(Qt::black));
        p.drawText(QRectF(IoBarGeometry::kSideMargin, y, textWidth, headingHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextWordWrap, qstr(ioAreaHeading(*a, texts)));
        paintIoArea(p, QRectF(0, y + headingHeight, width, IoBarGeometry::kHeight), *a, font);
        y += headingHeight + IoBarGeometry::kHeight + 10;
    }
    return image;
}

} // namespace qx::gui
