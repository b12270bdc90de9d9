#include "gui/common/CategoryPanel.h"

#include "gui/common/Style.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

namespace qx::gui
{

namespace
{
const QColor kHeaderColour(231, 216, 216);
const QColor kHeaderLine(200, 184, 184);
constexpr int kCaptionIndent = 8;
constexpr int kGlyphSize = 10;
} // namespace

CategoryPanelHeader::CategoryPanelHeader(QWidget* parent) : QAbstractButton(parent)
{
    setFont(verdanaPx(15, true));
    setCursor(Qt::PointingHandCursor);
    // The fields are the tab chain; the header is worked with the mouse.
    setFocusPolicy(Qt::NoFocus);
    // Never narrower than its caption, always one header high.
    setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
}

void CategoryPanelHeader::setExpanded(bool expanded)
{
    if (m_expanded == expanded)
        return;
    m_expanded = expanded;
    update();
}

QSize CategoryPanelHeader::sizeHint() const
{
    return {fontMetrics().horizontalAdvance(text()) + 3 * kCaptionIndent + kGlyphSize + 16,
            std::max(CategoryPanel::kHeaderHeight, fontMetrics().height() + 6)};
}

void CategoryPanelHeader::paintEvent(QPaintEvent*)
{
    QPainter p(this);
    const QRect r = rect();
    p.fillRect(r, underMouse() ? kHeaderColour.lighter(104) : kHeaderColour);
    p.setPen(kHeaderLine);
    p.drawLine(r.bottomLeft(), r.bottomRight());

    const int glyphLeft = r.right() - kCaptionIndent - kGlyphSize;
    p.setPen(kGreyText);
    p.setFont(font());
    const QRect textRect(kCaptionIndent, 0, glyphLeft - 2 * kCaptionIndent, r.height());
    p.drawText(textRect, Qt::AlignLeft | Qt::AlignVCenter,
               fontMetrics().elidedText(text(), Qt::ElideRight, textRect.width()));

    // A double chevron: pointing up while the panel is open (click to close), down while closed.
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(kGreyText, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const double cx = glyphLeft + kGlyphSize / 2.0;
    const double cy = r.height() / 2.0;
    const double half = kGlyphSize / 2.0;
    const double rise = m_expanded ? -2.5 : 2.5; // the tip's offset from the arms' ends
    for (double y : {cy - 2.5, cy + 2.5}) {
        QPainterPath chevron;
        chevron.moveTo(cx - half, y - rise / 2);
        chevron.lineTo(cx, y + rise / 2);
        chevron.lineTo(cx + half, y - rise / 2);
        p.drawPath(chevron);
    }
}

CategoryPanel::CategoryPanel(const QString& objectName, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    m_header = new CategoryPanelHeader(this);
    m_header->setObjectName(objectName + QStringLiteral("_Header"));
    m_body = new QWidget(this);
    m_body->setObjectName(objectName + QStringLiteral("_Body"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_header);
    column->addWidget(m_body);
    // As high as its contents: the group's spare height stays below the last panel.
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Maximum);
    connect(m_header, &QAbstractButton::clicked, this, [this] { setCollapsed(!m_collapsed); });
}

void CategoryPanel::setCaption(const QString& caption)
{
    m_header->setText(caption);
    m_header->update();
}

QString CategoryPanel::caption() const
{
    return m_header->text();
}

void CategoryPanel::setCollapsed(bool collapsed)
{
    if (m_collapsed == collapsed)
        return;
    m_collapsed = collapsed;
    m_header->setExpanded(!collapsed);
    m_body->setVisible(!collapsed);
    emit collapsedChanged(collapsed);
}

} // namespace qx::gui
