// Import EDS in the connection rules editor: the chooser fills the first free rows, the error
// paths, and the data segment editor opened on a rule's description.
#include "common/Path.h"
#include "eip/EdsAssembly.h"
#include "eip/RulesFile.h"
#include "gui/common/ProgramState.h"
#include "gui/eip/ConnectionRulesEditor.h"
#include "gui/eip/DataSegmentEditor.h"
#include "gui/eip/EdsConnectionChooser.h"
#include "gui/eip/RulesTableModel.h"

#include "gui/eip/DataSegModel.h"
#include "support/RecordingPrompt.h"
#include "support/RulesEditor.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QFileInfo>
#include <QLineEdit>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace qx;
using namespace qx::gui;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

namespace
{

QString fixture(const char* name)
{
    return QStringLiteral(QX_TEST_FIXTURES "/eds/") + QLatin1String(name);
}

const char* kOpener = "EIPStackGroup__OpENer__opener_sample_app.eds";

QToolButton* button(QWidget* w, const char* name)
{
    return w->findChild<QToolButton*>(QLatin1String(name));
}

// A device with one connection whose configuration has an integer and an enumerated member.
const char* kDevice = "[Device]\n"
                      "VendCode = 1;\nProdType = 12;\nProdCode = 34;\nMajRev = 2;\nMinRev = 1;\n"
                      "[Assembly]\n"
                      "Assem5 = \"Cfg\",\"\",32,,,,16,Param1,8,Param2;\n"
                      "[Params]\n"
                      "Param1 = 0,,,0,0xC7,2,\"Speed\",\"\",\"\",0,1000,500,,,,,,,,,0;\n"
                      "Param2 = 0,,,0,0xC6,1,\"Mode\",\"\",\"\",0,2,1,,,,,,,,,0;\n"
                      "Enum2 = 0,\"Off\",1,\"On\",2,\"Auto\";\n"
                      "[Connection Manager]\n"
                      "Connection1 = 0x1,0x44640405,,,,,,,,,4,Assem5,\"Owner\",\"\",\"20 04 24 05 2C 96 2C 64\";\n";

struct Fixture : test::WindowFixture
{
    std::unique_ptr<ConnectionRulesEditor> form;

    Fixture()
    {
        projectInProgramFolder();
        form = test::openRulesEditor(state, prompt);
        form->show();
    }
    QTableView* grid() const { return form->findChild<QTableView*>(QStringLiteral("ACG")); }
    RulesTableModel* model() const { return static_cast<RulesTableModel*>(grid()->model()); }
    // The editor's table of rules with their descriptions.
    RulesTable& rules() const { return model()->rules(); }
    QString device()
    {
        const QString path = folder.file(QStringLiteral("device.eds"));
        test::writeAll(path, kDevice);
        return path;
    }
    // Import EDS with file, choosing row `pick` of the chooser (-1: Cancel, -2: let it close).
    void importEds(const QString& file, int pick)
    {
        prompt.files.enqueue(file);
        if (pick != -2) {
            test::whenModalShown([this, pick](QWidget* w) {
                if (pick < 0) {
                    QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton);
                    return;
                }
                auto* grid = w->findChild<QTableView*>(QStringLiteral("ACG"));
                grid->selectRow(pick);
                QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
            });
        }
        QTest::mouseClick(button(form.get(), "Btn_Import_EDS"), Qt::LeftButton);
    }
    const ConnectionRule& rule(int row) const { return rules()[static_cast<size_t>(row - 1)]; }
    std::string text(int row, RuleAttr a) const { return rule(row).texts[a]; }
    // The six copied texts: instance and point O>T, instance and point T>O, header T>O and O>T.
    QStringList path(int row) const
    {
        QStringList r;
        for (RuleAttr a : {AttrInstanceOT, AttrConnectionPointOT, AttrInstanceTO, AttrConnectionPointTO,
                           AttrDimHeaderTO, AttrDimHeaderOT})
            r << qs(text(row, a));
        return r;
    }
    void doubleClickSegment(int row)
    {
        QTableView* grid = this->grid();
        const QModelIndex cell = model()->index(row - 1, AttrDataSegment + 1);
        grid->scrollTo(cell);
        // A click first makes the cell current, as the user's own first click does; the double
        // click comes after the double-click interval so the two are not joined.
        QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        QTest::qWait(QApplication::doubleClickInterval() + 20);
        QTest::mouseDClick(grid->viewport(), Qt::LeftButton, {}, grid->visualRect(cell).center());
        // The cell's own text editor may open after the double click: leave it unchanged.
        if (auto* editor = grid->viewport()->findChild<QLineEdit*>(); editor && editor->isVisible())
            QTest::keyClick(editor, Qt::Key_Escape);
    }
};

} // namespace

