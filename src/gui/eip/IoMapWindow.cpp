/*
 * Shows a project's I/O map as two bars of bytes with a list of findings, and lays the data of a
 * live session over it. Each change of the grid or the language runs refresh, which rebuilds m_map
 * from the rules table, hands it to the bars, the list and the drive panel, and ends in
 * updateLive. The Live switch starts and stops m_liveIo through setLive; its signals come back to
 * updateLive, which matches the session's rows to the map's connections by row number and address.
 * Closing passes through done, which stops the report and the session before the dialog goes.
 */
#include "gui/eip/IoMapWindow.h"

#include "cip/RowConnection.h"
#include "common/AtomicSave.h"
#include "common/Path.h"
#include "gui/common/ErrorHandler.h"
#include "gui/common/FlatButton.h"
#include "gui/common/GridDialog.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"
#include "gui/common/QtLanguage.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"
#include "gui/eip/DriveOutputsPanel.h"
#include "gui/eip/IoAreaBar.h"
#include "gui/eip/LiveIo.h"
#include "gui/eip/ProjectReport.h"
#include "gui/eip/RowConflicts.h"
#include "report/IoMapPicture.h"

#include <QAbstractItemModel>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QPainter>
#include <QShortcut>
#include <QVBoxLayout>

namespace qx::gui
{

namespace
{
constexpr int kWidth = 900;
constexpr int kHeight = 520;

// The button's picture: two byte bars with coloured bands.
QIcon mapIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    const QColor frame(60, 60, 60);
    for (int bar = 0; bar < 2; ++bar) {
        const int y = 7 + bar * 11;
        p.fillRect(3, y, 26, 8, Qt::white);
        // The upper bar's bands cover x 3 to 15 and 15 to 24, the lower one's 3 to 11 and 11 to
        // 23; the rest up to 29 stays white, like free bytes.
        p.fillRect(3, y, bar ? 8 : 12, 8, IoAreaBar::rowColour(1));
        p.fillRect(bar ? 11 : 15, y, bar ? 12 : 9, 8, IoAreaBar::rowColour(2));
        p.setPen(frame);
        p.drawRect(3, y, 26, 8);
    }
    return QIcon(pm);
}

// The picture of Live: a pulse.
QIcon liveIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(QPen(QColor(0, 130, 60), 3, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    const QPointF pulse[] = {{2, 17}, {9, 17}, {12, 8}, {17, 26}, {21, 13}, {23, 17}, {30, 17}};
    p.drawPolyline(pulse, 7);
    return QIcon(pm);
}

// Seconds with one decimal, in the user's number format.
QString seconds(std::chrono::steady_clock::duration d, char decimalSeparator)
{
    const double s = std::chrono::duration<double>(d).count();
    QString text = QString::number(s, 'f', 1);
    // QString::number writes a point in every locale, so it is exchanged here: 2.54 seconds become
    // "2,5" for a user with a decimal comma.
    if (decimalSeparator != '.')
        text.replace(QLatin1Char('.'), QLatin1Char(decimalSeparator));
    return text;
}
} // namespace

IoMapWindow::IoMapWindow(const Texts& texts, const qx::Project& project, Prompt& prompt,
                         const QAbstractItemModel* model, const RulesTable& rules, QWidget* parent)
    : Retranslating<QDialog>(parent), m_texts(texts), m_project(project), m_prompt(prompt), m_rules(rules)
{
    setObjectName(QStringLiteral("TFIoMap"));
    applyWindowStyle(this);
    setSizeGripEnabled(true);
    resize(kWidth, kHeight);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title = new TitleBand(this);
    m_title->setObjectName(QStringLiteral("P_Title"));
    m_title->setCode(qs(Product::kCode));
    layout->addWidget(m_title);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 10, 16, 10);
    bodyLayout->setSpacing(4);
    auto heading = [body](const char* name) {
        auto* l = new QLabel(body);
        l->setObjectName(QString::fromLatin1(name));
        l->setFont(verdanaPx(12, true));
        l->setTextFormat(Qt::PlainText);
        l->setWordWrap(true);
        return l;
    };
    // Both bars take their words from describeByte, so the tooltip and the text below the bars say
    // the same, the live value included.
    auto describe = [this](const IoArea& area, int64_t byte) { return describeByte(area, byte); };
    m_toMasterHeading = heading("L_ToMaster");
    m_toMasterBar = new IoAreaBar(describe, body);
    m_toMasterBar->setObjectName(QStringLiteral("Bar_ToMaster"));
    m_fromMasterHeading = heading("L_FromMaster");
    m_fromMasterBar = new IoAreaBar(describe, body);
    m_fromMasterBar->setObjectName(QStringLiteral("Bar_FromMaster"));
    m_toMasterHeading->setBuddy(m_toMasterBar);
    m_fromMasterHeading->setBuddy(m_fromMasterBar);
    m_byteInfo = new QLabel(body);
    m_byteInfo->setObjectName(QStringLiteral("L_ByteInfo"));
    m_byteInfo->setWordWrap(true);
    // Room for the three lines describeByte writes without live data (byte, module, connection),
    // so that the widgets below do not jump as the pointer moves from byte to byte.
    m_byteInfo->setMinimumHeight(QFontMetrics(m_byteInfo->font()).lineSpacing() * 3);
    m_byteInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    m_liveStatus = new QLabel(body);
    m_liveStatus->setObjectName(QStringLiteral("L_LiveStatus"));
    m_liveStatus->setWordWrap(true);
    // As plain text, so that an address or a message from a device is shown as it is and never
    // read as markup.
    m_liveStatus->setTextFormat(Qt::PlainText);
    m_liveStatus->setTextInteractionFlags(Qt::TextSelectableByMouse);
    m_liveStatus->hide();
    m_findingsHeading = heading("L_Findings");
    m_findings = new QListWidget(body);
    m_findings->setObjectName(QStringLiteral("LB_Findings"));
    m_findings->setWordWrap(true);
    m_findings->setMinimumHeight(80);
    bodyLayout->addWidget(m_toMasterHeading);
    bodyLayout->addWidget(m_toMasterBar);
    bodyLayout->addSpacing(8);
    bodyLayout->addWidget(m_fromMasterHeading);
    bodyLayout->addWidget(m_fromMasterBar);
    bodyLayout->addSpacing(4);
    bodyLayout->addWidget(m_byteInfo);
    bodyLayout->addWidget(m_liveStatus);
    bodyLayout->addWidget(m_findingsHeading);
    bodyLayout->addWidget(m_findings, 1);
    layout->addWidget(body, 1);

