#include "gui/eip/EnumDelegate.h"

#include "gui/eip/DataSegModel.h"

#include <QComboBox>

namespace qx::gui
{

bool EnumDelegate::isEnumCell(const QModelIndex& index) const
{
    const qx::ConfigMember* m = m_model->member(index.row());
    return m && m->Enum && index.column() == DataSegModel::kValueColumn;
}

QWidget* EnumDelegate::createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const
{
    if (!isEnumCell(index))
        return QStyledItemDelegate::createEditor(parent, option, index);
    auto* combo = new QComboBox(parent);
    combo->setObjectName(QStringLiteral("EnumCombo"));
    combo->setEditable(false);
    for (const std::string& s : m_model->member(index.row())->EnumString)
        combo->addItem(QString::fromStdString(s));
    // Each pick goes to the model at once, so column 8 shows the new value right away.
    connect(combo, &QComboBox::activated, this, [this, combo] {
        auto* self = const_cast<EnumDelegate*>(this);
        emit self->commitData(combo);
    });
    return combo;
}

void EnumDelegate::setEditorData(QWidget* editor, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || !isEnumCell(index)) {
        QStyledItemDelegate::setEditorData(editor, index);
        return;
    }
    combo->setCurrentIndex(combo->findText(index.data(Qt::EditRole).toString()));
}

void EnumDelegate::setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const
{
    auto* combo = qobject_cast<QComboBox*>(editor);
    if (!combo || !isEnumCell(index)) {
        QStyledItemDelegate::setModelData(editor, model, index);
        return;
    }
    if (combo->currentIndex() >= 0)
        model->setData(index, combo->currentText(), Qt::EditRole);
}

} // namespace qx::gui
