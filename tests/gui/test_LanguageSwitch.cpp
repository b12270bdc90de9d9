// A language switch from the options dialog reaches every open window with texts, the main window
// first, while the options dialog is still open; a window opened afterwards has the new texts.

#include "gui/app/MainWindow.h"
#include "gui/app/OptionsDialog.h"
#include "text/TextTable.h"

#include "support/MainWindowDialogs.h"
#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"

#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <memory>
#include <vector>

using namespace qx::gui;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

namespace
{

template <typename T> T* child(QObject* w, const char* name)
{
    T* c = w->findChild<T*>(QLatin1String(name));
    if (!c)
        qFatal("no control %s in %s", name, qPrintable(w->objectName()));
    return c;
}

QString labelText(QObject* w, const char* name)
{
    return child<QLabel>(w, name)->text();
}

QString columnTitle(QObject* window, const char* grid, int column)
{
    return child<QAbstractItemView>(window, grid)->model()->headerData(column, Qt::Horizontal).toString();
}

// Records, in order, which window's texts were set: a dialog by its caption, the main window by
// the hint of its Information button (its caption is not a text of the table).
class SetLangOrder : public QObject
{
public:
    QStringList order;
    QObject* mainMarker = nullptr;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::WindowTitleChange)
            order << watched->objectName();
        else if (watched == mainMarker && event->type() == QEvent::ToolTipChange)
            order << QStringLiteral("TFOfficinaFirmWare");
        return false;
    }
};

// One text of each window, marked so that the test can tell the languages apart.
const char kTestLanguage[] = "STR0 = T-Begin\n"
                             "STR12 = T-Information\n"
                             "STR19 = T-New Version\n"
                             "STR15 = T-New Configuration\n"
                             "STR100 = T-Create New Configuration\n"
                             "STR102 = T-Name of the new Configuration\n"
                             "STR200 = T-Open Configuration\n"
                             "STR202 = T-List\n"
                             "STR300 = T-Software Options\n"
                             "STR302 = T-Language\n"
                             "STR400 = T-Set Communication\n"
                             "STR401 = T-Set Communication Setting\n"
                             "STR800 = T-Set EtherNet/IP Slaves Access\n"
                             "STR801 = T-Slaves\n"
                             "STR1002 = T-Update Device by Ethernet (UDP)\n"
                             "STR1018 = T-Read Back\n"
                             "STR1705 = T-Browse Network\n"
                             "STR1711 = T-Search\n"
                             "STR2300 = T-EDS Decode\n"
                             "STR2307 = T-Connection Name\n"
                             "STR2400 = T-Data Segment Editor\n"
                             "STR2407 = T-Name\n";

// Every used entry of the built-in table, marked with a leading "#" (blanks kept).
QByteArray markedLanguage()
{
    qx::TextTable table;
    table.defaultTexts();
    QByteArray lng;
    for (int n = 0; n < table.size(); ++n) {
        const std::string& text = table.text(n);
        if (text != " ")
            lng += "STR" + QByteArray::number(n) + " = \xC2\xB6#" + QByteArray::fromStdString(text) + "\xC2\xB6\n";
    }
    return lng;
}

