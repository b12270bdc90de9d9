#include "gui/common/GridView.h"

#include "text/HintText.h"

#include <QApplication>
#include <QHeaderView>
#include <QHelpEvent>
#include <QKeySequence>
#include <QScrollBar>
#include <QShortcut>
#include <QToolTip>

namespace qx::gui
{

namespace
{
// The longest line of a cell's hint, in characters.
constexpr size_t kHintColumns = 100;
} // namespace

GridView::GridView(QWidget* parent) : QTableView(parent)
{
    setWordWrap(false);
    // Shortcuts come before the key reaches a cell editor, whose delegate would take any Tab
    // as "edit the next cell".
    const std::pair<QKeySequence, bool> keys[] = {
        {QKeySequence(Qt::CTRL | Qt::Key_Tab), true},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Backtab), false},
        {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Tab), false},
    };
    for (const auto& [sequence, next] : keys) {
        auto* shortcut = new QShortcut(sequence, this);
        shortcut->setContext(Qt::WidgetWithChildrenShortcut);
        connect(shortcut, &QShortcut::activated, this, [this, next = next] { leaveGrid(next); });
    }
}

void GridView::leaveGrid(bool next)
{
    QWidget* w = this;
    for (int guard = 0; guard < 10000; ++guard) {
        w = next ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == this)
            return;
        if (isAncestorOf(w) || w->window() != window())
            continue;
        if (w->isVisible() && w->isEnabled() && (w->focusPolicy() & Qt::TabFocus) && !w->focusProxy()) {
            w->setFocus(next ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return;
        }
    }
}

void GridView::freezeFirstColumn()
{
    if (m_frozen || !model())
        return;
    // A second view over the grid's left edge that shows only column 0, with the grid's model,
    // selection and row heights, scrolled vertically together with the grid.
    m_frozen = new QTableView(this);
    m_frozen->setObjectName(objectName() + QStringLiteral("_Fixed"));
    m_frozen->setModel(model());
    m_frozen->setSelectionModel(selectionModel());
    m_frozen->setFocusPolicy(Qt::NoFocus);
    m_frozen->setFont(font());
    m_frozen->setWordWrap(false);
    m_frozen->setEditTriggers(NoEditTriggers);
    m_frozen->verticalHeader()->hide();
    m_frozen->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->verticalHeader()->setDefaultSectionSize(verticalHeader()->defaultSectionSize());
    m_frozen->horizontalHeader()->setFont(horizontalHeader()->font());
    m_frozen->horizontalHeader()->setHighlightSections(false);
    m_frozen->horizontalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_frozen->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_frozen->setVerticalScrollMode(ScrollPerPixel);
    m_frozen->setStyleSheet(QStringLiteral("QTableView { border: none; }"));
    for (int c = 1; c < model()->columnCount(); ++c)
        m_frozen->setColumnHidden(c, true);
    m_frozen->setColumnWidth(0, columnWidth(0));
    setHorizontalScrollMode(ScrollPerPixel);
    setVerticalScrollMode(ScrollPerPixel);
    viewport()->stackUnder(m_frozen);

    connect(horizontalHeader(), &QHeaderView::sectionResized, this, [this](int section, int, int size) {
        if (section == 0) {
            m_frozen->setColumnWidth(0, size);
            updateFrozenGeometry();
        }
    });
    connect(verticalHeader(), &QHeaderView::sectionResized, this,
            [this](int section, int, int size) { m_frozen->setRowHeight(section, size); });
    connect(m_frozen->verticalScrollBar(), &QAbstractSlider::valueChanged, verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, m_frozen->verticalScrollBar(),
            &QAbstractSlider::setValue);
    connect(m_frozen, &QAbstractItemView::doubleClicked, this, &QAbstractItemView::doubleClicked);
    m_frozen->show();
    updateFrozenGeometry();
}

void GridView::updateFrozenGeometry()
{
    if (!m_frozen)
        return;
    const int header = horizontalHeader()->isVisible() ? horizontalHeader()->height() : 0;
    m_frozen->horizontalHeader()->setFixedHeight(header);
    m_frozen->setGeometry(frameWidth() + (verticalHeader()->isVisible() ? verticalHeader()->width() : 0), frameWidth(),
                          columnWidth(0), viewport()->height() + header);
}

