/*
 * Drives the configurator's main window as a user would and checks labels, messages, sizes and
 * files on disk. Each test prepares its own program folder with the settings, projects or language
 * files it needs, then builds a MainWindow on it, so start-up runs against a known state. A
 * RecordingPrompt takes the place of message boxes and keeps what would have been shown. Where a
 * click opens a modal dialog, the handler that works the dialog is registered before the click,
 * because the click returns only once the dialog has closed. Settings are checked by reading
 * Atelier.xml back from the folder.
 */
#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "gui/app/MainWindow.h"
#include "gui/common/CategoryPanel.h"
#include "text/TextTable.h"

#include "support/MainWindowDialogs.h"
#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QAccessible>
#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFileInfo>
#include <QHelpEvent>
#include <QLabel>
#include <QListWidget>
#include <QScreen>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QToolTip>

using namespace qx::gui;
using qx::TextId;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

// Qt Test runs each private slot as a test of its own, except the slot ending in _data, which
// supplies rows to its namesake. The helpers sit in the plain private section so that they are not
// run as tests. The class has no fields, so tests share nothing through it and may run alone.
class TestMainWindow : public QObject
{
    Q_OBJECT

private:
    // The name must be that of a QLabel somewhere below w: the result of the search is
    // dereferenced directly.
    static QString label(QWidget& w, const char* name) { return w.findChild<QLabel*>(QLatin1String(name))->text(); }
    static void click(QWidget& w, const char* name)
    {
        auto* b = w.findChild<QToolButton*>(QLatin1String(name));
        // QVERIFY returns from this helper only. A missing button marks the test as failed, but
        // the caller carries on with its next line.
        QVERIFY(b);
        QTest::mouseClick(b, Qt::LeftButton);
    }

private slots:
    void firstStartInAnEmptyFolder()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        {
            // The window lives in an inner block so that it is closed and destroyed before the
            // settings file is compared.
            MainWindow w(folder.path(), prompt);
            for (const char* sub : {"MASTER", "PROJECTS", "LANGUAGE"})
                QVERIFY(QDir(folder.file(QLatin1String(sub))).exists());
            QCOMPARE(label(w, "L_Name_Conf"), test::builtInText(TextId::MainNoConfigurationOpened));
            QCOMPARE(label(w, "L_Name_Conf_L2"), test::builtInText(TextId::MainUseStep1ToOpenOrCreate));
            QCOMPARE(label(w, "L_Begin"), QStringLiteral("Begin"));
            // With no settings file in the folder this is the built-in default address; the same
            // value is expected in the file written on close.
            QCOMPARE(w.state().session.lastIpAddress, std::string("192.168.2.205"));
            QCOMPARE(w.windowTitle(),
                     QStringLiteral("Trelmo - Configurator QX40917 - EtherNet/IP Master / PROFIBUS Slave "));
            QCOMPARE(w.size(), QSize(694, 440));
            QCOMPARE(w.findChild<QWidget*>(QStringLiteral("Shape1"))->y(), 339);
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            test::screenshot(&w, QStringLiteral("TFOfficinaFirmWare"));
            QVERIFY(w.close());
        }
        QVERIFY(prompt.messages.isEmpty());
        // The comparison is byte for byte, so element order, the lack of white space and an XML
        // declaration, and the self-closing element for an empty project name are all part of the
        // expected format. A new setting or a changed default has to be entered here too.
        QCOMPARE(test::readAll(folder.file(QStringLiteral("Atelier.xml"))),
                 QByteArray("<Conf_Settings><lastproj><projectname/></lastproj><lastipadd><ipaddress>192.168.2.205"
                            "</ipaddress></lastipadd><lastlang><language>English</language></lastlang><lastinternet>"
                            "<enable_internet>0</enable_internet><enable_update>0</enable_update>"
                            "<enable_jump_field_tables>0</enable_jump_field_tables><Double_Click_Auto_Size>0"
                            "</Double_Click_Auto_Size></lastinternet></Conf_Settings>"));
    }

    void rememberedProjectIsReopenedWhenItsFolderExists()
    {
        TestProgramFolder folder;
        folder.mkpath(QStringLiteral("PROJECTS/Plant"));
        // Only the project name is given. The other settings are absent, which start-up accepts,
        // and the project folder is empty: its existence alone is enough for the project to be
        // opened.
        test::writeAll(folder.file(QStringLiteral("Atelier.xml")),
                       "<Conf_Settings><lastproj><projectname>Plant</projectname></lastproj></Conf_Settings>");
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        QVERIFY(w.state().project.projectOpen());
        QCOMPARE(label(w, "L_Name_Conf"), test::builtInText(TextId::MainOpenedConfiguration));
        QCOMPARE(label(w, "L_Name_Conf_L2"), QStringLiteral("Plant"));
        // The path is worked out from the project folder and does not depend on the file, which
        // this test never creates.
        QCOMPARE(QString::fromStdString(w.state().project.paths.parGenFile()),
                 folder.file(QStringLiteral("PROJECTS/Plant/ParGen.xml")));
    }

    void missingProjectIsNotOpenedAndItsNameIsKept()
    {
        TestProgramFolder folder;
        test::writeAll(folder.file(QStringLiteral("Atelier.xml")),
                       "<Conf_Settings><lastproj><projectname>Gone</projectname></lastproj></Conf_Settings>");
        RecordingPrompt prompt;
        {
            MainWindow w(folder.path(), prompt);
            QVERIFY(!w.state().project.projectOpen());
            QCOMPARE(label(w, "L_Name_Conf"), test::builtInText(TextId::MainNoConfigurationOpened));
            // Every step that needs a project waits for one, and its hint says how to get one;
            // a click on it does nothing.
            for (const char* b : {"Btn_Prm_Gen", "Btn_EtherNetIP_Access", "Btn_PROFIBUS_GSD", "Btn_CreateBin"}) {
                // The step's own description comes first in the tooltip and differs from button to
                // button, so only the added last line is compared.
                auto* step = w.findChild<QToolButton*>(QLatin1String(b));
                QVERIFY2(!step->isEnabled(), b);
                QVERIFY2(step->toolTip().endsWith(QStringLiteral("\nOpen or create a configuration first (Step 1)")),
                         b);
                click(w, b);
            }
            QVERIFY(prompt.messages.isEmpty());
            // The hint shows on the disabled step.
            w.show();
            QVERIFY(QTest::qWaitForWindowExposed(&w));
            auto* gsd = w.findChild<QToolButton*>(QStringLiteral("Btn_PROFIBUS_GSD"));
            // The help event is sent by hand, with the button's centre in both local and global
            // coordinates, so the test needs neither a real pointer resting on the button nor the
            // hover delay.
            QHelpEvent help(QEvent::ToolTip, gsd->rect().center(), gsd->mapToGlobal(gsd->rect().center()));
            QApplication::sendEvent(gsd, &help);
            QTRY_VERIFY(QToolTip::isVisible());
            QCOMPARE(QToolTip::text(),
                     QStringLiteral("Create the GSD File for PROFIBUS\nOpen or create a configuration first (Step 1)"));
            // The tooltip belongs to the whole application, not to this window, so it is dismissed
            // before the test goes on.
            QToolTip::hideText();
            // Clicked all the same (its button enabled by hand), a step still refuses to run
            // without a project.
            w.findChild<QToolButton*>(QStringLiteral("Btn_Prm_Gen"))->setEnabled(true);
            click(w, "Btn_Prm_Gen");
            QCOMPARE(prompt.errors(), QStringList{test::builtInText(TextId::ErrorProjectNotValid)});
            // New and Open stay usable.
            for (const char* b : {"Btn_New", "Btn_Open"})
                QVERIFY2(w.findChild<QToolButton*>(QLatin1String(b))->isEnabled(), b);
            // Closing writes the settings, which makes the last check meaningful: the name must
            // survive a rewrite made while no project was open.
            w.close();
        }
        QVERIFY(test::readAll(folder.file(QStringLiteral("Atelier.xml"))).contains("<projectname>Gone</projectname>"));
    }

    void malformedSettingsAreReportedAndDefaultsUsed()
    {
        TestProgramFolder folder;
        test::writeAll(folder.file(QStringLiteral("Atelier.xml")), "<Conf_Settings><lastproj>");
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY(prompt.errors().first().contains(QStringLiteral("line 1")));
        QCOMPARE(w.state().preferences.currentLanguage, std::string("English"));
    }

    // One missing ">" must not cost the remembered project, address and preferences: the file is
    // kept aside before the close writes a new one, and the start-up message says where.
    void unreadableSettingsAreKeptAsideBeforeANewFileIsWritten()
    {
        // The folder is created outside the loop so that both passes share it. On the second pass
        // Atelier.xml.bad already exists, and the copy has to take the next name,
        // Atelier.xml.bad.1.
        TestProgramFolder folder;
        const QString settings = folder.file(QStringLiteral("Atelier.xml"));
        const QByteArray broken = "<Conf_Settings><lastproj><projectname>Line 4</projectname></lastproj";
        for (const char* kept : {"Atelier.xml.bad", "Atelier.xml.bad.1"}) {
            // The file has to be broken again in each pass, because the close at the end of the
            // first pass replaced it with a valid one.
            QVERIFY(test::writeAll(settings, broken));
            RecordingPrompt prompt;
            MainWindow w(folder.path(), prompt);
            QCOMPARE(prompt.errors().size(), 1);
            const QString where = folder.file(QLatin1String(kept));
            // The message of the entry, with the parser's reason and the copy's name.
            const QString message = prompt.errors().first();
            const QString entry = QString::fromStdString(qx::defaultEnglishText(qx::TextId::SettingsKeptAsideAt));
            // The text before the %1 placeholder is the fixed part of the message, so it must open
            // the message whatever reason is filled in. The placeholder has to be in the entry:
            // without it, indexOf gives -1 and left(-1) returns the whole text.
            QVERIFY2(message.startsWith(entry.left(entry.indexOf(QLatin1String("%1")))), qPrintable(message));
            // The closing quote matters: it keeps a message that names Atelier.xml.bad.1 from
            // passing for Atelier.xml.bad, and the other way round.
            QVERIFY2(message.endsWith(QLatin1Char('"') + QDir::toNativeSeparators(where) + QLatin1Char('"')),
                     qPrintable(message));
            QVERIFY2(message.contains(QLatin1String("line 1")), qPrintable(message));
            // Checked before the close, so the copy must already be complete when start-up ends.
            // Saving over the original later then loses nothing.
            QCOMPARE(test::readAll(where), broken);
            w.show();
            click(w, "Btn_Close");
            // The close writes the defaults the run used; the remembered name lives on in the copy.
            QVERIFY(test::readAll(settings).contains("<ipaddress>192.168.2.205</ipaddress>"));
            QVERIFY(!test::readAll(settings).contains("Line 4"));
            QCOMPARE(test::readAll(where), broken);
        }
        // The second pass took a new name and left the first copy in place.
        QCOMPARE(test::readAll(folder.file(QStringLiteral("Atelier.xml.bad"))), broken);
    }

    // A project folder removed while the configurator runs: every step on it says the project is
    // gone, opens nothing and makes no folder.
    void stepsOnAProjectThatIsGoneSaySo()
    {
        for (const char* step : {"Btn_Prm_Gen", "Btn_EtherNetIP_Access", "Btn_PROFIBUS_GSD", "Btn_CreateBin"}) {
            // Each step gets a fresh folder and window, because the project is deleted in the
            // course of the check.
            TestProgramFolder folder;
            QVERIFY(test::addProject(folder, {.remembered = true}));
            RecordingPrompt prompt;
            MainWindow w(folder.path(), prompt);
            QVERIFY(w.state().project.projectOpen());
            // The folder goes only after the window has opened the project. The steps are
            // therefore still enabled and the click reaches their code, unlike a start with the
            // project already missing, where the buttons are disabled.
            QVERIFY(QDir(folder.file(QStringLiteral("PROJECTS/Plant"))).removeRecursively());
            QVERIFY2(!test::opensModal([&] { click(w, step); }), step);
            QCOMPARE(prompt.messages.size(), 1);
            QCOMPARE(prompt.messages[0].kind, RecordingPrompt::Kind::Error);
            QCOMPARE(prompt.messages[0].text,
                     QStringLiteral("Error!! The project is gone: its folder no longer exists: \"") +
                         QDir::toNativeSeparators(folder.file(QStringLiteral("PROJECTS/Plant"))) + QLatin1Char('"'));
            // Checked after the click, since a step that prepares its output folders could bring
            // the project folder back as an empty one.
            QVERIFY2(!QFileInfo::exists(folder.file(QStringLiteral("PROJECTS/Plant"))), step);
        }
    }

    void languageFileIsAppliedAndMissingOneFallsBack()
    {
        TestProgramFolder folder;
        folder.mkpath(QStringLiteral("LANGUAGE"));
        // The file name without its extension is the language name used in the settings. The file
        // holds just two entries, divided by CR LF, and the last one has no line end.
        test::writeAll(folder.file(QStringLiteral("LANGUAGE/Italiano.lng")), "STR0 = Inizio\r\nSTR15 = Nuova");
        // The root element is named C here, not Conf_Settings, and the language is still found, so
        // reading does not depend on the root's name.
        test::writeAll(folder.file(QStringLiteral("Atelier.xml")),
                       "<C><lastlang><language>Italiano</language></lastlang></C>");
        RecordingPrompt prompt;
        {
            // This window is destroyed without being closed, so it writes no settings. Atelier.xml
            // still asks for Italiano when the second window starts, which is what puts the
            // fallback to the test.
            MainWindow w(folder.path(), prompt);
            QCOMPARE(label(w, "L_Begin"), QStringLiteral("Inizio"));
            QCOMPARE(w.findChild<QToolButton*>(QStringLiteral("Btn_New"))->text(), QStringLiteral("Nuova"));
        }
        QFile::remove(folder.file(QStringLiteral("LANGUAGE/Italiano.lng")));
        MainWindow w(folder.path(), prompt);
        QCOMPARE(label(w, "L_Begin"), QStringLiteral("Begin"));
        // The fallback changes the preference itself and not just the texts: the language in use
        // is now English.
        QCOMPARE(w.state().preferences.currentLanguage, std::string("English"));
    }

    void settingsAreWrittenOnlyAfterOptionsOkAndOnClose()
    {
        TestProgramFolder folder;
        folder.mkpath(QStringLiteral("PROJECTS/Alpha"));
        folder.mkpath(QStringLiteral("PROJECTS/Beta"));
        const QString settings = folder.file(QStringLiteral("Atelier.xml"));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        // Opens the project in the given row of the list: row 0 is Alpha and row 1 is Beta. The
        // dialog handler is set up first, because the click on Btn_Open does not return until the
        // dialog is closed.
        const auto openProject = [&](int row) {
            test::whenModalShown([&](QWidget* dialog) {
                auto* list = dialog->findChild<QListWidget*>(QStringLiteral("ListBox1"));
                // An item view receives its mouse events through its viewport, and visualItemRect
                // gives viewport coordinates, so the click has to go there and not to the list
                // itself.
                QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualItemRect(list->item(row)).center());
                QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
            });
            click(w, "Btn_Open");
        };
        // Opens the options and leaves them at once with OK or Cancel, changing nothing inside. A
        // write that follows is therefore due to the OK alone.
        const auto options = [&](bool ok) {
            test::whenModalShown([&](QWidget* dialog) {
                QTest::mouseClick(dialog->findChild<QToolButton*>(QLatin1String(ok ? "Btn_OK" : "Btn_Cancel")),
                                  Qt::LeftButton);
            });
            click(w, "Btn_Opz");
        };

        // Opening a project and cancelling the options write nothing.
        openProject(0);
        QCOMPARE(w.state().project.projectName, std::string("Alpha"));
        options(false);
        QVERIFY(!QFile::exists(settings));
        // The options' OK writes the file at once, with the project open then.
        options(true);
        QVERIFY(test::readAll(settings).contains("<projectname>Alpha</projectname>"));
        // A project opened afterwards waits for the next write: the close of the main window.
        openProject(1);
        QCOMPARE(w.state().project.projectName, std::string("Beta"));
        // The state already says Beta while the file still says Alpha, which shows that opening a
        // project does not save by itself.
        QVERIFY(test::readAll(settings).contains("<projectname>Alpha</projectname>"));
        click(w, "Btn_Close");
        QVERIFY(!w.isVisible());
        QVERIFY(test::readAll(settings).contains("<projectname>Beta</projectname>"));
        QVERIFY(prompt.messages.isEmpty());
    }

    void settingsThatCannotBeWrittenAreReportedAndTheProgramStillEnds()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // The fault stays in force until the end of the test, so it meets both the save after the
        // options and the one on close. Its text comes back as the end of the error message.
        qx::ScopedSaveFault fault([] { throw qx::FileError("Access is denied"); });
        test::whenModalShown([&](QWidget* dialog) {
            QTest::mouseClick(dialog->findChild<QToolButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
        });
        click(w, "Btn_Opz"); // the options' OK writes the file
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY(prompt.errors()[0].contains(QStringLiteral("Atelier.xml")));
        QVERIFY(prompt.errors()[0].endsWith(QStringLiteral("Access is denied")));
        // A failed save after the options leaves the window open, so the user can go on working.
        QVERIFY(w.isVisible());
        click(w, "Btn_Close"); // so does the close, which still ends the program
        QCOMPARE(prompt.errors().size(), 2);
        QVERIFY(!w.isVisible());
        // Neither failed save may leave a settings file behind, not even a partial one.
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("Atelier.xml"))));
    }

    void mainWindowIsCentredOnTheScreen()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        w.show();
        QVERIFY(QTest::qWaitForWindowExposed(&w));
        // Uses the frame, title bar and borders included, and the part of the screen free of task
        // bars. The frame's size is dependable only once the window is on screen, hence the wait
        // above.
        const QPoint offset = w.frameGeometry().center() - w.screen()->availableGeometry().center();
        test::screenshot(&w, QStringLiteral("review-TFOfficinaFirmWare"));
        // Centres are whole pixels, so odd and even sizes cannot match exactly. The two distances
        // are added: an offset of 1, 1 gives 2 and passes, while 2, 1 gives 3 and fails.
        QVERIFY2(offset.manhattanLength() <= 2,
                 qPrintable(QStringLiteral("off by %1, %2").arg(offset.x()).arg(offset.y())));
    }

    void makerLinkOpensTheHomePage()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        QList<QUrl> opened;
        // The replaced opener puts the address in a list, so the test can compare it and see that
        // one click opens exactly one address.
        w.setUrlOpener([&](const QUrl& u) { opened << u; });
        auto* link = w.findChild<QLabel*>(QStringLiteral("L_Trelmo"));
        QCOMPARE(link->text(), QStringLiteral("www.trelmo.example"));
        QTest::mouseClick(link, Qt::LeftButton);
        QCOMPARE(opened,
                 QList<QUrl>{QUrl(QStringLiteral("http://www.trelmo.example/HOME/default.asp?frompg=QX40917"))});
    }

    // A resizable dialog is created at each opening, and opens at the size the user last gave it
    // during the run.
    void resizedDialogsKeepTheirSizeForTheNextOpening()
    {
        TestProgramFolder folder;
        QVERIFY(folder.mkpath(QStringLiteral("PROJECTS/Plant/bin")));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        // The project is opened on the state directly, which spares the test the open dialog and
        // leaves that dialog's first use to the loop below.
        w.state().project.open(w.state().folders.layout.projectsFolder(), "Plant");
        for (const char* step : {"Btn_Open", "Btn_Prm_Gen", "Btn_EtherNetIP_Access"}) {
            QSize given, first, second;
            test::whenModalShown([&](QWidget* modal) {
                first = modal->size();
                // Only the height grows. The size is read back afterwards because the dialog's own
                // limits may change what was asked for.
                modal->resize(first + QSize(0, 80));
                given = modal->size();
                // The dialog is cancelled, not accepted, so its size must be remembered however it
                // is closed.
                static_cast<QDialog*>(modal)->reject();
            });
            click(w, step);
            test::whenModalShown([&](QWidget* modal) {
                second = modal->size();
                static_cast<QDialog*>(modal)->reject();
            });
            click(w, step);
            // Guards the next check: had the resize been without effect, equal sizes at both
            // openings would prove nothing.
            QVERIFY2(given != first, step);
            QCOMPARE(second, given);
        }
        QVERIFY(prompt.messages.isEmpty());
    }

    // The rules editor's column widths and the communication settings' collapsed panels stay as
    // the user left them for the next opening; a language switch fits the columns to the new
    // titles again.
    void columnsAndPanelsStayAsTheUserLeftThem()
    {
        TestProgramFolder folder;
        QVERIFY(folder.mkpath(QStringLiteral("PROJECTS/Plant/bin")));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        w.state().project.open(w.state().folders.layout.projectsFolder(), "Plant");
        // Opens the rules editor, reads the width of column 2 and cancels. Each call is a new
        // opening of the dialog, so the result is what the window remembered. It stays -1 if the
        // handler never ran.
        const auto columnWidth = [&] {
            int width = -1;
            test::whenModalShown([&](QWidget* modal) {
                width = modal->findChild<QTableView*>(QStringLiteral("ACG"))->columnWidth(2);
                static_cast<QDialog*>(modal)->reject();
            });
            click(w, "Btn_EtherNetIP_Access");
            return width;
        };
        const int fitted = columnWidth();
        test::whenModalShown([&](QWidget* modal) {
            // The starting width is measured, not written as a number, since it depends on the
            // font and the titles. The 40 added pixels make the user's width differ from the
            // fitted one.
            modal->findChild<QTableView*>(QStringLiteral("ACG"))->setColumnWidth(2, fitted + 40);
            static_cast<QDialog*>(modal)->reject();
        });
        click(w, "Btn_EtherNetIP_Access");
        QCOMPARE(columnWidth(), fitted + 40);
        // No other language has been chosen, so the titles stay the same and the refitted width
        // must equal the first one exactly. The 40 extra pixels are given up.
        w.changeLanguage();
        QCOMPARE(columnWidth(), fitted);

        bool collapsed = false;
        test::whenModalShown([&](QWidget* modal) {
            modal->findChild<CategoryPanel*>(QStringLiteral("CP_EtherNetIP_Master"))->setCollapsed(true);
            static_cast<QDialog*>(modal)->reject();
        });
        click(w, "Btn_Prm_Gen");
        test::whenModalShown([&](QWidget* modal) {
            collapsed = modal->findChild<CategoryPanel*>(QStringLiteral("CP_EtherNetIP_Master"))->isCollapsed();
            static_cast<QDialog*>(modal)->reject();
        });
        click(w, "Btn_Prm_Gen");
        QVERIFY(collapsed);
        QVERIFY(prompt.messages.isEmpty());
    }

    // In English, and with texts 40 % longer at a font half as large again, the main window
    // (with the link of a newer version) and its project dialogs and about box show each of their
    // texts whole, growing for them where they must.
    void everyTextIsShownWhole_data()
    {
        // The columns must be in the order in which the rows below stream their values, and the
        // names and types must match the QFETCH lines of the test. Four windows with two rows each
        // give eight runs, such as "TFAbout larger" with a font scale of 1.5 and texts 1.4 times
        // as long.
        QTest::addColumn<QString>("window");
        QTest::addColumn<double>("fontScale");
        QTest::addColumn<double>("longer");
        for (const char* window : {"TFOfficinaFirmWare", "TFNew_Project", "TFOpenConf", "TFAbout"}) {
            QTest::addRow("%s in English", window) << QString::fromLatin1(window) << 1.0 << 1.0;
            QTest::addRow("%s larger", window) << QString::fromLatin1(window) << 1.5 << 1.4;
        }
    }

    void everyTextIsShownWhole()
    {
        QFETCH(QString, window);
        QFETCH(double, fontScale);
        QFETCH(double, longer);
        // Declared before the window so that the font is in force when the window is built and is
        // kept until after it is destroyed.
        const test::ScaledFont larger(fontScale);
        TestProgramFolder folder;
        QVERIFY(folder.mkpath(QStringLiteral("LANGUAGE")));
        QVERIFY(test::writeAll(folder.file(QStringLiteral("LANGUAGE/Longer.lng")), test::longerTranslation(longer)));
        QVERIFY(test::addProject(
            folder, {.name = QStringLiteral("A project with a rather long name for its frame"), .remembered = true}));
        QByteArray settings = test::readAll(folder.file(QStringLiteral("Atelier.xml")));
        // The settings already name the remembered project, so the language is slipped in before
        // the closing root tag instead of writing the file anew.
        settings.replace("</Conf_Settings>", "<lastlang><language>Longer</language></lastlang></Conf_Settings>");
        QVERIFY(test::writeAll(folder.file(QStringLiteral("Atelier.xml")), settings));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        // Shows that the test language was really loaded, as otherwise the check for cut texts
        // would run on the normal ones. Begin has 5 letters, and 5 times 1.4 is 7, hence Beginwx;
        // at 1.0 the text stays as it is.
        QCOMPARE(label(w, "L_Begin"), longer > 1 ? QStringLiteral("Beginwx") : QStringLiteral("Begin"));
        // Declared after the window, so the dialog is destroyed first, while the window it was
        // created for still exists.
        std::unique_ptr<QDialog> dialog;
        QWidget* shown = &w;
        if (window != QLatin1String("TFOfficinaFirmWare")) {
            dialog = test::createDialog(w, prompt, window);
            shown = dialog.get();
        }
        shown->show();
        QVERIFY(QTest::qWaitForWindowExposed(shown));
        if (shown == &w) {
            // The link of a newer version too, as the version check shows it.
            w.findChild<QLabel*>(QStringLiteral("LL_Update"))->show();
            // Called after the link is made visible, so that the texts are set again with the link
            // among them.
            w.retranslate();
        }
        // Lets pending layout and resize events run, so that sizes are final before texts are
        // measured.
        QApplication::processEvents();
        // The base font is 8 points, so 12 are expected at a scale of 1.5. The small tolerance
        // allows for floating-point rounding.
        QVERIFY2(qAbs(shown->font().pointSizeF() - 8 * fontScale) < 0.01,
                 qPrintable(QString::number(shown->font().pointSizeF())));
        test::screenshot(shown, (fontScale > 1 ? QStringLiteral("Larger-") : QStringLiteral("Whole-")) + window);
        const QStringList cut = test::textsCutIn(shown);
        QVERIFY2(cut.isEmpty(), qPrintable(cut.join(QLatin1Char('\n'))));
        QVERIFY(prompt.messages.isEmpty());
    }

    // Tab goes through the round buttons, then the steps in their order, and round again; every
    // control that takes the focus, in the main window and its project dialogs, is named for
    // assistive tools.
    void tabOrderAndNamesOfEveryControl()
    {
        TestProgramFolder folder;
        // The project has to be open: disabled steps are passed over by Tab and would be missing
        // from the order.
        QVERIFY(test::addProject(folder, {.remembered = true}));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        w.show();
        // Focus moves by key only in the active window, so the window is activated and waited for
        // before the first key.
        QApplication::setActiveWindow(&w);
        QVERIFY(QTest::qWaitForWindowActive(&w));
        w.findChild<QToolButton*>(QStringLiteral("Btn_Info"))->setFocus(Qt::OtherFocusReason);
        QStringList order;
        // Starting from Btn_Info, the ninth Tab must land there again, which proves that the ring
        // is closed and holds exactly these nine controls.
        for (int i = 0; i < 9; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            order << QApplication::focusWidget()->objectName();
        }
        QCOMPARE(order, QStringLiteral("Btn_Opz Btn_Close Btn_New Btn_Open Btn_Prm_Gen Btn_EtherNetIP_Access "
                                       "Btn_PROFIBUS_GSD Btn_CreateBin Btn_Info")
                            .split(QLatin1Char(' ')));

        // This vector owns the dialogs, and windows only borrows plain pointers. Growth of the
        // vector moves the unique_ptrs but not the dialogs, so those pointers stay valid.
        std::vector<std::unique_ptr<QDialog>> dialogs;
        std::vector<QWidget*> windows{&w};
        for (const char* name : {"TFNew_Project", "TFOpenConf", "TFAbout"}) {
            dialogs.push_back(test::createDialog(w, prompt, QLatin1String(name)));
            windows.push_back(dialogs.back().get());
        }
        for (QWidget* window : windows)
            for (QWidget* control : window->findChildren<QWidget*>()) {
                // Controls that take focus by click alone are left out. So are the helper widgets
                // Qt builds inside its own controls, whose object names start with qt_ and which
                // are not controls of this program.
                if (!(control->focusPolicy() & Qt::TabFocus) || control->objectName().startsWith(QLatin1String("qt_")))
                    continue;
                QAccessibleInterface* a = QAccessible::queryAccessibleInterface(control);
                QVERIFY2(a && !a->text(QAccessible::Name).isEmpty(),
                         qPrintable(window->objectName() + QLatin1Char(' ') + control->objectName()));
            }
    }

    // The steps answer Alt and their underlined letter; the round buttons, which show no caption,
    // are named for assistive tools, in the language of the table.
    void keyboardLettersAndAccessibleNames()
    {
        TestProgramFolder folder;
        folder.mkpath(QStringLiteral("PROJECTS/Plant"));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        w.show();
        const std::pair<Qt::Key, const char*> letters[] = {{Qt::Key_N, "TFNew_Project"}, {Qt::Key_O, "TFOpenConf"}};
        for (const auto& [key, dialog] : letters) {
            // Shortcuts go to the active window; the last dialog may have left none active.
            QApplication::setActiveWindow(&w);
            QVERIFY(QTest::qWaitForWindowActive(&w));
            QString opened;
            // Noting the dialog's name and closing it at once lets the next letter be tried on the
            // main window.
            test::whenModalShown([&](QWidget* modal) {
                opened = modal->objectName();
                static_cast<QDialog*>(modal)->reject();
            });
            QTest::keyClick(&w, key, Qt::AltModifier);
            // Waits for the dialog to come up, since the shortcut may take effect after the key
            // call has returned.
            QTRY_COMPARE(opened, QLatin1String(dialog));
        }
        const struct
        {
            const char* button;
            const char* name;
            const char* description;
        } round[] = {
            {"Btn_Info", "Information", "Shows the version of the configurator and its maker"},
            {"Btn_Opz", "Options", "Language, internet connection and table settings"},
            {"Btn_Close", "Close Configurator", "Saves the settings and ends the configurator"},
        };
        for (const auto& r : round) {
            QAccessibleInterface* a =
                QAccessible::queryAccessibleInterface(w.findChild<QToolButton*>(QLatin1String(r.button)));
            QVERIFY2(a, r.button);
            QCOMPARE(a->text(QAccessible::Name), QLatin1String(r.name));
            QCOMPARE(a->text(QAccessible::Description), QLatin1String(r.description));
        }
        w.close();
    }
};

// Supplies main() with a QApplication. The moc output is included below because the Q_OBJECT class
// is defined in this source file, and it must come after the class it refers to.
QTEST_MAIN(TestMainWindow)
#include "test_MainWindow.moc"
