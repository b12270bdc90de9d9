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
class EdsConnectionChooser : public Retranslating<QDialog>
{
    Q_OBJECT
public:
    EdsConnectionChooser(const Texts& texts, Prompt& prompt, QWidget* parent = nullptr);
    ~EdsConnectionChooser() override;

    void retranslate() override;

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

    // How a showing reads the file (a reading of the file itself unless set; tests slow it down
    // to see the busy indication).
    using ReadFunction = std::function<void(qx::EdsReader&, const std::string&)>;
    void setReadFunction(ReadFunction read) { m_read = std::move(read); }

    // Closing forgets a reading still running.
    void done(int result) override;

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    // A file without a connection to offer: says so once the window is on the screen, and closes.
    void reportNoConnection();

private:
    struct ReadJob;
    void fitColumns();
    // Every showing reads the file anew, off the window's thread.
    void startReading();
    // The connections read, the first one chosen.
    void showConnections();
    // The connection of the selected row (index into connectionList), -1 when none is selected.
    int selectedConnection() const;
    // Takes the reading over once it is done: the grid, the message of a file that cannot be read.
    void finishReading();
    void setBusy(bool busy);

    const Texts& m_texts;  // the texts and the number format
    std::string m_edsFile; // the file the showing reads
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
