#pragma once

#include "eip/ConnectionRule.h"
#include "eip/RulesCheck.h"
#include "gui/common/GridView.h"
#include "gui/common/Retranslating.h"
#include "gui/eip/NetworkAccess.h"

#include <QDialog>
#include <QStringList>

class QLabel;
class QTableView;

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
struct OpenProject;
struct Preferences;
struct Session;

// The connection rules editor: the 10 cyclic EtherNet/IP connections of the project as the rows
// of one grid, the row commands, and on OK the check and the writing of the rules file. It opens
// its own EDS chooser and data segment editor, each for the time it is in use.
class TFEtherNetIP_Master_Access : public Retranslating<QDialog>
{
    Q_OBJECT
public:
    TFEtherNetIP_Master_Access(const Texts& texts, const OpenProject& project, const Preferences& preferences,
                               Session& session, Prompt& prompt, QWidget* parent = nullptr);
    ~TFEtherNetIP_Master_Access() override;

    void Set_Lang() override;

    // FormShow, then the modal loop; a showing whose files cannot be read is abandoned.
    int exec() override;
    // The initial state, the sizes from ParGen.xml and the rules file. Errors reach the caller.
    void FormShow();

    // The table of rules with their configuration descriptions (the EDS import fills a row of it
    // and then calls refreshRow).
    RulesTable& rules() { return m_rules; }
    void refreshRow(int row);
    RulesTableModel* model() const { return m_model; }
    QTableView* grid() const { return m_grid; }
    // The grid row (1..10) the row commands act on.
    int selectedRow() const;
    AreaSizes sizes() const { return m_sizes; }

    void Btn_OKClick();
    void Btn_DelRowClick();
    void Btn_InsRowClick();
    void Btn_CopyRowClick();
    void Btn_PasteRowClick();
    // checkRulesTable: shows the first failure; true when everything passed.
    bool checkRulesTable();

    // How Browse Network, Test Connections and the I/O map's Live view reach the adapters.
    NetworkAccess& network() { return m_network; }
    ConnectionTestPanel* testPanel() const { return m_testPanel; }
    void Btn_BrowseNetworkClick();
    void Btn_TestConnectionsClick();
    // Use of Browse Network: the device's address in the first free row, and where an EDS file
    // describes the device, the connection chosen from it as with Import EDS.
    void useDevice(const qx::cip::ScannedDevice& device);
    // Closing stops a connection test and waits until its connections are closed.
    void done(int result) override;

public slots:
    void Btn_Import_EDSClick();
    void openDataSegmentEditor(int row);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void DblClickCell(int row, int column);
    void headerDblClick(int column);
    bool enterJump(int key);
    void updateTotals();
    void commitEditing();
    // Ctrl+C: the selected cells as tab-separated lines; Ctrl+V: such a block at the current cell.
    void copyCells();
    void pasteCells();

    const Texts& m_texts;
    const OpenProject& m_project;
    const Preferences& m_preferences;
    Session& m_session;
    Prompt& m_prompt;
    RulesTable m_rules;
    AreaSizes m_sizes;
    bool m_doCopy = false; // Do_Copy
    QStringList m_hint;    // Hint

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

    // While a connection test opens connections, the grid and the row commands take no input.
    void setTesting(bool testing);
    NetworkAccess m_network;
    FlatButton* m_browse = nullptr;
    FlatButton* m_test = nullptr;
    ConnectionTestPanel* m_testPanel = nullptr;
};

} // namespace qx::gui
