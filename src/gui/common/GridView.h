#pragma once

#include <QTableView>

#include <functional>

namespace qx::gui
{

// The grid view of the table windows. Besides QTableView it
// - lets Ctrl+Tab and Ctrl+Shift+Tab leave the grid (also from an open cell editor), since Tab
//   moves from cell to cell;
// - shows a cell's text up to the cell's end (no word wrap) and elides only what does not fit;
//   a cell whose text is cut shows its whole text as hint, before the model's own hint;
// - opens the editor with a key typed right after a click on the current cell (the view would
//   wait for a possible double click and drop the key meanwhile);
// - can keep column 0 in view at every horizontal scroll position (freezeFirstColumn).
class GridView : public QTableView
{
    Q_OBJECT
public:
    explicit GridView(QWidget* parent = nullptr);

    // Column 0 stays at the left edge while the other columns scroll beneath it, and the cursor
    // keys and Tab never land on it. Call after setModel.
    void freezeFirstColumn();

    // Cells for which the caller opens a window of its own on a double click: the mouse opens
    // no cell editor on them (typing still does).
    void setOwnEditor(std::function<bool(const QModelIndex&)> ownEditor) { m_ownEditor = std::move(ownEditor); }

    // Whether the cell's text is wider than the room the cell gives it.
    bool isTextCut(const QModelIndex& index) const;

    // Moves the focus to the next (or previous) control of the window outside the grid.
    void leaveGrid(bool next);

    void scrollTo(const QModelIndex& index, ScrollHint hint = EnsureVisible) override;

protected:
    QModelIndex moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers) override;
    bool edit(const QModelIndex& index, EditTrigger trigger, QEvent* event) override;
    bool viewportEvent(QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void updateGeometries() override;

private:
    void updateFrozenGeometry();

    QTableView* m_frozen = nullptr;
    std::function<bool(const QModelIndex&)> m_ownEditor;
};

} // namespace qx::gui
