// The real message boxes and Qt's own texts: the boxes' buttons take their captions from the text
// table, Qt's file dialogs and standard captions follow a language file that names its locale.
#include "common/Errors.h"
#include "gui/app/MainWindow.h"
#include "gui/common/ErrorHandler.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"
#include "gui/common/QtLanguage.h"

#include "common/TextId.h"

#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <QToolButton>

#include <cerrno>
#include <functional>
#include <memory>
#include <new>

using namespace qx::gui;
using qx::TextId;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

namespace
{

// Once a message box is on the screen: its buttons' captions into captions, its text into text,
// a picture when shot names one, then a click on the button press.
void answerBox(QStringList* captions, QMessageBox::StandardButton press, QString* text = nullptr,
               const QString& shot = {})
{
    auto poll = std::make_shared<std::function<void(int)>>();
    *poll = [=](int left) {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible()) {
            if (left > 0)
                QTimer::singleShot(10, [poll, left] { (*poll)(left - 1); });
            return;
        }
        for (QAbstractButton* b : box->buttons())
            *captions << b->text();
        if (text)
            *text = box->text();
        if (!shot.isEmpty())
            test::screenshot(box, shot);
        box->button(press)->click();
    };
    QTimer::singleShot(0, [poll] { (*poll)(500); });
}

bool qtTranslationsInstalled()
{
    return QFile::exists(
        QDir(QLibraryInfo::path(QLibraryInfo::TranslationsPath)).filePath(QStringLiteral("qtbase_de.qm")));
}

} // namespace

class TestPrompt : public QObject
{
    Q_OBJECT

private slots:
    void boxButtonsSpeakTheLanguageOfTheTable()
    {
        Texts texts;
        texts.textTable.defaultTexts();
        QtPrompt prompt;
        prompt.setTexts(&texts);

        QStringList captions;
        answerBox(&captions, QMessageBox::Ok);
        prompt.error(nullptr, QStringLiteral("Error! Name project is not valid because a folder name cannot hold the "
                                             "character \":\""));
        QCOMPARE(captions, QStringList{test::builtInText(TextId::PromptOk)});

        captions.clear();
        answerBox(&captions, QMessageBox::No);
        QVERIFY(!prompt.question(nullptr, test::builtInText(TextId::AskOverwriteFile)));
        captions.sort();
        QCOMPARE(captions, (QStringList{QStringLiteral("&No"), QStringLiteral("&Yes")}));

        // A language file's captions; Yes answers yes.
        texts.textTable.applyLngText("STR1882 = &Ja\nSTR1883 = &Nein\nSTR1881 = O&K\n");
        captions.clear();
        answerBox(&captions, QMessageBox::Yes);
        QVERIFY(prompt.question(nullptr, QStringLiteral("?")));
        captions.sort();
        QCOMPARE(captions, (QStringList{QStringLiteral("&Ja"), QStringLiteral("&Nein")}));
        captions.clear();
        answerBox(&captions, QMessageBox::Ok);
        prompt.warning(nullptr, QStringLiteral("!"));
        QCOMPARE(captions, QStringList{QStringLiteral("O&K")});
    }

    // The general error handler words a core failure in the language of the prompt's texts, and a
    // lack of memory or an error of no known kind in words of the table, never an exception's name.
    void errorHandlerSpeaksTheLanguageOfTheTable()
    {
        Texts texts;
        texts.textTable.defaultTexts();
        texts.textTable.applyLngText("STR2150 = Impossibile aprire il file \"%1\": %2\n"
                                     "STR2166 = il percorso \u00e8 troppo lungo per il sistema\n"
                                     "STR2170 = Memoria insufficiente\n"
                                     "STR2176 = Errore inatteso\n");
        RecordingPrompt prompt;
        const auto shown = [&prompt](const std::function<void()>& command) {
            prompt.messages.clear();
            if (guarded(prompt, nullptr, command))
                return QStringLiteral("(no error)");
            return prompt.messages.size() == 1 ? prompt.messages.front().text : QStringLiteral("(not one box)");
        };
        const auto tooLong = [] { throw qx::FileError(qx::TextId::ErrorCannotOpenFile, {"/p"}, ENAMETOOLONG); };
        // Before the main window hands in its texts: the built-in English.
        QCOMPARE(shown(tooLong), QStringLiteral("Cannot open file \"/p\": the path is too long for the system"));
        prompt.setTexts(&texts);
        QCOMPARE(shown(tooLong), QStringLiteral("Impossibile aprire il file \"/p\": il percorso \u00e8 troppo lungo "
                                                "per il sistema"));
        QCOMPARE(shown([] { throw std::bad_alloc(); }), QStringLiteral("Memoria insufficiente"));
        QCOMPARE(shown([] { throw 42; }), QStringLiteral("Errore inatteso"));
        QCOMPARE(shown([] {}), QStringLiteral("(no error)"));
    }

