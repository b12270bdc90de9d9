#pragma once

#include "eip/ConnectionRule.h"
#include "eip/RulesCheck.h"
#include "text/CellBlock.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QStringList>

#include <map>
#include <optional>
#include <utility>

namespace qx
{
class TextTable;
}

namespace qx::gui
{

// The connection editor's grid over the core's table of rules: 10 rows, 20 columns (column 0 the
// row number, columns 1..19 the rule's texts). Check-box columns keep "Y"/"N" in the rule; the raw
// text of every cell is under Qt::UserRole. Cells the OK check would refuse are tinted, with the
// check's message as their tooltip, so the user sees a wrong value while typing it.
class RulesTableModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kColumns = RuleAttrCount + 1;
    static inline const QColor kFaultColour{255, 110, 110};

    RulesTableModel(RulesTable& rules, const qx::TextTable& texts, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;

    // Titles of the 20 columns and the title hints of columns 1..19 (hints[k - 1] for column k).
    void setTitles(const QStringList& titles, const QStringList& hints);

    static bool isCheckColumn(int column);
    static int columnWidth(int column);
    static QColor columnColour(int column);

    RulesTable& rules() { return m_rules; }
    // The table's rules as every step reads them (ConnectionRow), read afresh: what the check,
    // the map and the connection test are handed.
    std::vector<qx::ConnectionRow> connectionRows() const;
    // After the rules were changed outside the model: one grid row (1..10), or all of them.
    void refreshRow(int row);
    void refreshAll();

    // The raw texts of the rectangle rows first..last (grid rows 1..10), columns first..last
    // (column 0 is left out): check-box cells give "Y" / "N".
    qx::CellBlock cellBlock(int firstRow, int lastRow, int firstColumn, int lastColumn) const;
    // Writes a block into the grid with its top left cell at (row, column); what falls outside
    // the grid is dropped, column 0 is never written (a block aimed at it starts at column 1).
    // Check-box cells become "Y" for a "Y" in any letter case, else "N". Returns the cells written
    // as (last row, last column), or (0, 0) when nothing was written.
    std::pair<int, int> pasteCellBlock(int row, int column, const qx::CellBlock& block);

    // The message of a refused cell (grid row 1..10, column 1..19), empty when it passes.
    QString faultMessage(int row, int column) const;
    RulesTotals totals() const { return m_totals; }
    // The rule without an address that ends the file before rules with data, if any.
    std::optional<RulesCut> cut() const { return m_cut; }

signals:
    // The tinting or the totals may have changed.
    void checkChanged();

private:
    void recheck();

    RulesTable& m_rules;
    const qx::TextTable& m_texts;
    QStringList m_titles;
    QStringList m_hints;
    std::map<std::pair<int, int>, TextId> m_faults; // (grid row, column) -> entry
    RulesTotals m_totals;
    std::optional<RulesCut> m_cut;
};

} // namespace qx::gui
