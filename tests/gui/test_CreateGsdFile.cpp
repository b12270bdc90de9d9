// The PROFIBUS GSD step: the settings it needs, the save dialog, the name and overwrite rules,
// and the file it writes.
#include "gui/comm/CreateGsdFile.h"

#include "comm/GsdWriter.h"
#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "gui/app/MainWindow.h"
#include "gui/common/ProgramState.h"
#include "project/Projects.h"

#include "support/RecordingPrompt.h"
#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QDir>
#include <QFileInfo>
#include <QTest>
#include <QToolButton>

#include <filesystem>

using namespace qx::gui;
using qx::gui::test::RecordingPrompt;
using qx::gui::test::TestProgramFolder;

namespace
{

using Kind = RecordingPrompt::Kind;

QString S(const char* text)
{
    return QString::fromUtf8(text);
}

const QByteArray kSizes244 = "<Par_Gen><PROFINET_NB_IN>244</PROFINET_NB_IN><PROFINET_NB_OUT>244</PROFINET_NB_OUT>"
                             "</Par_Gen><!--SW_VERSION = 1.003-->";

struct Fixture : test::WindowFixture
{
    Fixture() { createProject(); }
    QString project(const char* name = "") const { return qs(state.project.paths.folder) + QLatin1Char('/') + S(name); }
    QStringList projectFiles() const
    {
        QStringList r = QDir(qs(state.project.paths.folder)).entryList(QDir::Files | QDir::NoDotAndDotDot);
        r.sort();
        return r;
    }
    void run() { createGsdFile(state.texts, state.project, prompt, nullptr); }
};

QByteArray referenceFile()
{
    return test::readAll(QStringLiteral(QX_TEST_FIXTURES "/gsd/sizes_244_244.gsd"));
}

} // namespace

class TestCreateGsdFile : public QObject
{
    Q_OBJECT

private slots:
    void withoutParGenTheStepRefuses()
    {
        Fixture f;
        f.run();
        QCOMPARE(f.prompt.messages.size(), 1);
        QCOMPARE(f.prompt.messages.front().kind, Kind::Error);
        QCOMPARE(f.prompt.messages.front().text,
                 S("Error! Please set the Set Communication Parameter before to create the GSD file"));
        QVERIFY(f.projectFiles().isEmpty());
    }

    void aMalformedParGenIsReportedWithoutASaveDialog()
    {
        Fixture f;
        test::writeAll(qs(f.state.project.paths.parGenFile()), QByteArray("<Par_Gen><PROFINET_NB_IN>1</Par_Gen>"));
        f.prompt.files.enqueue(f.project("x.gsd"));
        f.run();
        QCOMPARE(f.prompt.messages.size(), 1);
        QCOMPARE(f.prompt.messages.front().kind, Kind::Error);
        QVERIFY2(f.prompt.messages.front().text.contains(QStringLiteral("ParGen.xml")),
                 qPrintable(f.prompt.messages.front().text));
        QCOMPARE(f.projectFiles(), QStringList{S("ParGen.xml")});
    }

    void aParGenThatCannotBeOpenedIsNamedNotTakenAsMissing()
    {
        Fixture f;
        // A link to itself: the file is there, but no one can open it.
        std::filesystem::create_symlink(f.state.project.paths.parGenFile(), f.state.project.paths.parGenFile());
        f.prompt.files.enqueue(f.project("x.gsd"));
        f.run();
        QCOMPARE(f.prompt.messages.size(), 1);
        QCOMPARE(f.prompt.messages.front().kind, Kind::Error);
        QVERIFY2(f.prompt.messages.front().text.contains(QStringLiteral("Cannot open file")) &&
                     f.prompt.messages.front().text.contains(QStringLiteral("ParGen.xml")),
                 qPrintable(f.prompt.messages.front().text));
        QVERIFY(!QFileInfo::exists(f.project("x.gsd")));
    }

    void theSaveDialogStartsInTheProjectAndCancelWritesNothing()
    {
        Fixture f;
        test::writeAll(qs(f.state.project.paths.parGenFile()), kSizes244);
        f.run();
        QCOMPARE(f.prompt.messages.size(), 1);
        const auto& m = f.prompt.messages.front();
        QCOMPARE(m.kind, Kind::SaveFile);
        QCOMPARE(m.folder, qs(f.state.project.paths.folder));
        QCOMPARE(m.filter, S("Generic Station Description (*.gsd)"));
        QCOMPARE(f.projectFiles(), QStringList{S("ParGen.xml")});
        // The dialog has a caption of its own, from the text table.
        QCOMPARE(m.text, S("Save the GSD File for PROFIBUS"));
        f.state.texts.textTable.setText(1243, "Salva il file GSD");
        f.run();
        QCOMPARE(f.prompt.messages.back().text, S("Salva il file GSD"));
    }

    void writesTheReferenceFileUnderTheNameRule()
    {
        const std::vector<std::pair<const char*, const char*>> cases = {
            {"QH40917", "QH40917.gsd"},
            {"conv.gsd", "conv.gsd"},
            {"CONV.GSD", "CONV.GSD"},
            {"a.gsd.txt", "a.gsd.txt.gsd"},
        };
        for (const auto& [chosen, written] : cases) {
            Fixture f;
            test::writeAll(qs(f.state.project.paths.parGenFile()), kSizes244);
            f.prompt.files.enqueue(f.project(chosen));
            f.run();
            QCOMPARE(f.prompt.texts(Kind::SaveFile).size(), 1);
            QVERIFY2(f.prompt.errors().isEmpty(), qPrintable(f.prompt.errors().join(QLatin1Char('\n'))));
            QVERIFY(f.prompt.texts(Kind::Question).isEmpty());
            QStringList expected{S("ParGen.xml"), S(written)};
            expected.sort();
            QCOMPARE(f.projectFiles(), expected);
            QCOMPARE(test::readAll(f.project(written)), referenceFile());
        }
    }

