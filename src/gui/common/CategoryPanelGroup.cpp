#include "gui/common/CategoryPanelGroup.h"

#include "gui/common/CategoryPanel.h"
#include "gui/common/Style.h"

#include <QApplication>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

namespace qx::gui
{

namespace
{
constexpr int kNotch = 120; // QWheelEvent's angle delta of one wheel notch
}

CategoryPanelGroup::CategoryPanelGroup(const QString& objectName, QWidget* parent) : QScrollArea(parent)
{
    setObjectName(objectName);
    setFrameShape(QFrame::NoFrame);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    verticalScrollBar()->setTracking(true); // the content follows the thumb while it is dragged
    m_content = new QWidget;
    m_content->setObjectName(objectName + QStringLiteral("_Content"));
    QPalette pal = m_content->palette();
    pal.setColor(QPalette::Window, kBackground);
    m_content->setPalette(pal);
    m_content->setAutoFillBackground(true);
    m_layout = new QVBoxLayout(m_content);
    m_layout->setContentsMargins(0, 0, 0, 0);
    m_layout->setSpacing(0);
    m_layout->addStretch(1);
    setWidget(m_content);
}

void CategoryPanelGroup::addPanel(CategoryPanel* panel)
{
    m_layout->insertWidget(m_layout->count() - 1, panel);
}

void CategoryPanelGroup::wheelEvent(QWheelEvent* event)
{
    event->accept();
    m_wheelRemainder += event->angleDelta().y();
    const int notches = m_wheelRemainder / kNotch;
    m_wheelRemainder -= notches * kNotch;
    const int lines = QApplication::wheelScrollLines();
    if (notches == 0 || lines < 1)
        return;
    const auto action = notches > 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    for (int n = 0; n < std::abs(notches) * lines; ++n)
        verticalScrollBar()->triggerAction(action);
}

} // namespace qx::gui
