#pragma once

#include <QDialog>
#include <QString>
#include <QStringList>

#include <memory>

namespace qx::gui
{
class Prompt;
class MainWindow;
} // namespace qx::gui

namespace qx::gui::test
{

// The dialogs of the program, by name: the main window's in the order of its steps and buttons,
// then the rules editor's EDS chooser, data segment editor and Browse Network.
QStringList dialogNames();

// The dialog called name as its opener creates it: over the main window, with the parts of the
// main window's state it uses. The windows create their dialogs when they are opened; a test that
// looks at a dialog outside of its opener's modal loop makes one with this.
std::unique_ptr<QDialog> createDialog(MainWindow& main, Prompt& prompt, const QString& name);

} // namespace qx::gui::test