class TestEdsImport : public QObject
{
    Q_OBJECT

private slots:

    // The open dialog starts in the folder of the last EDS file opened (also after a Cancel in
    // the chooser); a folder that has gone is not offered.
    void theOpenDialogStartsInTheLastFolder()
    {
        Fixture f;
        f.importEds(fixture(kOpener), -1);
        QVERIFY(f.folder.mkpath(QStringLiteral("eds2")));
        const QString second = f.folder.file(QStringLiteral("eds2/device.eds"));
        test::writeAll(second, kDevice);
        f.importEds(second, 0);
        f.state.session.lastEdsFolder = f.folder.file(QStringLiteral("gone")).toStdString();
        f.importEds(QString(), -2);
        QStringList folders;
        for (const auto& m : f.prompt.messages)
            if (m.kind == RecordingPrompt::Kind::OpenFile)
                folders << m.folder;
        QCOMPARE(folders, (QStringList{QString(), QFileInfo(fixture(kOpener)).absolutePath(), QString()}));
        QCOMPARE(qs(f.state.settings().lastEdsFolder), f.folder.file(QStringLiteral("gone")));
        f.importEds(second, 0);
        QCOMPARE(qs(f.state.settings().lastEdsFolder), QFileInfo(second).absolutePath());
    }
    void importsIntoTheFirstFreeRows()
    {
        Fixture f;
        // Row 1 has an address, row 2 only an instance T>O: both are taken.
        f.rules()[0].texts[AttrIpAddress] = "10.0.0.1";
        f.rules()[1].texts[AttrInstanceTO] = "7";
        f.rules()[2].texts[AttrElectronicKey] = "typed";
        f.importEds(fixture(kOpener), 0);
        QCOMPARE(f.prompt.messages.size(), 1);
        QCOMPARE(f.prompt.messages[0].kind, RecordingPrompt::Kind::OpenFile);
        QCOMPARE(f.prompt.messages[0].filter, QStringLiteral("EtherNet/IP EDS (*.eds)"));
        QCOMPARE(f.path(3), (QStringList{QStringLiteral("151"), QStringLiteral("150"), QStringLiteral("151"),
                                         QStringLiteral("100"), QStringLiteral("Default"), QStringLiteral("Default")}));
        QCOMPARE(f.text(3, AttrElectronicKey), std::string("0x01, 0x00, 0x0C, 0x00, 0xE9, 0xFD, 0x82, 0x03"));
        QVERIFY(f.rule(3).config.has_value());
        QCOMPARE(f.rule(3).config->ListParamObject.size(), size_t(10));
        QCOMPARE(f.rule(3).config->FileName, fixture(kOpener).toStdString());
        QCOMPARE(f.text(3, AttrDataSegment), std::string("0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00,0x00"));
        QCOMPARE(f.text(3, AttrEnable), std::string("Y"));
        QCOMPARE(f.text(3, AttrIpAddress), std::string());
        // The grid shows the imported texts.
        QCOMPARE(f.model()->index(2, AttrInstanceOT + 1).data(Qt::UserRole).toString(), QStringLiteral("151"));

        // A second import takes the next free row: connection 3 has no configuration format.
        f.importEds(fixture(kOpener), 2);
        QCOMPARE(f.path(4), (QStringList{QStringLiteral("151"), QStringLiteral("153"), QStringLiteral("151"),
                                         QStringLiteral("100"), QStringLiteral("Default"), QStringLiteral("3")}));
        QVERIFY(!f.rule(4).config.has_value());
        QCOMPARE(f.text(4, AttrDataSegment), std::string());
        QCOMPARE(f.text(1, AttrInstanceOT), std::string());
        QCOMPARE(f.text(2, AttrInstanceOT), std::string());
        QVERIFY(f.prompt.errors().isEmpty());
    }

