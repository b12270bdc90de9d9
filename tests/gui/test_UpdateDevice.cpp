// The step "Update Device UDP" of the main window: compiles the active project into bin/bank.bin.
#include "common/AtomicSave.h"
#include "gui/app/MainWindow.h"

#include "image/ImageDecoder.h"
#include "project/ConfigImage.h"

#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QApplication>
#include <QDialog>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace qx::gui;
using qx::TextId;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

class TestUpdateDevice : public QObject
{
    Q_OBJECT

private:
    // A program folder whose remembered project "Plant" holds the given fixture project's files.
    static void makeProject(TestProgramFolder& folder, const char* fixture, bool withBin = true)
    {
        QVERIFY(test::addProject(folder, {.fixture = fixture, .withBin = withBin, .remembered = true}));
    }

    // Clicks "Update Device UDP"; a dialog the step opens after the image is written is closed.
    // Returns whether such a dialog opened.
    static bool clickUpdate(MainWindow& w)
    {
        auto* b = w.findChild<QToolButton*>(QStringLiteral("Btn_CreateBin"));
        if (!b)
            return false;
        bool opened = false;
        QTimer closer;
        closer.setInterval(20);
        QObject::connect(&closer, &QTimer::timeout, &closer, [&opened] {
            if (auto* d = qobject_cast<QDialog*>(QApplication::activeModalWidget())) {
                opened = true;
                d->reject();
            }
        });
        closer.start();
        QTest::mouseClick(b, Qt::LeftButton);
        closer.stop();
        return opened;
    }

    static QString bankFile(const TestProgramFolder& folder)
    {
        return folder.file(QStringLiteral("PROJECTS/Plant/bin/bank.bin"));
    }

private slots:
    void writesWhatTheCompilerProduces()
    {
        TestProgramFolder folder;
        makeProject(folder, "worked");
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        QVERIFY(w.state().project.projectOpen());
        QVERIFY(clickUpdate(w));
        QVERIFY(prompt.errors().isEmpty());

        const std::string expected = qx::compileImage(qx::openProject(w.state().project.paths.folder, '.'));
        const QByteArray bank = test::readAll(bankFile(folder));
        QCOMPARE(bank.size(), 2469);
        QCOMPARE(bank.toStdString(), expected);
        QVERIFY(qx::decodeImage(bank.toStdString()).valid());

        // Every click compiles afresh: a changed rules file reaches the next image.
        QVERIFY(test::writeAll(QString::fromStdString(w.state().project.paths.rulesFile()),
                               "<EtherNetIP_Master_Access></EtherNetIP_Master_Access>"));
        QVERIFY(clickUpdate(w));
        QCOMPARE(test::readAll(bankFile(folder)).size(), 2450);
    }

    void malformedParGenShowsTheParserErrorAndWritesNothing()
    {
        TestProgramFolder folder;
        makeProject(folder, "malformed");
        QVERIFY(test::writeAll(bankFile(folder), "old image"));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        QVERIFY(!clickUpdate(w));
        QCOMPARE(prompt.messages.size(), 1);
        QCOMPARE(prompt.messages[0].kind, RecordingPrompt::Kind::Error);
        QVERIFY2(prompt.messages[0].text.contains(QStringLiteral("Opening and ending tag mismatch")),
                 qPrintable(prompt.messages[0].text));
        QCOMPARE(test::readAll(bankFile(folder)), QByteArray("old image"));
    }

    void refusedRulesShowTheirTextAndWriteNothing()
    {
        TestProgramFolder folder;
        makeProject(folder, "worked");
        QByteArray rules = "<EtherNetIP_Master_Access>";
        for (int i = 0; i < 11; ++i)
            rules += "<row Enable=\"Y\" IP_Address=\"10.0.0.1\" Start_Input=\"0\" Num_Input=\"1\" Start_Output=\"0\" "
                     "Num_Output=\"1\" Time_Poll=\"10\" Instance_T_O=\"1\" Connection_Point_T_O=\"100\" "
                     "Instance_O_T=\"1\" Connection_Point_O_T=\"101\" Dim_Header_T_O=\"Default\" "
                     "Dim_Header_O_T=\"Default\"/>";
        QVERIFY(test::writeAll(folder.file(QStringLiteral("PROJECTS/Plant/EtherNetIP_Master_Rules.xml")),
                               rules + "</EtherNetIP_Master_Access>"));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        w.state().texts.textTable.setText(27, "Zu viele Verbindungen: ");
        QVERIFY(!clickUpdate(w));
        QCOMPARE(prompt.errors(), QStringList{QStringLiteral("Zu viele Verbindungen: 11")});
        QVERIFY(!QFile::exists(bankFile(folder)));
    }