void GridView::resizeEvent(QResizeEvent* event)
{
    QTableView::resizeEvent(event);
    updateFrozenGeometry();
}

void GridView::updateGeometries()
{
    QTableView::updateGeometries();
    updateFrozenGeometry();
}

void GridView::scrollTo(const QModelIndex& index, ScrollHint hint)
{
    if (!m_frozen) {
        QTableView::scrollTo(index, hint);
        return;
    }
    if (index.column() == 0) {
        // Column 0 is always in view; only the row may need scrolling.
        const QModelIndex neighbour =
            model()->index(index.row(), horizontalHeader()->logicalIndexAt(columnWidth(0) + 1));
        QTableView::scrollTo(neighbour.isValid() ? neighbour : index, hint);
        return;
    }
    QTableView::scrollTo(index, hint);
    // The cell must not end up under the frozen column.
    const int left = visualRect(index).left();
    if (left < columnWidth(0))
        horizontalScrollBar()->setValue(horizontalScrollBar()->value() + left - columnWidth(0));
}

QModelIndex GridView::moveCursor(CursorAction cursorAction, Qt::KeyboardModifiers modifiers)
{
    const QModelIndex current = currentIndex();
    QModelIndex next = QTableView::moveCursor(cursorAction, modifiers);
    if (!m_frozen || !next.isValid() || next.column() != 0 || model()->columnCount() < 2)
        return next;
    int lastColumn = model()->columnCount() - 1;
    while (lastColumn > 1 && isColumnHidden(lastColumn))
        --lastColumn;
    switch (cursorAction) {
    case MovePrevious: {
        // From the first data column back to the end of the row before (from the top to the
        // bottom right).
        int row = current.isValid() ? current.row() - 1 : 0;
        if (row < 0)
            row = model()->rowCount() - 1;
        return model()->index(row, lastColumn);
    }
    case MoveLeft:
        return current.isValid() && current.column() > 0 ? current : model()->index(next.row(), 1);
    default:
        return model()->index(next.row(), 1);
    }
}

bool GridView::edit(const QModelIndex& index, EditTrigger trigger, QEvent* event)
{
    if (m_ownEditor && index.isValid() && trigger != AnyKeyPressed && trigger != EditKeyPressed && m_ownEditor(index))
        return false;
    if (trigger == AnyKeyPressed) {
        // A click on the current cell starts a wait for a possible double click, during which
        // the view drops every key; asking for an edit on "current changed" ends that wait, so
        // the key opens the editor and goes into it.
        QTableView::edit(index, CurrentChanged, nullptr);
    }
    return QTableView::edit(index, trigger, event);
}

bool GridView::isTextCut(const QModelIndex& index) const
{
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty())
        return false;
    QStyleOptionViewItem opt;
    initViewItemOption(&opt);
    opt.rect = visualRect(index);
    opt.features |= QStyleOptionViewItem::HasDisplay;
    opt.text = text;
    if (const QVariant f = index.data(Qt::FontRole); f.isValid())
        opt.font = f.value<QFont>();
    if (index.data(Qt::CheckStateRole).isValid())
        opt.features |= QStyleOptionViewItem::HasCheckIndicator;
    if (index.data(Qt::DecorationRole).isValid())
        opt.features |= QStyleOptionViewItem::HasDecoration;
    const QRect textRect = style()->subElementRect(QStyle::SE_ItemViewItemText, &opt, this);
    // The style keeps this margin on both sides of an item's text.
    const int margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    return QFontMetrics(opt.font).horizontalAdvance(text) > textRect.width() - 2 * margin;
}

bool GridView::viewportEvent(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        const auto* help = static_cast<QHelpEvent*>(event);
        const QModelIndex index = indexAt(help->pos());
        if (index.isValid() && isTextCut(index)) {
            QString tip = index.data(Qt::DisplayRole).toString();
            if (const QString own = index.data(Qt::ToolTipRole).toString(); !own.isEmpty() && own != tip)
                tip += QLatin1Char('\n') + own;
            // A long byte list has no blank to wrap at: it is broken into lines, so that the hint
            // stays on the screen.
            tip = QString::fromStdString(wrapHintText(tip.toStdString(), kHintColumns));
            QToolTip::showText(help->globalPos(), tip, viewport(), visualRect(index));
            return true;
        }
    }
    return QTableView::viewportEvent(event);
}

} // namespace qx::gui
