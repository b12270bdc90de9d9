// The I/O map window: opened from the rules editor's band, it draws the project's areas, follows
// the grid as it is edited, tells what a byte carries and exports the table.
#include "common/Path.h"
#include "gui/eip/IoMapWindow.h"
#include "project/Project.h"

#include "gui/common/ProgramState.h"
#include "gui/eip/ConnectionRulesEditor.h"
#include "gui/eip/IoAreaBar.h"
#include "gui/eip/RulesTableModel.h"
#include "map/IoMap.h"

#include "support/RecordingPrompt.h"
#include "support/RulesEditor.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QLabel>
#include <QListWidget>
#include <QMouseEvent>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace qx;
using namespace qx::gui;
using qx::gui::test::areaBar;
using qx::gui::test::byteWords;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

namespace
{

// The rules editor over a copy of the fixture project with three connections: the third runs
// 4 bytes past the 40 bytes that the master sends to the adapters.
struct Fixture : test::WindowFixture
{
    std::unique_ptr<ConnectionRulesEditor> editor;

    Fixture()
    {
        projectInProgramFolder();
        test::copyProjectFiles("iomap", folder.path());
        editor = test::openRulesEditor(state, prompt);
        editor->show();
    }
    IoMapWindow* openMap() { return test::openIoMap(*editor); }
    QByteArray readRules() const { return test::readAll(folder.file(QStringLiteral("EtherNetIP_Master_Rules.xml"))); }
    QStringList findings(IoMapWindow* map) const
    {
        QStringList out;
        auto* list = map->findChild<QListWidget*>(QStringLiteral("LB_Findings"));
        for (int i = 0; i < list->count(); ++i)
            out << list->item(i)->text();
        return out;
    }
};

} // namespace

