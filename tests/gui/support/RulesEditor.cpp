#include "support/RulesEditor.h"

#include "app/Project.h"
#include "gui/common/GridView.h"
#include "gui/common/ProgramState.h"
#include "gui/common/WindowArrangement.h"
#include "gui/eip/ConnectionTestPanel.h"
#include "gui/eip/RulesTableModel.h"
#include "gui/eip/TFEtherNetIP_Master_Access.h"

#include <filesystem>

namespace qx::gui::test
{

std::unique_ptr<TFEtherNetIP_Master_Access> openRulesEditor(ProgramState& state, Prompt& prompt, QWidget* parent)
{
    const char decimalSeparator = state.texts.decimalSeparator;
    // Without a project folder (a main window that has none open) the editor shows an empty one.
    qx::Project project;
    project.paths = state.project.paths;
    if (std::filesystem::is_directory(project.paths.folder))
        project = qx::openProject(project.paths.folder, decimalSeparator);
    const auto save = [paths = project.paths, decimalSeparator](const RulesTable& rules) {
        qx::saveConnectionRules(paths, rules, decimalSeparator);
    };
    auto editor = std::make_unique<TFEtherNetIP_Master_Access>(state.texts, project, save, state.preferences,
                                                               state.session, prompt, parent);
    keepArrangement(*editor, state.session);
    editor->network().programFolder = state.folders.Program_Folder;
    return editor;
}

QTableView* rulesGrid(const TFEtherNetIP_Master_Access& editor)
{
    return editor.findChild<GridView*>(QStringLiteral("ACG"));
}

RulesTableModel* rulesModel(const TFEtherNetIP_Master_Access& editor)
{
    return static_cast<RulesTableModel*>(rulesGrid(editor)->model());
}

RulesTable& editedRules(const TFEtherNetIP_Master_Access& editor)
{
    return rulesModel(editor)->rules();
}

ConnectionTestPanel* testPanel(const TFEtherNetIP_Master_Access& editor)
{
    return editor.findChild<ConnectionTestPanel*>();
}

} // namespace qx::gui::test
