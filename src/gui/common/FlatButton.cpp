#include "gui/common/FlatButton.h"

#include "gui/common/Icons.h"

#include <QCoreApplication>
#include <QHash>
#include <QKeyEvent>
#include <QPainter>
#include <QPixmap>
#include <QShortcut>
#include <QStyleOptionToolButton>
#include <QStylePainter>

#include <algorithm>

namespace qx::gui
{

namespace
{
const QColor kFace(0xfd, 0xfc, 0xf6);
const QColor kEdge(0xc8, 0xc4, 0xb0);
const QColor kHoverFace(0xe7, 0xd8, 0xd8);
const QColor kHoverEdge(0xa8, 0x98, 0x90);
const QColor kPressedFace(0xd8, 0xc4, 0xc4);
const QColor kFocusEdge(0x70, 0x90, 0xb0);
const QColor kDisabledText(0xa0, 0xa0, 0xa0);

// A small picture of the box, drawn once for each pair of colours: its corners are the box's
// corners, smoothed; between them the edges are lines of the border's colour and the inside is
// filled. A box of any size is drawn from it without smoothing a curve for every button.
constexpr int kCorner = 4; // the corner's square in the picture, radius and border in it
constexpr int kPicture = 2 * kCorner + 1;

QPixmap boxPicture(const QColor& background, const QColor& border)
{
    static QHash<QPair<QRgb, QRgb>, QPixmap> pictures;
    if (pictures.isEmpty())
        qAddPostRoutine([] { pictures.clear(); });
    const QPair<QRgb, QRgb> key(background.rgba(), border.rgba());
    if (const auto found = pictures.constFind(key); found != pictures.constEnd())
        return *found;
    QPixmap picture(kPicture, kPicture);
    picture.fill(Qt::transparent);
    {
        QPainter p(&picture);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(border, FlatButton::kBorder));
        p.setBrush(background);
        const qreal half = FlatButton::kBorder / 2.0;
        p.drawRoundedRect(QRectF(picture.rect()).adjusted(half, half, -half, -half), FlatButton::kRadius,
                          FlatButton::kRadius);
    }
    return *pictures.insert(key, picture);
}
} // namespace

void FlatButton::drawBox(QPainter& painter, const QRect& box, const Colours& colours)
{
    const QPixmap picture = boxPicture(colours.background, colours.border);
    const int b = kBorder;
    const int c = kCorner;
    const int far = kPicture - c;
    painter.drawPixmap(box.left(), box.top(), picture, 0, 0, c, c);
    painter.drawPixmap(box.right() - c + 1, box.top(), picture, far, 0, c, c);
    painter.drawPixmap(box.left(), box.bottom() - c + 1, picture, 0, far, c, c);
    painter.drawPixmap(box.right() - c + 1, box.bottom() - c + 1, picture, far, far, c, c);
    const int inner = box.width() - 2 * c;
    const int high = box.height() - 2 * c;
    painter.fillRect(box.left() + c, box.top(), inner, b, colours.border);
    painter.fillRect(box.left() + c, box.bottom() - b + 1, inner, b, colours.border);
    painter.fillRect(box.left(), box.top() + c, b, high, colours.border);
    painter.fillRect(box.right() - b + 1, box.top() + c, b, high, colours.border);
    painter.fillRect(box.left() + c, box.top() + b, inner, box.height() - 2 * b, colours.background);
    painter.fillRect(box.left() + b, box.top() + c, c - b, high, colours.background);
    painter.fillRect(box.right() - c + 1, box.top() + c, c - b, high, colours.background);
}

FlatButton::FlatButton(const QString& objectName, const QString& iconResource, QWidget* parent) : QToolButton(parent)
{
    setObjectName(objectName);
    setAutoRaise(true);
    // The box lights up under the pointer: the button hears the pointer come and go.
    setAttribute(Qt::WA_Hover);
    setFocusPolicy(Qt::StrongFocus);
    setCursor(Qt::PointingHandCursor);
    if (!iconResource.isEmpty()) {
        setIcon(drawnIcon(iconResource));
        setIconSize(QSize(22, 22));
    }
    setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    if (objectName == QLatin1String("Btn_OK")) {
        const QKeySequence okKeys[] = {
            QKeySequence(Qt::CTRL | Qt::Key_Return),
            QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter))};
        for (const QKeySequence& keys : okKeys) {
            auto* shortcut = new QShortcut(keys, this);
            shortcut->setContext(Qt::WindowShortcut);
            connect(shortcut, &QShortcut::activated, this, [this] {
                if (isVisible() && isEnabled())
                    click();
            });
        }
    }
}