    auto* band = new ButtonBand(this);
    m_export = band->addButton(QStringLiteral("Btn_Export"), QStringLiteral("copy"));
    m_close = band->addButton(QStringLiteral("Btn_Close"), QStringLiteral("close"));
    // The Live switch follows the two buttons.
    m_live = band->addButton(QStringLiteral("Btn_Live"), QString());
    m_live->setIcon(liveIcon());
    m_live->setIconSize(QSize(22, 22));
    m_live->setCheckable(true);
    band->addStretch();
    // The report of the project, with the network test when ticked: a line below the findings.
    auto* reportLine = new QHBoxLayout;
    m_reportButton = new FlatButton(QStringLiteral("Btn_Report"), QString(), body);
    m_reportTick = new QCheckBox(body);
    m_reportTick->setObjectName(QStringLiteral("CB_NetworkTest"));
    reportLine->addWidget(m_reportButton);
    reportLine->addWidget(m_reportTick);
    reportLine->addStretch();
    bodyLayout->addLayout(reportLine);
    m_live->setCheckedColours(QColor(0xcf, 0xe8, 0xd2), QColor(0x3a, 0x8a, 0x4a));
    // Made before the drive panel and the report, since both take it by reference; the report
    // takes the drive panel too, which fixes the order of all three.
    m_liveIo = new LiveIo(this);
    layout->addWidget(band);
    // Drive Outputs: on the Live view only, in a panel of its own.
    m_drive = new DriveOutputsPanel(
        m_texts, m_prompt, *m_liveIo, *m_live,
        [this] {
            // Read anew at each call, so the panel gets the grid as it is at that moment. When
            // rowConnections throws, nothing is assigned and the list stays empty.
            std::vector<qx::cip::RowConnection> rows;
            guarded(m_prompt, this, [&] { rows = qx::cip::rowConnections(rulesRowsAsWritten(m_rules)); });
            return rows;
        },
        body);
    m_drive->hide();
    // The body's layout is already filled, so the panel is put in by index, right below the live
    // status.
    bodyLayout->insertWidget(bodyLayout->indexOf(m_liveStatus) + 1, m_drive);
    m_report = new ProjectReport(m_texts, m_prompt, m_project.paths, *m_liveIo, *m_drive, *m_reportButton,
                                 *m_reportTick, this);

