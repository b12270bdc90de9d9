#include "gui/eip/DataSegModel.h"

#include "common/RealText.h"
#include "eip/DataSegCheck.h"

#include <QBrush>

namespace qx::gui
{

void DataSegModel::reset(qx::ConfigDescription* tc, char decimalSeparator)
{
    beginResetModel();
    m_tc = tc;
    m_separator = decimalSeparator;
    m_values.clear();
    if (m_tc) {
        for (const qx::ConfigMember& m : m_tc->ListParamObject) {
            // A real member shows its real value, also when the EDS gives it an enumeration.
            if (m.isReal())
                m_values << QString::fromStdString(formatReal(m.ValueReal, m_separator));
            else if (m.Enum)
                m_values << QString::fromStdString(m.enumDescription());
            else
                m_values << QString::number(m.Value);
        }
    }
    endResetModel();
}

void DataSegModel::setTitles(const QStringList& titles)
{
    m_titles = titles;
    emit headerDataChanged(Qt::Horizontal, 0, kUnitsColumn);
}

void DataSegModel::setCheckMessages(qx::DataSegMessages messages)
{
    m_messages = std::move(messages);
    if (rowCount() > 0)
        emit dataChanged(index(0, kValueColumn), index(rowCount() - 1, kValueColumn));
}

QString DataSegModel::valueFault(int row) const
{
    const qx::ConfigMember* m = member(row);
    if (!m || m->Empty)
        return {};
    const auto failure = qx::checkMemberValue(*m, row + 1, m_values.value(row).toStdString(), m_separator, m_messages);
    return failure ? QString::fromStdString(failure->message) : QString();
}

std::vector<std::string> DataSegModel::valueTexts() const
{
    std::vector<std::string> texts;
    for (const QString& v : m_values)
        texts.push_back(v.toStdString());
    return texts;
}

const qx::ConfigMember* DataSegModel::member(int row) const
{
    if (!m_tc || row < 0 || row >= static_cast<int>(m_tc->ListParamObject.size()))
        return nullptr;
    return &m_tc->ListParamObject[static_cast<size_t>(row)];
}

bool DataSegModel::isEditable(int row, int column) const
{
    const qx::ConfigMember* m = member(row);
    return m && column == kValueColumn && !m->Empty;
}

bool DataSegModel::hasUnits() const
{
    if (!m_tc)
        return false;
    for (const qx::ConfigMember& m : m_tc->ListParamObject)
        if (!m.Units.empty())
            return true;
    return false;
}

bool DataSegModel::hasGroups() const
{
    if (!m_tc)
        return false;
    for (const qx::ConfigMember& m : m_tc->ListParamObject)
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
    return parent.isValid() ? 0 : kUnitsColumn + 1;
}

QString DataSegModel::cellText(int row, int column) const
{
    const qx::ConfigMember* m = member(row);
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
    case kDataTypeColumn:
        return QString::fromStdString(qx::dataTypeName(m->DataType));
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
    case kUnitsColumn:
        return QString::fromStdString(m->Units);
    default:
        return {};
    }
}

QVariant DataSegModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount() || index.column() > kUnitsColumn)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
    case Qt::UserRole:
        return cellText(index.row(), index.column());
    case Qt::ToolTipRole:
        if (index.column() == kValueColumn)
            if (const QString fault = valueFault(index.row()); !fault.isEmpty())
                return fault;
        if (const qx::ConfigMember* m = member(index.row()); m && index.column() == kDataTypeColumn)
            return QStringLiteral("0x") +
                   QString::number(m->DataType, 16).toUpper().rightJustified(2, QLatin1Char('0')) +
                   QStringLiteral(" (") + QString::number(m->DataType) + QLatin1Char(')');
        return {};
    case Qt::BackgroundRole:
        if (index.column() == kValueColumn && !valueFault(index.row()).isEmpty())
            return QBrush(kFaultTint);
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
    qx::ConfigMember& m = m_tc->ListParamObject[static_cast<size_t>(index.row())];
    m_values[index.row()] = text;
    if (m.Enum) {
        // A picked entry sets the value at once; column 8 shows it.
        m.Value = m.valueOfEnumDescription(text.toStdString());
        emit dataChanged(index, this->index(index.row(), kEnumValueColumn));
    } else {
        emit dataChanged(index, index);
    }
    return true;
}

QVariant DataSegModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section > kUnitsColumn)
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
