#pragma once

#include "cip/Verify.h"
#include "eip/ConnectionRule.h"

#include <QAbstractTableModel>
#include <QColor>
#include <QIcon>

#include <optional>
#include <string>
#include <vector>

namespace qx::gui
{

struct Texts;

// The rows of a connection test, one line each: the row's number and address, its verdict with a
// green, amber or red mark, and the message in words (the whole message is the hint). A row that
// is still waiting or being tried says so; a row changed in the grid after its test is greyed.
class VerdictModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    enum Column { RowColumn, AddressColumn, VerdictColumn, MessageColumn, ColumnCount };
    enum class State { Waiting, Testing, Done };
    // true for a verdict that no longer speaks of its row (the row changed after its test).
    static constexpr int kStaleRole = Qt::UserRole + 1;

    struct Entry
    {
        int row = 0;
        std::string address;
        State state = State::Waiting;
        std::optional<qx::cip::RowVerdict> verdict;
        bool changed = false; // the row was changed after its test
    };

    explicit VerdictModel(const Texts& texts, QObject* parent = nullptr);

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // A new test of these rows (the row numbers and addresses of the table), all waiting.
    void reset(const std::vector<std::pair<int, std::string>>& rows);
    void setTesting(int row);
    void setVerdict(const qx::cip::RowVerdict& verdict);
    // The rows of the grid that changed since their test (0: every row).
    void markChanged(int row);
    // A rule was inserted before grid row `row` or the rule of that row deleted: the verdicts of
    // the rules that moved follow them to their new row numbers (a verdict pushed past the last
    // row goes, as its rule does; the deleted rule's verdict goes with it). A verdict that names
    // rows that moved is stale.
    void ruleInserted(int row);
    void ruleDeleted(int row);
    // The texts of a new language.
    void retext();

    const std::vector<Entry>& entries() const { return m_entries; }
    // The line of a grid row, -1 when it was not tested.
    int lineOf(int row) const;
    size_t doneCount() const;
    size_t acceptedCount() const;

    static QColor markColour(qx::cip::Verdict verdict);
    static QIcon markIcon(qx::cip::Verdict verdict);

private:
    QString verdictWords(const Entry& e) const;
    void renumber(size_t line, int row);
    // Marks stale the verdicts that name a holder at `row` or below: those rows move.
    void staleWhereHoldersMove(int row);

    const Texts& m_texts;
    std::vector<Entry> m_entries;
};

} // namespace qx::gui
