/*
 * Builds a project folder whose rules point at simulated adapters, and opens the rules editor over
 * it. simulatorRow() gives a row's attributes, rulesFile() turns rows into XML, and writeProject()
 * stores that next to a settings file; showLiveRulesEditor() writes the folder this way and then
 * opens the editor on it. whenDialogShown() stands apart: it lets a test act inside a modal dialog
 * that blocks the code which opened it.
 */
#include "LiveNetwork.h"

#include "RulesEditor.h"
#include "TestSupport.h"

#include "common/Path.h"
#include "eip/ConnectionRule.h"
#include "gui/common/ProgramState.h"
#include "gui/eip/ConnectionRulesEditor.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QTimer>
#include <QWidget>

#include <memory>

namespace qx::gui::test
{

RowAttributes simulatorRow(const QString& address, const RowAttributes& changes)
{
    RowAttributes r{{QStringLiteral("Enable"), QStringLiteral("Y")},
                    {QStringLiteral("IP_Address"), address},
                    {QStringLiteral("Start_Input"), QStringLiteral("0")},
                    {QStringLiteral("Num_Input"), QStringLiteral("16")},
                    {QStringLiteral("Start_Output"), QStringLiteral("0")},
                    {QStringLiteral("Num_Output"), QStringLiteral("8")},
                    {QStringLiteral("Time_Poll"), QStringLiteral("10")},
                    {QStringLiteral("Instance_T_O"), QStringLiteral("1")},
                    {QStringLiteral("Connection_Point_T_O"), QStringLiteral("100")},
                    {QStringLiteral("Instance_O_T"), QStringLiteral("1")},
                    {QStringLiteral("Connection_Point_O_T"), QStringLiteral("101")},
                    {QStringLiteral("Dim_Header_T_O"), QStringLiteral("Default")},
                    {QStringLiteral("Dim_Header_O_T"), QStringLiteral("Default")},
                    {QStringLiteral("EnableElectronicKey"), QStringLiteral("Y")},
                    {QStringLiteral("ElectronicKey"), QStringLiteral("0x23, 0x01, 0x0C, 0x00, 0x56, 0x04, 0x02, 0x07")},
                    {QStringLiteral("EnableDataSegment"), QStringLiteral("N")},
                    {QStringLiteral("DataSegment"), QString()},
                    {QStringLiteral("ResetData"), QStringLiteral("N")},
                    {QStringLiteral("Mnemonic"), QStringLiteral("Simulator")}};
    // A changed attribute replaces its default. One whose name is not in kRuleAttrNames stays in
    // the map, but rulesFile() does not write it.
    for (auto it = changes.begin(); it != changes.end(); ++it)
        r[it.key()] = it.value();
    return r;
}

QByteArray rulesFile(const QList<RowAttributes>& rows)
{
    QByteArray xml = "<EtherNetIP_Master_Access>";
    for (const RowAttributes& row : rows) {
        xml += "<row";
        // Goes by kRuleAttrNames, not by the row's keys, so an attribute the row lacks is written
        // with an empty value. Escaping keeps quotes, ampersands and angle brackets in a value
        // from breaking the XML.
        for (const char* a : kRuleAttrNames)
            xml += ' ' + QByteArray(a) + "=\"" + row.value(QLatin1String(a)).toHtmlEscaped().toUtf8() + '"';
        xml += "/>";
    }
    return xml + "</EtherNetIP_Master_Access><!--SW_VERSION = 1.003-->";
}

bool writeProject(const QString& folder, const QList<RowAttributes>& rows)
{
    return writeAll(QDir(folder).filePath(QStringLiteral("ParGen.xml")),
                    readAll(QStringLiteral(QX_TEST_FIXTURES "/projects/iomap/ParGen.xml"))) &&
           writeAll(QDir(folder).filePath(QStringLiteral("EtherNetIP_Master_Rules.xml")), rulesFile(rows));
}

// Returns at once, so call it before the step that opens the dialog: the polls run in the event
// loop, the dialog's own included. If the time runs out first, polling ends silently and action is
// not called, so a test has to note for itself that it ran.
void whenDialogShown(const QString& objectName, const std::function<void(QWidget*)>& action, int timeoutMs)
{
    // Shared pointers that the lambda copies, since the polls go on after this function has
    // returned.
    auto timer = std::make_shared<QElapsedTimer>();
    timer->start();
    auto poll = std::make_shared<std::function<void()>>();
    *poll = [=] {
        QWidget* modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible() && modal->objectName() == objectName) {
            action(modal);
            return;
        }
        if (timer->elapsed() < timeoutMs)
            QTimer::singleShot(10, *poll);
    };
    QTimer::singleShot(0, *poll);
}

std::unique_ptr<ConnectionRulesEditor> showLiveRulesEditor(ProgramState& state, Prompt& prompt, const QString& folder,
                                                           const QList<RowAttributes>& rows, uint16_t port,
                                                           std::chrono::milliseconds timeout)
{
    state.texts.textTable.defaultTexts();
    // Must come before openRulesEditor(), which reads the rules from this folder.
    writeProject(folder, rows);
    state.project.paths = qx::ProjectPaths{qx::utf8Path(folder.toStdString())};
    auto editor = openRulesEditor(state, prompt);
    editor->network().port = port;
    editor->network().verifyTimeout = timeout;
    editor->show();
    return editor;
}

} // namespace qx::gui::test