    // The refusal of a project name as the user sees it, in English and in the pseudo-translation
    // of the layout tests (every text longer).
    void refusalOfANameOnTheScreen()
    {
        TestProgramFolder folder;
        QtPrompt prompt;
        MainWindow w(folder.path(), prompt);
        QString shown;
        QStringList captions;
        for (const bool longer : {false, true}) {
            if (longer)
                w.state().texts.textTable.applyLngText(
                    "STR1885 = Error! Name project is not valid because a folder name cannot hold the character %1 "
                    "wxyzowxyzowxyzowxyzowxyzowxyzowxyzo\nSTR1881 = &OKwx\n");
            test::whenModalShown([&](QWidget* dlg) {
                QTest::keyClicks(dlg->findChild<QWidget*>(QStringLiteral("E_New_Proj")),
                                 QStringLiteral("Line 1: Press"));
                answerBox(&captions, QMessageBox::Ok, &shown,
                          longer ? QStringLiteral("TFNew_Project-refusal-pseudo")
                                 : QStringLiteral("TFNew_Project-refusal"));
                QTest::mouseClick(dlg->findChild<QToolButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
                static_cast<QDialog*>(dlg)->reject();
            });
            QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Btn_New")), Qt::LeftButton);
            QVERIFY(shown.contains(QStringLiteral("cannot hold the character \":\"")));
        }
        QVERIFY(!w.state().project.projectOpen());
    }

    void mnemonicsAreTakenOutWhereNoButtonShowsThem()
    {
        const std::pair<const char*, const char*> cases[] = {
            {"Import &EDS", "Import EDS"},
            {"&OK", "OK"},
            {"Firmware && Configuration", "Firmware & Configuration"},
            {"No mnemonic", "No mnemonic"},
            {"end &", "end "},
            {"", ""},
        };
        for (const auto& [with, without] : cases)
            QCOMPARE(withoutMnemonic(QString::fromUtf8(with)), QString::fromUtf8(without));
    }

    // Qt's own texts follow the language file that names its locale, and go back to Qt's English
    // with the built-in texts; a name Qt has no translation for keeps English.
    void qtsOwnTextsFollowTheLanguageFile()
    {
        if (!qtTranslationsInstalled())
            QSKIP("Qt's translations are not installed (Debian qt6-translations-l10n, see scripts/deps)");
        const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
        const auto fileName = [] { return QCoreApplication::translate("QFileDialog", "File &name:"); };
        Texts texts;
        texts.textTable.defaultTexts();
        QCOMPARE(applyQtLanguage(texts), QString());
        QCOMPARE(cancel(), QStringLiteral("Cancel"));

        texts.textTable.applyLngText("STR1880 = de\n");
        QCOMPARE(applyQtLanguage(texts), QStringLiteral("de"));
        QCOMPARE(cancel(), QStringLiteral("Abbrechen"));
        QVERIFY2(fileName() != QStringLiteral("File &name:"), qPrintable(fileName()));

        // Qt's file dialog, as the program shows it where the system has no dialog of its own.
        {
            TestProgramFolder folder;
            folder.mkpath(QStringLiteral("PROJECTS"));
            QFileDialog dialog(nullptr, QStringLiteral("Import EDS"), folder.path(), QStringLiteral("EDS (*.eds)"));
            dialog.setOption(QFileDialog::DontUseNativeDialog);
            dialog.show();
            QVERIFY(QTest::qWaitForWindowExposed(&dialog));
            QStringList captions;
            for (const QPushButton* b : dialog.findChildren<QPushButton*>())
                captions << b->text();
            test::screenshot(&dialog, QStringLiteral("QFileDialog-de"));
            QVERIFY2(captions.contains(QStringLiteral("Abbrechen")), qPrintable(captions.join(QLatin1Char('|'))));
        }

        texts.textTable.applyLngText("STR1880 = it_IT\n");
        QCOMPARE(applyQtLanguage(texts), QStringLiteral("it_IT"));
        QCOMPARE(cancel(), QStringLiteral("Annulla"));

        for (const char* none : {"STR1880 = en\n", "STR1880 = wxyz\n"}) {
            texts.textTable.defaultTexts();
            texts.textTable.applyLngText(none);
            QCOMPARE(applyQtLanguage(texts), QString());
            QCOMPARE(cancel(), QStringLiteral("Cancel"));
        }
    }

    // The same through the windows: the options' switch to a language file that names its locale
    // turns Qt's texts, Cancel of the switch turns them back.
    void theOptionsSwitchTurnsQtsTexts()
    {
        if (!qtTranslationsInstalled())
            QSKIP("Qt's translations are not installed (Debian qt6-translations-l10n, see scripts/deps)");
        TestProgramFolder folder;
        folder.mkpath(QStringLiteral("LANGUAGE"));
        test::writeAll(folder.file(QStringLiteral("LANGUAGE/Deutsch.lng")), "STR0 = Anfang\nSTR1880 = de\n");
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        const auto cancel = [] { return QCoreApplication::translate("QPlatformTheme", "Cancel"); };
        QString during;
        test::whenModalShown([&](QWidget* modal) {
            prompt.answers.enqueue(true);
            // Deutsch before English in the sorted list.
            QTest::mouseClick(modal->findChild<QLabel*>(QStringLiteral("L_L1")), Qt::LeftButton);
            during = cancel();
            QTest::mouseClick(modal->findChild<QToolButton*>(QStringLiteral("Btn_Cancel")), Qt::LeftButton);
        });
        QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Btn_Opz")), Qt::LeftButton);
        QCOMPARE(during, QStringLiteral("Abbrechen"));
        QCOMPARE(cancel(), QStringLiteral("Cancel"));
        QCOMPARE(w.findChild<QLabel*>(QStringLiteral("L_Begin"))->text(), QStringLiteral("Begin"));
    }
};

QTEST_MAIN(TestPrompt)
#include "test_Prompt.moc"
