// Browse Network: the rules editor's search for the adapters on the network, against adapter
// simulators on the loopback, each on an address and ports of its own.
#include "gui/eip/BrowseNetworkDialog.h"

#include "AdapterSimulator.h"
#include "common/Path.h"
#include "gui/common/ProgramState.h"
#include "gui/common/QtLanguage.h"
#include "gui/eip/ConnectionRulesEditor.h"
#include "gui/eip/RulesTableModel.h"

#include "support/LiveNetwork.h"
#include "support/RecordingPrompt.h"
#include "support/RulesEditor.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QDir>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QToolButton>

#include <memory>

using namespace qx;
using namespace qx::gui;
using qx::cip::sim::AdapterSimulator;
using qx::cip::sim::SimConfig;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::simAt;
using qx::gui::test::TestProgramFolder;

namespace
{

template <typename T> T* child(QWidget* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no %s", name);
    return c;
}

// A program folder with the test adapter's EDS file in its EDS folder, and a project of three rows
// (the first free row is row 4).
struct Fixture : test::WindowFixture
{
    Fixture()
    {
        folder.mkpath(QStringLiteral("EDS"));
        folder.mkpath(QStringLiteral("PROJECTS/P"));
        test::writeAll(folder.file(QStringLiteral("EDS/qx_test_adapter.eds")),
                       test::readAll(QStringLiteral(QX_TEST_FIXTURES "/eds-browse/qx_test_adapter.eds")));
        // Rows that name addresses no test contacts: the search only asks what the user types.
        test::writeProject(folder.file(QStringLiteral("PROJECTS/P")),
                           {test::simulatorRow(QStringLiteral("not.an.address.1")),
                            test::simulatorRow(QStringLiteral("not.an.address.2")),
                            test::simulatorRow(QStringLiteral("not.an.address.3"))});
        projectIn(folder.file(QStringLiteral("PROJECTS/P")));
    }

    NetworkAccess network(uint16_t port) const
    {
        NetworkAccess n;
        n.port = port;
        n.programFolder = folder.path().toStdString();
        return n;
    }
};

// Searching: Stop is the command while a search runs, and only then.
bool searching(QWidget* browse)
{
    return child<QToolButton>(browse, "Btn_Stop")->isEnabled();
}

// The devices listed, and a cell of the list as shown.
size_t listed(QWidget* browse)
{
    return static_cast<size_t>(child<QTableView>(browse, "LV_Devices")->model()->rowCount());
}
QString cellText(QWidget* browse, int row, int column)
{
    const QAbstractItemModel* model = child<QTableView>(browse, "LV_Devices")->model();
    return model->index(row, column).data().toString();
}

// Types the search and starts it with Enter, as the user does.
void search(BrowseNetworkDialog& browse, const QString& text)
{
    auto* target = child<QLineEdit>(&browse, "E_Target");
    target->setFocus();
    target->clear();
    QTest::keyClicks(target, text);
    QTest::keyClick(target, Qt::Key_Return);
}

} // namespace