    // What the file declares fills the cells left empty: the connection's sizes (from the entry,
    // its parameter or its assembly) into Num_Input / Num_Output from byte 0, and the device's
    // and connection's names into the Mnemonic. The flags stay; the row's hint says what is not
    // sent. The sizes are kept with the row in the file.
    void anImportFillsTheSizesAndNamesTheFileDeclares()
    {
        struct Case
        {
            const char* file;
            int connection;
            const char* numInput;  // T>O
            const char* numOutput; // O>T
            const char* mnemonic;
        };
        const Case cases[] = {
            {kOpener, 0, "32", "32", "OpENer PC - Exlusive Owner"},         // assemblies
            {"ME-Catalyst__iodd-manager__TM221_Generic.eds", 1, "40", "40", // parameters
             "TM221_Generic - Read From 100 / Write to 150"},
            {"JonasFernandezGITHUB__SICK-Inspector-Ethernet-IP-guide__InspectorPI50_Kamera.eds", 0, "36", "32",
             "InspectorPI50 - Exclusive Owner 1"},
            {"AGSweeney__EthernetIP-Scale__ESP32P4_OPENER__file_object_data.eds", 1, "32", "0",
             "ENIP-Scale - Input Only"}, // numbers in the entry
        };
        for (const Case& c : cases) {
            Fixture f;
            f.importEds(fixture(c.file), c.connection);
            QVERIFY2(f.prompt.errors().isEmpty(), c.file);
            QCOMPARE(f.text(1, AttrNumInput), std::string(c.numInput));
            QCOMPARE(f.text(1, AttrNumOutput), std::string(c.numOutput));
            QCOMPARE(f.text(1, AttrStartInput), std::string("0"));
            QCOMPARE(f.text(1, AttrStartOutput), std::string("0"));
            QCOMPARE(f.text(1, AttrMnemonic), std::string(c.mnemonic));
            QCOMPARE(f.rule(1).edsSizeTO, std::string(c.numInput));
            QCOMPARE(f.rule(1).edsSizeOT, std::string(c.numOutput));
            // The flags are as they were: the row is enabled, the key is not sent, and says so.
            QCOMPARE(f.text(1, AttrEnable), std::string("Y"));
            QCOMPARE(f.text(1, AttrEnableElectronicKey), std::string());
            QVERIFY(!f.text(1, AttrElectronicKey).empty());
            const QString rowHint = f.model()->index(0, 0).data(Qt::ToolTipRole).toString();
            QVERIFY2(rowHint.contains(test::builtInText(TextId::RulesKeyNotSent)), qPrintable(rowHint));
            QCOMPARE(f.model()->index(0, AttrElectronicKey + 1).data(Qt::ToolTipRole).toString(),
                     test::builtInText(TextId::RulesKeyNotSent));
            QCOMPARE(f.model()->index(0, AttrIpAddress + 1).data(Qt::ToolTipRole).toString(), QString());
        }

        // Typed cells stay; OK writes the sizes with the row; ticking the key ends its note.
        Fixture f;
        f.rules()[0].texts[AttrNumInput] = "4";
        f.rules()[0].texts[AttrMnemonic] = "Pump";
        f.importEds(fixture(kOpener), 0);
        QCOMPARE(f.text(1, AttrNumInput), std::string("4"));
        QCOMPARE(f.text(1, AttrStartInput), std::string("0"));
        QCOMPARE(f.text(1, AttrNumOutput), std::string("32"));
        QCOMPARE(f.text(1, AttrMnemonic), std::string("Pump"));
        RulesTableModel* model = f.model();
        QVERIFY(test::tick(*f.form, 1, AttrEnableElectronicKey + 1, true));
        QVERIFY(!model->index(0, 0)
                     .data(Qt::ToolTipRole)
                     .toString()
                     .contains(test::builtInText(TextId::RulesColumnElectronicKey)));
        QVERIFY(model->index(0, 0)
                    .data(Qt::ToolTipRole)
                    .toString()
                    .contains(test::builtInText(TextId::RulesColumnDataSegment)));
        QVERIFY(test::typeInto(*f.form, 1, AttrIpAddress + 1, QStringLiteral("127.0.0.2")));
        QVERIFY(test::typeInto(*f.form, 1, AttrTimePoll + 1, QStringLiteral("10")));
        QTest::mouseClick(button(f.form.get(), "Btn_OK"), Qt::LeftButton);
        QCOMPARE(f.prompt.errors(), QStringList());
        const QByteArray file = test::readAll(qs(f.state.project.paths.rulesFile()));
        QVERIFY2(file.contains("Mnemonic=\"Pump\" EDS_Size_T_O=\"32\" EDS_Size_O_T=\"32\"><TargetCong"),
                 file.constData());
    }

