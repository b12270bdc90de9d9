#pragma once

#include <QColor>
#include <QToolButton>

class QPainter;

namespace qx::gui
{

// A flat button with an image, a caption beside it and a hint: a light box with a thin rounded
// border that lights up under the pointer, darkens while pressed and shows the focus in its
// border. Enter (like Space) presses it when it has the focus; a window's OK button (Btn_OK) also
// answers Ctrl+Return from anywhere in its window.
//
// The button draws its box itself rather than through a style sheet: a window of a dozen buttons
// would otherwise parse a dozen sheets and measure every caption through them before it appears.
class FlatButton : public QToolButton
{
    Q_OBJECT
public:
    // iconResource: a drawn icon name (see Icons.h) or a ":/..." resource path.
    FlatButton(const QString& objectName, const QString& iconResource, QWidget* parent = nullptr);

    // The size the button keeps at the least, however short its caption; a longer caption (another
    // language, a larger font) makes it wider, and no layout squeezes it below what the caption needs.
    void setLeastSize(QSize least);
    // The box of a checkable button while it is checked; it holds over the pointer and the focus.
    void setCheckedColours(const QColor& background, const QColor& border);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

    // The box around the image and the caption: the border and the room inside it.
    static constexpr int kBorder = 1;
    static constexpr int kPaddingX = 6;
    static constexpr int kPaddingY = 2;
    static constexpr qreal kRadius = 3;
    // Three pixels more each way than the contents and the box take: the buttons' size as it has
    // always been, which the windows' layouts were made with.
    static constexpr int kRoom = 3;

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    struct Colours
    {
        QColor background;
        QColor border;
    };
    Colours boxColours() const;
    static void drawBox(QPainter& painter, const QRect& box, const Colours& colours);
    QSize contentsSize() const;

    QSize m_least;
    QColor m_checkedBackground;
    QColor m_checkedBorder;
    // The size of the image and the caption, kept with what it was measured for: the layouts ask
    // many times, and measuring a caption shapes its text again.
    mutable QSize m_contents;
    mutable QString m_measuredText;
    mutable QFont m_measuredFont;
    mutable QSize m_measuredIcon;
    mutable Qt::ToolButtonStyle m_measuredStyle = Qt::ToolButtonIconOnly;
};

} // namespace qx::gui
