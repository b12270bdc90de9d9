#include "report/Report.h"

#include "Version.h"
#include "cip/CipTexts.h"
#include "cip/RowConnection.h"
#include "cip/Verify.h"
#include "comm/CommSettings.h"
#include "comm/GsdWriter.h"
#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "common/Limits.h"
#include "common/Path.h"
#include "common/Strings.h"
#include "common/TextDecode.h"
#include "eip/ConnectionRow.h"
#include "map/IoMap.h"
#include "project/ConfigImage.h"
#include "project/ProjectCheck.h"
#include "report/IoMapPicture.h"
#include "text/ErrorText.h"
#include "text/TextTable.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCommandLineParser>
#include <QDir>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextFrame>
#include <QTextStream>
#include <QTextTable>
#include <QUrl>

#include <algorithm>
#include <cmath>
#include <stdexcept>

namespace qx::report
{

namespace
{

constexpr int kPictureShown = 660; // pixels the picture is shown in on the page
constexpr int kPictureScale = 3;   // and how much finer it is drawn
constexpr int kPdfResolution = 192;

QString q(const std::string& s)
{
    return QString::fromStdString(s).toHtmlEscaped();
}

QString t(const TextTable& texts, TextId entry)
{
    return q(texts.text(entry));
}

QString ipText(const std::array<uint8_t, 4>& octets)
{
    QStringList parts;
    for (uint8_t octet : octets)
        parts << QString::number(octet);
    return parts.join(QLatin1Char('.'));
}

// One row of a table; the header row when head is set, which a printed table repeats on every
// page it runs over.
QString tableRow(const QStringList& cells, bool head = false)
{
    // Cells keep their text on one line (an address is never broken); the table grows instead.
    const QString tag = head ? QStringLiteral("th") : QStringLiteral("td style=\"white-space: nowrap\"");
    const QString end = head ? QStringLiteral("th") : QStringLiteral("td");
    QString r = head ? QStringLiteral("<thead><tr>") : QStringLiteral("<tr>");
    for (const QString& c : cells)
        r += QLatin1Char('<') + tag + QLatin1Char('>') + c + QStringLiteral("</") + end + QLatin1Char('>');
    return r + (head ? QStringLiteral("</tr></thead>\n") : QStringLiteral("</tr>\n"));
}

QString tableStart()
{
    // Columns as wide as their texts need; the page only limits the whole.
    return QStringLiteral(
        "<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" style=\"font-size: 8pt; margin-bottom: 10px\">\n");
}

QString areaName(IoDirection d, const TextTable& texts)
{
    return t(texts, d == IoDirection::ToMaster ? TextId::IoMapAreaToMaster : TextId::IoMapAreaFromMaster);
}

// The GSD files in the project folder and whether each is the one these settings make; the
// engineer sees whether the file in the master's tool is the right one.
QString gsdFilesText(const Project& project, const TextTable& texts)
{
    const QDir folder(QString::fromStdString(pathToUtf8(project.paths.folder)));
    const QStringList names = folder.entryList({QStringLiteral("*.gsd"), QStringLiteral("*.GSD")}, QDir::Files,
                                               QDir::Name | QDir::IgnoreCase);
    if (names.isEmpty())
        return t(texts, TextId::ReportGsdNone);
    std::string expected;
    if (project.commSettings) {
        const GsdSizes sizes = gsdSizes(*project.commSettings);
        try {
            expected = gsdText(sizes.toMaster, sizes.fromMaster);
        } catch (const GsdSizeError&) {
            // Sizes no GSD file describes: no file matches them.
        }
    }
    QStringList lines;
    for (const QString& name : names) {
        std::string content;
        try {
            // A GSD file is a few KB; anything far larger is no GSD file of this converter.
            content = readFileBytes(utf8Path(folder.filePath(name).toStdString()), kMaxGsdFileBytes);
        } catch (const std::exception&) {
            content.clear(); // a file that cannot be read is no match
        }
        const bool matches = !expected.empty() && content == expected;
        lines << QStringLiteral("<b>") + name.toHtmlEscaped() + QStringLiteral("</b>: ") +
                     t(texts, matches ? TextId::ReportGsdMatches : TextId::ReportGsdDiffers);
    }
    return lines.join(QStringLiteral("<br>"));
}

// A CSS string of text: nothing in it can end the string or the style sheet.
QString cssString(const QString& text)
{
    QString r = QStringLiteral("\"");
    for (const QChar c : text) {
        if (c == QLatin1Char('\\') || c == QLatin1Char('"'))
            r += QLatin1Char('\\') + c;
        else if (c == QLatin1Char('<') || c.unicode() < 0x20)
            r += QStringLiteral("\\%1 ").arg(c.unicode(), 0, 16);
        else
            r += c;
    }
    return r + QLatin1Char('"');
}

// The CSS content of "Page %1 of %2": the page and the page count as the browser counts them.
QString cssPageNumber(const QString& form)
{
    QStringList parts;
    qsizetype from = 0;
    for (qsizetype i = 0; i + 1 < form.size(); ++i) {
        if (form[i] != QLatin1Char('%') || (form[i + 1] != QLatin1Char('1') && form[i + 1] != QLatin1Char('2')))
            continue;
        parts << cssString(form.mid(from, i - from))
              << (form[i + 1] == QLatin1Char('1') ? QStringLiteral("counter(page)") : QStringLiteral("counter(pages)"));
        from = i + 2;
        ++i;
    }
    parts << cssString(form.mid(from));
    return parts.join(QLatin1Char(' '));
}

// The page a y position of the laid-out document is on.
int pageOf(double y, double pageHeight)
{
    return static_cast<int>(std::floor(y / pageHeight));
}

// The bottom of what a heading heads, as far as it must stay on the heading's page: the table's
// header and first row, or the block that follows.
std::optional<double> headedBottom(const QTextDocument& doc, const QTextBlock& heading)
{
    const QTextBlock next = heading.next();
    if (!next.isValid())
        return std::nullopt;
    auto* layout = doc.documentLayout();
    QTextCursor cursor(next);
    if (QTextTable* table = cursor.currentTable()) {
        const int row = std::min(table->rows() - 1, table->format().headerRowCount());
        double bottom = 0;
        for (int c = 0; c < table->columns(); ++c) {
            const QTextTableCell cell = table->cellAt(row, c);
            for (QTextBlock b = cell.firstCursorPosition().block(); b.isValid(); b = b.next()) {
                bottom = std::max(bottom, layout->blockBoundingRect(b).bottom());
                if (b.position() >= cell.lastCursorPosition().position())
                    break;
            }
        }
        return bottom;
    }
    return layout->blockBoundingRect(next).bottom();
}

} // namespace

void keepHeadingsWithWhatTheyHead(QTextDocument& doc)
{
    const double pageHeight = doc.pageSize().height();
    if (pageHeight <= 0)
        return;
    auto* layout = doc.documentLayout();
    // One heading at a time, from the top: a page break moves everything after it.
    for (QTextBlock b = doc.begin(); b.isValid(); b = b.next()) {
        if (b.blockFormat().headingLevel() == 0)
            continue;
        const QRectF rect = layout->blockBoundingRect(b);
        const std::optional<double> bottom = headedBottom(doc, b);
        // A heading already at the top of its page stays, whatever follows it.
        if (!bottom || pageOf(rect.top(), pageHeight) == pageOf(*bottom, pageHeight) ||
            rect.top() - pageOf(rect.top(), pageHeight) * pageHeight < 1.5 * rect.height())
            continue;
        QTextBlockFormat format;
        format.setPageBreakPolicy(QTextFormat::PageBreak_AlwaysBefore);
        QTextCursor(b).mergeBlockFormat(format);
        // The layout after a change is only partly redone; what follows is laid out anew, so that
        // the next heading is measured where it now is.
        doc.markContentsDirty(b.position(), doc.characterCount() - b.position());
    }
}

namespace
{
QString hexBytes(const std::vector<uint8_t>& bytes)
{
    QStringList hex;
    for (uint8_t b : bytes)
        hex << QStringLiteral("%1").arg(b, 2, 16, QLatin1Char('0')).toUpper();
    return hex.join(QLatin1Char(' '));
}
} // namespace

QString networkTestHtml(const NetworkTest& test, const TextTable& texts)
{
    QString h = QStringLiteral("<h2>") + t(texts, TextId::ReportTestedHeading) + QStringLiteral("</h2>\n<p>") +
                q(fillPlaces(texts.text(TextId::ReportTestedAt),
                             {test.when.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString()})) +
                QStringLiteral("</p>\n<ul>\n");
    for (const cip::RowVerdict& v : test.verdicts) {
        const std::string verdict = cip::verdictText(v.verdict, texts);
        std::string line;
        if (v.identity) {
            const cip::DeviceIdentity& id = *v.identity;
            const std::string who = fillPlaces(
                texts.text(TextId::ReportTestedIdentity),
                {id.productName, std::to_string(id.vendorId), std::to_string(id.productCode), cip::revisionText(id)});
            line = fillPlaces(texts.text(TextId::ReportTestedRow),
                              {std::to_string(v.row), v.address, verdict, v.message, who, cip::serialText(id),
                               std::to_string(v.toSize), std::to_string(v.otSize), std::to_string(v.rpiMs)});
        } else {
            line = fillPlaces(texts.text(TextId::ReportTestedRowNoIdentity),
                              {std::to_string(v.row), v.address, verdict, v.message});
        }
        h += QStringLiteral("<li>") + q(line) + QStringLiteral("</li>\n");
    }
    for (const IoCheckRecord& r : test.ioChecks)
        h += QStringLiteral("<li>") +
             q(fillPlaces(texts.text(TextId::ReportIoCheck),
                          {std::to_string(r.row), r.address, hexBytes(r.driven).toStdString(),
                           hexBytes(r.answered).toStdString()})) +
             QStringLiteral("</li>\n");
    return h + QStringLiteral("</ul>\n");
}

QString reportHtml(const Project& project, const TextTable& texts, const QDateTime& when, const QString& pictureUrl,
                   int pictureWidth, const std::optional<NetworkTest>& test)
{
    const IoMap map = buildIoMap(project);
    // The settings as the device receives them, also when the image refuses the rules.
    const DeviceSettings device = deviceSettings(project.commSettings);
    ConfigImage image;
    std::string compileError;
    try {
        image.compile(project);
    } catch (const CompileError& e) {
        compileError = texts.text(e.entry()) + std::to_string(e.number());
    }

    QString h = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>") + t(texts, TextId::ReportTitle) +
                QStringLiteral("</title></head><body>\n");
    h += QStringLiteral("<h1>") + t(texts, TextId::ReportTitle) + QStringLiteral("</h1>\n<p>") +
         t(texts, TextId::ReportProject) + QStringLiteral(": <b>") + q(pathToUtf8(project.paths.folder.filename())) +
         QStringLiteral("</b><br>") + t(texts, TextId::ReportDate) + QStringLiteral(": ") +
         when.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral("<br>") + t(texts, TextId::ReportVersion) +
         QStringLiteral(": ") + q(kProgramVersion) + QStringLiteral("<br>") + t(texts, TextId::ReportGsdFile) +
         QStringLiteral(": ") + gsdFilesText(project, texts) + QStringLiteral("</p>\n");

    h += QStringLiteral("<h2>") + t(texts, TextId::ReportCommSettings) + QStringLiteral("</h2>\n");
    if (!project.commSettings)
        h += QStringLiteral("<p><i>") + t(texts, TextId::ReportDefaultsShown) + QStringLiteral("</i></p>\n");
    const bool gateway = project.commSettings && project.commSettings->gatewayEnabled();
    h += tableStart();
    h += tableRow({t(texts, TextId::ReportIpAddress), ipText(device.address)});
    h += tableRow({t(texts, TextId::ReportSubnetMask), ipText(device.subnetMask)});
    h += tableRow(
        {t(texts, TextId::ReportGateway), gateway ? ipText(device.gateway) : t(texts, TextId::ReportNoGateway)});
    h += tableRow({t(texts, TextId::ReportStationAddress), QString::number(device.stationAddress)});
    h += tableRow({t(texts, TextId::ReportBytesToMaster), QString::number(map.toMaster.size)});
    h += tableRow({t(texts, TextId::ReportBytesFromMaster), QString::number(map.fromMaster.size)});
    h += QStringLiteral("</table>\n");

    h += QStringLiteral("<h2>") + t(texts, TextId::ReportConnections) + QStringLiteral("</h2>\n") + tableStart();
    h += tableRow({t(texts, TextId::ReportRow), t(texts, TextId::RulesColumnIpAddress),
                   t(texts, TextId::RulesColumnMnemonic), t(texts, TextId::RulesColumnStartInput),
                   t(texts, TextId::RulesColumnNumInput), t(texts, TextId::RulesColumnStartOutput),
                   t(texts, TextId::RulesColumnNumOutput), t(texts, TextId::ReportTimePollMs),
                   t(texts, TextId::ReportOffsetToMaster), t(texts, TextId::ReportOffsetFromMaster)},
                  true);
    for (size_t k = 0; k < map.toMaster.connections.size(); ++k) {
        const IoConnection& in = map.toMaster.connections[k];
        const IoConnection& out = map.fromMaster.connections[k];
        const auto& fileRow = project.connectionRules[static_cast<size_t>(in.row - 1)];
        const ConnectionRow row = readConnectionRow(fileRow, in.row);
        const QString poll =
            row.error(AttrTimePoll) ? q(fileRow.attrs[AttrTimePoll].value_or("")) : QString::number(row.pollTimeMs);
        h += tableRow({QString::number(in.row), q(in.address), q(in.mnemonic), QString::number(in.adapterStart),
                       QString::number(in.length), QString::number(out.adapterStart), QString::number(out.length), poll,
                       QString::number(in.offset), QString::number(out.offset)});
    }
    h += QStringLiteral("</table>\n");

    h += QStringLiteral("<h2>") + t(texts, TextId::ReportIoMap) + QStringLiteral("</h2>\n<p><img src=\"") +
         pictureUrl.toHtmlEscaped() + QStringLiteral("\" width=\"") + QString::number(pictureWidth) +
         QStringLiteral("\"></p>\n");
    const std::vector<IoMapLine> lines = map.lines();
    for (IoDirection d : {IoDirection::ToMaster, IoDirection::FromMaster}) {
        h += QStringLiteral("<h3>") + areaName(d, texts) + QStringLiteral("</h3>\n") + tableStart();
        h += tableRow({t(texts, TextId::ReportOffset), t(texts, TextId::ReportLength), t(texts, TextId::ReportModule),
                       t(texts, TextId::ReportByteInModule), t(texts, TextId::ReportRow),
                       t(texts, TextId::RulesColumnIpAddress), t(texts, TextId::ReportAdapterByte)},
                      true);
        for (const IoMapLine& l : lines) {
            if (l.direction != d)
                continue;
            const bool free = l.row == 0;
            h += tableRow({QString::number(l.offset), QString::number(l.length),
                           l.module ? QString::number(l.module) : QStringLiteral("\u2013"),
                           l.module ? QString::number(l.moduleOffset) : QStringLiteral("\u2013"),
                           free ? t(texts, TextId::IoMapFree) : QString::number(l.row), q(l.address),
                           free ? QString() : QString::number(l.adapterOffset)});
        }
        h += QStringLiteral("</table>\n");
    }

    h += QStringLiteral("<h2>") + t(texts, TextId::ReportGsdModules) + QStringLiteral("</h2>\n") + tableStart();
    h += tableRow({t(texts, TextId::ReportModule), t(texts, TextId::ReportDirection), t(texts, TextId::ReportOffset),
                   t(texts, TextId::ReportLength)},
                  true);
    for (const IoArea* a : {&map.toMaster, &map.fromMaster})
        for (const IoModule& m : a->modules)
            h += tableRow({QString::number(m.number), areaName(a->direction, texts), QString::number(m.offset),
                           QString::number(m.length)});
    h += QStringLiteral("</table>\n");

    h += QStringLiteral("<h2>") + t(texts, TextId::IoMapFindings) + QStringLiteral("</h2>\n<ul>\n");
    for (const IoFinding& f : map.findings)
        h += QStringLiteral("<li>") + q(ioFindingMessage(f, texts)) + QStringLiteral("</li>\n");
    if (map.findings.empty())
        h += QStringLiteral("<li>") + t(texts, TextId::IoMapNoFindings) + QStringLiteral("</li>\n");
    h += QStringLiteral("</ul>\n");

    h += QStringLiteral("<h2>") + t(texts, TextId::ReportImage) + QStringLiteral("</h2>\n");
    if (!compileError.empty()) {
        h += QStringLiteral("<p><b>") + t(texts, TextId::ReportImageError) + q(compileError) +
             QStringLiteral("</b></p>\n");
    } else {
        const std::string bytes = image.bytes();
        const uint32_t sum = loadU32(reinterpret_cast<const uint8_t*>(bytes.data()) + kPbChecksum);
        h += tableStart();
        h += tableRow({t(texts, TextId::ReportChecksum),
                       QString::number(sum) + QStringLiteral(" (0x") +
                           QStringLiteral("%1").arg(sum, 8, 16, QLatin1Char('0')).toUpper() + QStringLiteral(")")});
        h += tableRow({t(texts, TextId::ReportImageLength), QString::number(bytes.size())});
        h += QStringLiteral("</table>\n");
    }
    if (test)
        h += networkTestHtml(*test, texts);
    return h + QStringLiteral("</body></html>\n");
}

QString printableHtml(const QString& html, const TextTable& texts)
{
    // What a browser needs to print the file as the PDF is printed: the header rows on every
    // page (their default), headings kept with what follows them, and the page numbers at the
    // foot where the browser can put them there.
    const QString style =
        QStringLiteral("<style>\nthead { display: table-header-group; }\ntr { break-inside: avoid; }\n"
                       "h1, h2, h3 { break-after: avoid; page-break-after: avoid; }\n"
                       "@page { @bottom-right { content: ") +
        cssPageNumber(QString::fromStdString(texts.text(TextId::ReportPageNumber))) +
        QStringLiteral("; font-size: 8pt; } }\n</style>");
    QString out = html;
    return out.replace(QStringLiteral("</head>"), style + QStringLiteral("</head>"));
}

void writeReport(const Project& project, const TextTable& texts, const QDateTime& when, const QString& path,
                 const std::optional<NetworkTest>& test)
{
    const QString lower = path.toLower();
    const bool pdf = lower.endsWith(QStringLiteral(".pdf"));
    if (!pdf && !lower.endsWith(QStringLiteral(".html")) && !lower.endsWith(QStringLiteral(".htm")))
        throw std::invalid_argument("the report is written as .pdf or .html, not \"" + path.toStdString() + "\"");
    const QImage picture = gui::ioMapImage(buildIoMap(project), texts, kPictureShown, kPictureScale);
    QByteArray bytes;
    if (pdf) {
        const QString name = QStringLiteral("qx-iomap.png");
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        QPdfWriter writer(&buffer);
        writer.setPageSize(QPageSize(QPageSize::A4));
        writer.setPageMargins(QMarginsF(15, 15, 15, 15), QPageLayout::Millimeter);
        writer.setResolution(kPdfResolution);
        writer.setTitle(QString::fromStdString(texts.text(TextId::ReportTitle)));
        writer.setCreator(QStringLiteral("qx40917-report"));
        // Laid out with the writer's own metrics and page, so that the tables measure their
        // columns as they will be printed.
        QTextDocument doc;
        doc.documentLayout()->setPaintDevice(&writer);
        QFont font(QStringLiteral("Sans Serif"));
        font.setPointSize(9);
        doc.setDefaultFont(font);
        // The foot of every page holds its number: the text takes the page less that line.
        const QSizeF page = writer.pageLayout().paintRectPixels(writer.resolution()).size();
        QFont footFont = font;
        footFont.setPointSize(8);
        const double footHeight = 2.5 * QFontMetricsF(footFont, &writer).height();
        doc.setPageSize(QSizeF(page.width(), page.height() - footHeight));
        doc.addResource(QTextDocument::ImageResource, QUrl(name), picture);
        doc.setHtml(reportHtml(project, texts, when, name, kPictureShown, test));
        keepHeadingsWithWhatTheyHead(doc);
        const int pages = doc.pageCount();
        const QString foot = QString::fromStdString(texts.text(TextId::ReportTitle)) + QStringLiteral(" \u00b7 ") +
                             QString::fromStdString(pathToUtf8(project.paths.folder.filename())) +
                             QStringLiteral(" \u00b7 ") + when.toString(QStringLiteral("yyyy-MM-dd HH:mm"));
        const QString pageText = QString::fromStdString(texts.text(TextId::ReportPageNumber));
        QPainter painter(&writer);
        const double bodyHeight = doc.pageSize().height();
        for (int i = 0; i < pages; ++i) {
            if (i > 0)
                writer.newPage();
            painter.save();
            painter.setClipRect(QRectF(0, 0, page.width(), bodyHeight));
            painter.translate(0, -i * bodyHeight);
            QAbstractTextDocumentLayout::PaintContext context;
            context.clip = QRectF(0, i * bodyHeight, page.width(), bodyHeight);
            doc.documentLayout()->draw(&painter, context);
            painter.restore();
            painter.setFont(footFont);
            painter.setPen(Qt::darkGray);
            const QRectF footRect(0, page.height() - footHeight / 2, page.width(), footHeight / 2);
            painter.drawText(footRect, Qt::AlignLeft | Qt::AlignBottom, foot);
            painter.drawText(footRect, Qt::AlignRight | Qt::AlignBottom,
                             QString(pageText)
                                 .replace(QStringLiteral("%1"), QString::number(i + 1))
                                 .replace(QStringLiteral("%2"), QString::number(pages)));
        }
        painter.end();
    } else {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // One file that travels alone: the picture rides inside it.
        const QString url = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
        bytes = printableHtml(reportHtml(project, texts, when, url, kPictureShown, test), texts).toUtf8();
    }
    saveFileAtomic(path.toStdString(), std::string_view(bytes.constData(), static_cast<size_t>(bytes.size())));
}

int runReport(const QStringList& arguments, QTextStream& out, QTextStream& err)
{
    QCommandLineParser parser;
    parser.setApplicationDescription(
        QStringLiteral("The commissioning report of a QX40917 project: settings, connections, I/O map, GSD modules "
                       "and the image checksum, as PDF or HTML."));
    parser.addHelpOption();
    parser.addVersionOption();
    parser.addPositionalArgument(QStringLiteral("PROJECT_DIR"), QStringLiteral("the project folder"));
    const QCommandLineOption output({QStringLiteral("o"), QStringLiteral("output")},
                                    QStringLiteral("the report to write: FILE.pdf or FILE.html"),
                                    QStringLiteral("FILE"));
    const QCommandLineOption language(QStringLiteral("language"),
                                      QStringLiteral("a language file (.lng) for the report's texts"),
                                      QStringLiteral("FILE.lng"));
    const QCommandLineOption netTest(QStringLiteral("test"),
                                     QStringLiteral("verify every enabled row on the network first and add the "
                                                    "section \"Tested on the network\""));
    const QCommandLineOption port(QStringLiteral("port"),
                                  QStringLiteral("with --test: the devices' encapsulation port (default 44818)"),
                                  QStringLiteral("P"));
    const QCommandLineOption timeout(
        QStringLiteral("timeout"), QStringLiteral("with --test: how long each answer is awaited, in ms (default 2000)"),
        QStringLiteral("MS"));
    parser.addOption(output);
    parser.addOption(language);
    parser.addOption(netTest);
    parser.addOption(port);
    parser.addOption(timeout);
    if (!parser.parse(arguments)) {
        err << "qx40917-report: " << parser.errorText() << "\n";
        return 2;
    }
    if (parser.isSet(QStringLiteral("help"))) {
        out << parser.helpText();
        return 0;
    }
    if (parser.isSet(QStringLiteral("version"))) {
        out << "qx40917-report " << QCoreApplication::applicationVersion() << "\n";
        return 0;
    }
    if (parser.positionalArguments().size() != 1 || !parser.isSet(output)) {
        err << "qx40917-report: usage: qx40917-report PROJECT_DIR -o FILE.pdf|FILE.html\n";
        return 2;
    }
    TextTable texts;
    texts.defaultTexts();
    try {
        if (parser.isSet(language))
            texts.readLngFile(parser.value(language).toStdString());
        const Project project = openProject(utf8Path(parser.positionalArguments().front().toStdString()), '.');
        // A report is a record of what the device is given: only of a project that passes the
        // checks in front of every image.
        if (const auto refusal = checkProject(project)) {
            err << "qx40917-report: " << QString::fromStdString(projectRefusalMessage(*refusal, texts)) << "\n";
            return 1;
        }
        std::optional<NetworkTest> test;
        if (parser.isSet(netTest)) {
            cip::VerifyOptions options;
            bool ok = true;
            if (parser.isSet(port)) {
                const uint p = parser.value(port).toUInt(&ok);
                ok = ok && p >= 1 && p <= 65535;
                options.port = static_cast<uint16_t>(p);
            }
            if (ok && parser.isSet(timeout)) {
                const uint ms = parser.value(timeout).toUInt(&ok);
                ok = ok && ms >= 1 && ms <= 600000;
                options.timeout = std::chrono::milliseconds(ms);
            }
            if (!ok) {
                err << "qx40917-report: --port takes 1 to 65535, --timeout 1 to 600000\n";
                return 2;
            }
            test = NetworkTest{QDateTime::currentDateTime(), {}, {}};
            // Ctrl+C ends the waits; what was opened is closed all the same.
            cip::CancelToken cancel;
            cip::InterruptCancel interrupt(cancel);
            test->verdicts = cip::verifyRows(cip::rowConnections(project.connectionRules), options, texts, {}, &cancel);
        }
        writeReport(project, texts, QDateTime::currentDateTime(), parser.value(output), test);
    } catch (const std::invalid_argument& e) {
        err << "qx40917-report: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        // In the report's language; a lack of memory in words, not by an exception's name.
        err << "qx40917-report: " << QString::fromStdString(errorMessage(e, texts)) << "\n";
        return 1;
    }
    out << "wrote " << parser.value(output) << "\n";
    return 0;
}

} // namespace qx::report
