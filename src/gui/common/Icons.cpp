#include "gui/common/Icons.h"

#include <QCoreApplication>
#include <QHash>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>

namespace qx::gui
{

namespace
{

const QColor kBlue(38, 98, 160);
const QColor kGreen(46, 139, 87);
const QColor kRed(190, 50, 50);
const QColor kOrange(222, 128, 30);
const QColor kGrey(110, 110, 110);

void disc(QPainter& p, const QColor& c, double s)
{
    p.setPen(Qt::NoPen);
    p.setBrush(c);
    p.drawEllipse(QRectF(s * 0.06, s * 0.06, s * 0.88, s * 0.88));
}

void page(QPainter& p, double s, const QColor& fold)
{
    QPainterPath path;
    path.moveTo(s * 0.2, s * 0.08);
    path.lineTo(s * 0.62, s * 0.08);
    path.lineTo(s * 0.8, s * 0.26);
    path.lineTo(s * 0.8, s * 0.92);
    path.lineTo(s * 0.2, s * 0.92);
    path.closeSubpath();
    p.setPen(QPen(kGrey, s * 0.05));
    p.setBrush(Qt::white);
    p.drawPath(path);
    p.setBrush(fold);
    p.drawPolygon(QPolygonF({QPointF(s * 0.62, s * 0.08), QPointF(s * 0.62, s * 0.26), QPointF(s * 0.8, s * 0.26)}));
}

void plus(QPainter& p, const QColor& c, QPointF centre, double r, double w)
{
    p.setPen(QPen(c, w, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(centre - QPointF(r, 0), centre + QPointF(r, 0));
    p.drawLine(centre - QPointF(0, r), centre + QPointF(0, r));
}

// The letters of the icons. The same hint as the windows' fonts: the font database looks up the
// fallback fonts of a family once for each hint, and the windows' lookup serves the icons too.
QFont letterFont()
{
    QFont f(QStringLiteral("Sans Serif"), -1, QFont::Bold);
    f.setStyleHint(QFont::SansSerif);
    return f;
}

void draw(QPainter& p, const QString& name, double s)
{
    const QFont f = letterFont();
    if (name == QLatin1String("info")) {
        disc(p, kBlue, s);
        QFont font = f;
        font.setPixelSize(static_cast<int>(s * 0.62));
        p.setFont(font);
        p.setPen(Qt::white);
        p.drawText(QRectF(0, 0, s, s), Qt::AlignCenter, QStringLiteral("i"));
    } else if (name == QLatin1String("options")) {
        // a gear: a ring with teeth
        p.setPen(Qt::NoPen);
        p.setBrush(kGrey);
        p.translate(s / 2, s / 2);
        for (int i = 0; i < 8; ++i) {
            p.drawRoundedRect(QRectF(-s * 0.08, -s * 0.46, s * 0.16, s * 0.2), s * 0.03, s * 0.03);
            p.rotate(45);
        }
        p.drawEllipse(QPointF(0, 0), s * 0.32, s * 0.32);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(0, 0), s * 0.13, s * 0.13);
    } else if (name == QLatin1String("close") || name == QLatin1String("cancel") || name == QLatin1String("delete")) {
        disc(p, kRed, s);
        p.setPen(QPen(Qt::white, s * 0.12, Qt::SolidLine, Qt::RoundCap));
        p.drawLine(QPointF(s * 0.32, s * 0.32), QPointF(s * 0.68, s * 0.68));
        p.drawLine(QPointF(s * 0.68, s * 0.32), QPointF(s * 0.32, s * 0.68));
    } else if (name == QLatin1String("ok")) {
        disc(p, kGreen, s);
        p.setPen(QPen(Qt::white, s * 0.12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPolyline(
            QPolygonF({QPointF(s * 0.28, s * 0.52), QPointF(s * 0.44, s * 0.68), QPointF(s * 0.72, s * 0.34)}));
    } else if (name == QLatin1String("new")) {
        page(p, s, QColor(220, 220, 220));
        plus(p, kGreen, QPointF(s * 0.5, s * 0.6), s * 0.16, s * 0.1);
    } else if (name == QLatin1String("open")) {
        p.setPen(QPen(QColor(150, 110, 30), s * 0.05));
        p.setBrush(QColor(240, 196, 90));
        p.drawRect(QRectF(s * 0.08, s * 0.24, s * 0.84, s * 0.6));
        p.setBrush(QColor(250, 216, 120));
        p.drawPolygon(QPolygonF({QPointF(s * 0.08, s * 0.84), QPointF(s * 0.2, s * 0.42), QPointF(s * 0.96, s * 0.42),
                                 QPointF(s * 0.92, s * 0.84)}));
    } else if (name == QLatin1String("communication")) {
        // two ports joined by a line: the converter between its two networks
        p.setPen(QPen(kBlue, s * 0.08));
        p.drawLine(QPointF(s * 0.28, s * 0.5), QPointF(s * 0.72, s * 0.5));
        p.setBrush(kBlue);
        p.drawRect(QRectF(s * 0.06, s * 0.3, s * 0.26, s * 0.4));
        p.setBrush(kOrange);
        p.setPen(QPen(kOrange, s * 0.08));
        p.drawRect(QRectF(s * 0.68, s * 0.3, s * 0.26, s * 0.4));
    } else if (name == QLatin1String("network")) {
        p.setPen(QPen(kBlue, s * 0.07));
        p.drawLine(QPointF(s * 0.5, s * 0.3), QPointF(s * 0.5, s * 0.5));
        p.drawLine(QPointF(s * 0.18, s * 0.5), QPointF(s * 0.82, s * 0.5));
        p.drawLine(QPointF(s * 0.18, s * 0.5), QPointF(s * 0.18, s * 0.66));
        p.drawLine(QPointF(s * 0.82, s * 0.5), QPointF(s * 0.82, s * 0.66));
        p.setBrush(kBlue);
        p.drawRect(QRectF(s * 0.36, s * 0.06, s * 0.28, s * 0.24));
        p.drawRect(QRectF(s * 0.06, s * 0.66, s * 0.24, s * 0.24));
        p.drawRect(QRectF(s * 0.7, s * 0.66, s * 0.24, s * 0.24));
    } else if (name == QLatin1String("gsd")) {
        page(p, s, QColor(255, 220, 170));
        QFont font = f;
        font.setPixelSize(static_cast<int>(s * 0.22));
        p.setFont(font);
        p.setPen(kOrange);
        p.drawText(QRectF(s * 0.2, s * 0.4, s * 0.6, s * 0.4), Qt::AlignCenter, QStringLiteral("GSD"));
    } else if (name == QLatin1String("update") || name == QLatin1String("import")) {
        disc(p, name == QLatin1String("update") ? kGreen : kBlue, s);
        p.setPen(QPen(Qt::white, s * 0.1, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawLine(QPointF(s * 0.5, s * 0.24), QPointF(s * 0.5, s * 0.7));
        p.drawPolyline(
            QPolygonF({QPointF(s * 0.32, s * 0.52), QPointF(s * 0.5, s * 0.72), QPointF(s * 0.68, s * 0.52)}));
    } else if (name == QLatin1String("insert")) {
        disc(p, kGreen, s);
        plus(p, Qt::white, QPointF(s / 2, s / 2), s * 0.22, s * 0.12);
    } else if (name == QLatin1String("copy") || name == QLatin1String("paste")) {
        p.setPen(QPen(kGrey, s * 0.05));
        p.setBrush(QColor(230, 230, 230));
        p.drawRect(QRectF(s * 0.12, s * 0.1, s * 0.5, s * 0.6));
        p.setBrush(name == QLatin1String("copy") ? Qt::white : QColor(200, 230, 255));
        p.drawRect(QRectF(s * 0.36, s * 0.3, s * 0.5, s * 0.6));
    }
}

} // namespace

QIcon drawnIcon(const QString& name, int size)
{
    if (name.startsWith(QLatin1Char(':')))
        return QIcon(name);
    // Each image is drawn once: the buttons of every window share it (icons are implicitly
    // shared). The images go with the application, before the window system does.
    static QHash<QPair<QString, int>, QIcon> drawn;
    if (drawn.isEmpty())
        qAddPostRoutine([] { drawn.clear(); });
    const QPair<QString, int> key(name, size);
    if (const auto found = drawn.constFind(key); found != drawn.constEnd())
        return *found;
    QPixmap pm(size, size);
    pm.fill(Qt::transparent);
    {
        QPainter p(&pm);
        p.setRenderHint(QPainter::Antialiasing);
        draw(p, name, size);
    }
    return *drawn.insert(key, QIcon(pm));
}

} // namespace qx::gui