    for (IoAreaBar* bar : {m_toMasterBar, m_fromMasterBar})
        connect(bar, &IoAreaBar::byteChosen, this, [this, bar](const QString& text) {
            // The bar that spoke last is remembered, because refresh and updateLive write the
            // words of its byte again without a signal from it.
            m_infoBar = bar;
            m_byteInfo->setText(text);
        });
    connect(m_export, &QToolButton::clicked, this, &IoMapWindow::exportMap);
    connect(m_close, &QToolButton::clicked, this, &QDialog::close);
    connect(m_live, &QToolButton::toggled, this, &IoMapWindow::setLive);
    connect(m_liveIo, &LiveIo::refreshed, this, &IoMapWindow::updateLive);
    connect(m_liveIo, &LiveIo::ended, this, [this] {
        // Comes before the return below, so the bars and the status show the session's end even
        // when another one follows.
        updateLive();
        // The live session handed over to a drive (or back) goes on under Live: the next one may
        // have started already.
        if (m_liveIo->isRunning() || (m_drive->isSwitching() && m_live->isChecked()))
            return;
        // Only an end with no successor gets here. It gives back the switch that setLive disabled
        // while the connections were closing.
        m_drive->hide();
        m_live->setEnabled(true);
        // Blocked so that resetting the switch does not count as a toggle and run setLive again.
        const QSignalBlocker quiet(m_live);
        m_live->setChecked(false);
    });
    // The map has no OK: Ctrl+Return, which ends every other dialog, closes it as its button does.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return),
          QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter))}) {
        // Return and the keypad's Enter are two different keys to Qt, hence two shortcuts. The
        // window context lets them work whichever child has the focus.
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_close, &QToolButton::click);
    }

    // Every change of the grid, a typed cell as much as a deleted or imported row.
    if (model) {
        // What changed does not matter: refresh takes no arguments from these signals and builds
        // the whole map again.
        connect(model, &QAbstractItemModel::dataChanged, this, &IoMapWindow::refresh);
        connect(model, &QAbstractItemModel::modelReset, this, &IoMapWindow::refresh);
        connect(model, &QAbstractItemModel::layoutChanged, this, &IoMapWindow::refresh);
        connect(model, &QAbstractItemModel::rowsInserted, this, &IoMapWindow::refresh);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &IoMapWindow::refresh);
    }
    // Comes last, as it sets texts on the title, the buttons, the drive panel and the report,
    // which must all exist. Its call of refresh also fills the map for the first time.
    retranslate();
}

IoMapWindow* IoMapWindow::showFor(QDialog* editor, const Texts& texts, const qx::Project& project, Prompt& prompt,
                                  const QAbstractItemModel* model, const RulesTable& rules)
{
    // One map for each editor: an open one is found among the editor's direct children and brought
    // to the front, and the other arguments are then not used.
    auto* map = editor->findChild<IoMapWindow*>(QString(), Qt::FindDirectChildrenOnly);
    if (!map) {
        map = new IoMapWindow(texts, project, prompt, model, rules, editor);
        map->setAttribute(Qt::WA_DeleteOnClose);
        // Closing a visible QDialog rejects it and so runs done, which means that ending the
        // editor also ends a live session of its map.
        connect(editor, &QDialog::finished, map, &QDialog::close);
    }
    map->show();
    map->raise();
    map->activateWindow();
    return map;
}

FlatButton* IoMapWindow::addOpenButton(ButtonBand* band)
{
    FlatButton* b = band->addButton(QStringLiteral("Btn_IoMap"), QString());
    // The button is returned with its picture but no text; text, hint and the connection to
    // showFor are left to the caller.
    b->setIcon(mapIcon());
    b->setIconSize(QSize(22, 22));
    return b;
}

