#include "gui/eip/RulesTableModel.h"

#include "common/Strings.h"
#include "eip/RulesTableOps.h"
#include "text/TextTable.h"

#include <algorithm>
#include <array>
#include <utility>

namespace qx::gui
{

namespace
{

struct ColumnLook
{
    int width;
    QColor colour;
};

const std::array<ColumnLook, RulesTableModel::kColumns>& looks()
{
    static const std::array<ColumnLook, RulesTableModel::kColumns> l = {{
        {40, {255, 216, 176}},  {50, {255, 216, 176}},  {110, {224, 250, 254}}, {70, {255, 255, 168}},
        {70, {255, 255, 168}},  {85, {252, 214, 244}},  {85, {252, 214, 244}},  {70, {168, 255, 168}},
        {90, {213, 213, 255}},  {105, {213, 213, 255}}, {95, {213, 213, 255}},  {105, {213, 213, 255}},
        {110, {145, 222, 255}}, {110, {145, 222, 255}}, {45, {255, 231, 206}},  {100, {255, 231, 206}},
        {45, {165, 254, 236}},  {100, {165, 254, 236}}, {80, {255, 255, 204}},  {95, {255, 255, 255}},
    }};
    return l;
}

} // namespace

RulesTableModel::RulesTableModel(RulesTable& rules, const qx::TextTable& texts, QObject* parent)
    : QAbstractTableModel(parent), m_rules(rules), m_texts(texts)
{
    recheck();
}

int RulesTableModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kRuleCount;
}

int RulesTableModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

bool RulesTableModel::isCheckColumn(int column)
{
    return column > 0 && column < kColumns && rulesColumnEditors()[static_cast<size_t>(column)] == CellEditor::CheckBox;
}

int RulesTableModel::columnWidth(int column)
{
    return looks().at(static_cast<size_t>(column)).width;
}

QColor RulesTableModel::columnColour(int column)
{
    return looks().at(static_cast<size_t>(column)).colour;
}

QString RulesTableModel::faultMessage(int row, int column) const
{
    const auto it = m_faults.find({row, column});
    if (it == m_faults.end()) {
        if (m_cut && m_cut->row == row && column == AttrIpAddress + 1)
            return QString::fromStdString(rulesCutMessage(*m_cut, m_texts));
        return {};
    }
    return QString::fromStdString(rulesFailureMessage(RulesFailure{it->second, row, std::nullopt}, m_texts));
}

QVariant RulesTableModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || !checkIndex(index))
        return {};
    const int row = index.row() + 1;
    const int column = index.column();
    const std::string* text =
        column > 0 ? &m_rules[static_cast<size_t>(index.row())].texts[static_cast<size_t>(column - 1)] : nullptr;
    switch (role) {
    case Qt::DisplayRole:
        if (column == 0)
            return QString::number(row);
        if (isCheckColumn(column))
            return {}; // the box shows the state
        return QString::fromStdString(*text);
    case Qt::EditRole:
        if (column == 0)
            return QString::number(row);
        return QString::fromStdString(*text);
    case Qt::UserRole:
        return column == 0 ? QString::number(row) : QString::fromStdString(*text);
    case Qt::CheckStateRole:
        if (!isCheckColumn(column))
            return {};
        return upperAscii(*text) == "Y" ? Qt::Checked : Qt::Unchecked;
    case Qt::TextAlignmentRole:
        if (column == 0 || isCheckColumn(column))
            return int(Qt::AlignCenter);
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    case Qt::BackgroundRole:
        if (m_faults.count({row, column}) || (m_cut && m_cut->row == row && column == AttrIpAddress + 1))
            return kFaultColour;
        return columnColour(column);
    case Qt::ToolTipRole: {
        const QString fault = faultMessage(row, column);
        if (!fault.isEmpty())
            return fault;
        // An imported key or data segment that stays home because its box is not ticked: said on
        // the row's number, on the box and on the cell.
        QStringList notes;
        for (TextId note : rulesNotSentNotes(m_rules[static_cast<size_t>(index.row())])) {
            const int cell = note == TextId::RulesKeyNotSent ? AttrElectronicKey + 1 : AttrDataSegment + 1;
            if (column == 0 || column == cell || column == cell - 1)
                notes << QString::fromStdString(m_texts.text(note));
        }
        if (!notes.isEmpty())
            return notes.join(QLatin1Char('\n'));
        return {};
    }
    default:
        return {};
    }
}

