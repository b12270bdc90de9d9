#pragma once

#include <QStyledItemDelegate>

namespace qx::gui {

// The editor of the two real-time header code columns: an editable drop-down whose only item is
// "Default"; the user picks it or types a number. Every change is committed at once, so the
// check's tint follows the typing. Other columns get the usual line edit.
class HeaderCodeDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit HeaderCodeDelegate(QObject* parent = nullptr);
    static bool isHeaderCodeColumn(int column);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;
};

} // namespace qx::gui
