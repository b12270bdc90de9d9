// The commissioning report: the PDF's text holds the connection table, the HTML file travels
// alone, and the tool refuses what it cannot write.
#include "report/Report.h"

#include "app/Project.h"
#include "image/ConfigImage.h"

#include "support/TestSupport.h"

#include <QDate>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>

#include <sys/stat.h>

using namespace qx;
using qx::gui::test::TestProgramFolder;
namespace test = qx::gui::test;

namespace
{

// A project that passes the checks in front of every image.
const QString kProject = QStringLiteral(QX_TEST_FIXTURES "/projects/report");

int run(const QStringList& args, QString* errText = nullptr)
{
    QString out, err;
    QTextStream o(&out), e(&err);
    const int status = report::runReport(QStringList{QStringLiteral("qx40917-report")} + args, o, e);
    e.flush();
    if (errText)
        *errText = err;
    return status;
}

} // namespace

class TestReport : public QObject
{
    Q_OBJECT

private slots:
    void pdfHoldsTheConnectionTable()
    {
        TestProgramFolder folder;
        const QString pdf = folder.file(QStringLiteral("report.pdf"));
        QString err;
        QCOMPARE(run({kProject, QStringLiteral("-o"), pdf}, &err), 0);
        QVERIFY2(test::readAll(pdf).startsWith("%PDF"), qPrintable(err));

        const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
        QVERIFY2(!pdftotext.isEmpty(), "pdftotext (poppler-utils, scripts/deps) is needed by this test");
        QProcess p;
        p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
        QVERIFY(p.waitForFinished(30000));
        QCOMPARE(p.exitCode(), 0);
        const QString text = QString::fromUtf8(p.readAllStandardOutput());

        // Each connection on one line: row, address, mnemonic, the four byte numbers, the
        // polling time and its offsets in the two areas.
        for (const char* row : {"1\\s+192\\.168\\.0\\.10\\s+Drive A\\s+2\\s+30\\s+0\\s+16\\s+100\\s+0\\s+0",
                                "2\\s+192\\.168\\.0\\.11\\s+Valve island\\s+0\\s+40\\s+4\\s+8\\s+50\\s+30\\s+16",
                                "3\\s+192\\.168\\.0\\.12\\s+Scanner\\s+10\\s+20\\s+0\\s+20\\s+200\\s+70\\s+24"})
            QVERIFY2(QRegularExpression(QStringLiteral("(^|\\n)\\s*") + QLatin1String(row) + QStringLiteral("\\s*\\n"))
                         .match(text)
                         .hasMatch(),
                     qPrintable(QLatin1String(row) + QStringLiteral("\n") + text));
        // Dated, with the settings, the findings and the checksum of the image itself.
        QVERIFY(text.contains(QStringLiteral("Date: ") + QDate::currentDate().toString(QStringLiteral("yyyy-MM-dd"))));
        QVERIFY(QRegularExpression(QStringLiteral("IP address\\s+192\\.168\\.0\\.5")).match(text).hasMatch());
        QVERIFY(text.contains(QStringLiteral("GSD module 3 holds bytes of rows 1, 2, 3")));
        const std::string image = compileImage(openProject(kProject.toStdString(), '.'));
        const uint32_t sum = loadU32(reinterpret_cast<const uint8_t*>(image.data()) + kPbChecksum);
        QVERIFY2(QRegularExpression(QStringLiteral("Checksum\\s+") + QString::number(sum) + QStringLiteral(" "))
                     .match(text)
                     .hasMatch(),
                 qPrintable(text));
        QVERIFY(QRegularExpression(
                    QStringLiteral("GSD Modules[\\s\\S]*\\n\\s*3\\s+PROFIBUS master \u2192 adapters\\s+0\\s+44"))
                    .match(text)
                    .hasMatch());
    }

    void htmlTravelsAlone()
    {
        TestProgramFolder folder;
        const QString html = folder.file(QStringLiteral("report.HTML"));
        QCOMPARE(run({kProject, QStringLiteral("-o"), html}), 0);
        const QString text = QString::fromUtf8(test::readAll(html));
        QVERIFY(text.contains(QStringLiteral("<img src=\"data:image/png;base64,")));
        QVERIFY(text.contains(QStringLiteral(">192.168.0.11</td><td style=\"white-space: nowrap\">Valve island</td>")));
        QVERIFY(text.contains(QStringLiteral("<h1>Commissioning Report</h1>")));
    }

