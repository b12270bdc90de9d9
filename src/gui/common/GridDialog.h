#pragma once

#include <QString>

#include <span>

class QDialog;
class QTableView;

namespace qx::gui
{

class TitleBand;
class ButtonBand;
class FlatButton;

// The parts of a dialog laid out as title band, grid and button band with OK and Cancel.
struct GridDialogFrame
{
    TitleBand* title;
    FlatButton* ok;
    FlatButton* cancel;
};

// Lays the dialog out: the title band with the software code at the top, the grid filling the
// rest, and the button band with Btn_OK and Btn_Cancel. Style and size included.
GridDialogFrame layOutGridDialog(QDialog* dialog, const QString& softwareCode, int width, int height, QTableView* grid);

// Gives each column its width, wider where its title (of any language) would be cut.
void fitColumnsToTitles(QTableView* grid, std::span<const int> widths);

} // namespace qx::gui
