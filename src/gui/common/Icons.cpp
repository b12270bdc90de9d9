#include "gui/common/Icons.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QHash>
#include <QIconEngine>
#include <QPainter>
#include <QPainterPath>
#include <QPixmap>
#include <QStyle>
#include <QStyleOption>

#include <algorithm>
#include <utility>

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

// "GSD" in the box, drawn as strokes rather than set in a font: an icon looks the same on every
// machine, whatever fonts it has, and the first window needs no font of the icons' sizes. Three
// letters of equal width fill the box, with a fifth of a letter's width between them.
void gsdLetters(QPainter& p, const QColor& c, const QRectF& box)
{
    const double w = box.width() / 3.4;
    const double h = box.height();
    p.setPen(QPen(c, h * 0.17, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    const auto cell = [&](int i) { return QRectF(box.left() + i * w * 1.2, box.top(), w, h); };
    // G: most of a ring, open at the right, and its bar
    const QRectF g = cell(0);
    QPainterPath path;
    path.arcMoveTo(g, 40);
    path.arcTo(g, 40, 280);
    path.lineTo(g.right(), g.center().y());
    path.lineTo(g.center().x() + w * 0.1, g.center().y());
    // S: two half rings, the upper one open at the right, the lower one at the left
    const QRectF sBox = cell(1);
    const QRectF upper(sBox.left(), sBox.top(), w, h / 2);
    const QRectF lower(sBox.left(), sBox.top() + h / 2, w, h / 2);
    path.arcMoveTo(upper, 20);
    path.arcTo(upper, 20, 250);
    path.arcTo(lower, 90, -250);
    // D: a stem and a half ring
    const QRectF d = cell(2);
    path.moveTo(d.left(), d.top());
    path.lineTo(d.left(), d.bottom());
    path.arcTo(QRectF(d.left() - w, d.top(), 2 * w, h), -90, 180);
    path.closeSubpath();
    p.drawPath(path);
}

void draw(QPainter& p, const QString& name, double s)
{
    if (name == QLatin1String("info")) {
        // a white "i": its dot over its stem
        disc(p, kBlue, s);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawEllipse(QPointF(s * 0.5, s * 0.29), s * 0.07, s * 0.07);
        p.drawRect(QRectF(s * 0.44, s * 0.41, s * 0.12, s * 0.36));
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
        gsdLetters(p, kOrange, QRectF(s * 0.27, s * 0.5, s * 0.46, s * 0.17));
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

// An image drawn at each size it is shown at, once for each size and mode: a step's 22 pixels and
// a round button's 34 come out sharp, and nothing is drawn larger to be scaled down at every paint.
class DrawnIconEngine : public QIconEngine
{
public:
    explicit DrawnIconEngine(QString name) : m_name(std::move(name)) {}

    QIconEngine* clone() const override { return new DrawnIconEngine(*this); }
    QString key() const override { return QStringLiteral("qx-drawn"); }

    QSize actualSize(const QSize& size, QIcon::Mode /*mode*/, QIcon::State /*state*/) override
    {
        const int side = std::min(size.width(), size.height());
        return {side, side};
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override
    {
        const QSize square = actualSize(size, mode, state);
        if (square.isEmpty())
            return {};
        const bool disabled = mode == QIcon::Disabled;
        const quint64 key = (static_cast<quint64>(square.width()) << 1) | (disabled ? 1u : 0u);
        if (const auto found = m_drawn.constFind(key); found != m_drawn.constEnd())
            return *found;
        QPixmap pm(square);
        pm.fill(Qt::transparent);
        {
            QPainter p(&pm);
            p.setRenderHint(QPainter::Antialiasing);
            draw(p, m_name, square.width());
        }
        if (disabled) {
            // Greyed as the style greys any disabled image.
            QStyleOption option;
            option.palette = QGuiApplication::palette();
            pm = QApplication::style()->generatedIconPixmap(QIcon::Disabled, pm, &option);
        }
        return *m_drawn.insert(key, pm);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        const qreal ratio = painter->device() ? painter->device()->devicePixelRatioF() : 1.0;
        QPixmap pm = pixmap(rect.size() * ratio, mode, state);
        pm.setDevicePixelRatio(ratio);
        const QSize shown = pm.deviceIndependentSize().toSize();
        painter->drawPixmap(
            QRect(rect.topLeft() + QPoint((rect.width() - shown.width()) / 2, (rect.height() - shown.height()) / 2),
                  shown),
            pm);
    }

private:
    QString m_name;
    QHash<quint64, QPixmap> m_drawn;
};

} // namespace

QIcon drawnIcon(const QString& name)
{
    if (name.startsWith(QLatin1Char(':')))
        return QIcon(name);
    // One icon of each name: the buttons of every window share it (icons are implicitly shared)
    // and with it the images drawn for it. They go with the application, before the window system
    // does.
    static QHash<QString, QIcon> drawn;
    if (drawn.isEmpty())
        qAddPostRoutine([] { drawn.clear(); });
    if (const auto found = drawn.constFind(name); found != drawn.constEnd())
        return *found;
    return *drawn.insert(name, QIcon(new DrawnIconEngine(name)));
}

} // namespace qx::gui