    void theSizesComeFromParGenWithTheirOwnDefaults()
    {
        Fixture f;
        // No PROFINET_NB_IN: the output size is 0, not the dialog's 244.
        test::writeAll(qs(f.state.project.paths.parGenFile()),
                       QByteArray("<Par_Gen><PROFINET_NB_OUT>100</PROFINET_NB_OUT></Par_Gen>"));
        f.prompt.files.enqueue(f.project("in100.gsd"));
        f.run();
        QVERIFY(f.prompt.errors().isEmpty());
        QCOMPARE(test::readAll(f.project("in100.gsd")), QByteArray::fromStdString(qx::gsdText(100, 0)));
        QVERIFY(test::readAll(f.project("in100.gsd")).contains("Max_Output_Len=0\r\n"));
    }

    void anExistingFileIsReplacedOnlyAfterYes()
    {
        Fixture f;
        test::writeAll(qs(f.state.project.paths.parGenFile()), kSizes244);
        test::writeAll(f.project("old.gsd"), QByteArray("keep me"));

        f.prompt.files.enqueue(f.project("old")); // the suffix rule finds the existing file
        f.prompt.answers.enqueue(false);
        f.run();
        QCOMPARE(f.prompt.texts(Kind::Question),
                 QStringList{S("File already exists! Do you want to overwrite the file?")});
        QVERIFY(f.prompt.errors().isEmpty());
        QCOMPARE(test::readAll(f.project("old.gsd")), QByteArray("keep me"));

        f.prompt.clear();
        f.prompt.files.enqueue(f.project("old.gsd"));
        f.prompt.answers.enqueue(true);
        f.run();
        QCOMPARE(f.prompt.texts(Kind::Question).size(), 1);
        QCOMPARE(test::readAll(f.project("old.gsd")), referenceFile());
    }

    void writeErrorsAreShown()
    {
        Fixture f;
        test::writeAll(qs(f.state.project.paths.parGenFile()), kSizes244);
        f.prompt.files.enqueue(f.project("missing-folder/x.gsd"));
        f.run();
        QCOMPARE(f.prompt.errors().size(), 1);

        f.prompt.clear();
        test::writeAll(f.project("x.gsd"), QByteArray("old"));
        f.prompt.files.enqueue(f.project("x.gsd"));
        f.prompt.answers.enqueue(true);
        {
            qx::ScopedSaveFault fault([] { throw qx::FileError("The disk is full"); });
            f.run();
        }
        QCOMPARE(f.prompt.errors().size(), 1);
        QVERIFY2(f.prompt.errors().front().contains(S("The disk is full")), qPrintable(f.prompt.errors().front()));
        QCOMPARE(test::readAll(f.project("x.gsd")), QByteArray("old"));
    }

    void sizesNoGsdFileCanDescribeStopBeforeTheSaveDialog()
    {
        Fixture f;
        test::writeAll(qs(f.state.project.paths.parGenFile()),
                       QByteArray("<Par_Gen><PROFINET_NB_OUT>20000</PROFINET_NB_OUT></Par_Gen>"));
        f.prompt.files.enqueue(f.project("big.gsd"));
        f.run();
        QCOMPARE(f.prompt.messages.size(), 1);
        QCOMPARE(f.prompt.messages.front().kind, Kind::Error);
        QCOMPARE(f.projectFiles(), QStringList{S("ParGen.xml")});
    }

    void theMainWindowsStepRunsIt()
    {
        TestProgramFolder folder;
        RecordingPrompt prompt;
        MainWindow w(folder.path(), prompt);
        auto* step = w.findChild<QToolButton*>(QStringLiteral("Btn_PROFIBUS_GSD"));
        // Without a project the step waits for one.
        QVERIFY(!step->isEnabled());
        QTest::mouseClick(step, Qt::LeftButton);
        QVERIFY(prompt.messages.isEmpty());

        QVERIFY(qx::createProject(w.state().folders.layout.projectsFolder(), "Line") ==
                qx::CreateProjectResult::Created);
        w.state().project.open(w.state().folders.layout.projectsFolder(), "Line");
        prompt.clear();
        QTest::mouseClick(step, Qt::LeftButton);
        QCOMPARE(prompt.errors(),
                 QStringList{S("Error! Please set the Set Communication Parameter before to create the GSD file")});

        test::writeAll(qs(w.state().project.paths.parGenFile()), kSizes244);
        prompt.clear();
        const QString target = qs(w.state().project.paths.folder) + QStringLiteral("/Line");
        prompt.files.enqueue(target);
        QTest::mouseClick(step, Qt::LeftButton);
        QVERIFY(prompt.errors().isEmpty());
        QCOMPARE(test::readAll(target + QStringLiteral(".gsd")), referenceFile());
    }
};

QTEST_MAIN(TestCreateGsdFile)
#include "test_CreateGsdFile.moc"
