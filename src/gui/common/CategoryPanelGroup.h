#pragma once

#include <QScrollArea>

class QVBoxLayout;

namespace qx::gui
{

class CategoryPanel;

// A vertically scrolling group of category panels, stacked without gap in the order they are
// added. The wheel anywhere over the group scrolls it by whole lines: the system's wheel
// scroll-lines setting per notch (none when that setting is below 1).
class CategoryPanelGroup : public QScrollArea
{
    Q_OBJECT
public:
    explicit CategoryPanelGroup(const QString& objectName, QWidget* parent = nullptr);
    void addPanel(CategoryPanel* panel);

    // Scrolls for a wheel event over the group (whole notches only; a part of a notch waits for
    // the rest) and marks it handled.
    void wheelScroll(QWheelEvent* event);

    // The line steps for a wheel's angle delta: scrollLines per whole notch (none when the
    // setting is below 1), negative upwards; remainder keeps the part of a notch not yet used.
    static int wheelLineSteps(int& remainder, int angleDelta, int scrollLines);

    // As wide as the widest panel needs (it scrolls only vertically), with room for the scroll
    // bar; as high as the panels' headers.
    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* m_content;
    QVBoxLayout* m_layout;
    int m_wheelRemainder = 0; // high-resolution wheels report parts of a notch
};

} // namespace qx::gui
