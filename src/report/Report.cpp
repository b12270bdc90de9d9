#include "report/Report.h"

#include "app/ProjectCheck.h"
#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "common/Path.h"
#include "image/ConfigImage.h"
#include "image/IoMap.h"
#include "report/IoMapPicture.h"
#include "text/TextTable.h"

#include <QAbstractTextDocumentLayout>
#include <QBuffer>
#include <QCommandLineParser>
#include <QPageLayout>
#include <QPageSize>
#include <QPdfWriter>
#include <QTextDocument>
#include <QTextStream>
#include <QUrl>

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

QString ipText(const std::string& image, size_t offset)
{
    QStringList parts;
    for (size_t i = 0; i < 4; ++i)
        parts << QString::number(static_cast<uint8_t>(image[offset + i]));
    return parts.join(QLatin1Char('.'));
}

// One row of a table; header cells when head is set.
QString tableRow(const QStringList& cells, bool head = false)
{
    // Cells keep their text on one line (an address is never broken); the table grows instead.
    const QString tag = head ? QStringLiteral("th") : QStringLiteral("td style=\"white-space: nowrap\"");
    const QString end = head ? QStringLiteral("th") : QStringLiteral("td");
    QString r = QStringLiteral("<tr>");
    for (const QString& c : cells)
        r += QLatin1Char('<') + tag + QLatin1Char('>') + c + QStringLiteral("</") + end + QLatin1Char('>');
    return r + QStringLiteral("</tr>\n");
}

QString tableStart()
{
    // Columns as wide as their texts need; the page only limits the whole.
    return QStringLiteral("<table border=\"1\" cellspacing=\"0\" cellpadding=\"3\" style=\"font-size: 8pt\">\n");
}

QString areaName(IoDirection d, const TextTable& texts)
{
    return t(texts, d == IoDirection::ToMaster ? TextId::IoMapAreaToMaster : TextId::IoMapAreaFromMaster);
}

} // namespace

QString reportHtml(const Project& project, const TextTable& texts, const QDateTime& when, const QString& pictureUrl,
                   int pictureWidth)
{
    const IoMap map = buildIoMap(project);
    // The settings as the device receives them: the parameter block of the image, compiled
    // without the rules so that rules the image refuses do not hide them.
    Project settingsOnly;
    settingsOnly.commSettings = project.commSettings;
    const std::string block = compileImage(settingsOnly);
    ConfigImage image;
    std::string compileError;
    try {
        image.Compile_Bin(project);
    } catch (const CompileError& e) {
        compileError = texts.text(e.entry()) + std::to_string(e.number());
    }

    QString h = QStringLiteral("<html><head><meta charset=\"utf-8\"><title>") + t(texts, TextId::ReportTitle) +
                QStringLiteral("</title></head><body>\n");
    h += QStringLiteral("<h1>") + t(texts, TextId::ReportTitle) + QStringLiteral("</h1>\n<p>") +
         t(texts, TextId::ReportProject) + QStringLiteral(": <b>") + q(pathToUtf8(project.paths.folder.filename())) +
         QStringLiteral("</b><br>") + t(texts, TextId::ReportDate) + QStringLiteral(": ") +
         when.toString(QStringLiteral("yyyy-MM-dd HH:mm")) + QStringLiteral("</p>\n");

    h += QStringLiteral("<h2>") + t(texts, TextId::ReportCommSettings) + QStringLiteral("</h2>\n");
    if (!project.commSettings)
        h += QStringLiteral("<p><i>") + t(texts, TextId::ReportDefaultsShown) + QStringLiteral("</i></p>\n");
    const bool gateway = project.commSettings && project.commSettings->gatewayEnabled();
    h += tableStart();
    h += tableRow({t(texts, TextId::ReportIpAddress), ipText(block, kPbIpAddress)});
    h += tableRow({t(texts, TextId::ReportSubnetMask), ipText(block, kPbSubnetMask)});
    h += tableRow(
        {t(texts, TextId::ReportGateway), gateway ? ipText(block, kPbGateway) : t(texts, TextId::ReportNoGateway)});
    h += tableRow({t(texts, TextId::ReportStationAddress), QString::number(static_cast<uint8_t>(block[kPbStation]))});
    h += tableRow({t(texts, TextId::ReportBytesToMaster), QString::number(map.toMaster.size)});
    h += tableRow({t(texts, TextId::ReportBytesFromMaster), QString::number(map.fromMaster.size)});
    h += QStringLiteral("</table>\n");

    h += QStringLiteral("<h2>") + t(texts, TextId::ReportConnections) + QStringLiteral("</h2>\n") + tableStart();
    h += tableRow({t(texts, TextId::ReportRow), t(texts, TextId::RulesColumnIpAddress),
                   t(texts, TextId::RulesColumnMnemonic), t(texts, TextId::RulesColumnStartInput),
                   t(texts, TextId::RulesColumnNumInput), t(texts, TextId::RulesColumnStartOutput),
                   t(texts, TextId::RulesColumnNumOutput), t(texts, TextId::RulesColumnTimePoll),
                   t(texts, TextId::ReportOffsetToMaster), t(texts, TextId::ReportOffsetFromMaster)},
                  true);
    for (size_t k = 0; k < map.toMaster.connections.size(); ++k) {
        const IoConnection& in = map.toMaster.connections[k];
        const IoConnection& out = map.fromMaster.connections[k];
        const auto& row = project.connectionRules[static_cast<size_t>(in.row - 1)];
        const QString poll = compileError.empty() && k < image.connectionCount()
                                 ? QString::number(image.record(static_cast<int>(k)).Time_Poll)
                                 : q(row.attrs[Attr_Time_Poll].value_or(""));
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
    return h + QStringLiteral("</body></html>\n");
}

void writeReport(const Project& project, const TextTable& texts, const QDateTime& when, const QString& path)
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
        doc.setPageSize(writer.pageLayout().paintRectPixels(writer.resolution()).size());
        QFont font(QStringLiteral("Sans Serif"));
        font.setPointSize(9);
        doc.setDefaultFont(font);
        doc.addResource(QTextDocument::ImageResource, QUrl(name), picture);
        doc.setHtml(reportHtml(project, texts, when, name, kPictureShown));
        doc.print(&writer);
    } else {
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        picture.save(&buffer, "PNG");
        // One file that travels alone: the picture rides inside it.
        const QString url = QStringLiteral("data:image/png;base64,") + QString::fromLatin1(png.toBase64());
        bytes = reportHtml(project, texts, when, url, kPictureShown).toUtf8();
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
    parser.addOption(output);
    parser.addOption(language);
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
    try {
        TextTable texts;
        texts.defaultTexts();
        if (parser.isSet(language))
            texts.readLngFile(parser.value(language).toStdString());
        const Project project = openProject(utf8Path(parser.positionalArguments().front().toStdString()), '.');
        // A report is a record of what the device is given: only of a project that passes the
        // checks in front of every image.
        if (const auto refusal = checkProject(project)) {
            err << "qx40917-report: " << QString::fromStdString(projectRefusalMessage(*refusal, texts)) << "\n";
            return 1;
        }
        writeReport(project, texts, QDateTime::currentDateTime(), parser.value(output));
    } catch (const std::invalid_argument& e) {
        err << "qx40917-report: " << e.what() << "\n";
        return 2;
    } catch (const std::exception& e) {
        err << "qx40917-report: " << e.what() << "\n";
        return 1;
    }
    out << "wrote " << parser.value(output) << "\n";
    return 0;
}

} // namespace qx::report
