#include "gui/eip/HeaderCodeDelegate.h"

#include "eip/ConnectionRule.h"

#include <QComboBox>
#include <QLineEdit>

namespace qx::gui {

HeaderCodeDelegate::HeaderCodeDelegate(QObject* parent) : QStyledItemDelegate(parent) {}

bool HeaderCodeDelegate::isHeaderCodeColumn(int column)
{
    return column == Attr_Dim_Header_T_O + 1 || column == Attr_Dim_Header_O_T + 1;
}

QWidget* HeaderCodeDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option,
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
            [this, combo] { emit const_cast<HeaderCodeDelegate*>(this)->commitData(combo); });
    return combo;
}

void HeaderCodeDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return QStyledItemDelegate::setEditorData(editor, index);
    const QString text = index.data(Qt::UserRole).toString();
    if (combo->currentText() == text)
        return;
    const QSignalBlocker block(combo);
    combo->setEditText(text);
}

void HeaderCodeDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo)
        return QStyledItemDelegate::setModelData(editor, model, index);
    if (index.data(Qt::UserRole).toString() != combo->currentText())
        model->setData(index, combo->currentText(), Qt::EditRole);
}

} // namespace qx::gui
