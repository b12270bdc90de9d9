#include "gui/eip/EdsConnectionsModel.h"

#include "eip/EdsImport.h"
#include "eip/EdsReader.h"

namespace qx::gui
{

void EdsConnectionsModel::reset(const qx::EdsReader* eds)
{
    beginResetModel();
    m_eds = eds;
    endResetModel();
}

void EdsConnectionsModel::setTitles(const QStringList& titles)
{
    m_titles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1);
}

int EdsConnectionsModel::connectionCount() const
{
    return m_eds ? static_cast<int>(m_eds->connectionList.size()) : 0;
}

QString EdsConnectionsModel::cellText(int row, int column) const
{
    if (row < 0 || row >= connectionCount())
        return {};
    const EdsConnection& c = m_eds->connectionList[static_cast<size_t>(row)];
    switch (column) {
    case 0:
        return QStringLiteral("Connection") + QString::number(row + 1);
    case kNameColumn:
        return QString::fromStdString(edsDisplayText(c.ConnName));
    case kHelpColumn:
        return QString::fromStdString(edsDisplayText(c.HelpStr));
    case 3:
        return QString::number(c.InstanceOT);
    case 4:
        return QString::number(c.ConnPointOT);
    case 5:
        return QString::number(c.InstanceTO);
    case 6:
        return QString::number(c.ConnPointTO);
    case 7:
        return QString::fromStdString(headerTextOT(c.DimHeaderOT));
    case 8:
        return QString::fromStdString(headerTextTO(c.DimHeaderTO));
    case kSizeOTColumn:
        return c.DataSizeOT ? QString::number(*c.DataSizeOT) : QString();
    case kSizeTOColumn:
        return c.DataSizeTO ? QString::number(*c.DataSizeTO) : QString();
    default:
        return {};
    }
}

int EdsConnectionsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : std::max(1, connectionCount());
}

int EdsConnectionsModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns;
}

QVariant EdsConnectionsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() >= kColumns)
        return {};
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole || role == Qt::UserRole)
        return cellText(index.row(), index.column());
    if (role == Qt::TextAlignmentRole && index.column() >= kSizeOTColumn)
        return int(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

QVariant EdsConnectionsModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return section < m_titles.size() ? m_titles[section] : QString();
    return {};
}

Qt::ItemFlags EdsConnectionsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

} // namespace qx::gui
