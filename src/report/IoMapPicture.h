#pragma once

#include "map/IoMap.h"

#include <QColor>
#include <QImage>
#include <QRectF>

class QFont;
class QPainter;

namespace qx
{
class TextTable;
}

namespace qx::gui
{

// Where the bytes of one area lie in a bar drawn in rect: module numbers above the bar, byte
// offsets below. The window and the report draw the same picture.
class IoBarGeometry
{
public:
    static constexpr int kLabelsHeight = 18;
    static constexpr int kBarHeight = 40;
    static constexpr int kScaleHeight = 16;
    static constexpr int kSideMargin = 8;
    static constexpr int kHeight = kLabelsHeight + kBarHeight + kScaleHeight + 4;

    IoBarGeometry(const QRectF& rect, const IoArea& area);
    // The bytes drawn: the area, and further when a connection runs past its end.
    int64_t extent() const { return m_extent; }
    QRectF bar() const { return m_bar; }
    double xOf(int64_t byte) const;
    // The byte under x, or -1 outside the bar.
    int64_t byteAt(double x) const;

private:
    QRectF m_bar;
    int64_t m_extent = 0;
};

// The colour of a connection's band, by its row; bytes past the end of an area are this red.
QColor ioRowColour(int row);
inline const QColor kIoPastEndColour{210, 30, 30};

// Draws one area into rect (IoBarGeometry::kHeight high): free bytes hatched, connections as
// coloured bands with row and address, the part past the end in red, module boundaries marked
// and numbered. currentByte (or -1) is framed.
void paintIoArea(QPainter& p, const QRectF& rect, const IoArea& area, const QFont& font, int64_t currentByte = -1);

// The heading of an area: its direction, its GSD modules and how many of its bytes are used.
std::string ioAreaHeading(const IoArea& area, const TextTable& texts);

// Both areas with their headings, width pixels wide (drawn at scale times that), for the report.
QImage ioMapImage(const IoMap& map, const TextTable& texts, int width, int scale = 1);

} // namespace qx::gui
