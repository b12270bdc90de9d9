#pragma once

#include <QStyledItemDelegate>

namespace qx::gui
{

class DataSegModel;

// The value column's editor: for an enumerated member a fixed drop-down of its descriptions that
// commits on each pick; for every other cell the default editor.
class EnumDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    EnumDelegate(const DataSegModel* model, QObject* parent = nullptr) : QStyledItemDelegate(parent), m_model(model) {}

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

private:
    bool isEnumCell(const QModelIndex& index) const;
    const DataSegModel* m_model;
};

} // namespace qx::gui
