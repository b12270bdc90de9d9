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

protected:
    void wheelEvent(QWheelEvent* event) override;

private:
    QWidget* m_content;
    QVBoxLayout* m_layout;
    int m_wheelRemainder = 0; // high-resolution wheels report parts of a notch
};

} // namespace qx::gui