bool RulesTableModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (!index.isValid() || !checkIndex(index) || index.column() == 0)
        return false;
    std::string& text = m_rules[static_cast<size_t>(index.row())].texts[static_cast<size_t>(index.column() - 1)];
    if (role == Qt::CheckStateRole) {
        if (!isCheckColumn(index.column()))
            return false;
        text.assign(1, value.value<Qt::CheckState>() == Qt::Checked ? 'Y' : 'N');
    } else if (role == Qt::EditRole || role == Qt::UserRole) {
        text = value.toString().toStdString();
    } else {
        return false;
    }
    emit dataChanged(index, index);
    recheck();
    return true;
}

Qt::ItemFlags RulesTableModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || !checkIndex(index))
        return Qt::NoItemFlags;
    if (index.column() == 0)
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isCheckColumn(index.column()))
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsUserCheckable;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
}

QVariant RulesTableModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Vertical) {
        if (role == Qt::DisplayRole && section >= 0 && section < kRuleCount)
            return QString::number(section + 1);
        return {};
    }
    if (section < 0 || section >= kColumns)
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return section < m_titles.size() ? m_titles[section] : QString();
    case Qt::ToolTipRole:
        // GridHint: the title of column k > 0 shows Hint entry k - 1.
        if (section > 0 && section - 1 < m_hints.size())
            return m_hints[section - 1];
        return {};
    case Qt::BackgroundRole:
        return columnColour(section);
    default:
        return {};
    }
}

void RulesTableModel::setTitles(const QStringList& titles, const QStringList& hints)
{
    m_titles = titles;
    m_hints = hints;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

qx::CellBlock RulesTableModel::cellBlock(int firstRow, int lastRow, int firstColumn, int lastColumn) const
{
    return copyRuleCells(m_rules, firstRow, lastRow, firstColumn, lastColumn);
}

std::pair<int, int> RulesTableModel::pasteCellBlock(int row, int column, const qx::CellBlock& block)
{
    const auto last = pasteRuleCells(m_rules, row, column, block);
    if (last.first > 0) {
        emit dataChanged(index(row - 1, std::max(column, 1)), index(last.first - 1, last.second));
        recheck();
    }
    return last;
}

void RulesTableModel::refreshRow(int row)
{
    if (row < 1 || row > kRuleCount)
        return;
    emit dataChanged(index(row - 1, 0), index(row - 1, kColumns - 1));
    recheck();
}

void RulesTableModel::refreshAll()
{
    emit dataChanged(index(0, 0), index(kRuleCount - 1, kColumns - 1));
    recheck();
}

std::vector<qx::ConnectionRow> RulesTableModel::connectionRows() const
{
    return readConnectionRows(m_rules);
}

void RulesTableModel::recheck()
{
    // The rows are read once for the tint and the totals.
    const std::vector<qx::ConnectionRow> rows = connectionRows();
    std::map<std::pair<int, int>, TextId> faults;
    for (const auto& f : rulesCellFaults(rows))
        faults[{f.row, f.column}] = f.entry;
    const RulesTotals totals = rulesTotals(rows);
    const std::optional<RulesCut> cut = rulesCut(m_rules);
    if (faults == m_faults && totals == m_totals && cut == m_cut)
        return;
    const std::optional<RulesCut> oldCut = std::exchange(m_cut, cut);
    for (const std::optional<RulesCut>& c : {oldCut, cut}) {
        if (c) {
            const QModelIndex i = index(c->row - 1, AttrIpAddress + 1);
            emit dataChanged(i, i, {Qt::BackgroundRole, Qt::ToolTipRole});
        }
    }
    // Cells whose tint comes or goes: the union of the old and the new faults.
    std::map<std::pair<int, int>, TextId> touched = m_faults;
    touched.insert(faults.begin(), faults.end());
    m_faults = std::move(faults);
    m_totals = totals;
    for (const auto& [cell, entry] : touched) {
        const QModelIndex i = index(cell.first - 1, cell.second);
        emit dataChanged(i, i, {Qt::BackgroundRole, Qt::ToolTipRole});
    }
    emit checkChanged();
}

} // namespace qx::gui
