#pragma once

#include "eip/ConnectionRule.h"
#include "eip/DataSegCheck.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <string>
#include <vector>

namespace qx::gui
{

// The data segment editor's grid over the working copy of a configuration description: one
// row per member (one empty row without members), nine columns. Column 4 holds the value text
// the user types (kept as typed until OK checks it); for an enumerated member it holds the
// picked description, and picking one sets the member's Value at once.
class DataSegModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kColumns = 9;
    // After the nine columns: the nested assembly a member comes from (shown only when a member
    // comes from one).
    static constexpr int kGroupColumn = 9;
    // Then the units of the EDS (shown only when a member has some).
    static constexpr int kUnitsColumn = 10;
    static constexpr int kDataTypeColumn = 3;
    static constexpr int kValueColumn = 4;
    static constexpr int kEnumValueColumn = 8;
    static inline const QColor kEditableTint{224, 250, 254};
    // A value OK would refuse, tinted as the connection editor tints a refused cell.
    static inline const QColor kFaultTint{255, 110, 110};

    explicit DataSegModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Fills the grid from tc (which must outlive the model or the next reset). Reals are written
    // with decimalSeparator.
    void reset(qx::ConfigDescription* tc, char decimalSeparator);
    void setTitles(const QStringList& titles);
    // The check's messages: a value that fails is tinted, with the message as its hint.
    void setCheckMessages(qx::DataSegMessages messages);
    // The message of the value of row (member index), empty when it passes.
    QString valueFault(int row) const;

    // The texts of the value column, one per member, for the check.
    std::vector<std::string> valueTexts() const;
    const qx::ConfigMember* member(int row) const;
    bool isEditable(int row, int column) const;
    // True when a member comes from a nested assembly.
    bool hasGroups() const;
    // True when a member has units.
    bool hasUnits() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    QString cellText(int row, int column) const;

    qx::ConfigDescription* m_tc = nullptr;
    char m_separator = '.';
    QStringList m_values; // column 4 as typed or picked
    QStringList m_titles;
    qx::DataSegMessages m_messages;
};

} // namespace qx::gui
