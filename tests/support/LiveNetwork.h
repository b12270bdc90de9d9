#pragma once

// What the window tests of the live network share: project files whose rows reach an adapter
// simulator on the loopback, and waiting for a dialog by its name.

#include "AdapterSimulator.h"

#include <QByteArray>
#include <QList>
#include <QMap>
#include <QString>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>

class QWidget;

namespace qx::gui
{
class Prompt;
class ConnectionRulesEditor;
struct ProgramState;
} // namespace qx::gui

namespace qx::gui::test
{

// A test adapter's settings at address, the rest as the simulator makes them.
inline qx::cip::sim::SimConfig simAt(const char* address)
{
    qx::cip::sim::SimConfig c;
    c.address = address;
    return c;
}

// The attributes of a rules file row that the simulator's defaults accept (16 bytes in, 8 out,
// RPI 10 ms, the electronic key of its identity), with the given ones changed.
using RowAttributes = QMap<QString, QString>;
RowAttributes simulatorRow(const QString& address, const RowAttributes& changes = {});
// A rules file of these rows.
QByteArray rulesFile(const QList<RowAttributes>& rows);
// Writes ParGen.xml (100 bytes to the master, 40 from it) and the rules file into folder.
bool writeProject(const QString& folder, const QList<RowAttributes>& rows);

// The rules editor, shown, over a project in folder whose rows are `rows` (the built-in texts in
// state), its live tests reaching the adapters on `port` and waiting `timeout` for each.
std::unique_ptr<ConnectionRulesEditor> showLiveRulesEditor(ProgramState& state, Prompt& prompt, const QString& folder,
                                                           const QList<RowAttributes>& rows, uint16_t port,
                                                           std::chrono::milliseconds timeout);

// Runs `action` once a modal dialog called objectName is on screen.
void whenDialogShown(const QString& objectName, const std::function<void(QWidget*)>& action, int timeoutMs = 20000);

} // namespace qx::gui::test
