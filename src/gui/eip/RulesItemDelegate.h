#pragma once

#include <QStyledItemDelegate>

namespace qx::gui
{

// The cell editors of the connection grid. The two real-time header code columns get an editable
// drop-down whose only item is "Default" (the user picks it or types a number); every change is
// committed at once, so the check's tint follows the typing. Check-box columns show their box
// centred in the cell and toggle it on a click on the box or the space key. Other columns get
// the usual line edit.
class RulesItemDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    explicit RulesItemDelegate(QObject* parent = nullptr);
    static bool isHeaderCodeColumn(int column);

    QWidget* createEditor(QWidget* parent, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    void setEditorData(QWidget* editor, const QModelIndex& index) const override;
    void setModelData(QWidget* editor, QAbstractItemModel* model, const QModelIndex& index) const override;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    // Where the centred box of a check-box cell is drawn.
    static QRect checkRect(const QStyleOptionViewItem& option);

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
};

} // namespace qx::gui
