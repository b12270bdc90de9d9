#pragma once

#include <QStyledItemDelegate>

#include <functional>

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

    // Asked on Enter in an open cell editor: true when Enter jumps to the next cell. The editor
    // is then committed and closed here and enterJump() is emitted, so that one Enter moves
    // exactly one cell (the view's own Enter handling would close the editor a second time).
    void setEnterJumps(std::function<bool()> enterJumps) { m_enterJumps = std::move(enterJumps); }

signals:
    void enterJump();

protected:
    bool editorEvent(QEvent* event, QAbstractItemModel* model, const QStyleOptionViewItem& option,
                     const QModelIndex& index) override;
    bool eventFilter(QObject* object, QEvent* event) override;

private:
    std::function<bool()> m_enterJumps;
};

} // namespace qx::gui