// Every text a user can read in the window and its children: captions, labels, button and check
// box texts, hints, tab titles, drop-down items and grid column titles, each with where it is.
QStringList shownTexts(QWidget* window)
{
    QStringList texts;
    const auto add = [&](QObject* where, const QString& text) {
        if (!text.trimmed().isEmpty())
            texts << where->objectName() + QStringLiteral(": ") + text;
    };
    add(window, window->windowTitle());
    QList<QWidget*> widgets = window->findChildren<QWidget*>();
    widgets.prepend(window);
    for (QWidget* w : widgets) {
        if (w != window && qobject_cast<QDialog*>(w))
            continue; // a window of its own
        bool insideOtherDialog = false;
        for (QWidget* p = w->parentWidget(); p && p != window; p = p->parentWidget())
            insideOtherDialog = insideOtherDialog || qobject_cast<QDialog*>(p);
        if (insideOtherDialog)
            continue;
        add(w, w->toolTip());
        if (auto* l = qobject_cast<QLabel*>(w))
            add(l, l->text());
        if (auto* b = qobject_cast<QAbstractButton*>(w))
            add(b, b->text());
        if (auto* t = qobject_cast<QTabWidget*>(w))
            for (int i = 0; i < t->count(); ++i)
                add(t, t->tabText(i));
        if (auto* c = qobject_cast<QComboBox*>(w); c && !c->parentWidget()->inherits("QAbstractItemView"))
            for (int i = 0; i < c->count(); ++i)
                add(c, c->itemText(i));
        if (auto* v = qobject_cast<QTableView*>(w))
            for (int c = 0; c < v->model()->columnCount(); ++c)
                add(v, v->model()->headerData(c, Qt::Horizontal).toString());
    }
    return texts;
}

// A program folder whose LANGUAGE holds an English.lng of no entries and one other language.
bool withLanguages(const TestProgramFolder& folder, const QString& name, const QByteArray& content)
{
    return folder.mkpath(QStringLiteral("LANGUAGE")) &&
           test::writeAll(folder.file(QStringLiteral("LANGUAGE/English.lng")), "; built-in texts\n") &&
           test::writeAll(folder.file(QStringLiteral("LANGUAGE/") + name), content);
}

} // namespace