    // The editor opens its own chooser, over itself, for the time of the choice.
    void theEditorOpensItsOwnChooser()
    {
        Fixture f;
        f.prompt.files.enqueue(fixture(kOpener));
        QString shown;
        QObject* owner = nullptr;
        test::whenModalShown([&](QWidget* dlg) {
            shown = dlg->objectName();
            owner = dlg->parent();
            QTest::mouseClick(button(dlg, "Btn_OK"), Qt::LeftButton);
        });
        QTest::mouseClick(button(f.form.get(), "Btn_Import_EDS"), Qt::LeftButton);
        QCOMPARE(shown, QStringLiteral("TFEtherNEtIP_EDS"));
        QCOMPARE(owner, f.form.get());
        QCOMPARE(f.text(1, AttrInstanceOT), std::string("151"));
        QVERIFY(f.rule(1).config.has_value());
        QVERIFY(!f.form->findChild<EdsConnectionChooser*>());
    }

    // The chooser opened again by the editor has the size the user gave it the time before.
    void theChooserKeepsItsSizeForTheNextImport()
    {
        Fixture f;
        QSize first, second;
        f.prompt.files.enqueue(fixture(kOpener));
        test::whenModalShown([&](QWidget* dlg) {
            dlg->resize(1400, 500);
            first = dlg->size();
            QTest::mouseClick(button(dlg, "Btn_Cancel"), Qt::LeftButton);
        });
        QTest::mouseClick(button(f.form.get(), "Btn_Import_EDS"), Qt::LeftButton);
        f.prompt.files.enqueue(fixture(kOpener));
        test::whenModalShown([&](QWidget* dlg) {
            second = dlg->size();
            QTest::mouseClick(button(dlg, "Btn_Cancel"), Qt::LeftButton);
        });
        QTest::mouseClick(button(f.form.get(), "Btn_Import_EDS"), Qt::LeftButton);
        QCOMPARE(first, QSize(1400, 500));
        QCOMPARE(second, first);
    }

    void nothingChangesWithoutAConnectionOrAFreeRow()
    {
        Fixture f;
        const RulesTable before = f.rules();
        auto same = [&] {
            for (int r = 0; r < kRuleCount; ++r)
                if (f.rules()[r].texts != before[r].texts || f.rules()[r].config.has_value())
                    return false;
            return true;
        };
        // Open dialog cancelled.
        f.importEds(QString(), -2);
        QVERIFY(same());
        // A file without a usable connection: the chooser's message, then Cancel.
        f.importEds(QStringLiteral(QX_TEST_FIXTURES "/eds-cases/no_connection.eds"), -2);
        QCOMPARE(f.prompt.errors(), QStringList{test::builtInText(TextId::ErrorNoValidConnection)});
        QVERIFY(same());
        // The chooser cancelled.
        f.importEds(fixture(kOpener), -1);
        QVERIFY(same());
        // Every row holds an address or an instance: nothing changes, no message.
        for (int r = 0; r < kRuleCount; ++r)
            f.rules()[r].texts[r % 2 ? AttrIpAddress : AttrInstanceTO] = "1";
        const RulesTable full = f.rules();
        f.prompt.clear();
        f.importEds(fixture(kOpener), 0);
        QCOMPARE(f.prompt.errors(), QStringList());
        for (int r = 0; r < kRuleCount; ++r)
            QVERIFY(f.rules()[r].texts == full[r].texts);
    }

