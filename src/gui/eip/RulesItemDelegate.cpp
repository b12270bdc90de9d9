#include "gui/eip/RulesItemDelegate.h"

#include "eip/ConnectionRule.h"
#include "gui/eip/RulesTableModel.h"

#include <QApplication>
#include <QComboBox>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPainter>

namespace qx::gui
{

namespace
{

QStyle* styleOf(const QStyleOptionViewItem& option)
{
    return option.widget ? option.widget->style() : QApplication::style();
}

} // namespace

RulesItemDelegate::RulesItemDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

bool RulesItemDelegate::isHeaderCodeColumn(int column)
{
    return column == AttrDimHeaderTO + 1 || column == AttrDimHeaderOT + 1;
}

QWidget* RulesItemDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
                                         const QModelIndex& index) const
{
    if (!isHeaderCodeColumn(index.column()))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("CB_Dim_Header"));
    combo->setEditable(true);
    combo->setInsertPolicy(QComboBox::NoInsert);
    combo->addItem(QStringLiteral("Default"));
    connect(combo, &QComboBox::currentTextChanged, this,
            [this, combo] { emit const_cast<RulesItemDelegate*>(this)->commitData(combo); });
    return combo;
}

void RulesItemDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return QStyledItemDelegate::setEditorData(editor, index);
    const QString text = index.data(Qt::UserRole).toString();
    if (combo->currentText() == text)
        return; // the model only echoes what is being typed: keep the cursor where it is
    const QSignalBlocker block(combo);
    combo->setEditText(text);
}

void RulesItemDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return QStyledItemDelegate::setModelData(editor, model, index);
    if (index.data(Qt::UserRole).toString() != combo->currentText())
        model->setData(index, combo->currentText(), Qt::EditRole);
}

QRect RulesItemDelegate::checkRect(const QStyleOptionViewItem& option)
{
    QStyleOptionViewItem opt = option;
    opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    const QRect box = styleOf(option)->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, option.widget);
    return QStyle::alignedRect(option.direction, Qt::AlignCenter, box.size(), option.rect);
}

void RulesItemDelegate::paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!RulesTableModel::isCheckColumn(index.column()))
        return QStyledItemDelegate::paint(painter, option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const Qt::CheckState state = opt.checkState;
    // The cell (background, selection, focus) without its box, then the box in the middle.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    opt.text.clear();
    QStyle* style = styleOf(option);
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, option.widget);
    QStyleOptionViewItem box = opt;
    box.rect = checkRect(option);
    box.state &= ~QStyle::State_HasFocus;
    box.state |= state == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, option.widget);
}

bool RulesItemDelegate::editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                                    const QModelIndex& index)
{
    if (!RulesTableModel::isCheckColumn(index.column()))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    const Qt::ItemFlags flags = model->flags(index);
    if (!(flags & Qt::ItemIsUserCheckable) || !(flags & Qt::ItemIsEnabled))
        return false;
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
    case QEvent::MouseButtonRelease: {
        const auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !checkRect(option).contains(mouse->position().toPoint()))
            return false;
        if (event->type() != QEvent::MouseButtonRelease)
            return true; // the release toggles; a double click must not toggle twice
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    const bool checked = index.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked;
    return model->setData(index, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool RulesItemDelegate::eventFilter(QObject* object, QEvent* event)
{
    if (event->type() == QEvent::KeyPress && m_enterJumps) {
        const auto* key = static_cast<QKeyEvent*>(event);
        auto* editor = qobject_cast<QWidget*>(object);
        if (editor && (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier && m_enterJumps()) {
            emit commitData(editor);
            emit closeEditor(editor, QAbstractItemDelegate::NoHint);
            emit enterJump();
            return true;
        }
    }
    return QStyledItemDelegate::eventFilter(object, event);
}

} // namespace qx::gui
