// The commissioning report: the PDF's text holds the connection table, the HTML file travels
// alone, and the tool refuses what it cannot write.
#include "report/Report.h"

#include "Version.h"
#include "comm/GsdWriter.h"
#include "common/Path.h"
#include "map/IoMap.h"
#include "project/ConfigImage.h"
#include "project/Project.h"
#include "report/IoMapPicture.h"
#include "text/TextTable.h"

#include "support/TestSupport.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QImage>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTest>
#include <QTextStream>

#include <sys/stat.h>
#include <unistd.h>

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

// The text of each page of a PDF file (pdftotext of poppler-utils, in scripts/deps).
QStringList pdfPages(const QString& pdf)
{
    const QString pdftotext = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (pdftotext.isEmpty())
        qFatal("pdftotext (poppler-utils, scripts/deps) is needed by this test");
    QProcess p;
    p.start(pdftotext, {QStringLiteral("-layout"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(30000) || p.exitCode() != 0)
        return {};
    // Pages end with a form feed.
    QStringList pages = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char('\f'));
    while (!pages.isEmpty() && pages.last().trimmed().isEmpty())
        pages.removeLast();
    return pages;
}

// A project of n small connections, enough rows for tables that run over pages.
// A project of n connections (at most the ten a project holds) with `gsdFiles` GSD files in its
// folder: the report names each on a line of its own, so that the pages fall in other places.
QString manyConnections(const TestProgramFolder& folder, int n, int gsdFiles = 0)
{
    const QString dir = folder.file(QStringLiteral("Many%1_%2").arg(n).arg(gsdFiles));
    QDir().mkpath(dir);
    QString parGen = QString::fromUtf8(test::readAll(kProject + QStringLiteral("/ParGen.xml")));
    parGen.replace(QRegularExpression(QStringLiteral("<PROFINET_NB_IN>\\d+</PROFINET_NB_IN>")),
                   QStringLiteral("<PROFINET_NB_IN>244</PROFINET_NB_IN>"));
    parGen.replace(QRegularExpression(QStringLiteral("<PROFINET_NB_OUT>\\d+</PROFINET_NB_OUT>")),
                   QStringLiteral("<PROFINET_NB_OUT>244</PROFINET_NB_OUT>"));
    test::writeAll(dir + QStringLiteral("/ParGen.xml"), parGen.toUtf8());
    for (int g = 0; g < gsdFiles; ++g)
        test::writeAll(dir + QStringLiteral("/older%1.gsd").arg(g, 2, 10, QLatin1Char('0')), "#Profibus_DP\n");
    QByteArray rules = "<EtherNetIP_Master_Access>";
    for (int k = 1; k <= n; ++k)
        rules += "<row Enable=\"Y\" IP_Address=\"192.168.1." + QByteArray::number(k) +
                 "\" Start_Input=\"0\" Num_Input=\"3\" Start_Output=\"0\" Num_Output=\"2\" Time_Poll=\"100\" "
                 "Instance_T_O=\"1\" Connection_Point_T_O=\"100\" Instance_O_T=\"1\" Connection_Point_O_T=\"101\" "
                 "Dim_Header_T_O=\"Default\" Dim_Header_O_T=\"Default\" EnableElectronicKey=\"N\" ElectronicKey=\"\" "
                 "EnableDataSegment=\"N\" DataSegment=\"\" ResetData=\"N\" Mnemonic=\"C" +
                 QByteArray::number(k) + "\"/>";
    rules += "</EtherNetIP_Master_Access><!--SW_VERSION = 1.003-->";
    test::writeAll(dir + QStringLiteral("/EtherNetIP_Master_Rules.xml"), rules);
    return dir;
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

    // However the pages fall, a table that runs over pages repeats its header on each, no page
    // ends with a heading, and every page is numbered.
    void printedPagesKeepHeadersAndHeadingsWithTheirTables()
    {
        TestProgramFolder folder;
        const QStringList headings = {QStringLiteral("Communication Settings"), QStringLiteral("Connections"),
                                      // (I/O Map heads a picture, which has no text)
                                      QStringLiteral("Adapters \u2192 PROFIBUS master"),
                                      QStringLiteral("PROFIBUS master \u2192 adapters"), QStringLiteral("GSD Modules"),
                                      QStringLiteral("Findings"), QStringLiteral("Configuration Image")};
        const QRegularExpression connectionRow(QStringLiteral("^\\s*\\d+\\s+192\\.168\\.1\\.\\d+\\s+C\\d+\\s"),
                                               QRegularExpression::MultilineOption);
        const QRegularExpression mapRow(
            QStringLiteral("^\\s*\\d+\\s+\\d+\\s+(\\d+|\u2013)\\s+(\\d+|\u2013)\\s+(\\d+|Free)\\s+192\\.168\\.1\\."),
            QRegularExpression::MultilineOption);
        int runOver = 0;
        // A project holds ten connections at most: lines above the tables move them down
        // instead, so that the breaks fall before, inside and after every table.
        for (int gsdFiles = 0; gsdFiles <= 60; gsdFiles += 4) {
            const int n = 10;
            const QString pdf = folder.file(QStringLiteral("many%1.pdf").arg(gsdFiles));
            QString err;
            QVERIFY2(run({manyConnections(folder, n, gsdFiles), QStringLiteral("-o"), pdf}, &err) == 0,
                     qPrintable(err));
            const QStringList pages = pdfPages(pdf);
            QVERIFY(!pages.isEmpty());
            for (int i = 0; i < pages.size(); ++i) {
                const QString& page = pages[i];
                const QString where = QStringLiteral("%1 connections, page %2:\n").arg(n).arg(i + 1) + page;
                QStringList lines = page.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
                for (QString& l : lines)
                    l = l.trimmed();
                lines.removeAll(QString());
                QVERIFY2(lines.size() >= 2, qPrintable(where));
                QVERIFY2(lines.last().endsWith(QStringLiteral("Page %1 of %2").arg(i + 1).arg(pages.size())),
                         qPrintable(where));
                QVERIFY2(!headings.contains(lines[lines.size() - 2]),
                         qPrintable(QStringLiteral("%1 connections, page %2 ends: ").arg(n).arg(i + 1) +
                                    lines.mid(lines.size() - 4).join(QLatin1Char('|'))));
                // The rows of a table come below its header on every page they are on.
                const qsizetype firstConnection = page.indexOf(connectionRow);
                if (firstConnection >= 0) {
                    const qsizetype header = page.indexOf(QStringLiteral("Mnemonic"));
                    QVERIFY2(header >= 0 && header < firstConnection, qPrintable(where));
                }
                const qsizetype firstMapLine = page.indexOf(mapRow);
                if (firstMapLine >= 0) {
                    const qsizetype header = page.indexOf(QStringLiteral("Byte in module"));
                    QVERIFY2(header >= 0 && header < firstMapLine, qPrintable(where));
                    if (i > 0 && page.indexOf(QStringLiteral("Adapters \u2192 PROFIBUS master\n")) < 0 &&
                        page.indexOf(QStringLiteral("PROFIBUS master \u2192 adapters\n")) < 0)
                        ++runOver;
                }
            }
        }
        // Some of the map's tables did run over a page.
        QVERIFY(runOver > 0);
    }

    // The report names the configurator's version, the GSD files in the project folder and
    // whether each is the one of these settings, and the poll time's unit.
    void namesTheVersionTheGsdFileAndThePollUnit()
    {
        TestProgramFolder folder;
        const QString project = manyConnections(folder, 2);
        const QString html = folder.file(QStringLiteral("report.html"));
        QCOMPARE(run({project, QStringLiteral("-o"), html}), 0);
        QString text = QString::fromUtf8(test::readAll(html));
        QVERIFY(text.contains(QStringLiteral("Configurator version: ") + QLatin1String(qx::kProgramVersion)));
        QVERIFY(text.contains(QStringLiteral("GSD file: none in the project folder: PROFIBUS GSD writes it")));
        QVERIFY(text.contains(QStringLiteral("<th>Time Poll (ms)</th>")));
        // Every table has a header that a printed page repeats, and the page numbers are asked for.
        QCOMPARE(text.count(QStringLiteral("<table ")), text.count(QStringLiteral("<thead><tr><th>")) + 2);
        QVERIFY(text.contains(QStringLiteral("content: \"Page \" counter(page) \" of \" counter(pages) \"\"")));

        qx::writeGsdFile(qx::utf8Path((project + QStringLiteral("/Line 1.gsd")).toStdString()), 244, 244);
        qx::writeGsdFile(qx::utf8Path((project + QStringLiteral("/old.GSD")).toStdString()), 64, 64);
        QCOMPARE(run({project, QStringLiteral("-o"), html}), 0);
        text = QString::fromUtf8(test::readAll(html));
        QVERIFY2(text.contains(QStringLiteral("GSD file: <b>Line 1.gsd</b>: matches these settings<br><b>old.GSD</b>: "
                                              "does not match these settings: write it again with PROFIBUS GSD")),
                 qPrintable(text));
    }

    // The picture's headings take a second line when a translation needs it, instead of running
    // out of the picture.
    void pictureHeadingsWrapInALongerLanguage()
    {
        const Project project = openProject(kProject.toStdString(), '.');
        const IoMap map = buildIoMap(project);
        TextTable texts;
        texts.defaultTexts();
        const QImage english = gui::ioMapImage(map, texts, 660, 1);
        for (const TextId id : {TextId::IoMapAreaToMaster, TextId::IoMapAreaFromMaster})
            texts.setText(static_cast<int>(id), texts.text(id) + std::string(40, 'w'));
        const QImage longer = gui::ioMapImage(map, texts, 660, 1);
        QCOMPARE(longer.width(), english.width());
        QVERIFY2(longer.height() > english.height(), qPrintable(QString::number(longer.height())));
    }

    // Started from a session without a runtime folder (su, sudo, an SSH login), the tool makes a
    // private one instead of warning about it.
    void startsWithoutARuntimeFolderAndWithoutAWarning()
    {
        TestProgramFolder folder;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.remove(QStringLiteral("XDG_RUNTIME_DIR"));
        env.insert(QStringLiteral("TMPDIR"), folder.path());
        env.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
        QProcess tool;
        tool.setProcessEnvironment(env);
        tool.start(QStringLiteral(QX_REPORT_TOOL),
                   {kProject, QStringLiteral("-o"), folder.file(QStringLiteral("r.pdf"))});
        QVERIFY(tool.waitForFinished(60000));
        const QString err = QString::fromLocal8Bit(tool.readAllStandardError());
        QCOMPARE(tool.exitCode(), 0);
        QVERIFY2(!err.contains(QStringLiteral("XDG_RUNTIME_DIR")), qPrintable(err));
        const QFileInfo runtime(folder.file(QStringLiteral("qx40917-runtime-%1").arg(::getuid())));
        QVERIFY(runtime.isDir());
        struct stat st
        {
        };
        QCOMPARE(::stat(runtime.filePath().toLocal8Bit().constData(), &st), 0);
        QCOMPARE(st.st_mode & 07777, mode_t{0700});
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
