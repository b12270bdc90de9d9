#include "gui/eip/DataSegModel.h"

#include "common/RealText.h"

#include <QBrush>

namespace qx::gui
{

void DataSegModel::reset(qx::TTargetConfig* tc, char decimalSeparator)
{
    beginResetModel();
    m_tc = tc;
    m_separator = decimalSeparator;
    m_values.clear();
    if (m_tc) {
        for (const qx::TTC_ParamObj& m : m_tc->ListParamObject) {
            // A real member shows its real value, also when the EDS gives it an enumeration.
            if (m.isReal())
                m_values << QString::fromStdString(formatReal(m.ValueReal, m_separator));
            else if (m.Enum)
                m_values << QString::fromStdString(m.GetEnumString());
            else
                m_values << QString::number(m.Value);
        }
    }
    endResetModel();
}

void DataSegModel::setTitles(const QStringList& titles)
{
    m_titles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, kGroupColumn);
}

std::vector<std::string> DataSegModel::valueTexts() const
{
    std::vector<std::string> texts;
    for (const QString& v : m_values)
        texts.push_back(v.toStdString());
    return texts;
}

const qx::TTC_ParamObj* DataSegModel::member(int row) const
{
    if (!m_tc || row < 0 || row >= static_cast<int>(m_tc->ListParamObject.size()))
        return nullptr;
    return &m_tc->ListParamObject[static_cast<size_t>(row)];
}

bool DataSegModel::isEditable(int row, int column) const
{
    const qx::TTC_ParamObj* m = member(row);
    return m && column == kValueColumn && !m->Empty;
}

bool DataSegModel::hasGroups() const
{
    if (!m_tc)
        return false;
    for (const qx::TTC_ParamObj& m : m_tc->ListParamObject)
        if (!m.Group.empty())
            return true;
    return false;
}

int DataSegModel::rowCount(const QModelIndex& parent) const
{
    if (parent.isValid())
        return 0;
    return std::max(1, m_tc ? static_cast<int>(m_tc->ListParamObject.size()) : 0);
}

int DataSegModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : kColumns + 1;
}

QString DataSegModel::cellText(int row, int column) const
{
    const qx::TTC_ParamObj* m = member(row);
    if (!m)
        return {};
    const bool real = m->isReal();
    auto realText = [&](double v) { return QString::fromStdString(formatReal(v, m_separator)); };
    switch (column) {
    case 0:
        return QString::number(row + 1);
    case 1:
        return QString::fromStdString(m->Name);
    case 2:
        return QString::number(m->DataSizeByte);
    case 3:
        return QString::number(m->DataType);
    case 4:
        return m_values.value(row);
    case 5:
        return real ? realText(m->DefaultReal) : QString::number(m->Default);
    case 6:
        return real ? realText(m->MinReal) : QString::number(m->Min);
    case 7:
        return real ? realText(m->MaxReal) : QString::number(m->Max);
    case 8:
        return m->Enum ? QString::number(m->Value) : QString();
    case kGroupColumn:
        return QString::fromStdString(m->Group);
    default:
        return {};
    }
}

QVariant DataSegModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() > kGroupColumn)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::UserRole:
        return cellText(index.row(), index.column());
    case Qt::BackgroundRole:
        if (isEditable(index.row(), index.column()))
            return QBrush(kEditableTint);
        if (index.column() == 0)
            return QBrush(QColor(240, 240, 240)); // the fixed column
        return {};
    default:
        return {};
    }
}

bool DataSegModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    if (role != Qt::EditRole || !index.isValid() || !isEditable(index.row(), index.column()))
        return false;
    const QString text = value.toString();
    qx::TTC_ParamObj& m = m_tc->ListParamObject[static_cast<size_t>(index.row())];
    m_values[index.row()] = text;
    if (m.Enum) {
        // A picked entry sets the value at once; column 8 shows it.
        m.Value = m.SetValueFromEnum(text.toStdString());
        emit dataChanged(index, this->index(index.row(), kEnumValueColumn));
    } else {
        emit dataChanged(index, index);
    }
    return true;
}

QVariant DataSegModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section > kGroupColumn)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole || role == Qt::ToolTipRole)
        return section < m_titles.size() ? m_titles[section] : QString();
    return {};
}

Qt::ItemFlags DataSegModel::flags(const QModelIndex& index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    if (isEditable(index.row(), index.column()))
        f |= Qt::ItemIsEditable;
    return f;
}

} // namespace qx::gui