class TestBrowseNetworkDialog : public QObject
{
    Q_OBJECT

private slots:
    // The whole way: Browse Network from the editor's band finds the simulator with its identity
    // and EDS file, Use fills the first free row and the EDS chooser gives it its connection.
    void findsTheAdapterAndUseFillsTheFirstFreeRowThroughTheChooser()
    {
        AdapterSimulator device(simAt("127.0.0.121"));
        Fixture f;
        const auto opened = test::openRulesEditor(f.state, f.prompt);
        ConnectionRulesEditor& editor = *opened;
        editor.network() = f.network(device.port());
        editor.show();

        bool browsed = false, chosen = false;
        QStringList cells;
        test::whenDialogShown(QStringLiteral("TFBrowseNetwork"), [&](QWidget* w) {
            auto* browse = static_cast<BrowseNetworkDialog*>(w);
            QCOMPARE(child<QLineEdit>(browse, "E_Target")->text(), QString()); // nothing searched yet this run
            QVERIFY(!child<QToolButton>(browse, "Btn_Use")->isEnabled());
            search(*browse, QStringLiteral("127.0.0.121"));
            QTRY_VERIFY_WITH_TIMEOUT(!searching(browse), 15000);
            QCOMPARE(listed(browse), size_t{1});
            for (int c = 0; c < 8; ++c)
                cells << cellText(browse, 0, c);
            QCOMPARE(child<QLabel>(browse, "L_Status")->text(), test::builtInText(TextId::BrowseFound).arg(1));
            browsed = true;
            test::whenDialogShown(QStringLiteral("TFEtherNEtIP_EDS"), [&](QWidget* chooser) {
                chosen = true;
                QTest::mouseClick(child<QToolButton>(chooser, "Btn_OK"), Qt::LeftButton);
            });
            // The first device is chosen already: Enter on the list uses it.
            auto* list = child<QTableView>(browse, "LV_Devices");
            list->setFocus();
            QVERIFY(child<QToolButton>(browse, "Btn_Use")->isEnabled());
            QTest::keyClick(list, Qt::Key_Return);
        });
        QTest::mouseClick(child<QToolButton>(&editor, "Btn_BrowseNetwork"), Qt::LeftButton);
        QVERIFY(browsed);
        QVERIFY(chosen);
        QCOMPARE(cells, (QStringList{QStringLiteral("127.0.0.121"), QStringLiteral("QX Test Adapter"),
                                     QStringLiteral("291 (Test)"), QStringLiteral("12 (Generic Device)"),
                                     QStringLiteral("1110"), QStringLiteral("2.7"), QStringLiteral("1A2B3C4D"),
                                     QStringLiteral("qx_test_adapter.eds")}));
        QVERIFY(device.stats().listIdentityUdp >= 1);

        // Row 4, the first free one, has the address and the connection of the EDS file.
        const ConnectionRule& rule = test::editedRules(editor)[3];
        QCOMPARE(rule.text(AttrIpAddress), std::string("127.0.0.121"));
        QCOMPARE(rule.text(AttrInstanceTO), std::string("1"));
        QCOMPARE(rule.text(AttrConnectionPointTO), std::string("100"));
        QCOMPARE(rule.text(AttrConnectionPointOT), std::string("101"));
        QCOMPARE(rule.text(AttrElectronicKey), std::string("0x23, 0x01, 0x0C, 0x00, 0x56, 0x04, 0x82, 0x07"));
        // The connection's default RPI of 10000 microseconds, in milliseconds: the row passes the check.
        QCOMPARE(rule.text(AttrTimePoll), std::string("10"));
        QCOMPARE(test::rulesModel(editor)->faultMessage(4, AttrTimePoll + 1), QString());
        QCOMPARE(editor.focusWidget(), static_cast<QWidget*>(test::rulesGrid(editor)));
        QCOMPARE(test::rulesGrid(editor)->currentIndex().row(), 3);
        QCOMPARE(test::rulesModel(editor)
                     ->data(test::rulesModel(editor)->index(3, AttrIpAddress + 1), Qt::DisplayRole)
                     .toString(),
                 QStringLiteral("127.0.0.121"));
        QVERIFY(f.prompt.errors().isEmpty());
        // The search is remembered for the next showing of the run.
        QCOMPARE(f.state.session.lastBrowseTarget, std::string("127.0.0.121"));
        BrowseNetworkDialog again(f.state.texts, f.state.session, f.network(device.port()), f.prompt);
        QCOMPARE(child<QLineEdit>(&again, "E_Target")->text(), QStringLiteral("127.0.0.121"));
    }

