#pragma once

#include <QAbstractTableModel>
#include <QStringList>

namespace qx
{
class EdsReader;
}

namespace qx::gui
{

// The chooser's grid over the connections of an EDS file: one row per connection, the nine
// columns of the chooser's cell texts (names without their quotes), then the data sizes of the
// two directions in bytes (empty where the file does not say). Without connections it shows one
// empty row, as the grid always has a row under its titles.
class EdsConnectionsModel : public QAbstractTableModel
{
    Q_OBJECT
public:
    static constexpr int kColumns = 11;
    static constexpr int kNameColumn = 1;
    static constexpr int kHelpColumn = 2;
    static constexpr int kSizeOTColumn = 9;
    static constexpr int kSizeTOColumn = 10;

    explicit EdsConnectionsModel(QObject* parent = nullptr) : QAbstractTableModel(parent) {}

    // Shows the connections of eds (which must outlive the model or the next reset).
    void reset(const qx::EdsReader* eds);
    void setTitles(const QStringList& titles);

    // The text of a cell as the import copies it (row = connection index from 0).
    QString cellText(int row, int column) const;
    int connectionCount() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

private:
    const qx::EdsReader* m_eds = nullptr;
    QStringList m_titles;
};

} // namespace qx::gui