    void incompleteDescriptionKeepsTheCopiedTexts()
    {
        Fixture f;
        f.rules()[0].config = ConfigDescription{};
        f.rules()[0].texts[AttrDataSegment] = "0x01";
        // The configuration assembly of this file contains itself through another assembly.
        f.importEds(QStringLiteral(QX_TEST_FIXTURES "/eds-cases/self_nested.eds"), 0);
        QCOMPARE(f.prompt.errors(), QStringList{QStringLiteral("Error! Assembly Assem100 contains itself")});
        QCOMPARE(f.path(1), (QStringList{QStringLiteral("1"), QStringLiteral("101"), QStringLiteral("1"),
                                         QStringLiteral("102"), QStringLiteral("Default"), QStringLiteral("Default")}));
        QCOMPARE(f.text(1, AttrElectronicKey), std::string("0x01, 0x00, 0x0C, 0x00, 0x02, 0x00, 0x81, 0x01"));
        QCOMPARE(f.text(1, AttrDataSegment), std::string());
        QVERIFY(!f.rule(1).config.has_value());
    }

    // The error that stops an import is shown in the user's language: the language file's text
    // of its entry with the names in its places; after a switch back to the built-in texts, in
    // English again. The row keeps what was written before, whatever the language.
    void theImportErrorFollowsTheLanguage()
    {
        Fixture f;
        const std::string cases = QX_TEST_FIXTURES "/eds-cases/";
        f.state.texts.textTable.readLngFile(qx::utf8Path(QX_TEST_FIXTURES "/texts/EdsErrors.lng"));
        QEvent change(QEvent::LanguageChange);
        QApplication::sendEvent(f.form.get(), &change);
        f.importEds(qs(cases + "self_nested.eds"), 0);
        f.importEds(qs(cases + "missing_parameter.eds"), 0);
        QCOMPARE(f.prompt.errors(),
                 (QStringList{QStringLiteral("Fehler! Baugruppe Assem100 enth\u00E4lt sich selbst"),
                              QStringLiteral("Fehler! Glied 2: Parameter Param7 fehlt in der EDS-Datei")}));
        QVERIFY(!f.rule(1).config.has_value());
        QVERIFY(!f.rule(2).config.has_value());
        QCOMPARE(f.text(2, AttrElectronicKey), std::string("0x01, 0x00, 0x0C, 0x00, 0x03, 0x00, 0x81, 0x01"));

        f.prompt.clear();
        f.state.texts.textTable.defaultTexts();
        QApplication::sendEvent(f.form.get(), &change);
        f.importEds(qs(cases + "missing_parameter.eds"), 0);
        QCOMPARE(f.prompt.errors(),
                 QStringList{test::builtInText(TextId::ErrorParameterNotFound).arg(QStringLiteral("Param7")).arg(2)});
    }

    void dataSegmentEditedAndRegenerated()
    {
        Fixture f;
        f.importEds(f.device(), 0);
        QCOMPARE(f.text(1, AttrDataSegment), std::string("0xF4,0x01,0x01,0x00"));
        QCOMPARE(f.text(1, AttrElectronicKey), std::string("0x01, 0x00, 0x0C, 0x00, 0x22, 0x00, 0x82, 0x01"));

        // Cancel after changing a value changes nothing.
        bool cancelShown = false;
        test::whenModalShown([&](QWidget* w) {
            cancelShown = w->objectName() == QStringLiteral("TFEtherNetIP_Data_Seg");
            auto* grid = w->findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
            grid->model()->setData(grid->model()->index(1, 4), QStringLiteral("Auto"));
            grid->model()->setData(grid->model()->index(0, 4), QStringLiteral("7"));
            QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton);
        });
        f.doubleClickSegment(1);
        QVERIFY(cancelShown);
        QCOMPARE(f.text(1, AttrDataSegment), std::string("0xF4,0x01,0x01,0x00"));
        QCOMPARE(f.rule(1).config->ListParamObject[1].Value, 1);