class TestIoMapWindow : public QObject
{
    Q_OBJECT

private slots:
    void showsTheAreasOfAProjectWithThreeConnections()
    {
        Fixture f;
        QCOMPARE(f.editor->findChild<QToolButton*>(QStringLiteral("Btn_IoMap"))->text(),
                 f.state.texts.text(TextId::IoMapButton));
        IoMapWindow* map = f.openMap();
        QVERIFY(map);
        QVERIFY(QTest::qWaitForWindowExposed(map));
        QVERIFY(map->isVisible());
        QCOMPARE(map->windowTitle(), QStringLiteral("I/O Map"));

        // The areas by the way their data travels, with the use of their bytes.
        QCOMPARE(
            map->findChild<QLabel*>(QStringLiteral("L_ToMaster"))->text(),
            QStringLiteral("Adapters \u2192 PROFIBUS master  \u00B7  GSD input modules  \u00B7  90 of 100 bytes used"));
        QCOMPARE(
            map->findChild<QLabel*>(QStringLiteral("L_FromMaster"))->text(),
            QStringLiteral("PROFIBUS master \u2192 adapters  \u00B7  GSD output modules  \u00B7  44 of 40 bytes used"));
        IoAreaBar* out = areaBar(map, IoDirection::FromMaster);
        QCOMPARE(out->area().size, 40);
        QCOMPARE(out->extent(), 44); // the bar goes on past the end, in red
        QCOMPARE(areaBar(map, IoDirection::ToMaster)->area().modules.size(), size_t{2});

        // What a byte carries: its place in the area, its module and its connection.
        QCOMPARE(byteWords(map, IoDirection::ToMaster, 65),
                 QStringLiteral("Byte 65 of the area\nGSD module 2, byte 1\nRow 2 (192.168.0.11), adapter byte 35"));
        QCOMPARE(byteWords(map, IoDirection::ToMaster, 95),
                 QStringLiteral("Byte 95 of the area\nGSD module 2, byte 31\nFree byte"));
        QCOMPARE(byteWords(map, IoDirection::FromMaster, 41),
                 QStringLiteral("Byte 41 of the area \u2014 Past the end of the area\nIn no GSD module\n"
                                "Row 3 (192.168.0.12), adapter byte 17"));
        // The pointer over a byte and the arrow keys tell the same.
        const int x = static_cast<int>(out->xOf(41) + (out->xOf(42) - out->xOf(41)) / 2);
        QCOMPARE(out->byteAt(x), 41);
        QMouseEvent move(QEvent::MouseMove, QPointF(x, 30), out->mapToGlobal(QPointF(x, 30)), Qt::NoButton,
                         Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(out, &move);
        auto* info = map->findChild<QLabel*>(QStringLiteral("L_ByteInfo"));
        QVERIFY(info->text().startsWith(test::builtInText(TextId::IoMapHoverByte).arg(41)));
        out->setFocus();
        QTest::keyClick(out, Qt::Key_End);
        QVERIFY(info->text().startsWith(test::builtInText(TextId::IoMapHoverByte).arg(43)));
        QTest::keyClick(out, Qt::Key_Left);
        QVERIFY(info->text().startsWith(test::builtInText(TextId::IoMapHoverByte).arg(42)));

        QCOMPARE(f.findings(map).size(), 4);
        QVERIFY(f.findings(map).contains(QStringLiteral(
            "PROFIBUS master \u2192 adapters: row 3 (192.168.0.12) runs past the end of the area: bytes 40 to 43, the "
            "area holds 40 bytes")));
        test::screenshot(map, QStringLiteral("TFIoMap"));
    }

    void followsTheGridBeforeOk()
    {
        Fixture f;
        IoMapWindow* map = f.openMap();
        QVERIFY(map);
        RulesTableModel* model = test::rulesModel(*f.editor);
        // Row 3 sends 10 bytes fewer: nothing past the end any more.
        QVERIFY(test::typeInto(*f.editor, 3, AttrNumOutput + 1, QStringLiteral("16")));
        QCOMPARE(areaBar(map, IoDirection::FromMaster)->extent(), 40);
        QCOMPARE(f.findings(map).size(), 3);
        // A fourth connection appears as soon as it is typed.
        QVERIFY(test::typeInto(*f.editor, 4, AttrIpAddress + 1, QStringLiteral("192.168.0.13")));
        QVERIFY(test::typeInto(*f.editor, 4, AttrNumInput + 1, QStringLiteral("4")));
        QCOMPARE(areaBar(map, IoDirection::ToMaster)->area().connections.size(), size_t{4});
        QCOMPARE(areaBar(map, IoDirection::ToMaster)->area().connections[3].offset, 90);
        // Deleting row 1 moves the others up.
        test::rulesGrid(*f.editor)->setCurrentIndex(model->index(0, 2));
        f.prompt.answers.enqueue(true);
        QTest::mouseClick(f.editor->findChild<QToolButton*>(QStringLiteral("Btn_DelRow")), Qt::LeftButton);
        QCOMPARE(areaBar(map, IoDirection::ToMaster)->area().connections.front().address, std::string("192.168.0.11"));
        // The file is not touched before OK, and a second click brings the same window.
        QCOMPARE(f.openMap(), map);
        QCOMPARE(f.editor->findChildren<IoMapWindow*>().size(), 1);
        // Closing the editor (its changes discarded) closes the map.
        f.prompt.answers.enqueue(true);
        f.editor->reject();
        QTRY_VERIFY(f.editor->findChildren<IoMapWindow*>().isEmpty());
    }

    // Two rows that own one connection of one device: a finding names the later one and the row
    // that holds the connection, before any test, and goes when the address differs again.
    void aSecondOwnerOfAConnectionIsAFinding()
    {
        Fixture f;
        IoMapWindow* map = f.openMap();
        const QStringList before = f.findings(map);
        QVERIFY(test::typeInto(*f.editor, 3, AttrIpAddress + 1, QStringLiteral("192.168.0.10")));
        const QString conflict =
            f.state.texts.text(TextId::RulesRowConflict).arg(3).arg(f.state.texts.text(TextId::CipConflictRow).arg(1));
        QVERIFY2(f.findings(map).contains(conflict), qPrintable(f.findings(map).join(QLatin1Char('\n'))));
        QCOMPARE(f.findings(map).size(), before.size() + 1);
        // Another connection point of the same device is another connection.
        QVERIFY(test::typeInto(*f.editor, 3, AttrConnectionPointTO + 1, QStringLiteral("102")));
        QVERIFY(!f.findings(map).contains(conflict));
        QCOMPARE(f.findings(map).size(), before.size());
    }

    // A rule without an address in the middle drops the rules after it from the map: the first
    // finding says why they are missing.
    void aRuleWithoutAddressInTheMiddleIsAFinding()
    {
        Fixture f;
        IoMapWindow* map = f.openMap();
        QVERIFY(map);
        const QStringList before = f.findings(map);
        QVERIFY(test::typeInto(*f.editor, 2, AttrIpAddress + 1, QString()));
        QCOMPARE(areaBar(map, IoDirection::ToMaster)->area().connections.size(), size_t{1});
        const QStringList findings = f.findings(map);
        QVERIFY(!findings.isEmpty());
        QCOMPARE(
            findings.front(),
            QStringLiteral("Row 2 has no IP Address: the rows after it are not saved, so this map leaves them out"));
        QCOMPARE(map->findChild<QListWidget*>(QStringLiteral("LB_Findings"))->item(0)->foreground().color(),
                 IoAreaBar::kPastEndColour);
        QVERIFY(test::typeInto(*f.editor, 2, AttrIpAddress + 1, QStringLiteral("192.168.0.11")));
        QCOMPARE(f.findings(map), before);
    }

    // The words of the chosen byte follow the grid too, while the user types in the editor's
    // window and the map's bar has no focus.
    void theChosenByteFollowsTheGrid()
    {
        Fixture f;
        IoMapWindow* map = f.openMap();
        QVERIFY(map);
        IoAreaBar* out = areaBar(map, IoDirection::FromMaster);
        // The map is the active window when the user chooses a byte in it.
        QVERIFY(QTest::qWaitForWindowActive(map));
        out->setFocus();
        out->setCurrentByte(41);
        auto* info = map->findChild<QLabel*>(QStringLiteral("L_ByteInfo"));
        QVERIFY(info->text().endsWith(QStringLiteral("Row 3 (192.168.0.12), adapter byte 17")));
        out->clearFocus();
        QVERIFY(test::typeInto(*f.editor, 3, AttrStartOutput + 1, QStringLiteral("10")));
        QVERIFY2(info->text().endsWith(QStringLiteral("Row 3 (192.168.0.12), adapter byte 27")),
                 qPrintable(info->text()));
        // Row 3 sends 10 bytes fewer: byte 41 is past every connection now, and the words say so.
        QVERIFY(test::typeInto(*f.editor, 3, AttrNumOutput + 1, QStringLiteral("16")));
        QCOMPARE(out->currentByte(), 39);
        QVERIFY2(info->text().startsWith(test::builtInText(TextId::IoMapHoverByte).arg(39) + QLatin1Char('\n')),
                 qPrintable(info->text()));
    }

    // A language switch while the map is open over the rules editor: every text of the map,
    // the words of the chosen byte among them, comes from the new table.
    void aLanguageSwitchReachesTheOpenMap()
    {
        Fixture f;
        IoMapWindow* map = f.openMap();
        QVERIFY(map);
        areaBar(map, IoDirection::ToMaster)->setFocus();
        areaBar(map, IoDirection::ToMaster)->setCurrentByte(65);
        qx::TextTable& table = f.state.texts.textTable;
        for (int n = 0; n < table.size(); ++n)
            if (!table.text(n).empty())
                table.setText(n, "#" + table.text(n));
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(f.editor.get(), &change);
        QStringList old;
        auto look = [&](const QString& where, const QString& text) {
            if (!text.startsWith(QLatin1Char('#')))
                old << where + QStringLiteral(": ") + text;
        };
        look(QStringLiteral("caption"), map->windowTitle());
        for (const char* name : {"L_ToMaster", "L_FromMaster", "L_ByteInfo", "L_Findings"})
            look(QLatin1String(name), map->findChild<QLabel*>(QLatin1String(name))->text());
        for (const char* name : {"Btn_Export", "Btn_Close"})
            look(QLatin1String(name), map->findChild<QToolButton*>(QLatin1String(name))->text());
        for (const QString& finding : f.findings(map))
            look(QStringLiteral("finding"), finding);
        QVERIFY2(old.isEmpty(), qPrintable(old.join(QLatin1Char('\n'))));
    }

    // The keyboard ends the map as it ends every dialog: Ctrl+Return (and Ctrl+Enter) answers
    // like its closing button; the rules editor stays open and its file untouched.
    void ctrlReturnClosesTheMap()
    {
        for (const auto& [key, modifiers] :
             {std::pair{Qt::Key_Return, Qt::KeyboardModifiers(Qt::ControlModifier)},
              std::pair{Qt::Key_Enter, Qt::KeyboardModifiers(Qt::ControlModifier | Qt::KeypadModifier)}}) {
            Fixture f;
            const QByteArray before = f.readRules();
            IoMapWindow* map = f.openMap();
            QVERIFY(map);
            QVERIFY(QTest::qWaitForWindowExposed(map));
            QTest::keyClick(areaBar(map, IoDirection::ToMaster), key, modifiers);
            QTRY_VERIFY(f.editor->findChildren<IoMapWindow*>().isEmpty());
            QVERIFY(f.editor->isVisible());
            QCOMPARE(f.readRules(), before);
        }
    }

    void exportsTheTable()
    {
        Fixture f;
        IoMapWindow* map = f.openMap();
        QVERIFY(map);
        const QString csv = f.folder.file(QStringLiteral("map"));
        const QString json = f.folder.file(QStringLiteral("map.JSON"));
        f.prompt.files.enqueue(csv);
        f.prompt.files.enqueue(json);
        QTest::mouseClick(map->findChild<QToolButton*>(QStringLiteral("Btn_Export")), Qt::LeftButton);
        QTest::mouseClick(map->findChild<QToolButton*>(QStringLiteral("Btn_Export")), Qt::LeftButton);
        // The map of the project's sizes and the rules as the editor holds them.
        const IoMap expected = buildIoMapOfTable(openProject(f.state.project.paths.folder, '.').commSettings,
                                                 test::editedRules(*f.editor));
        QCOMPARE(test::readAll(csv + QStringLiteral(".csv")), QByteArray::fromStdString(ioMapCsv(expected)));
        QCOMPARE(test::readAll(json), QByteArray::fromStdString(ioMapJson(expected, f.state.texts.textTable)));
        QCOMPARE(f.prompt.messages.front().filter, QStringLiteral("Table for the PLC program (*.csv);;JSON (*.json)"));
        QCOMPARE(f.prompt.messages.front().folder, f.folder.path());
        QVERIFY(f.prompt.errors().isEmpty());
    }
};

QTEST_MAIN(TestIoMapWindow)
#include "test_IoMapWindow.moc"