    void refusals()
    {
        TestProgramFolder folder;
        QString err;
        QCOMPARE(run({kProject, QStringLiteral("-o"), folder.file(QStringLiteral("report.txt"))}, &err), 2);
        QVERIFY(err.contains(QStringLiteral(".pdf or .html")));
        QCOMPARE(run({kProject}), 2);
        QCOMPARE(
            run({folder.file(QStringLiteral("absent")), QStringLiteral("-o"), folder.file(QStringLiteral("r.pdf"))},
                &err),
            1);
        QVERIFY(err.contains(QStringLiteral("no project folder")));
        QCOMPARE(run({QStringLiteral(QX_TEST_FIXTURES "/projects/malformed"), QStringLiteral("-o"),
                      folder.file(QStringLiteral("r.pdf"))}),
                 1);
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("r.pdf"))));
        // A file that cannot be written is reported; nothing half-written is left.
        QCOMPARE(run({kProject, QStringLiteral("-o"), folder.file(QStringLiteral("no/such/folder/r.pdf"))}, &err), 1);
        QVERIFY(!err.isEmpty());
    }

    // A target that exists and is not a regular file is refused like the other writers refuse it,
    // and stays what it was.
    void refusesTargetsThatAreNoRegularFiles()
    {
        TestProgramFolder folder;
        QVERIFY(folder.mkpath(QStringLiteral("folder.pdf")));
        QCOMPARE(::mkfifo(QFile::encodeName(folder.file(QStringLiteral("fifo.html"))).constData(), 0600), 0);
        QVERIFY(QFile::link(QStringLiteral("/dev/null"), folder.file(QStringLiteral("null.pdf"))));
        for (const char* name : {"folder.pdf", "fifo.html", "null.pdf"}) {
            const QString target = folder.file(QLatin1String(name));
            QString err;
            QCOMPARE(run({kProject, QStringLiteral("-o"), target}, &err), 1);
            QVERIFY2(err.contains(QStringLiteral("not a regular file")) && err.count(QLatin1Char('\n')) == 1,
                     qPrintable(err));
            QVERIFY(!QFileInfo(target).isFile());
        }
        QCOMPARE(QFileInfo(folder.file(QStringLiteral("null.pdf"))).symLinkTarget(), QStringLiteral("/dev/null"));
    }

    // The tool as a process, where no display and no XDG_RUNTIME_DIR are set (a cron job, ssh):
    // an error is its one line, with nothing of Qt's before it.
    void theToolsErrorIsItsOneLine()
    {
        TestProgramFolder folder;
        QProcess p;
        QProcessEnvironment env;
        env.insert(QStringLiteral("PATH"), qEnvironmentVariable("PATH"));
        env.insert(QStringLiteral("HOME"), folder.path());
        p.setProcessEnvironment(env);
        const QString absent = folder.file(QStringLiteral("absent"));
        for (const QStringList& args :
             {QStringList{absent, QStringLiteral("-o"), folder.file(QStringLiteral("r.pdf"))},
              QStringList{QStringLiteral(QX_TEST_FIXTURES "/projects/iomap"), QStringLiteral("-o"),
                          folder.file(QStringLiteral("r.pdf"))},
              QStringList{kProject, QStringLiteral("-o"), folder.file(QStringLiteral("no/such/folder/r.pdf"))}}) {
            p.start(QStringLiteral(QX_REPORT), args);
            QVERIFY(p.waitForFinished(30000));
            QCOMPARE(p.exitCode(), 1);
            const QString err = QString::fromUtf8(p.readAllStandardError());
            QVERIFY2(err.startsWith(QStringLiteral("qx40917-report: ")) && err.count(QLatin1Char('\n')) == 1,
                     qPrintable(err));
        }
        QVERIFY(!QFile::exists(folder.file(QStringLiteral("r.pdf"))));
    }

    // --language gives the report the file's texts, its refusals included. A project the checks
    // in front of every image refuse gets no report: one without ParGen.xml (the device would get
    // the default address), one whose connections run past the PROFIBUS area.
    void languageFileAndRefusedProjects()
    {
        TestProgramFolder folder;
        QVERIFY(folder.mkpath(QStringLiteral("Line1")));
        QVERIFY(QFile::copy(kProject + QStringLiteral("/EtherNetIP_Master_Rules.xml"),
                            folder.file(QStringLiteral("Line1/EtherNetIP_Master_Rules.xml"))));
        const QString lng = folder.file(QStringLiteral("Deutsch.lng"));
        QVERIFY(test::writeAll(lng, "STR1440 = Inbetriebnahmebericht\r\nSTR1951 = Erst die Kommunikation!\r\n"));
        const QString html = folder.file(QStringLiteral("report.html"));
        QString err;
        QCOMPARE(run({kProject, QStringLiteral("-o"), html, QStringLiteral("--language"), lng}, &err), 0);
        QVERIFY(QString::fromUtf8(test::readAll(html)).contains(QStringLiteral("<h1>Inbetriebnahmebericht</h1>")));
        QVERIFY(QFile::remove(html));

        const struct
        {
            QString project;
            QString message;
        } refused[] = {
            {folder.file(QStringLiteral("Line1")), QStringLiteral("qx40917-report: Erst die Kommunikation!\n")},
            {QStringLiteral(QX_TEST_FIXTURES "/projects/iomap"),
             QStringLiteral("qx40917-report: Error!! The Total Number of Output Bytes must be between 0 and 40\n")},
        };
        for (const auto& r : refused) {
            QCOMPARE(run({r.project, QStringLiteral("-o"), html, QStringLiteral("--language"), lng}, &err), 1);
            QCOMPARE(err, r.message);
            QVERIFY(!QFile::exists(html));
        }

        QCOMPARE(run({kProject, QStringLiteral("-o"), html, QStringLiteral("--language"),
                      folder.file(QStringLiteral("absent.lng"))},
                     &err),
                 1);
        QVERIFY(err.contains(QStringLiteral("absent.lng")));
    }
};

QTEST_MAIN(TestReport)
#include "test_Report.moc"