        // OK takes the values over and regenerates the text.
        QString shownValue;
        test::whenModalShown([&](QWidget* w) {
            auto* grid = w->findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
            shownValue = grid->model()->index(0, 4).data().toString();
            grid->model()->setData(grid->model()->index(0, 4), QStringLiteral("0x102"));
            grid->model()->setData(grid->model()->index(1, 4), QStringLiteral("Auto"));
            QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
        });
        f.doubleClickSegment(1);
        QCOMPARE(shownValue, QStringLiteral("500"));
        QCOMPARE(f.text(1, AttrDataSegment), std::string("0x02,0x01,0x02,0x00"));
        QCOMPARE(f.rule(1).config->ListParamObject[0].Value, 0x102);
        QCOMPARE(f.rule(1).config->ListParamObject[1].Value, 2);
        QCOMPARE(f.model()->index(0, AttrDataSegment + 1).data(Qt::UserRole).toString(),
                 QStringLiteral("0x02,0x01,0x02,0x00"));

        // OK without changes regenerates the same text; a row without description opens nothing.
        bool okShown = false;
        test::whenModalShown([&](QWidget* w) {
            okShown = true;
            QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
        });
        f.doubleClickSegment(1);
        QVERIFY(okShown);
        QCOMPARE(f.text(1, AttrDataSegment), std::string("0x02,0x01,0x02,0x00"));
        QVERIFY(!test::opensModal([&] { f.doubleClickSegment(2); }));
        QVERIFY(f.prompt.errors().isEmpty());

