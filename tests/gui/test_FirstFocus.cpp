// Where the focus is when a window opens: on its first field (the main window on its first
// enabled step), at every showing, whatever had it when the window was last closed.
#include "common/Path.h"
#include "gui/app/AboutBox.h"
#include "gui/app/MainWindow.h"
#include "gui/app/NewProjectDialog.h"
#include "gui/app/OpenProjectDialog.h"
#include "gui/app/OptionsDialog.h"
#include "gui/comm/CommSettingsDialog.h"
#include "gui/eip/ConnectionRulesEditor.h"
#include "gui/eip/DataSegmentEditor.h"
#include "gui/eip/EdsConnectionChooser.h"
#include "gui/image/UpdateDeviceDialog.h"

#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QDialog>
#include <QTabBar>
#include <QTest>
#include <QToolButton>

#include <functional>
#include <map>

using namespace qx::gui;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

namespace
{

// The name of a focus widget, or of its nearest named parent (a tab bar is "PC_Options").
QString focusName(QWidget* w)
{
    while (w && (w->objectName().isEmpty() || w->objectName().startsWith(QLatin1String("qt_"))))
        w = w->parentWidget();
    return w ? w->objectName() : QStringLiteral("(none)");
}

// Shows the dialog modally with `open` twice; each time records which dialog it is and where the
// focus is once it is on screen, then puts the focus on its last button and closes it.
QStringList focusAtTwoShowings(const std::function<void()>& open)
{
    QStringList seen;
    for (int showing = 0; showing < 2; ++showing) {
        test::whenModalShown([&seen](QWidget* modal) {
            modal->activateWindow();
            if (!QTest::qWaitForWindowActive(modal))
                seen << QStringLiteral("(not active)");
            seen << modal->objectName() + QStringLiteral(": ") + focusName(modal->focusWidget());
            const auto buttons = modal->findChildren<QToolButton*>();
            for (auto it = buttons.rbegin(); it != buttons.rend(); ++it)
                if ((*it)->isVisible() && (*it)->isEnabled()) {
                    (*it)->setFocus(Qt::TabFocusReason);
                    break;
                }
            static_cast<QDialog*>(modal)->done(QDialog::Rejected);
        });
        open();
    }
    return seen;
}

} // namespace

class TestFirstFocus : public QObject
{
    Q_OBJECT

    struct Fixture : test::MainWindowFixture
    {
        template <class T> T* get() const { return main->findChild<T*>(); }
    };

private slots:
    void mainWindowStartsOnItsFirstEnabledStep()
    {
        Fixture f;
        for (int showing = 0; showing < 2; ++showing) {
            f.main->show();
            f.main->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(f.main.get()));
            QCOMPARE(focusName(f.main->focusWidget()), QStringLiteral("Btn_New"));
            f.main->findChild<QToolButton*>(QStringLiteral("Btn_Info"))->setFocus();
            f.main->hide();
        }
    }

    void everyDialogOpensOnItsFirstField_data()
    {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("first");
        QTest::newRow("new project") << "TFNew_Project"
                                     << "E_New_Proj";
        QTest::newRow("open project") << "TFOpenConf"
                                      << "ListBox1";
        QTest::newRow("about") << "TFAbout"
                               << "LbButton1";
        QTest::newRow("options") << "TFSoftOptions"
                                 << "PC_Options";
        QTest::newRow("set communication") << "TFParGen"
                                           << "E_PROFIBUS_IDDevice";
        QTest::newRow("connection rules") << "TFEtherNetIP_Master_Access"
                                          << "ACG";
        QTest::newRow("update device") << "TFBoot"
                                       << "E_IP1";
        QTest::newRow("eds chooser") << "TFEtherNEtIP_EDS"
                                     << "ACG";
        QTest::newRow("data segment") << "TFEtherNetIP_Data_Seg"
                                      << "ASG_DataSeg";
    }

    void everyDialogOpensOnItsFirstField()
    {
        QFETCH(QString, window);
        QFETCH(QString, first);
        Fixture f;
        f.main->show();
        // The main window's dialogs open from its buttons, a new one at each click; the EDS chooser
        // and the data segment editor, opened by the rules editor, here over the main window.
        const std::map<QString, const char*> buttons = {
            {QStringLiteral("TFNew_Project"), "Btn_New"},
            {QStringLiteral("TFOpenConf"), "Btn_Open"},
            {QStringLiteral("TFAbout"), "Btn_Info"},
            {QStringLiteral("TFSoftOptions"), "Btn_Opz"},
            {QStringLiteral("TFParGen"), "Btn_Prm_Gen"},
            {QStringLiteral("TFEtherNetIP_Master_Access"), "Btn_EtherNetIP_Access"},
            {QStringLiteral("TFBoot"), "Btn_CreateBin"},
        };
        std::function<void()> open;
        if (window == QStringLiteral("TFEtherNEtIP_EDS")) {
            open = [&] { EdsConnectionChooser(f.main->state().texts, f.prompt, f.main.get()).run(std::string()); };
        } else if (window == QStringLiteral("TFEtherNetIP_Data_Seg")) {
            open = [&] { DataSegmentEditor(f.main->state().texts, f.prompt, f.main.get()).run({}); };
        } else {
            auto* button = f.main->findChild<QToolButton*>(QLatin1String(buttons.at(window)));
            QVERIFY(button);
            open = [button] { QTest::mouseClick(button, Qt::LeftButton); };
        }
        const QStringList seen = focusAtTwoShowings(open);
        const QString expected = window + QStringLiteral(": ") + first;
        QCOMPARE(seen, QStringList({expected, expected}));
        // A dialog lives for the time it is open.
        QVERIFY(!f.main->findChild<QDialog*>(window));
    }
};

QTEST_MAIN(TestFirstFocus)
#include "test_FirstFocus.moc"
