#pragma once

#include "project/Project.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class QTextDocument;
class QTextStream;

namespace qx
{
class TextTable;
}

namespace qx::report
{

// The commissioning report of a project as HTML: the communication settings as the image carries
// them, the connection table, the I/O map picture (pictureUrl), the map's lines, the GSD modules,
// the findings and the checksum of the compiled image, dated `when`. The picture is shown
// pictureWidth pixels wide.
QString reportHtml(const Project& project, const TextTable& texts, const QDateTime& when, const QString& pictureUrl,
                   int pictureWidth);

// The report's HTML as the HTML file carries it: with what a browser needs to print it as the PDF
// is printed (header rows on every page, headings with what they head, page numbers).
QString printableHtml(const QString& html, const TextTable& texts);

// Moves every heading of the paginated document that would end a page, apart from what it heads
// (the header and first row of its table, or the next paragraph), to the next page.
void keepHeadingsWithWhatTheyHead(QTextDocument& doc);

// Writes the report to path: a PDF for a name ending in ".pdf", a self-contained HTML file for
// ".html" or ".htm" (any case); std::invalid_argument for another name, FileError when the file
// cannot be written (an existing file then stays as it was).
void writeReport(const Project& project, const TextTable& texts, const QDateTime& when, const QString& path);

// The tool: qx40917-report PROJECT_DIR -o FILE.pdf|FILE.html [--language FILE.lng]. Returns the
// exit status: 0 written, 1 the project or the file failed, 2 wrong usage.
int runReport(const QStringList& arguments, QTextStream& out, QTextStream& err);

} // namespace qx::report
