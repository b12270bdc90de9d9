#include "gui/common/GridDialog.h"

#include "gui/common/FlatButton.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"

#include <QDialog>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::gui
{

GridDialogFrame layOutGridDialog(QDialog* dialog, const QString& softwareCode, int width, int height, QTableView* grid)
{
    applyWindowStyle(dialog);
    dialog->setFont(verdanaPx(11));
    dialog->resize(width, height);

    auto* layout = new QVBoxLayout(dialog);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    GridDialogFrame frame{};
    frame.title = new TitleBand(dialog);
    frame.title->setCode(softwareCode);
    layout->addWidget(frame.title);

    setUpGridView(grid);
    layout->addWidget(grid, 1);

    auto* band = new ButtonBand(dialog);
    frame.ok = band->addButton(QStringLiteral("Btn_OK"), QStringLiteral("ok"));
    frame.cancel = band->addButton(QStringLiteral("Btn_Cancel"), QStringLiteral("cancel"));
    band->addStretch();
    layout->addWidget(band);
    QObject::connect(frame.cancel, &QToolButton::clicked, dialog, &QDialog::reject);
    return frame;
}

void fitColumnsToTitles(QTableView* grid, std::span<const int> widths)
{
    QHeaderView* header = grid->horizontalHeader();
    for (int c = 0; c < static_cast<int>(widths.size()); ++c)
        grid->setColumnWidth(c, std::max(widths[static_cast<size_t>(c)], header->sectionSizeHint(c)));
}

} // namespace qx::gui
