#pragma once

#include "eip/ConnectionRule.h"
#include "map/IoMap.h"

#include <QTableView>
#include <QWidget>

#include <memory>

namespace qx::gui
{
class Prompt;
class ConnectionRulesEditor;
class RulesTableModel;

class ConnectionTestPanel;
class IoAreaBar;
class IoMapWindow;
struct ProgramState;
} // namespace qx::gui

namespace qx::gui::test
{

// The rules editor over the open project of state, as the main window opens it: the project read
// from its files as they are now (errors fail the test; without a folder, an empty project), OK saving the rules
// through the project model, Browse Network looking in the program folder, arranged as the user left the last one.
std::unique_ptr<ConnectionRulesEditor> openRulesEditor(ProgramState& state, Prompt& prompt, QWidget* parent = nullptr);

// The parts of an editor its tests look into: the grid (ACG), its model with the table of rules
// and their descriptions, and the results of Test Connections.
QTableView* rulesGrid(const ConnectionRulesEditor& editor);
RulesTableModel* rulesModel(const ConnectionRulesEditor& editor);
RulesTable& editedRules(const ConnectionRulesEditor& editor);
ConnectionTestPanel* testPanel(const ConnectionRulesEditor& editor);

// Types text into a cell of the editor's grid (row 1..10) as the user does: the cell made
// current, F2 opens its editor, the text replaces what stood there, Return commits it. True when
// the editor closed and the cell holds the text.
bool typeInto(ConnectionRulesEditor& editor, int row, int column, const QString& text);

// Ticks or clears a check-box cell of the editor's grid (row 1..10) as the user does: the cell
// made current and Space pressed when it is not as wanted. True when it is as wanted then.
bool tick(ConnectionRulesEditor& editor, int row, int column, bool ticked);

// Opens the editor's I/O map with its button, as the user does; the map the editor holds then.
IoMapWindow* openIoMap(ConnectionRulesEditor& editor);

// The I/O map's bar of one direction (Bar_ToMaster, Bar_FromMaster).
IoAreaBar* areaBar(const IoMapWindow* map, IoDirection direction);
// The words the map shows below the bars for a byte chosen in a bar, as the arrow keys choose it.
QString byteWords(const IoMapWindow* map, IoDirection direction, int64_t byte);

} // namespace qx::gui::test
