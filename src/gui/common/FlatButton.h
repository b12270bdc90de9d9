#pragma once

#include <QToolButton>

namespace qx::gui
{

// A flat button with an image, a caption beside it and a hint; it lights up under the pointer.
// Enter (like Space) presses it when it has the focus; a window's OK button (Btn_OK) also
// answers Ctrl+Return from anywhere in its window.
class FlatButton : public QToolButton
{
    Q_OBJECT
public:
    // iconResource: a drawn icon name (see Icons.h) or a ":/..." resource path.
    FlatButton(const QString& objectName, const QString& iconResource, QWidget* parent = nullptr);

    // The size the button keeps at the least, however short its caption; a longer caption (another
    // language, a larger font) makes it wider, and no layout squeezes it below what the caption needs.
    void setLeastSize(QSize least);
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    QSize m_least;
};

} // namespace qx::gui
