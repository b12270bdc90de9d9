#include "gui/common/TitleBand.h"

#include <algorithm>

#include "gui/common/FlatButton.h"
#include "gui/common/Style.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

namespace qx::gui
{

namespace
{
// The minimum size of a button of the band.
constexpr int kButtonWidth = 110;
constexpr int kButtonHeight = 28;
} // namespace

TitleBand::TitleBand(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("P_Title"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    m_code = new QLabel(this);
    m_code->setObjectName(QStringLiteral("L_SW_Code"));
    m_code->setFont(verdanaPx(32));
    m_desc = new QLabel(this);
    m_desc->setObjectName(QStringLiteral("L_SW_Desc"));
    m_desc->setFont(verdanaPt(8, true));
    for (QLabel* l : {m_code, m_desc}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, kGreyText);
        l->setPalette(p);
    }
    m_row = new QHBoxLayout(this);
    m_row->setContentsMargins(0, 0, 0, 0);
    m_row->setSpacing(0);
    // The code above the description, the two in the middle of the band; right of the code, above
    // the description's end, room for a control of the window.
    m_texts = new QGridLayout;
    m_texts->setContentsMargins(0, 0, 0, 0);
    m_texts->setHorizontalSpacing(16);
    m_texts->setVerticalSpacing(0);
    m_texts->addWidget(m_code, 0, 0);
    m_texts->addWidget(m_desc, 1, 0, 1, 2);
    auto* middle = new QVBoxLayout;
    middle->setContentsMargins(16, 4, 16, 4);
    middle->addStretch();
    middle->addLayout(m_texts);
    middle->addStretch();
    m_row->addLayout(middle);
}

void TitleBand::setCode(const QString& code)
{
    m_code->setText(code);
}

void TitleBand::setDescription(const QString& text)
{
    m_desc->setText(text);
}

void TitleBand::addBesideCode(QWidget* widget)
{
    m_texts->addWidget(widget, 0, 1);
    m_texts->setColumnStretch(1, 1);
}

void TitleBand::addLayout(QLayout* layout, int stretch)
{
    m_row->addLayout(layout, stretch);
}

namespace
{
// A band's size: what its layout asks for, never lower than the band's design height. As a size
// hint rather than a fixed minimum, so that a layout never squeezes the band below its contents.
QSize atLeastHigh(QSize size, int height)
{
    return QSize(size.width(), std::max(size.height(), height));
}
} // namespace

QSize TitleBand::sizeHint() const
{
    return atLeastHigh(QWidget::sizeHint(), kHeight);
}

QSize TitleBand::minimumSizeHint() const
{
    return atLeastHigh(QWidget::minimumSizeHint(), kHeight);
}

QSize ButtonBand::sizeHint() const
{
    return atLeastHigh(QWidget::sizeHint(), kHeight);
}

QSize ButtonBand::minimumSizeHint() const
{
    return atLeastHigh(QWidget::minimumSizeHint(), kHeight);
}

ButtonBand::ButtonBand(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("P_Button"));
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
}

QHBoxLayout* ButtonBand::row()
{
    // Made with the first button of the row: a window may give the band a layout of its own instead.
    if (!m_row) {
        m_row = new QHBoxLayout(this);
        m_row->setContentsMargins(16, 6, 16, 6);
        m_row->setSpacing(8);
    }
    return m_row;
}

FlatButton* ButtonBand::addButton(const QString& objectName, const QString& icon)
{
    auto* b = new FlatButton(objectName, icon, this);
    b->setLeastSize(QSize(kButtonWidth, kButtonHeight));
    row()->addWidget(b);
    return b;
}

void ButtonBand::addStretch()
{
    row()->addStretch();
}

void setUpGridView(QTableView* grid)
{
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(20);
    grid->horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    grid->horizontalHeader()->setHighlightSections(false);
    grid->setWordWrap(false);
}

} // namespace qx::gui
