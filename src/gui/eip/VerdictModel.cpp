#include "gui/eip/VerdictModel.h"

#include "gui/common/ProgramState.h"
#include "gui/common/Style.h"

#include <QPainter>
#include <QPixmap>

#include <algorithm>
#include <array>

namespace qx::gui
{

using qx::cip::Verdict;

VerdictModel::VerdictModel(const Texts& texts, QObject* parent) : QAbstractTableModel(parent), m_texts(texts) {}

int VerdictModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(m_entries.size());
}

int VerdictModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QColor VerdictModel::markColour(Verdict verdict)
{
    switch (verdict) {
    case Verdict::Accepted:
        return {0, 150, 60};
    case Verdict::DoesNotFit:
    case Verdict::Silent:
        return {230, 150, 0};
    case Verdict::NotTested:
        return {128, 128, 128};
    case Verdict::Refused:
    case Verdict::Unreachable:
        break;
    }
    return {210, 30, 30};
}

QIcon VerdictModel::markIcon(Verdict verdict)
{
    QPixmap pm(16, 16);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(markColour(verdict).darker(130));
    p.setBrush(markColour(verdict));
    p.drawEllipse(QRectF(2.5, 2.5, 11, 11));
    return QIcon(pm);
}

QString VerdictModel::verdictWords(const Entry& e) const
{
    switch (e.state) {
    case State::Waiting:
        return m_texts.text(TextId::TestRowWaiting);
    case State::Testing:
        return m_texts.text(TextId::TestRowTesting);
    case State::Done:
        break;
    }
    return qs(qx::cip::verdictText(e.verdict->verdict, m_texts.textTable));
}

QVariant VerdictModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const Entry& e = m_entries[static_cast<size_t>(index.row())];
    const bool done = e.state == State::Done && e.verdict;
    switch (role) {
    case Qt::DisplayRole:
        switch (index.column()) {
        case RowColumn:
            return QString::number(e.row);
        case AddressColumn:
            return qs(e.address);
        case VerdictColumn:
            return verdictWords(e);
        case MessageColumn:
            return done ? qs(e.verdict->message) : QString();
        default:
            return {};
        }
    case Qt::DecorationRole:
        if (index.column() == VerdictColumn && done)
            return markIcon(e.verdict->verdict);
        return {};
    case Qt::ToolTipRole:
        if (done && (index.column() == VerdictColumn || index.column() == MessageColumn)) {
            QString tip = qs(e.verdict->message);
            if (e.changed)
                tip += QLatin1Char('\n') + m_texts.text(TextId::TestDetailsChanged);
            return tip;
        }
        return {};
    case Qt::ForegroundRole:
        if (e.changed || !done)
            return QColor(kGreyText);
        return {};
    case kStaleRole:
        return e.changed;
    default:
        return {};
    }
}

QVariant VerdictModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole)
        return {};
    static constexpr std::array<TextId, ColumnCount> titles = {TextId::TestColumnRow, TextId::TestColumnAddress,
                                                               TextId::TestColumnVerdict, TextId::TestColumnMessage};
    if (section < 0 || section >= ColumnCount)
        return {};
    return m_texts.text(titles[static_cast<size_t>(section)]);
}

void VerdictModel::reset(const std::vector<std::pair<int, std::string>>& rows)
{
    beginResetModel();
    m_entries.clear();
    for (const auto& [row, address] : rows)
        m_entries.push_back({row, address, State::Waiting, std::nullopt, false});
    endResetModel();
}

int VerdictModel::lineOf(int row) const
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if (m_entries[i].row == row)
            return static_cast<int>(i);
    return -1;
}

void VerdictModel::setTesting(int row)
{
    const int line = lineOf(row);
    if (line < 0 || m_entries[static_cast<size_t>(line)].state == State::Done)
        return;
    m_entries[static_cast<size_t>(line)].state = State::Testing;
    emit dataChanged(index(line, 0), index(line, ColumnCount - 1));
}

void VerdictModel::setVerdict(const qx::cip::RowVerdict& verdict)
{
    const int line = lineOf(verdict.row);
    if (line < 0)
        return;
    Entry& e = m_entries[static_cast<size_t>(line)];
    e.state = State::Done;
    e.verdict = verdict;
    emit dataChanged(index(line, 0), index(line, ColumnCount - 1));
}

void VerdictModel::markChanged(int row)
{
    for (size_t i = 0; i < m_entries.size(); ++i)
        if ((row == 0 || m_entries[i].row == row) && m_entries[i].state == State::Done && !m_entries[i].changed) {
            m_entries[i].changed = true;
            emit dataChanged(index(static_cast<int>(i), 0), index(static_cast<int>(i), ColumnCount - 1));
        }
}

void VerdictModel::ruleInserted(int row)
{
    staleWhereHoldersMove(row);
    for (size_t i = m_entries.size(); i-- > 0;) {
        Entry& e = m_entries[i];
        if (e.row < row)
            continue;
        if (e.row + 1 > kRuleCount) {
            beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            endRemoveRows();
            continue;
        }
        renumber(i, e.row + 1);
    }
}

void VerdictModel::ruleDeleted(int row)
{
    staleWhereHoldersMove(row);
    for (size_t i = m_entries.size(); i-- > 0;) {
        Entry& e = m_entries[i];
        if (e.row < row)
            continue;
        if (e.row == row) {
            beginRemoveRows({}, static_cast<int>(i), static_cast<int>(i));
            m_entries.erase(m_entries.begin() + static_cast<std::ptrdiff_t>(i));
            endRemoveRows();
            continue;
        }
        renumber(i, e.row - 1);
    }
}

void VerdictModel::staleWhereHoldersMove(int row)
{
    // A verdict that names the rows holding its connection speaks of their old numbers.
    for (size_t i = 0; i < m_entries.size(); ++i) {
        Entry& e = m_entries[i];
        if (e.changed || !e.verdict)
            continue;
        const std::vector<int>& holders = e.verdict->conflictsWith;
        if (std::any_of(holders.begin(), holders.end(), [row](int h) { return h >= row; })) {
            e.changed = true;
            emit dataChanged(index(static_cast<int>(i), 0), index(static_cast<int>(i), ColumnCount - 1));
        }
    }
}

void VerdictModel::renumber(size_t line, int row)
{
    Entry& e = m_entries[line];
    e.row = row;
    if (e.verdict)
        e.verdict->row = row;
    emit dataChanged(index(static_cast<int>(line), 0), index(static_cast<int>(line), ColumnCount - 1));
}

void VerdictModel::retext()
{
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
    if (!m_entries.empty())
        emit dataChanged(index(0, 0), index(rowCount() - 1, ColumnCount - 1));
}

size_t VerdictModel::doneCount() const
{
    return static_cast<size_t>(
        std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) { return e.state == State::Done; }));
}

size_t VerdictModel::acceptedCount() const
{
    return static_cast<size_t>(std::count_if(m_entries.begin(), m_entries.end(), [](const Entry& e) {
        return e.state == State::Done && e.verdict && e.verdict->verdict == Verdict::Accepted;
    }));
}

} // namespace qx::gui