void IoMapWindow::retranslate()
{
    setWindowTitle(m_texts.text(TextId::IoMapCaption));
    m_title->setDescription(m_texts.text(TextId::IoMapTitle));
    m_findingsHeading->setText(m_texts.text(TextId::IoMapFindings));
    m_export->setText(m_texts.text(TextId::IoMapExportButton));
    m_export->setToolTip(m_texts.text(TextId::IoMapExportHint));
    m_close->setText(m_texts.text(TextId::IoMapCloseButton));
    m_close->setToolTip(m_texts.text(TextId::IoMapCloseHint));
    m_live->setText(m_texts.text(TextId::LiveButton));
    m_live->setToolTip(m_texts.text(TextId::LiveButtonHint));
    m_live->setAccessibleName(withoutMnemonic(m_texts.text(TextId::LiveButton)));
    m_live->setAccessibleDescription(m_texts.text(TextId::LiveButtonHint));
    m_liveStatus->setAccessibleName(m_texts.text(TextId::LiveHeading));
    m_drive->retranslate();
    m_report->retranslate();
    // The area headings, the findings and the words of the chosen byte are made from translated
    // texts too, so a new language needs them built again.
    refresh();
}

IoAreaBar* IoMapWindow::bar(IoDirection direction) const
{
    return direction == IoDirection::ToMaster ? m_toMasterBar : m_fromMasterBar;
}

QString IoMapWindow::areaHeading(const IoArea& area) const
{
    return qs(ioAreaHeading(area, m_texts.textTable));
}

void IoMapWindow::refresh()
{
    // This one map feeds the bars, the findings, the export, the drive panel and the live overlay.
    // The bars keep their own copy of an area, so they must be given it again after each rebuild.
    m_map = buildIoMapOfTable(m_project.commSettings, m_rules);
    for (const IoArea* area : {&m_map.toMaster, &m_map.fromMaster}) {
        QLabel* heading = area->direction == IoDirection::ToMaster ? m_toMasterHeading : m_fromMasterHeading;
        heading->setText(areaHeading(*area));
        QPalette p = heading->palette();
        // The heading turns to the colour of bytes past the end when the connections need more
        // than the area has: a total of 40 in an area of 32, while 32 in 32 stays black.
        p.setColor(QPalette::WindowText, area->total() > area->size ? IoAreaBar::kPastEndColour : QColor(Qt::black));
        heading->setPalette(p);
        bar(area->direction)->setArea(*area);
    }
    // The words of the chosen byte follow the grid while the user types there (the bar has no
    // focus then).
    if (m_infoBar && m_infoBar->currentByte() >= 0)
        m_byteInfo->setText(describeByte(m_infoBar->area(), m_infoBar->currentByte()));
    m_findings->clear();
    for (const IoFinding& f : m_map.findings) {
        // An item made with the list as its parent appends itself and belongs to the list, which
        // deletes it at the next clear.
        auto* item = new QListWidgetItem(qs(ioFindingMessage(f, m_texts.textTable)), m_findings);
        // A shared module is the one kind of finding left in the normal colour.
        if (f.kind != IoFindingKind::SharedModule)
            item->setForeground(IoAreaBar::kPastEndColour);
    }
    // Rows the device will refuse because an earlier row owns their connection, before any test.
    const std::vector<RowConflict> conflicts = rowConflicts(m_rules, m_texts);
    // The conflicts are appended after the findings, and the loop below relies on that: with 3
    // findings and 2 conflicts the list counts 5, and it colours items 3 and 4.
    for (const RowConflict& c : conflicts)
        new QListWidgetItem(c.message, m_findings);
    for (int i = static_cast<int>(m_findings->count() - conflicts.size()); i < m_findings->count(); ++i)
        m_findings->item(i)->setForeground(IoAreaBar::kPastEndColour);
    if (m_map.findings.empty() && conflicts.empty())
        new QListWidgetItem(m_texts.text(TextId::IoMapNoFindings), m_findings);
    if (m_drive)
        m_drive->setMap(m_map);
    // The live values were laid out for the old offsets, so they are computed again for the new
    // map.
    updateLive();
}

