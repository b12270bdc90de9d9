#include "gui/common/WindowArrangement.h"

#include "gui/common/CategoryPanel.h"
#include "gui/common/GridView.h"
#include "gui/common/ProgramState.h"

#include <QDialog>
#include <QHeaderView>

#include <algorithm>
#include <string>
#include <vector>

namespace qx::gui
{

void keepArrangement(QDialog& dialog, Session& session)
{
    const std::string name = dialog.objectName().toStdString();
    if (const auto it = session.arrangements.find(name); it != session.arrangements.end()) {
        const WindowArrangement& a = it->second;
        for (CategoryPanel* panel : dialog.findChildren<CategoryPanel*>())
            if (const auto c = a.collapsed.find(panel->objectName().toStdString()); c != a.collapsed.end())
                panel->setCollapsed(c->second);
        for (GridView* grid : dialog.findChildren<GridView*>()) {
            const auto w = a.columnWidths.find(grid->objectName().toStdString());
            if (w == a.columnWidths.end())
                continue;
            const int columns = std::min(static_cast<int>(w->second.size()), grid->horizontalHeader()->count());
            // A column hidden at the last closing was kept as width 0; it keeps its own width.
            for (int c = 0; c < columns; ++c)
                if (const int width = w->second[static_cast<size_t>(c)]; width > 0)
                    grid->setColumnWidth(c, width);
        }
        if (a.size.isValid())
            dialog.resize(a.size);
    }
    QObject::connect(&dialog, &QDialog::finished, &dialog, [&dialog, &session, name] {
        WindowArrangement a;
        a.size = dialog.isMaximized() ? dialog.normalGeometry().size() : dialog.size();
        for (const CategoryPanel* panel : dialog.findChildren<CategoryPanel*>())
            a.collapsed[panel->objectName().toStdString()] = panel->isCollapsed();
        for (const GridView* grid : dialog.findChildren<GridView*>()) {
            std::vector<int>& widths = a.columnWidths[grid->objectName().toStdString()];
            for (int c = 0; c < grid->horizontalHeader()->count(); ++c)
                widths.push_back(grid->columnWidth(c));
        }
        session.arrangements[name] = std::move(a);
    });
}

void forgetColumnWidths(Session& session)
{
    for (auto& [name, arrangement] : session.arrangements)
        arrangement.columnWidths.clear();
}

} // namespace qx::gui
