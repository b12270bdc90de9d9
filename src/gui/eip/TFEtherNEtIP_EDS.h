#pragma once

#include "eip/EdsReader.h"
#include "gui/common/Retranslating.h"

#include <QDialog>

#include <functional>
#include <memory>
#include <optional>
#include <string>

class QLabel;
class QProgressBar;
class QTableView;
class QTimer;

namespace qx::gui
{

class Prompt;
class TitleBand;
class FlatButton;
class EdsConnectionsModel;
struct Texts;

// The EDS connection chooser: lists the connections an adapter's EDS file offers and lets the
// user pick the one the connection rules editor imports.
class TFEtherNEtIP_EDS : public Retranslating<QDialog>
{
    Q_OBJECT
public:
    TFEtherNEtIP_EDS(const Texts& texts, Prompt& prompt, QWidget* parent = nullptr);
    ~TFEtherNEtIP_EDS() override;

    void Set_Lang() override;

    // What the user chose on OK: the reading of the file and the connection of the selected row
    // (index into connectionList, -1 when none was selected).
    struct Choice
    {
        qx::EdsReader eds;
        int connection = -1;
    };
    // Shows the connections of edsFile; the choice on OK, nothing when the user cancelled or the
    // file could not be read.
    std::optional<Choice> run(const std::string& edsFile);

    // The reading of the last showing: identity, connectionList and the path buffer.
    const qx::EdsReader& eds() const { return m_eds; }
    // The connection of the selected row (index into connectionList), -1 when none is selected.
    int selectedConnection() const;
    // A cell text of the grid as shown (row = connection index from 0).
    QString cellText(int row, int column) const;

    void ShowDatainGrid();
    void TCloseTimer();

    // How a showing reads the file (tests slow it down to see the busy indication).
    using ReadFunction = std::function<void(qx::EdsReader&, const std::string&)>;
    void setReadFunction(ReadFunction read) { m_read = std::move(read); }
    // True while a reading that takes long is still running (the busy indication shows).
    bool isReading() const { return m_job != nullptr; }

    // Closing forgets a reading still running.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private:
    struct ReadJob;
    void fitColumns();
    void FormShow();
    // Takes the reading over once it is done: the grid, the message of a file that cannot be read.
    void finishReading();
    void setBusy(bool busy);

    const Texts& m_state;     // the texts and the number format
    std::string EDS_FileName; // the file the showing reads
    Prompt& m_prompt;
    qx::EdsReader m_eds;
    TitleBand* m_title;
    QTableView* m_grid;
    EdsConnectionsModel* m_model;
    FlatButton* m_ok;
    FlatButton* m_cancel;
    QTimer* m_close;
    // Reading runs off the window's thread; a file that takes longer than a moment (a slow
    // network folder) shows the busy indication while the window keeps painting.
    ReadFunction m_read;
    std::shared_ptr<ReadJob> m_job;
    QWidget* m_busy;
    QLabel* m_busyText;
    QProgressBar* m_busyBar;
};

} // namespace qx::gui
