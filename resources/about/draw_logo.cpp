// Source of logo.png (not built with the program): g++ draw_logo.cpp $(pkg-config --cflags --libs Qt6Gui), then
// QT_QPA_PLATFORM=offscreen ./a.out logo.png
// Draws the about box's logo: a stylised protocol converter (an Ethernet port and a 9-pin
// fieldbus connector joined by two opposed arrows) on a rounded tile.
#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QPainterPath>

int main(int argc, char** argv)
{
    QGuiApplication app(argc, argv);
    const int s = 162; // twice the 81-pixel box, for sharp drawing on high-density screens
    QImage img(s, s, QImage::Format_ARGB32_Premultiplied);
    img.fill(Qt::transparent);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);

    // Tile
    QLinearGradient g(0, 0, 0, s);
    g.setColorAt(0, QColor(28, 92, 140));
    g.setColorAt(1, QColor(14, 52, 88));
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawRoundedRect(QRectF(4, 4, s - 8, s - 8), 26, 26);

    // Ethernet port (left): a square socket with the latch notch and eight contacts
    const QColor light(236, 242, 248);
    p.setBrush(light);
    QPainterPath eth;
    eth.addRoundedRect(QRectF(20, 50, 44, 40), 4, 4);
    QPainterPath notch;
    notch.addRect(QRectF(33, 82, 18, 10));
    p.drawPath(eth.subtracted(notch));
    p.setBrush(QColor(28, 92, 140));
    for (int i = 0; i < 8; ++i)
        p.drawRect(QRectF(25.5 + i * 4.5, 55, 2.5, 10));

    // Fieldbus connector (right): a D-shaped shell with nine pins (5 over 4)
    p.setBrush(light);
    QPainterPath d;
    d.moveTo(98, 52);
    d.lineTo(142, 52);
    d.lineTo(137, 88);
    d.lineTo(103, 88);
    d.closeSubpath();
    p.drawPath(d);
    p.setBrush(QColor(28, 92, 140));
    for (int i = 0; i < 5; ++i)
        p.drawEllipse(QPointF(104.5 + i * 7.75, 63), 2.6, 2.6);
    for (int i = 0; i < 4; ++i)
        p.drawEllipse(QPointF(108.5 + i * 7.75, 77), 2.6, 2.6);

    // Two opposed arrows between them: the data passes both ways
    QPen arrow(QColor(255, 176, 46), 5, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin);
    p.setPen(arrow);
    p.setBrush(Qt::NoBrush);
    p.drawLine(QPointF(68, 108), QPointF(94, 108));
    p.drawPolyline(QPolygonF({QPointF(87, 101), QPointF(94, 108), QPointF(87, 115)}));
    p.drawLine(QPointF(94, 124), QPointF(68, 124));
    p.drawPolyline(QPolygonF({QPointF(75, 117), QPointF(68, 124), QPointF(75, 131)}));

    // A band under the title row
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 176, 46));
    p.drawRoundedRect(QRectF(20, 26, 122, 8), 4, 4);

    p.end();
    return img.save(QString::fromUtf8(argv[1])) ? 0 : 1;
}