    // Without an EDS file for the device, Use fills the address only; the folder of the last EDS
    // opened is searched before the program's EDS folder.
    void edsFoldersAndUseWithoutAnEdsFile()
    {
        SimConfig other = simAt("127.0.0.122");
        other.identity.productCode = 0x0999;
        AdapterSimulator unknown(other);
        Fixture f;
        // The last EDS folder holds a file of the adapter too; it wins over the program's.
        TestProgramFolder last;
        test::writeAll(last.file(QStringLiteral("zz_own_copy.eds")),
                       test::readAll(QStringLiteral(QX_TEST_FIXTURES "/eds-browse/qx_test_adapter.eds")));
        f.state.session.lastEdsFolder = last.path().toStdString();
        AdapterSimulator known(simAt("127.0.0.123"));
        {
            BrowseNetworkDialog browse(f.state.texts, f.state.session, f.network(known.port()), f.prompt);
            QCOMPARE(f.network(known.port()).edsFolders(f.state.session).size(), size_t{2});
            browse.show();
            search(browse, QStringLiteral("127.0.0.123"));
            QTRY_VERIFY_WITH_TIMEOUT(!searching(&browse), 15000);
            QCOMPARE(listed(&browse), size_t{1});
            QCOMPARE(cellText(&browse, 0, 7), QStringLiteral("zz_own_copy.eds"));
        }
        const auto opened = test::openRulesEditor(f.state, f.prompt);
        ConnectionRulesEditor& editor = *opened;
        editor.network() = f.network(unknown.port());
        editor.show();
        bool browsed = false;
        test::whenDialogShown(QStringLiteral("TFBrowseNetwork"), [&](QWidget* w) {
            auto* browse = static_cast<BrowseNetworkDialog*>(w);
            search(*browse, QStringLiteral("127.0.0.122"));
            QTRY_VERIFY_WITH_TIMEOUT(!searching(browse), 15000);
            QCOMPARE(cellText(browse, 0, 4), QStringLiteral("2457"));
            QCOMPARE(cellText(browse, 0, 7), test::builtInText(TextId::BrowseNoEds));
            browsed = true;
            QTest::mouseClick(child<QToolButton>(browse, "Btn_Use"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QToolButton>(&editor, "Btn_BrowseNetwork"), Qt::LeftButton);
        QVERIFY(browsed);
        QCOMPARE(test::editedRules(editor)[3].text(AttrIpAddress), std::string("127.0.0.122"));
        QCOMPARE(test::editedRules(editor)[3].text(AttrInstanceTO), std::string());
        QCOMPARE(QApplication::activeModalWidget(), nullptr); // no chooser
        // The device's identity gives the key (vendor 291, type 12, product 2457, revision 2.7),
        // and the editor says what it filled and what is left to type.
        QCOMPARE(test::editedRules(editor)[3].text(AttrElectronicKey),
                 std::string("0x23, 0x01, 0x0C, 0x00, 0x99, 0x09, 0x82, 0x07"));
        QCOMPARE(
            f.prompt.texts(RecordingPrompt::Kind::Warning),
            QStringList{f.state.texts.text(TextId::BrowseUsedWithoutEds).arg(4).arg(QStringLiteral("127.0.0.122"))});
        // The keyboard goes on in the row filled (the editor's focus, whether it is active or not).
        QCOMPARE(editor.focusWidget(), static_cast<QWidget*>(test::rulesGrid(editor)));
        QCOMPARE(test::rulesGrid(editor)->currentIndex().row(), 3);
    }

    // A device without an EDS file: the hint of "none found" names every folder looked in (one
    // that is not there said so) and EDS Folder; the folder chosen there is read and the device
    // listed gets its file, and the names its file gives vendor and device type.
    void noneFoundNamesTheFoldersAndEdsFolderChoosesOne()
    {
        SimConfig other = simAt("127.0.0.128");
        other.identity.productCode = 0x0999;
        AdapterSimulator device(other);
        Fixture f;
        TestProgramFolder last;
        const QString gone = last.file(QStringLiteral("gone"));
        f.state.session.lastEdsFolder = gone.toStdString();
        BrowseNetworkDialog browse(f.state.texts, f.state.session, f.network(device.port()), f.prompt);
        browse.show();
        search(browse, QStringLiteral("127.0.0.128"));
        QTRY_VERIFY_WITH_TIMEOUT(!searching(&browse), 15000);
        QCOMPARE(listed(&browse), size_t{1});
        const QAbstractItemModel* model = child<QTableView>(&browse, "LV_Devices")->model();
        const QString hint = model->index(0, 7).data(Qt::ToolTipRole).toString();
        const QString folders = f.state.texts.text(TextId::BrowseFolderMissing).arg(gone) + QStringLiteral("; ") +
                                QDir(f.folder.path()).filePath(QStringLiteral("EDS"));
        QCOMPARE(hint, f.state.texts.text(TextId::BrowseNoEdsHint)
                           .arg(folders, withoutMnemonic(f.state.texts.text(TextId::BrowseEdsFolderButton))));

        // A folder with a file of the device: chosen, it is looked in first.
        TestProgramFolder chosen;
        QByteArray eds = test::readAll(QStringLiteral(QX_TEST_FIXTURES "/eds-browse/qx_test_adapter.eds"));
        eds.replace("ProdCode = 1110;", "ProdCode = 2457;");
        eds.replace("VendName = \"Test\";", "VendName = \"Own Name\";");
        test::writeAll(chosen.file(QStringLiteral("product_2457.eds")), eds);
        f.prompt.files.enqueue(chosen.path());
        QSignalSpy matched(&browse, &BrowseNetworkDialog::devicesMatched);
        QTest::mouseClick(child<QToolButton>(&browse, "Btn_EdsFolder"), Qt::LeftButton);
        QVERIFY(matched.wait(15000));
        QCOMPARE(f.prompt.texts(RecordingPrompt::Kind::ChooseFolder),
                 QStringList{f.state.texts.text(TextId::BrowseChooseEdsFolder)});
        QCOMPARE(cellText(&browse, 0, 7), QStringLiteral("product_2457.eds"));
        QCOMPARE(cellText(&browse, 0, 2), QStringLiteral("291 (Own Name)"));
        QCOMPARE(cellText(&browse, 0, 3), QStringLiteral("12 (Generic Device)"));
        QCOMPARE(f.state.session.lastEdsFolder, chosen.path().toStdString());
        QVERIFY(f.prompt.errors().isEmpty());
        test::screenshot(&browse, QStringLiteral("TFBrowseNetwork-EdsFolder"));
    }

    // What the user types is checked before anything is sent; each fault is said in words.
    void wrongTargetsAreRefusedInWords_data()
    {
        QTest::addColumn<QString>("target");
        QTest::addColumn<bool>("broadcast");
        QTest::addColumn<QString>("message");
        QTest::newRow("empty") << QStringLiteral("  ") << false << test::builtInText(TextId::BrowseNoTarget);
        QTest::newRow("octet") << QStringLiteral("127.0.0.300") << false
                               << test::builtInText(TextId::BrowseBadTarget).arg(QStringLiteral("127.0.0.300"));
        QTest::newRow("range too large")
            << QStringLiteral("127.0.0.0/8") << false
            << test::builtInText(TextId::BrowseBadTarget).arg(QStringLiteral("127.0.0.0/8"));
        QTest::newRow("too many in all") << QStringLiteral("127.0.0.0/22, 127.0.4.0/22") << false
                                         << test::builtInText(TextId::BrowseTooManyTargets);
        QTest::newRow("range as broadcast")
            << QStringLiteral("127.0.0.0/30") << true
            << test::builtInText(TextId::BrowseBadBroadcast).arg(QStringLiteral("127.0.0.0/30"));
    }

    void wrongTargetsAreRefusedInWords()
    {
        QFETCH(QString, target);
        QFETCH(bool, broadcast);
        QFETCH(QString, message);
        Fixture f;
        BrowseNetworkDialog browse(f.state.texts, f.state.session, f.network(1), f.prompt);
        browse.show();
        child<QCheckBox>(&browse, "CB_Broadcast")->setChecked(broadcast);
        search(browse, target);
        QVERIFY(!searching(&browse));
        QCOMPARE(f.prompt.errors(), QStringList{message});
        QCOMPARE(f.state.session.lastBrowseTarget, std::string()); // a refused search is not remembered
    }

    // Devices appear as they answer, while the search still waits for others; Stop ends it
    // and keeps what was found. The window stays usable throughout.
    void devicesAppearAsTheyAnswerAndStopEndsTheSearch()
    {
        AdapterSimulator device(simAt("127.0.0.124"));
        Fixture f;
        NetworkAccess network = f.network(device.port());
        network.scanTimeout = std::chrono::milliseconds(20000); // the silent address keeps it waiting
        BrowseNetworkDialog browse(f.state.texts, f.state.session, network, f.prompt);
        browse.show();
        QVERIFY(QTest::qWaitForWindowExposed(&browse));
        search(browse, QStringLiteral("127.0.0.124 127.0.0.125"));
        QVERIFY(searching(&browse));
        QVERIFY(child<QProgressBar>(&browse, "PB_Searching")->isVisible());
        QVERIFY(!child<QToolButton>(&browse, "Btn_Search")->isEnabled());
        QCOMPARE(child<QLabel>(&browse, "L_Status")->text(), test::builtInText(TextId::BrowseSearching));
        QTRY_COMPARE_WITH_TIMEOUT(listed(&browse), size_t{1}, 15000);
        QVERIFY(searching(&browse));
        QCOMPARE(cellText(&browse, 0, 0), QStringLiteral("127.0.0.124"));
        QVERIFY(child<QToolButton>(&browse, "Btn_Use")->isEnabled());
        test::screenshot(&browse, QStringLiteral("TFBrowseNetwork-Searching"));
        QTest::mouseClick(child<QToolButton>(&browse, "Btn_Stop"), Qt::LeftButton);
        QTRY_VERIFY_WITH_TIMEOUT(!searching(&browse), 5000);
        QCOMPARE(child<QLabel>(&browse, "L_Status")->text(), test::builtInText(TextId::BrowseStopped).arg(1));
        QVERIFY(!child<QProgressBar>(&browse, "PB_Searching")->isVisible());
        QCOMPARE(listed(&browse), size_t{1});
        test::screenshot(&browse, QStringLiteral("TFBrowseNetwork"));
    }

    // Closing the window while it searches ends the search at once: no thread outlives it.
    void closingStopsTheSearch()
    {
        Fixture f;
        NetworkAccess network = f.network(1);
        network.scanTimeout = std::chrono::milliseconds(60000);
        auto browse = std::make_unique<BrowseNetworkDialog>(f.state.texts, f.state.session, network, f.prompt);
        browse->show();
        search(*browse, QStringLiteral("127.0.0.126"));
        QVERIFY(searching(browse.get()));
        browse->reject();
        QVERIFY(!searching(browse.get()));
        browse.reset();
        QVERIFY(f.prompt.errors().isEmpty());
    }

    // Every control has a name for assistive tools and is reached with Tab.
    void everyControlHasANameAndTheKeyboardReachesIt()
    {
        Fixture f;
        BrowseNetworkDialog browse(f.state.texts, f.state.session, f.network(1), f.prompt);
        browse.show();
        browse.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&browse));
        QCOMPARE(QApplication::focusWidget(), child<QWidget>(&browse, "E_Target"));
        QStringList reached;
        for (int i = 0; i < 8; ++i) {
            QWidget* w = QApplication::focusWidget();
            reached << w->objectName();
            QVERIFY2(!w->accessibleName().isEmpty() || qobject_cast<QCheckBox*>(w), qPrintable(w->objectName()));
            QTest::keyClick(w, Qt::Key_Tab);
        }
        // Stop and Use wait for a search and a device.
        QCOMPARE(reached.mid(0, 6), (QStringList{QStringLiteral("E_Target"), QStringLiteral("CB_Broadcast"),
                                                 QStringLiteral("Btn_Search"), QStringLiteral("Btn_EdsFolder"),
                                                 QStringLiteral("LV_Devices"), QStringLiteral("Btn_Close")}));
        QCOMPARE(child<QToolButton>(&browse, "Btn_Search")->accessibleName(), QStringLiteral("Search"));
        QCOMPARE(child<QToolButton>(&browse, "Btn_Use")->accessibleName(), QStringLiteral("Use"));
        QCOMPARE(child<QWidget>(&browse, "LV_Devices")->accessibleName(),
                 test::builtInText(TextId::BrowseDevicesLabel));
    }
};

QTEST_MAIN(TestBrowseNetworkDialog)
#include "test_BrowseNetworkDialog.moc"