QString IoMapWindow::describeByte(const IoArea& area, int64_t byte) const
{
    QStringList lines;
    QString first = m_texts.text(TextId::IoMapHoverByte).arg(byte);
    // The bar goes on past the area when a connection does. In an area of 32 bytes, 31 is the last
    // one inside and 32 the first to get this addition.
    if (byte >= area.size)
        first += QStringLiteral(" \u2014 ") + m_texts.text(TextId::IoMapHoverPastEnd);
    lines << first;
    // The second number counts from the module's own start: byte 11 in a module at offset 8 is its
    // byte 3.
    if (const IoModule* m = area.moduleAt(byte))
        lines << m_texts.text(TextId::IoMapHoverModule).arg(m->number).arg(byte - m->offset);
    else
        lines << m_texts.text(TextId::IoMapHoverNoModule);
    // The last number is the byte's place in the adapter's data. For a connection at offset 16
    // with adapterStart 4, byte 18 gives 4 + (18 - 16) = 6.
    if (const IoConnection* c = area.connectionAt(byte)) {
        const QString address = c->address.empty() ? m_texts.text(TextId::IoMapNoAddress) : qs(c->address);
        lines << m_texts.text(TextId::IoMapHoverConnection)
                     .arg(c->row)
                     .arg(address)
                     .arg(c->adapterStart + (byte - c->offset));
        // Live values exist for the area to the master only, just as updateLive fills that bar
        // alone.
        if (area.direction == IoDirection::ToMaster)
            if (const QString live = liveLine(*c, byte); !live.isEmpty())
                lines << live;
    } else {
        lines << m_texts.text(TextId::IoMapHoverFree);
    }
    return lines.join(QLatin1Char('\n'));
}

void IoMapWindow::exportMap()
{
    const QString filter =
        m_texts.text(TextId::IoMapFilterCsv) + QStringLiteral(";;") + m_texts.text(TextId::IoMapFilterJson);
    QString path = m_prompt.saveFile(this, m_texts.text(TextId::IoMapExportButton),
                                     qs(qx::pathToUtf8(m_project.paths.folder)), filter);
    if (path.isEmpty())
        return;
    // The ending of the name decides the format, not the filter chosen in the dialog. "map.JSON"
    // is written as JSON, and "map.txt" becomes "map.txt.csv".
    const bool json = path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive);
    if (!json && !path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    // Written from m_map as the last refresh left it, and complete in memory before the saving
    // begins.
    const std::string bytes = json ? ioMapJson(m_map, m_texts.textTable) : ioMapCsv(m_map);
    guarded(m_prompt, this, [&] { saveFileAtomic(path.toStdString(), bytes); });
}

void IoMapWindow::setLive(bool on)
{
    // Session and switch already agree with the wish, so there is nothing to start or stop. The
    // switch is only brought into line, without a signal that would lead back here.
    if (on == m_liveIo->isRunning()) {
        const QSignalBlocker quiet(m_live);
        m_live->setChecked(on);
        return;
    }
    if (!on) {
        // Until every connection is closed the switch waits; `ended` gives it back.
        m_live->setEnabled(false);
        // Called after the switch is disabled: should `ended` arrive during this call, its handler
        // has the last word and enables the switch again.
        m_liveIo->stop();
        updateLive();
        return;
    }
    std::vector<qx::cip::RowConnection> rows;
    // The message about missing rows is for a table that was read and has none; a failed reading
    // is not reported as an empty table as well.
    if (guarded(m_prompt, this, [&] { rows = qx::cip::rowConnections(rulesRowsAsWritten(m_rules)); }) && rows.empty())
        m_prompt.error(this, m_texts.text(TextId::LiveNoRow));
    // A session keeps the port and timeout it was started with; values given to setNetworkAccess
    // later count from the next start.
    qx::cip::VerifyOptions options;
    options.port = m_network.port;
    options.timeout = m_network.verifyTimeout;
    // With no rows or a refused start nothing is running, so the switch goes back up quietly and
    // the status and the drive panel are not shown.
    if (rows.empty() || !m_liveIo->start(rows, options, m_texts.textTable)) {
        const QSignalBlocker quiet(m_live);
        m_live->setChecked(false);
        return;
    }
    // The end of a session hides the drive panel but not this label, so the last state of the rows
    // can still be read and copied.
    m_liveStatus->show();
    m_drive->setOptions(options);
    m_drive->show();
    updateLive();
}

void IoMapWindow::setNetworkAccess(const NetworkAccess& network)
{
    m_network = network;
    m_report->setNetworkAccess(network);
}

void IoMapWindow::done(int result)
{
    // The drive panel and the report both work with m_liveIo, so they are ended first and the
    // session after them. QDialog::done comes last, because it hides the window and, with
    // WA_DeleteOnClose, leads to its deletion.
    m_drive->windowClosing();
    m_report->stopAndWait();
    m_liveIo->stopAndWait(this, m_texts.text(TextId::LiveClosing));
    QDialog::done(result);
}