void FlatButton::setLeastSize(QSize least)
{
    m_least = least;
    updateGeometry();
}

void FlatButton::setCheckedColours(const QColor& background, const QColor& border)
{
    m_checkedBackground = background;
    m_checkedBorder = border;
    update();
}

QSize FlatButton::contentsSize() const
{
    // The image, and the caption beside it with a blank's room at either end, as a tool button
    // measures them: a button without an image shows its caption alone, one without either an
    // image of the default size.
    QStyleOptionToolButton option;
    initStyleOption(&option);
    const QSize icon = option.iconSize;
    const Qt::ToolButtonStyle style = option.toolButtonStyle;
    if (m_contents.isValid() && m_measuredText == option.text && m_measuredFont == font() && m_measuredIcon == icon &&
        m_measuredStyle == style)
        return m_contents;
    int w = 0;
    int h = 0;
    if (style != Qt::ToolButtonTextOnly) {
        w = icon.width();
        h = icon.height();
    }
    if (style != Qt::ToolButtonIconOnly) {
        const QFontMetrics fm = fontMetrics();
        QSize caption = fm.size(Qt::TextShowMnemonic, option.text);
        caption.setWidth(caption.width() + fm.horizontalAdvance(QLatin1Char(' ')) * 2);
        if (style == Qt::ToolButtonTextUnderIcon) {
            h += 4 + caption.height();
            w = std::max(w, caption.width());
        } else if (style == Qt::ToolButtonTextBesideIcon) {
            w += 4 + caption.width();
            h = std::max(h, caption.height());
        } else {
            w = caption.width();
            h = caption.height();
        }
    }
    m_contents = QSize(w, h);
    m_measuredText = option.text;
    m_measuredFont = font();
    m_measuredIcon = icon;
    m_measuredStyle = style;
    return m_contents;
}

QSize FlatButton::sizeHint() const
{
    const int room = kRoom + 2 * kBorder;
    const QSize box = contentsSize() + QSize(room + 2 * kPaddingX, room + 2 * kPaddingY);
    return box.expandedTo(m_least);
}

QSize FlatButton::minimumSizeHint() const
{
    return sizeHint();
}

FlatButton::Colours FlatButton::boxColours() const
{
    // The later states win: pressed over the pointer, the focus's border over both, and a checked
    // button's colours over all.
    Colours c{kFace, kEdge};
    if (isEnabled() && underMouse()) {
        c.background = kHoverFace;
        c.border = kHoverEdge;
    }
    if (isEnabled() && isDown())
        c.background = kPressedFace;
    if (hasFocus())
        c.border = kFocusEdge;
    if (isChecked() && m_checkedBackground.isValid()) {
        c.background = m_checkedBackground;
        c.border = m_checkedBorder;
    }
    return c;
}

void FlatButton::paintEvent(QPaintEvent* /*event*/)
{
    QStylePainter painter(this);
    drawBox(painter, rect(), boxColours());

    // The image and the caption as the style lays them out, inside the border and its room.
    QStyleOptionToolButton option;
    initStyleOption(&option);
    option.rect =
        rect().adjusted(kBorder + kPaddingX, kBorder + kPaddingY, -(kBorder + kPaddingX), -(kBorder + kPaddingY));
    // Pressed or checked, the box shows it; the image and the caption stay where they are.
    option.state &= ~(QStyle::State_Sunken | QStyle::State_On);
    option.palette.setColor(QPalette::Disabled, QPalette::ButtonText, kDisabledText);
    option.palette.setColor(QPalette::Disabled, QPalette::WindowText, kDisabledText);
    painter.drawControl(QStyle::CE_ToolButtonLabel, option);
}

void FlatButton::keyPressEvent(QKeyEvent* event)
{
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) &&
        (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
        if (isEnabled())
            click();
        event->accept();
        return;
    }
    QToolButton::keyPressEvent(event);
}

} // namespace qx::gui
