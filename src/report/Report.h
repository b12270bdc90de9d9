#pragma once

#include "cip/Verdict.h"
#include "project/Project.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>
#include <vector>

class QTextDocument;
class QTextStream;

namespace qx
{
class TextTable;
}

namespace qx::report
{

// What an I/O check from the windows drove into one row's connection and what came back.
struct IoCheckRecord
{
    int row = 0;
    std::string address;
    std::vector<uint8_t> driven;   // the O->T data sent in Run
    std::vector<uint8_t> answered; // the T->O data received while driven
};

// The network test a report records: when it ran, each row's verdict (verify), and the I/O
// checks of this session.
struct NetworkTest
{
    QDateTime when;
    std::vector<cip::RowVerdict> verdicts;
    std::vector<IoCheckRecord> ioChecks;
};

// The section "Tested on the network" of a report (HTML).
QString networkTestHtml(const NetworkTest& test, const TextTable& texts);

// The commissioning report of a project as HTML: the communication settings as the image carries
// them, the connection table, the I/O map picture (pictureUrl), the map's lines, the GSD modules,
// the findings and the checksum of the compiled image, dated `when`. The picture is shown
// pictureWidth pixels wide.
// With a network test, its section closes the report; without one the report is as it always was.
QString reportHtml(const Project& project, const TextTable& texts, const QDateTime& when, const QString& pictureUrl,
                   int pictureWidth, const std::optional<NetworkTest>& test = std::nullopt);

// The report's HTML as the HTML file carries it: with what a browser needs to print it as the PDF
// is printed (header rows on every page, headings with what they head, page numbers).
QString printableHtml(const QString& html, const TextTable& texts);

// Moves every heading of the paginated document that would end a page, apart from what it heads
// (the header and first row of its table, or the next paragraph), to the next page.
void keepHeadingsWithWhatTheyHead(QTextDocument& doc);

// Writes the report to path: a PDF for a name ending in ".pdf", a self-contained HTML file for
// ".html" or ".htm" (any case); std::invalid_argument for another name, FileError when the file
// cannot be written (an existing file then stays as it was).
void writeReport(const Project& project, const TextTable& texts, const QDateTime& when, const QString& path,
                 const std::optional<NetworkTest>& test = std::nullopt);

// The tool: qx40917-report PROJECT_DIR -o FILE.pdf|FILE.html [--language FILE.lng] [--test
// [--port P] [--timeout MS]]. With --test the enabled rows are verified first and the report gets
// the section "Tested on the network". Returns the exit status: 0 written, 1 the project or the
// file failed, 2 wrong usage.
int runReport(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace qx::report