class TestLanguageSwitch : public QObject
{
    Q_OBJECT

private slots:
    void everyWindowTakesTheNewTextsInOrder()
    {
        TestProgramFolder folder;
        QVERIFY(withLanguages(folder, QStringLiteral("Test.lng"), kTestLanguage));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        // Every other dialog is open over the main window while the options dialog switches.
        std::vector<std::unique_ptr<QDialog>> open;
        for (const QString& name : test::dialogNames())
            if (name != QStringLiteral("TFSoftOptions"))
                open.push_back(test::createDialog(w, prompt, name));

        SetLangOrder spy;
        spy.mainMarker = child<QToolButton>(&w, "Btn_Info");
        spy.mainMarker->installEventFilter(&spy);
        for (const auto& d : open)
            d->installEventFilter(&spy);
        auto dialog = [&](const char* name) { return child<QDialog>(&w, name); };

        bool ran = false;
        test::whenModalShown([&](QWidget* modal) {
            ran = true;
            modal->installEventFilter(&spy);
            prompt.answers.enqueue(true);
            QCOMPARE(child<QLabel>(modal, "L_L2")->text(), QStringLiteral("Test"));
            QTest::mouseClick(child<QLabel>(modal, "L_L2"), Qt::LeftButton);
            // The options dialog is still open and shows its own new texts already.
            QCOMPARE(modal->windowTitle(), QStringLiteral("T-Software Options"));
            QCOMPARE(child<QTabWidget>(modal, "PC_Options")->tabText(0), QStringLiteral("T-Language"));
            QTest::mouseClick(child<QToolButton>(modal, "Btn_OK"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QToolButton>(&w, "Btn_Opz"), Qt::LeftButton);
        QVERIFY(ran);

        // The main window first, then every open window once, the options dialog among them; the
        // about box has no texts from the table.
        QVERIFY(!spy.order.isEmpty());
        QCOMPARE(spy.order.first(), QStringLiteral("TFOfficinaFirmWare"));
        QStringList others = spy.order.mid(1);
        QStringList expected = test::dialogNames();
        expected.removeAll(QStringLiteral("TFAbout"));
        others.sort();
        expected.sort();
        QCOMPARE(others, expected);

        // Main window.
        QCOMPARE(labelText(&w, "L_Begin"), QStringLiteral("T-Begin"));
        QCOMPARE(child<QToolButton>(&w, "Btn_New")->text(), QStringLiteral("T-New Configuration"));
        QCOMPARE(child<QToolButton>(&w, "Btn_Info")->toolTip(), QStringLiteral("T-Information"));
        // New and open configuration dialogs.
        QCOMPARE(dialog("TFNew_Project")->windowTitle(), QStringLiteral("T-Create New Configuration"));
        QCOMPARE(labelText(dialog("TFNew_Project"), "Label1"), QStringLiteral("T-Name of the new Configuration"));
        QCOMPARE(dialog("TFOpenConf")->windowTitle(), QStringLiteral("T-Open Configuration"));
        QCOMPARE(labelText(dialog("TFOpenConf"), "Label1"), QStringLiteral("T-List"));
        // Update dialog, communication settings, connection editor.
        QCOMPARE(dialog("TFBoot")->windowTitle(), QStringLiteral("T-Update Device by Ethernet (UDP)"));
        QCOMPARE(child<QCheckBox>(dialog("TFBoot"), "CB_Update_Option_Read_Back")->text(),
                 QStringLiteral("T-Read Back"));
        QCOMPARE(dialog("TFParGen")->windowTitle(), QStringLiteral("T-Set Communication"));
        QCOMPARE(labelText(dialog("TFParGen"), "L_SW_Desc"), QStringLiteral("T-Set Communication Setting"));
        QCOMPARE(dialog("TFEtherNetIP_Master_Access")->windowTitle(),
                 QStringLiteral("T-Set EtherNet/IP Slaves Access"));
        QCOMPARE(labelText(dialog("TFEtherNetIP_Master_Access"), "L_SW_Desc"), QStringLiteral("T-Slaves"));
        // EDS chooser and data segment editor, down to their column titles.
        QCOMPARE(dialog("TFEtherNEtIP_EDS")->windowTitle(), QStringLiteral("T-EDS Decode"));
        QCOMPARE(columnTitle(dialog("TFEtherNEtIP_EDS"), "ACG", 1), QStringLiteral("T-Connection Name"));
        QCOMPARE(dialog("TFEtherNetIP_Data_Seg")->windowTitle(), QStringLiteral("T-Data Segment Editor"));
        QCOMPARE(columnTitle(dialog("TFEtherNetIP_Data_Seg"), "ASG_DataSeg", 1), QStringLiteral("T-Name"));
        // Browse Network, down to its buttons.
        QCOMPARE(dialog("TFBrowseNetwork")->windowTitle(), QStringLiteral("T-Browse Network"));
        QCOMPARE(child<QToolButton>(dialog("TFBrowseNetwork"), "Btn_Search")->text(), QStringLiteral("T-Search"));
        // The about box has no texts from the table.
        QCOMPARE(dialog("TFAbout")->windowTitle(), QStringLiteral("About..."));

        // OK: the new language is the remembered one.
        QCOMPARE(w.state().preferences.currentLanguage, std::string("Test"));

        // A dialog opened after the switch shows the new texts as well.
        QString caption;
        test::whenModalShown([&](QWidget* modal) {
            caption = modal->windowTitle();
            QTest::mouseClick(child<QToolButton>(modal, "Btn_Cancel"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QToolButton>(&w, "Btn_New"), Qt::LeftButton);
        QCOMPARE(caption, QStringLiteral("T-Create New Configuration"));
    }

    // With every entry translated, no window keeps a text of the language it had before.
    void noTextOfThePreviousLanguageIsLeft()
    {
        TestProgramFolder folder;
        QVERIFY(withLanguages(folder, QStringLiteral("Marked.lng"), markedLanguage()));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        // Every dialog with texts from the table is open over the main window during the switch.
        std::vector<std::unique_ptr<QDialog>> open;
        for (const QString& name : test::dialogNames())
            if (name != QStringLiteral("TFAbout")) // its texts are fixed
                open.push_back(test::createDialog(w, prompt, name));
        test::whenModalShown([&](QWidget* modal) {
            prompt.answers.enqueue(true);
            QCOMPARE(child<QLabel>(modal, "L_L2")->text(), QStringLiteral("Marked"));
            QTest::mouseClick(child<QLabel>(modal, "L_L2"), Qt::LeftButton);
            QTest::mouseClick(child<QToolButton>(modal, "Btn_OK"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QToolButton>(&w, "Btn_Opz"), Qt::LeftButton);

        // Texts that never come from the table.
        const QStringList fixed = {
            QStringLiteral("TFOfficinaFirmWare: Trelmo - Configurator QX40917 - EtherNet/IP Master / PROFIBUS Slave "),
            QStringLiteral("L_SW_Code: QX40917"),
            QStringLiteral("L_SW_Desc: EtherNet/IP Master / PROFIBUS Slave - Converter"), // main window
            QStringLiteral("L_Trelmo: www.trelmo.example"),
            QStringLiteral("L_L1: English"),
            QStringLiteral("L_L2: Marked"),
            QStringLiteral("CB_PROFIBUS_Baudrate: Auto Baudrate"),
            // The communication panels' captions are composed once, when the dialog is created.
            QStringLiteral("CP_PROFIBUS_Header: 1. PROFIBUS"),
            QStringLiteral("CP_EtherNetIP_Master_Header: 2. EtherNet/IP Master"),
        };
        QStringList left;
        QList<QWidget*> windows{&w};
        for (QDialog* d : w.findChildren<QDialog*>(Qt::FindDirectChildrenOnly))
            if (d->objectName() != QStringLiteral("TFAbout")) // its texts are fixed
                windows << d;
        QCOMPARE(windows.size(), 10);
        for (QWidget* window : windows) {
            if (window->objectName() == QStringLiteral("TFBoot"))
                window->show(); // the update dialog applies the table when it is shown
            for (const QString& text : shownTexts(window)) {
                const QString value = text.mid(text.indexOf(QStringLiteral(": ")) + 2);
                // The dots between the parts of an address are not texts of the table either.
                if (!value.startsWith(QLatin1Char('#')) && value != QStringLiteral(".") && !fixed.contains(text))
                    left << window->objectName() + QStringLiteral(" / ") + text;
            }
            window->hide();
        }
        QVERIFY2(left.isEmpty(), qPrintable(left.join(QLatin1Char('\n'))));
    }

    void theLinkToANewerVersionFollowsTheSwitch()
    {
        TestProgramFolder folder;
        QVERIFY(withLanguages(folder, QStringLiteral("Test.lng"), kTestLanguage));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        w.setVersionQuery([] { return qx::VersionAnswer::Newer; });
        auto* link = child<QLabel>(&w, "LL_Update");
        // The version-check timer runs out now, as it does once its interval is over.
        w.findChild<QTimer*>(QStringLiteral("Timer_Update"))->start(0);
        QTRY_VERIFY(!link->isHidden());
        QVERIFY(link->text().contains(QStringLiteral(">New Version Available. Click Here for more Details<")));

        test::whenModalShown([&](QWidget* modal) {
            prompt.answers.enqueue(true);
            QTest::mouseClick(child<QLabel>(modal, "L_L2"), Qt::LeftButton);
            QTest::mouseClick(child<QToolButton>(modal, "Btn_OK"), Qt::LeftButton);
        });
        QTest::mouseClick(child<QToolButton>(&w, "Btn_Opz"), Qt::LeftButton);
        QCOMPARE(labelText(&w, "L_Begin"), QStringLiteral("T-Begin"));
        QVERIFY2(link->text().contains(QStringLiteral(">T-New Version<")), qPrintable(link->text()));
        QVERIFY(link->text().contains(QStringLiteral(QX_MAKER_URL "/Home/download/download.asp#QH40917")));
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        test::screenshot(&w, QStringLiteral("review-TFOfficinaFirmWare-link-switched"));
    }
};

QTEST_MAIN(TestLanguageSwitch)
#include "test_LanguageSwitch.moc"