    // The image reaches the device only through the checks of `qx40917 check`: a project whose
    // files are missing or whose values the editors refuse is refused with the check's own message
    // (in the user's language), nothing is written and the update dialog stays closed.
    void refusesWhatTheChecksRefuse()
    {
        const struct
        {
            const char* name;
            const char* missing; // a project file removed, or nullptr
            QByteArray from, to; // a text of ParGen.xml replaced
            QString message;
        } cases[] = {
            {"no ParGen.xml", "ParGen.xml", {}, {}, QStringLiteral("Erst Schritt 2")},
            {"no rules file", "EtherNetIP_Master_Rules.xml", {}, {}, test::builtInText(TextId::ErrorConnectionsFirst)},
            {"an octet of 300", nullptr, "<EtherNetIP_Master_IP1>192<", "<EtherNetIP_Master_IP1>300<",
             test::builtInText(TextId::ErrorCommIpOctet1)},
            {"station 200", nullptr, "<PROFIBUS_ID_Device>10<", "<PROFIBUS_ID_Device>200<",
             test::builtInText(TextId::ErrorCommIdDevice)},
        };
        for (const auto& c : cases) {
            TestProgramFolder folder;
            makeProject(folder, "worked");
            const QString project = folder.file(QStringLiteral("PROJECTS/Plant/"));
            if (c.missing)
                QVERIFY(QFile::remove(project + QLatin1String(c.missing)));
            if (!c.from.isEmpty()) {
                const QByteArray parGen = test::readAll(project + QStringLiteral("ParGen.xml"));
                QVERIFY(parGen.contains(c.from));
                QVERIFY(
                    test::writeAll(project + QStringLiteral("ParGen.xml"), QByteArray(parGen).replace(c.from, c.to)));
            }
            RecordingPrompt prompt;
            MainWindow w(folder.path(), prompt);
            w.state().texts.textTable.setText(1951, "Erst Schritt 2");
            QVERIFY2(!clickUpdate(w), c.name);
            QCOMPARE(prompt.errors(), QStringList{c.message});
            QVERIFY2(!QFile::exists(bankFile(folder)), c.name);
        }
    }

    // A project folder removed while the configurator runs is not made again: the step says the
    // project is gone and writes nothing.
    void aProjectThatIsGoneIsNotMadeAgain()
    {
        TestProgramFolder folder;
        makeProject(folder, "worked");
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        QVERIFY(w.state().project.projectOpen());
        QVERIFY(QDir(folder.file(QStringLiteral("PROJECTS/Plant"))).removeRecursively());
        QVERIFY(!clickUpdate(w));
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY2(prompt.errors().first().startsWith(QStringLiteral("Error!! The project is gone")),
                 qPrintable(prompt.errors().first()));
        QVERIFY(prompt.errors().first().endsWith(QStringLiteral("Plant\"")));
        QVERIFY(!QFileInfo::exists(folder.file(QStringLiteral("PROJECTS/Plant"))));
    }

    void missingBinFolderIsMadeAgain()
    {
        TestProgramFolder folder;
        makeProject(folder, "worked", false); // a project folder copied without its bin folder
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        QVERIFY(clickUpdate(w));
        QVERIFY(prompt.messages.isEmpty());
        QVERIFY(QFile::exists(bankFile(folder)));
    }

    void failedWriteIsReportedAndTheUpdateDialogStaysClosed()
    {
        TestProgramFolder folder;
        makeProject(folder, "worked");
        QVERIFY(test::writeAll(bankFile(folder), "old image"));
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        bool opened = false;
        {
            qx::ScopedSaveFault fault([] { throw std::runtime_error("No space left on device"); });
            opened = clickUpdate(w);
        }
        QVERIFY(!opened);
        QCOMPARE(prompt.errors().size(), 1);
        QVERIFY2(prompt.errors().first().contains(QStringLiteral("No space left on device")),
                 qPrintable(prompt.errors().first()));
        QCOMPARE(test::readAll(bankFile(folder)), QByteArray("old image"));
    }
};

QTEST_MAIN(TestUpdateDevice)
#include "test_UpdateDevice.moc"