QString IoMapWindow::liveLine(const IoConnection& c, int64_t byte) const
{
    // An empty result means there is nothing live to say about this byte, and describeByte then
    // leaves the line out.
    const LiveIo::Row* r = m_liveIo->row(c.row);
    // A row edited since Live began is another connection than the one that is open.
    if (!r || r->address != c.address || m_liveIo->rows().empty())
        return {};
    const QString address = qs(r->address);
    const LiveIo::Health health = m_liveIo->health(*r);
    if (health == LiveIo::Health::NotOpen || health == LiveIo::Health::Closed)
        return m_texts.text(TextId::LiveHoverNotOpen).arg(byte).arg(address);
    // The same sum as in describeByte, here as an index into the data received. Adapter byte 6
    // needs at least 7 bytes; with fewer the words say there is no data instead.
    const int64_t adapterByte = c.adapterStart + (byte - c.offset);
    if (adapterByte < 0 || adapterByte >= static_cast<int64_t>(r->data.size()))
        return m_texts.text(TextId::LiveHoverNoData).arg(byte).arg(address);
    QString line = m_texts.text(TextId::LiveHoverByte)
                       .arg(byte)
                       .arg(static_cast<uint>(r->data[static_cast<size_t>(adapterByte)]), 2, 16, QLatin1Char('0'))
                       .arg(address)
                       .arg(adapterByte);
    // The hexadecimal digits in capitals, as the core writes statuses.
    const int x = line.indexOf(QStringLiteral("0x"));
    // The value was written with exactly two digits, so two characters after the first "0x" are
    // replaced: "0x0a" becomes "0x0A". A text without "0x" stays as it is.
    if (x >= 0)
        line.replace(x + 2, 2, line.mid(x + 2, 2).toUpper());
    // The silence counts from the last packet, or from the opening when none has come yet.
    const auto quiet = LiveIo::Clock::now() - (r->lastPacket ? *r->lastPacket : r->openedAt);
    if (health == LiveIo::Health::Stale)
        line += QLatin1Char(' ') + m_texts.text(TextId::LiveHoverStale).arg(seconds(quiet, m_texts.decimalSeparator));
    else if (health == LiveIo::Health::Lost || health == LiveIo::Health::Reconnecting)
        line += QLatin1Char(' ') + m_texts.text(TextId::LiveHoverLost).arg(seconds(quiet, m_texts.decimalSeparator));
    return line;
}

namespace
{
// The bytes a row keeps as they last came, in hexadecimal (the first 32 of them).
QString keptBytes(const LiveIo::Row& r)
{
    constexpr size_t kShown = 32;
    QStringList hex;
    // The end is cut to the data present. With keepFrom 4, keepCount 40 and 50 bytes of data it is
    // 44: bytes 4 to 35 are shown, and the dots follow because 44 is more than 36.
    const size_t end = std::min<size_t>(r.data.size(), size_t(r.keepFrom) + r.keepCount);
    for (size_t i = r.keepFrom; i < end && hex.size() < static_cast<qsizetype>(kShown); ++i)
        hex << QStringLiteral("%1").arg(r.data[i], 2, 16, QLatin1Char('0')).toUpper();
    // Nothing kept gives no separator either, so the status line ends cleanly.
    if (hex.isEmpty())
        return {};
    if (end > r.keepFrom + kShown)
        hex << QStringLiteral("\u2026");
    return QStringLiteral("  \u00B7  ") + hex.join(QLatin1Char(' '));
}
} // namespace

