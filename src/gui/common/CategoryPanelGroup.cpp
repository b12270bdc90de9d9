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

QSize CategoryPanelGroup::minimumSizeHint() const
{
    const int bar = verticalScrollBar()->sizeHint().width();
    return {m_content->minimumSizeHint().width() + bar, CategoryPanel::kHeaderHeight};
}

QSize CategoryPanelGroup::sizeHint() const
{
    const int bar = verticalScrollBar()->sizeHint().width();
    const QSize content = m_content->sizeHint();
    return {content.width() + bar, content.height()};
}

void CategoryPanelGroup::wheelEvent(QWheelEvent* event)
{
    wheelScroll(event);
}

int CategoryPanelGroup::wheelLineSteps(int& remainder, int angleDelta, int scrollLines)
{
    remainder += angleDelta;
    const int notches = remainder / kNotch;
    remainder -= notches * kNotch;
    if (scrollLines < 1)
        return 0;
    // A positive delta (wheel turned away from the user) scrolls up.
    return -notches * scrollLines;
}

void CategoryPanelGroup::wheelScroll(QWheelEvent* event)
{
    event->accept();
    const int steps = wheelLineSteps(m_wheelRemainder, event->angleDelta().y(), QApplication::wheelScrollLines());
    const auto action = steps < 0 ? QAbstractSlider::SliderSingleStepSub : QAbstractSlider::SliderSingleStepAdd;
    for (int n = 0; n < std::abs(steps); ++n)
        verticalScrollBar()->triggerAction(action);
}

} // namespace qx::gui
