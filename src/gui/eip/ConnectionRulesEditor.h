#pragma once

#include "eip/ConnectionRule.h"
#include "eip/RulesCheck.h"
#include "gui/common/Retranslating.h"
#include "gui/eip/NetworkAccess.h"
#include "project/Project.h"

#include <QDialog>

#include <functional>
#include <optional>

class QLabel;

namespace qx::cip
{
struct ScannedDevice;
}

namespace qx::gui
{

class Prompt;
class TitleBand;
class FlatButton;
class GridView;
class RulesTableModel;
class RulesItemDelegate;
class ConnectionTestPanel;
struct Texts;
struct Preferences;
struct Session;

// The connection rules editor: the 10 cyclic EtherNet/IP connections of a project as the rows
// of one grid, and the row commands. It edits the rules its caller read and checks them on OK,
// where the caller's save function takes them; it opens its own EDS chooser, data segment editor,
// Browse Network and I/O map, each for the time it is in use.
class ConnectionRulesEditor : public Retranslating<QDialog>
{
    Q_OBJECT
public:
    // Saves the rules OK accepted. A failure is thrown (a core error): the editor shows it and
    // stays open with what the user typed.
    using Save = std::function<void(const RulesTable&)>;

    // project: the rules to edit, and the PROFIBUS sizes and modules they are checked against and
    // mapped on, as the project's files held them when the editor was opened.
    ConnectionRulesEditor(const Texts& texts, const qx::Project& project, Save save, const Preferences& preferences,
                          Session& session, Prompt& prompt, QWidget* parent = nullptr);
    ~ConnectionRulesEditor() override;

    void retranslate() override;

    // The modal loop: the rules as saved on OK, nothing when the user cancelled.
    std::optional<RulesTable> run();

    // How Browse Network, Test Connections and the I/O map's Live view reach the adapters.
    NetworkAccess& network() { return m_network; }

    // Closing stops a connection test and waits until its connections are closed.
    void done(int result) override;
    // Cancel, Esc and the close box: with unsaved edits the user is asked first (No keeps the
    // editor open with them).
    void reject() override;
    // Whether the grid differs from the rules as they were opened.
    bool hasUnsavedEdits() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    // Esc while a test runs stops the test; the editor stays.
    void keyPressEvent(QKeyEvent* event) override;
    // The close box asks as Cancel does; a close the program itself asks for (a stop signal)
    // does not wait for an answer.
    void closeEvent(QCloseEvent* event) override;

private slots:
    void acceptIfValid();
    void deleteRow();
    void insertRow();
    void copyRow();
    void pasteRow();
    void importEds();
    void browseNetwork();
    void testConnections();
    void openIoMap();
    void openDataSegmentEditor(int row);
    // Apply Fix of the test's details: the value the device told into the row's cell.
    void applyFix(int row, const QString& attribute, const QString& value);

private:
    // Shows the first failure of the check; true when everything passed.
    bool rulesAreValid();
    // The grid row (1..10) the row commands act on.
    int currentRow() const;
    // The device Browse Network chose: its address in the first free row, and where an EDS file
    // describes it, the connection chosen from it as with Import EDS.
    void useDevice(const qx::cip::ScannedDevice& device);
    void cellDoubleClicked(int row, int column);
    bool enterJump(int key);
    void updateTotals();
    void commitEditing();
    // Ctrl+C: the selected cells as tab-separated lines; Ctrl+V: such a block at the current cell.
    void copyCells();
    void pasteCells();
    // While a connection test opens connections, the grid and the row commands take no input.
    void setTesting(bool testing);
    // The results panel below the grid: the window grows by its height when it comes and gives
    // that height back when it goes, so that the grid keeps its room and the window its size.
    void showTestPanel();
    void hideTestPanel();

    const Texts& m_texts;
    const qx::Project m_project;
    Save m_save;
    const Preferences& m_preferences;
    Session& m_session;
    Prompt& m_prompt;
    RulesTable m_rules;
    const RulesTable m_opened; // the rules as the editor was opened with them
    AreaSizes m_sizes;
    std::optional<RulesTable> m_saved;
    bool m_rowCopied = false;  // Copy Row was used in this showing
    bool m_movingRows = false; // a row command moves rules: the verdicts move with them
    int m_panelRoom = 0;       // the height the window took for the results panel

    TitleBand* m_title = nullptr;
    QLabel* m_totals = nullptr;
    GridView* m_grid = nullptr;
    RulesTableModel* m_model = nullptr;
    RulesItemDelegate* m_delegate = nullptr;
    FlatButton* m_ok = nullptr;
    FlatButton* m_cancel = nullptr;
    FlatButton* m_delRow = nullptr;
    FlatButton* m_insRow = nullptr;
    FlatButton* m_copyRow = nullptr;
    FlatButton* m_pasteRow = nullptr;
    FlatButton* m_importEds = nullptr;
    FlatButton* m_ioMap = nullptr;

    NetworkAccess m_network;
    FlatButton* m_browse = nullptr;
    FlatButton* m_test = nullptr;
    ConnectionTestPanel* m_testPanel = nullptr;
};

} // namespace qx::gui
