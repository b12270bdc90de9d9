/*
 * Opens the connection rules editor over a project and works its grid and I/O map with key presses
 * and mouse clicks, as a user would. openRulesEditor() reads the project from disk and hands the
 * editor a function that saves the rules back; the finders then reach the grid, its model and its
 * table through the editor. typeInto() and tick() count rows from 1 and return false when the cell
 * does not end up as asked.
 */
#include "support/RulesEditor.h"

#include "gui/common/GridView.h"
#include "gui/common/ProgramState.h"
#include "gui/common/WindowArrangement.h"
#include "gui/eip/ConnectionRulesEditor.h"
#include "gui/eip/ConnectionTestPanel.h"
#include "gui/eip/IoAreaBar.h"
#include "gui/eip/IoMapWindow.h"
#include "gui/eip/RulesTableModel.h"
#include "project/Project.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTest>
#include <QToolButton>

#include <filesystem>

namespace qx::gui::test
{

std::unique_ptr<ConnectionRulesEditor> openRulesEditor(ProgramState& state, Prompt& prompt, QWidget* parent)
{
    const char decimalSeparator = state.texts.decimalSeparator;
    // Without a project folder (a main window that has none open) the editor shows an empty one.
    qx::Project project;
    // Set first, so that the paths hold even when the folder does not exist and no project is
    // read.
    project.paths = state.project.paths;
    if (std::filesystem::is_directory(project.paths.folder))
        project = qx::openProject(project.paths.folder, decimalSeparator);
    // Captures copies, because project is local to this function while the editor may save long
    // after it has returned.
    const auto save = [paths = project.paths, decimalSeparator](const RulesTable& rules) {
        qx::saveConnectionRules(paths, rules, decimalSeparator);
    };
    auto editor = std::make_unique<ConnectionRulesEditor>(state.texts, project, save, state.preferences, state.session,
                                                          prompt, parent);
    keepArrangement(*editor, state.session);
    editor->network().programFolder = state.folders.layout.folder;
    return editor;
}

QTableView* rulesGrid(const ConnectionRulesEditor& editor)
{
    return editor.findChild<GridView*>(QStringLiteral("ACG"));
}

RulesTableModel* rulesModel(const ConnectionRulesEditor& editor)
{
    // The cast is unchecked: it relies on the grid showing the RulesTableModel directly, with no
    // proxy model between them.
    return static_cast<RulesTableModel*>(rulesGrid(editor)->model());
}

RulesTable& editedRules(const ConnectionRulesEditor& editor)
{
    return rulesModel(editor)->rules();
}

ConnectionTestPanel* testPanel(const ConnectionRulesEditor& editor)
{
    return editor.findChild<ConnectionTestPanel*>();
}

bool typeInto(ConnectionRulesEditor& editor, int row, int column, const QString& text)
{
    QTableView* grid = rulesGrid(editor);
    const QModelIndex cell = grid->model()->index(row - 1, column);
    // The cell editor open in the grid, if any (a drop-down's text field for a drop-down).
    const auto openEditor = [grid]() -> QWidget* {
        // Direct children only, so a drop-down is met as the combo box itself and not as its inner
        // line edit.
        for (QWidget* w : grid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
            if (!w->isVisible())
                continue;
            if (auto* combo = qobject_cast<QComboBox*>(w); combo && combo->lineEdit())
                return combo->lineEdit();
            return w;
        }
        return nullptr;
    };
    editor.activateWindow();
    grid->setFocus();
    grid->setCurrentIndex(cell);
    QTest::keyClick(grid, Qt::Key_F2);
    QWidget* cellEditor = openEditor();
    if (!cellEditor)
        return false;
    // Selects the old text so that typing replaces it. An empty text would press no key at all,
    // hence the Delete below.
    QTest::keyClick(cellEditor, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(cellEditor, Qt::Key_Delete);
    else
        QTest::keyClicks(cellEditor, text);
    // Return commits the text. The cell must then hold exactly what was typed: a model that stored
    // 7 for a typed 07 would give false.
    QTest::keyClick(cellEditor, Qt::Key_Return);
    // The editor closes once the event loop has passed.
    return QTest::qWaitFor([&] { return openEditor() == nullptr; }, 2000) && cell.data(Qt::UserRole).toString() == text;
}

bool tick(ConnectionRulesEditor& editor, int row, int column, bool ticked)
{
    QTableView* grid = rulesGrid(editor);
    const QModelIndex cell = grid->model()->index(row - 1, column);
    const auto isTicked = [&cell] { return cell.data(Qt::CheckStateRole).value<Qt::CheckState>() == Qt::Checked; };
    grid->setFocus();
    grid->setCurrentIndex(cell);
    // Space toggles the box, so it is pressed only when the state differs; the result is then read
    // back from the model.
    if (isTicked() != ticked)
        QTest::keyClick(grid, Qt::Key_Space);
    return isTicked() == ticked;
}

IoMapWindow* openIoMap(ConnectionRulesEditor& editor)
{
    QTest::mouseClick(editor.findChild<QToolButton*>(QStringLiteral("Btn_IoMap")), Qt::LeftButton);
    return editor.findChild<IoMapWindow*>();
}

IoAreaBar* areaBar(const IoMapWindow* map, IoDirection direction)
{
    return map->findChild<IoAreaBar*>(direction == IoDirection::ToMaster ? QStringLiteral("Bar_ToMaster")
                                                                         : QStringLiteral("Bar_FromMaster"));
}

QString byteWords(const IoMapWindow* map, IoDirection direction, int64_t byte)
{
    // One label serves both directions, so the byte has to be set before the label is read. The
    // call thus moves the bar's current byte.
    areaBar(map, direction)->setCurrentByte(byte);
    return map->findChild<QLabel*>(QStringLiteral("L_ByteInfo"))->text();
}

} // namespace qx::gui::test