QString IoMapWindow::liveStatus() const
{
    QStringList lines;
    // One moment for all rows, so that their states and silences are judged alike within one text.
    const auto now = LiveIo::Clock::now();
    for (const LiveIo::Row& r : m_liveIo->rows()) {
        const QString address = r.address.empty() ? m_texts.text(TextId::IoMapNoAddress) : qs(r.address);
        const auto quiet = now - (r.lastPacket ? *r.lastPacket : r.openedAt);
        switch (LiveIo::health(r, now)) {
        case LiveIo::Health::Opening:
            lines << m_texts.text(TextId::LiveRowOpening).arg(r.row).arg(address);
            break;
        case LiveIo::Health::OpenNoData:
            lines << m_texts.text(TextId::LiveRowOpenNoData).arg(r.row).arg(address);
            break;
        case LiveIo::Health::Receiving:
            // The kept bytes stand only with rows that are receiving, stale or lost; the other
            // states show none.
            lines << m_texts.text(TextId::LiveRowReceiving).arg(r.row).arg(address).arg(r.packets) + keptBytes(r);
            break;
        case LiveIo::Health::Stale:
            lines << m_texts.text(TextId::LiveRowStale)
                             .arg(r.row)
                             .arg(address, seconds(quiet, m_texts.decimalSeparator)) +
                         keptBytes(r);
            break;
        case LiveIo::Health::Lost:
            lines
                << m_texts.text(TextId::LiveRowLost).arg(r.row).arg(address, seconds(quiet, m_texts.decimalSeparator)) +
                       keptBytes(r);
            break;
        case LiveIo::Health::Reconnecting:
            lines << m_texts.text(TextId::LiveRowReconnecting)
                         .arg(r.row)
                         .arg(address, seconds(quiet, m_texts.decimalSeparator));
            break;
        case LiveIo::Health::NotOpen:
            // Address and message go in with one call of arg, which fills both places at once, so
            // a percent sign with a digit inside either is not taken for a place to fill. Without
            // a verdict the message is empty.
            lines << m_texts.text(TextId::LiveRowNotOpen)
                         .arg(r.row)
                         .arg(address, r.verdict ? qs(r.verdict->message) : QString());
            break;
        case LiveIo::Health::Closed:
            lines << m_texts.text(TextId::LiveRowClosed).arg(r.row).arg(address);
            break;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

void IoMapWindow::updateLive()
{
    if (!m_liveIo || !m_toMasterBar)
        return;
    const IoArea& area = m_map.toMaster;
    std::vector<IoAreaBar::LiveByte> bytes;
    // The rows whose connection is lost: their bands grey in both areas until it is open again.
    std::vector<int> lost;
    // When no session runs, both lists stay empty, and passing them on below clears the strip of
    // values and the grey bands.
    if (m_liveIo->isRunning()) {
        const auto now = LiveIo::Clock::now();
        for (const LiveIo::Row& r : m_liveIo->rows())
            if (const LiveIo::Health h = LiveIo::health(r, now);
                h == LiveIo::Health::Lost || h == LiveIo::Health::Reconnecting)
                lost.push_back(r.row);
        // Sized by the bar's extent, not the area's size, so that bytes of a connection running
        // past the end show their values too. The bound of 0 keeps a negative extent from becoming
        // a huge size.
        bytes.resize(static_cast<size_t>(std::max<int64_t>(m_toMasterBar->extent(), 0)));
        for (const IoConnection& c : area.connections) {
            const LiveIo::Row* r = m_liveIo->row(c.row);
            // The row number alone is not enough: after an edit it may stand for another device
            // than the one connected, whose data must not appear in this band.
            if (!r || r->address != c.address)
                continue;
            const LiveIo::Health h = LiveIo::health(*r, now);
            const bool grey =
                h == LiveIo::Health::Stale || h == LiveIo::Health::Lost || h == LiveIo::Health::Reconnecting;
            for (int64_t i = 0; i < c.length; ++i) {
                // b is the place in the bar, a the place in the row's data. With offset 16, length
                // 4 and adapterStart 2, bytes 16 to 19 take data 2 to 5; if only 4 bytes came, 18
                // and 19 keep -1 and are drawn without a value.
                const int64_t b = c.offset + i, a = c.adapterStart + i;
                if (b < 0 || b >= static_cast<int64_t>(bytes.size()) || a < 0 ||
                    a >= static_cast<int64_t>(r->data.size()))
                    continue;
                // Where connections overlap, the later one in the list overwrites the earlier
                // one's value.
                bytes[static_cast<size_t>(b)] = {r->data[static_cast<size_t>(a)], grey};
            }
        }
    }
    // Values go to the bar to the master alone, lost rows to both, since a lost connection
    // concerns its bands in either direction.
    m_toMasterBar->setLiveBytes(std::move(bytes));
    m_toMasterBar->setLostRows(lost);
    m_fromMasterBar->setLostRows(lost);
    // The rows are asked, not isRunning, so the status still follows the states of a session that
    // has ended as long as its rows are there.
    if (!m_liveIo->rows().empty()) {
        m_liveStatus->setText(liveStatus());
        growToWrappedTexts(this);
    }
    // The words of the chosen byte follow the data.
    if (m_infoBar && m_infoBar->currentByte() >= 0)
        m_byteInfo->setText(describeByte(m_infoBar->area(), m_infoBar->currentByte()));
}

} // namespace qx::gui
