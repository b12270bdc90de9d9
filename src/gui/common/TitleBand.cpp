#include "gui/common/TitleBand.h"

#include "gui/common/FlatButton.h"
#include "gui/common/Style.h"

#include <QHeaderView>
#include <QTableView>

#include <QLabel>
#include <QPainter>

namespace qx::gui
{

TitleBand::TitleBand(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("P_Title"));
    setFixedHeight(kHeight);
    m_code = new QLabel(this);
    m_code->setObjectName(QStringLiteral("L_SW_Code"));
    m_code->setFont(verdanaPx(32));
    m_code->move(16, 8);
    m_desc = new QLabel(this);
    m_desc->setObjectName(QStringLiteral("L_SW_Desc"));
    m_desc->setFont(verdanaPt(8, true));
    m_desc->move(16, 42);
    for (QLabel* l : {m_code, m_desc}) {
        QPalette p = l->palette();
        p.setColor(QPalette::WindowText, kGreyText);
        l->setPalette(p);
    }
}

void TitleBand::setCode(const QString& code)
{
    m_code->setText(code);
    m_code->adjustSize();
}

void TitleBand::setDescription(const QString& text)
{
    m_desc->setText(text);
    m_desc->adjustSize();
}

ButtonBand::ButtonBand(QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("P_Button"));
    setFixedHeight(kHeight);
}

FlatButton* ButtonBand::addButton(const QString& objectName, const QString& icon, int left, int width)
{
    auto* b = new FlatButton(objectName, icon, this);
    b->setGeometry(left, 6, width, 28);
    return b;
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
