// The step "Update Device UDP" of the main window: compiles the active project into bin/bank.bin.
#include "common/AtomicSave.h"
#include "gui/app/TFOfficinaFirmWare.h"

#include "image/ConfigImage.h"
#include "image/ImageDecoder.h"

#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"

#include <QApplication>
#include <QDialog>
#include <QFile>
#include <QTest>
#include <QTimer>
#include <QToolButton>

using namespace qx::gui;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

class TestUpdateDevice : public QObject
{
    Q_OBJECT

private:
    // A program folder whose remembered project "Plant" holds the given fixture project's files.
    static void makeProject(TestProgramFolder& folder, const char* fixture, bool withBin = true)
    {
        QVERIFY(folder.mkpath(QStringLiteral("PROJECTS/Plant")));
        if (withBin)
            QVERIFY(folder.mkpath(QStringLiteral("PROJECTS/Plant/bin")));
        const QString from = QStringLiteral(QX_TEST_FIXTURES "/projects/") + QLatin1String(fixture);
        for (const char* name : {"ParGen.xml", "EtherNetIP_Master_Rules.xml"})
            QFile::copy(from + QLatin1Char('/') + QLatin1String(name),
                        folder.file(QStringLiteral("PROJECTS/Plant/") + QLatin1String(name)));
        QVERIFY(test::writeAll(folder.file(QStringLiteral("Atelier.xml")),
                               "<Conf_Settings><lastproj><projectname>Plant</projectname></lastproj></Conf_Settings>"));
    }

    // Clicks "Update Device UDP"; a dialog the step opens after the image is written is closed.
    // Returns whether such a dialog opened.
    static bool clickUpdate(TFOfficinaFirmWare& w)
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
        TFOfficinaFirmWare w(folder.path(), prompt);
        QVERIFY(w.state().project.projectOpen());
        QVERIFY(clickUpdate(w));
        QVERIFY(prompt.errors().isEmpty());

        qx::ConfigImage expected;
        expected.Compile_Bin(w.state().project.ParGen_File(), w.state().project.Rules_File());
        const QByteArray bank = test::readAll(bankFile(folder));
        QCOMPARE(bank.size(), 2469);
        QCOMPARE(bank.toStdString(), expected.bytes());
        QVERIFY(qx::decodeImage(bank.toStdString()).valid());

        // Every click compiles afresh: a changed rules file reaches the next image.
        QVERIFY(QFile::remove(QString::fromStdString(w.state().project.Rules_File())));
        QVERIFY(clickUpdate(w));
        QCOMPARE(test::readAll(bankFile(folder)).size(), 2450);
    }

    void malformedParGenShowsTheParserErrorAndWritesNothing()
    {
        TestProgramFolder folder;
        makeProject(folder, "malformed");
        QVERIFY(test::writeAll(bankFile(folder), "old image"));
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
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
            rules += "<row Enable=\"Y\" IP_Address=\"10.0.0.1\"/>";
        QVERIFY(test::writeAll(folder.file(QStringLiteral("PROJECTS/Plant/EtherNetIP_Master_Rules.xml")),
                               rules + "</EtherNetIP_Master_Access>"));
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
        w.state().texts.Text_Table.setText(27, "Zu viele Verbindungen: ");
        QVERIFY(!clickUpdate(w));
        QCOMPARE(prompt.errors(), QStringList{QStringLiteral("Zu viele Verbindungen: 11")});
        QVERIFY(!QFile::exists(bankFile(folder)));
    }

    void missingBinFolderIsMadeAgain()
    {
        TestProgramFolder folder;
        makeProject(folder, "worked", false); // a project folder copied without its bin folder
        RecordingPrompt prompt;
        TFOfficinaFirmWare w(folder.path(), prompt);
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
        TFOfficinaFirmWare w(folder.path(), prompt);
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