        // What OK of the editor writes carries the description along.
        f.rules()[0].texts[AttrIpAddress] = "192.168.1.20";
        RulesTable back;
        writeRulesFile(f.state.project.paths.rulesFile(), f.rules(), '.');
        readRulesFile(f.state.project.paths.rulesFile(), back, '.');
        QVERIFY(back[0].config.has_value());
        QCOMPARE(back[0].config->ListParamObject[1].Value, 2);
        QCOMPARE(back[0].config->ListParamObject[1].EnumString.size(), size_t(3));
    }

    // The editor is made anew at each opening with the arrangement of the last one: a flat
    // segment (assembly column hidden) before a nested one must not take the column's room away,
    // and the size the user gave the window stays.
    void dataSegmentEditorsOfFlatAndNestedAssembliesInTurn()
    {
        Fixture f;
        f.importEds(f.device(), 0);
        f.importEds(fixture("ME-Catalyst__iodd-manager__55514_MVK_ME_FDI6_FDO2_DIO4_IOL2_M12L_5P.eds"), 0);
        QVERIFY(f.prompt.errors().isEmpty());
        QVERIFY(f.rule(1).config && f.rule(2).config);
        struct Seen
        {
            bool groupShown = false;
            int groupWidth = 0;
            int width = 0;
        };
        auto open = [&f](int row, int resizeTo) {
            Seen seen;
            test::whenModalShown([&](QWidget* w) {
                auto* grid = w->findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
                seen.groupShown = !grid->isColumnHidden(DataSegModel::kGroupColumn);
                seen.groupWidth = grid->columnWidth(DataSegModel::kGroupColumn);
                seen.width = w->width();
                if (resizeTo > 0)
                    w->resize(resizeTo, w->height());
                QTest::mouseClick(button(w, "Btn_Cancel"), Qt::LeftButton);
            });
            f.doubleClickSegment(row);
            return seen;
        };
        const Seen flat = open(1, 1000);
        QVERIFY(!flat.groupShown);
        const Seen nested = open(2, 0);
        QVERIFY(nested.groupShown);
        const QString title = test::builtInText(TextId::DataSegColumnAssembly);
        QVERIFY2(nested.groupWidth >= QFontMetrics(f.form->font()).horizontalAdvance(title),
                 qPrintable(QString::number(nested.groupWidth)));
        QCOMPARE(nested.width, 1000);
        QCOMPARE(open(1, 0).width, 1000);
    }

    void nestedAssemblyInTheDataSegmentEditor()
    {
        // The I/O block's safety configuration: five port assemblies of 1- to 16-bit members in
        // a 20-byte assembly, laid out by bits.
        Fixture f;
        f.importEds(fixture("ME-Catalyst__iodd-manager__55514_MVK_ME_FDI6_FDO2_DIO4_IOL2_M12L_5P.eds"), 0);
        QVERIFY(f.prompt.errors().isEmpty());
        const std::string imported = f.text(1, AttrDataSegment);
        QCOMPARE(imported.size(), size_t(20 * 5 - 1));
        QCOMPARE(imported.substr(0, 4), std::string("0x23"));

        QString group, title;
        bool groupShown = false;
        test::whenModalShown([&](QWidget* w) {
            auto* grid = w->findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
            groupShown = !grid->isColumnHidden(DataSegModel::kGroupColumn);
            group = grid->model()->index(0, DataSegModel::kGroupColumn).data().toString();
            title = grid->model()->headerData(DataSegModel::kGroupColumn, Qt::Horizontal).toString();
            test::screenshot(w, QStringLiteral("TFEtherNetIP_Data_Seg-nested"));
            // Member 1 is one bit (Pin 2), and its own value follows in column 8.
            grid->model()->setData(grid->model()->index(0, 4), QStringLiteral("Deactivated"));
            QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
        });
        f.doubleClickSegment(1);
        QVERIFY(groupShown);
        QCOMPARE(group, QStringLiteral("Port X0"));
        QCOMPARE(title, test::builtInText(TextId::DataSegColumnAssembly));
        QVERIFY(f.prompt.errors().isEmpty());
        // Pin 2 off: bit 0 of byte 0 only.
        QCOMPARE(f.text(1, AttrDataSegment).substr(0, 4), std::string("0x22"));
        QCOMPARE(f.text(1, AttrDataSegment).substr(4), imported.substr(4));
        QCOMPARE(f.text(1, AttrDataSegment).size(), size_t(20 * 5 - 1));

        // Read back from the rules file, the description regenerates the same segment.
        f.rules()[0].texts[AttrIpAddress] = "192.168.1.20";
        RulesTable back;
        writeRulesFile(f.state.project.paths.rulesFile(), f.rules(), '.');
        readRulesFile(f.state.project.paths.rulesFile(), back, '.');
        QVERIFY(back[0].config.has_value());
        QCOMPARE(back[0].config->ListParamObject[0].Group, std::string("Port X0"));
        QCOMPARE(qx::configStrData(*back[0].config), f.text(1, AttrDataSegment));
    }

    void membersOfFewerThan8BitsFitTheirBits()
    {
        // A 3-bit member whose parameter allows 0..255 takes only 0..7.
        Fixture f;
        qx::ConfigDescription tc;
        tc.aoSizeBit = "1";
        qx::ConfigMember m;
        m.BitSize = "3";
        m.ParamName = "Param1";
        m.Name = "Mode";
        m.DataType = 0xC6;
        m.DataSizeByte = 1;
        m.Max = 255;
        qx::ConfigMember pad;
        pad.BitSize = "5";
        pad.Empty = true;
        tc.ListParamObject = {m, pad};
        f.rules()[0].config = tc;
        f.rules()[0].texts[AttrDataSegment] = qx::configStrData(tc);
        f.model()->refreshAll();
        test::whenModalShown([&](QWidget* w) {
            auto* grid = w->findChild<QTableView*>(QStringLiteral("ASG_DataSeg"));
            grid->model()->setData(grid->model()->index(0, 4), QStringLiteral("9"));
            QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
            grid->model()->setData(grid->model()->index(0, 4), QStringLiteral("5"));
            QTest::mouseClick(button(w, "Btn_OK"), Qt::LeftButton);
        });
        f.doubleClickSegment(1);
        QCOMPARE(f.prompt.errors(),
                 QStringList{QStringLiteral("Param Number 1. The Value must fit in its 3 bits: between 0 and 7")});
        QCOMPARE(f.text(1, AttrDataSegment), std::string("0x05"));
    }
};

QTEST_MAIN(TestEdsImport)
#include "test_EdsImport.moc"
