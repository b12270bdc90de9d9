#pragma once

#include "common/Path.h"
#include "eip/RulesCheck.h"
#include "eip/RulesFile.h"
#include "gui/common/GridView.h"
#include "gui/common/ProgramState.h"
#include "gui/eip/ConnectionRulesEditor.h"
#include "gui/eip/RulesTableModel.h"

#include "support/RulesEditor.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include "text/TextTable.h"

#include <QFile>
#include <QLabel>
#include <QTableView>
#include <QTest>
#include <QTextDocumentFragment>
#include <QToolButton>

#include <memory>
#include <optional>
#include <string>

namespace qx::gui::test
{

// A rule that passes every check of OK, at address ip.
inline ConnectionRule goodRule(const std::string& ip, const std::string& numIn = "10", const std::string& numOut = "8")
{
    ConnectionRule r;
    r.texts = {"Y",   ip,        "0",       numIn, "0", numOut, "100", "1", "100",        "1",
               "101", "Default", "Default", "N",   "",  "N",    "",    "N", "slave " + ip};
    return r;
}

// The refusal of OK's check as the editor shows it, put together by the check's own message from
// its entry, the row (row checks) and the size exceeded (the totals).
inline QString rulesRefusal(TextId entry, std::optional<int> row, std::optional<int32_t> size = std::nullopt)
{
    TextTable texts;
    texts.defaultTexts();
    return qs(rulesFailureMessage(RulesFailure{entry, row, size}, texts));
}

// A configuration description of one member, named name.
inline ConfigDescription config(const std::string& name)
{
    ConfigDescription c;
    c.FileName = name;
    c.Format = "Assem151";
    ConfigMember p;
    p.Name = "Mode";
    p.DataSizeByte = 1;
    c.ListParamObject.push_back(p);
    return c;
}

// Cell editors open in a grid.
inline int openEditors(QTableView* grid)
{
    int n = 0;
    for (QWidget* w : grid->viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
        n += w->isVisible() ? 1 : 0;
    return n;
}

// The editor over a project folder of its own, opened as the main window opens it.
struct RulesEditorFixture : WindowFixture
{
    std::unique_ptr<ConnectionRulesEditor> form;

    RulesEditorFixture() { projectInProgramFolder(); }
    // The texts of the table, beside the texts of the grid's cells below.
    using WindowFixture::text;
    void writeRules(const RulesTable& rules) { writeRulesFile(state.project.paths.rulesFile(), rules, '.'); }
    void writeParGen(const char* nbIn, const char* nbOut)
    {
        test::writeAll(qs(state.project.paths.parGenFile()), QByteArray("<Par_Gen><PROFINET_NB_IN>") + nbIn +
                                                                 "</PROFINET_NB_IN><PROFINET_NB_OUT>" + nbOut +
                                                                 "</PROFINET_NB_OUT></Par_Gen>");
    }
    QByteArray rulesFile() const { return test::readAll(qs(state.project.paths.rulesFile())); }
    bool rulesFileExists() const { return QFile::exists(qs(state.project.paths.rulesFile())); }
    // A showing: a new editor over the project's files as they are now (the one before goes).
    void show()
    {
        form.reset();
        form = test::openRulesEditor(state, prompt);
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    }
    // The editor shown on a file of one good rule (10.0.0.1).
    void showOneRule()
    {
        RulesTable rules;
        rules[0] = goodRule("10.0.0.1");
        writeRules(rules);
        show();
    }
    // Types text into a cell as the user does (support/RulesEditor.h).
    bool type(int row, int column, const QString& typed) { return test::typeInto(*form, row, column, typed); }
    QToolButton* button(const char* name) const { return form->findChild<QToolButton*>(QLatin1String(name)); }
    void click(const char* name) { QTest::mouseClick(button(name), Qt::LeftButton); }
    GridView* grid() const { return form->findChild<GridView*>(QStringLiteral("ACG")); }
    RulesTableModel* model() const { return static_cast<RulesTableModel*>(grid()->model()); }
    // The editor's table of rules with their descriptions.
    RulesTable& rules() const { return model()->rules(); }
    QModelIndex cell(int row, int column) const { return model()->index(row - 1, column); }
    QString text(int row, int column) const { return cell(row, column).data(Qt::UserRole).toString(); }
    void select(int row, int column = 2) { grid()->setCurrentIndex(cell(row, column)); }
    QString totals() const
    {
        return QTextDocumentFragment::fromHtml(form->findChild<QLabel*>(QStringLiteral("L_Totals"))->text())
            .toPlainText();
    }
    // Names of the descriptions of rules 1..10, "-" for none.
    QString descriptions() const
    {
        QStringList names;
        for (const auto& r : rules())
            names << (r.config ? qs(r.config->FileName) : QStringLiteral("-"));
        return names.join(QLatin1Char(' '));
    }
};

} // namespace qx::gui::test
