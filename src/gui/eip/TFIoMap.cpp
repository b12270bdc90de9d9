#include "gui/eip/TFIoMap.h"

#include "common/AtomicSave.h"
#include "gui/common/ErrorHandler.h"
#include "gui/common/FlatButton.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"
#include "gui/eip/IoAreaBar.h"
#include "report/IoMapPicture.h"

#include <QAbstractItemModel>
#include <QEvent>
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
        p.fillRect(3, y, bar ? 8 : 12, 8, IoAreaBar::rowColour(1));
        p.fillRect(bar ? 11 : 15, y, bar ? 12 : 9, 8, IoAreaBar::rowColour(2));
        p.setPen(frame);
        p.drawRect(3, y, 26, 8);
    }
    return QIcon(pm);
}
} // namespace

TFIoMap::TFIoMap(const Texts& texts, const OpenProject& project, Prompt& prompt, const QAbstractItemModel* model,
                 const RulesTable& rules, QWidget* parent)
    : QDialog(parent), m_texts(texts), m_project(project), m_prompt(prompt), m_rules(rules)
{
    setObjectName(QStringLiteral("TFIoMap"));
    applyWindowStyle(this);
    setSizeGripEnabled(true);
    resize(kWidth, kHeight);
    setMinimumSize(560, 420);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title = new TitleBand(this);
    m_title->setObjectName(QStringLiteral("P_Title"));
    m_title->setFixedHeight(TitleBand::kHeight);
    m_title->setCode(qs(Product::SW_Code));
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
    m_byteInfo->setMinimumHeight(QFontMetrics(m_byteInfo->font()).lineSpacing() * 3);
    m_byteInfo->setAlignment(Qt::AlignLeft | Qt::AlignTop);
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
    bodyLayout->addWidget(m_findingsHeading);
    bodyLayout->addWidget(m_findings, 1);
    layout->addWidget(body, 1);

    auto* band = new ButtonBand(this);
    band->setObjectName(QStringLiteral("P_Button"));
    band->setFixedHeight(ButtonBand::kHeight);
    m_export = band->addButton(QStringLiteral("Btn_Export"), QStringLiteral("copy"), 16);
    m_close = band->addButton(QStringLiteral("Btn_Close"), QStringLiteral("close"), 134);
    layout->addWidget(band);

    for (IoAreaBar* bar : {m_toMasterBar, m_fromMasterBar})
        connect(bar, &IoAreaBar::byteChosen, this, [this, bar](const QString& text) {
            m_infoBar = bar;
            m_byteInfo->setText(text);
        });
    connect(m_export, &QToolButton::clicked, this, &TFIoMap::Btn_ExportClick);
    connect(m_close, &QToolButton::clicked, this, &QDialog::close);
    // The map has no OK: Ctrl+Return, which ends every other dialog, closes it as its button does.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return),
          QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter))}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_close, &QToolButton::click);
    }

    // Every change of the grid, a typed cell as much as a deleted or imported row.
    if (model) {
        connect(model, &QAbstractItemModel::dataChanged, this, &TFIoMap::refresh);
        connect(model, &QAbstractItemModel::modelReset, this, &TFIoMap::refresh);
        connect(model, &QAbstractItemModel::layoutChanged, this, &TFIoMap::refresh);
        connect(model, &QAbstractItemModel::rowsInserted, this, &TFIoMap::refresh);
        connect(model, &QAbstractItemModel::rowsRemoved, this, &TFIoMap::refresh);
    }
    Set_Lang();
}

TFIoMap* TFIoMap::showFor(QDialog* editor, const Texts& texts, const OpenProject& project, Prompt& prompt,
                          const QAbstractItemModel* model, const RulesTable& rules)
{
    auto* map = editor->findChild<TFIoMap*>(QString(), Qt::FindDirectChildrenOnly);
    if (!map) {
        map = new TFIoMap(texts, project, prompt, model, rules, editor);
        map->setAttribute(Qt::WA_DeleteOnClose);
        connect(editor, &QDialog::finished, map, &QDialog::close);
    }
    if (!guarded(prompt, editor, [map] { map->reload(); })) {
        map->close();
        return nullptr;
    }
    map->show();
    map->raise();
    map->activateWindow();
    return map;
}

FlatButton* TFIoMap::addOpenButton(ButtonBand* band, int left)
{
    FlatButton* b = band->addButton(QStringLiteral("Btn_IoMap"), QString(), left);
    b->setIcon(mapIcon());
    b->setIconSize(QSize(22, 22));
    return b;
}

void TFIoMap::Set_Lang()
{
    setWindowTitle(m_texts.text(TextId::IoMapCaption));
    m_title->setDescription(m_texts.text(TextId::IoMapTitle));
    m_findingsHeading->setText(m_texts.text(TextId::IoMapFindings));
    m_export->setText(m_texts.text(TextId::IoMapExportButton));
    m_export->setToolTip(m_texts.text(TextId::IoMapExportHint));
    m_close->setText(m_texts.text(TextId::IoMapCloseButton));
    m_close->setToolTip(m_texts.text(TextId::IoMapCloseHint));
    refresh();
}

void TFIoMap::reload()
{
    m_parGen = loadParGen(m_project.ParGen_File());
    refresh();
}

IoAreaBar* TFIoMap::bar(IoDirection direction) const
{
    return direction == IoDirection::ToMaster ? m_toMasterBar : m_fromMasterBar;
}

QString TFIoMap::areaHeading(const IoArea& area) const
{
    return qs(ioAreaHeading(area, m_texts.Text_Table));
}

void TFIoMap::refresh()
{
    m_map = buildIoMapOfTable(m_parGen, m_rules);
    for (const IoArea* area : {&m_map.toMaster, &m_map.fromMaster}) {
        QLabel* heading = area->direction == IoDirection::ToMaster ? m_toMasterHeading : m_fromMasterHeading;
        heading->setText(areaHeading(*area));
        QPalette p = heading->palette();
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
        auto* item = new QListWidgetItem(qs(ioFindingMessage(f, m_texts.Text_Table)), m_findings);
        if (f.kind != IoFindingKind::SharedModule)
            item->setForeground(IoAreaBar::kPastEndColour);
    }
    if (m_map.findings.empty())
        new QListWidgetItem(m_texts.text(TextId::IoMapNoFindings), m_findings);
}

QString TFIoMap::describeByte(const IoArea& area, int64_t byte) const
{
    QStringList lines;
    QString first = m_texts.text(TextId::IoMapHoverByte).arg(byte);
    if (byte >= area.size)
        first += QStringLiteral(" \u2014 ") + m_texts.text(TextId::IoMapHoverPastEnd);
    lines << first;
    if (const IoModule* m = area.moduleAt(byte))
        lines << m_texts.text(TextId::IoMapHoverModule).arg(m->number).arg(byte - m->offset);
    else
        lines << m_texts.text(TextId::IoMapHoverNoModule);
    if (const IoConnection* c = area.connectionAt(byte)) {
        const QString address = c->address.empty() ? m_texts.text(TextId::IoMapNoAddress) : qs(c->address);
        lines << m_texts.text(TextId::IoMapHoverConnection)
                     .arg(c->row)
                     .arg(address)
                     .arg(c->adapterStart + (byte - c->offset));
    } else {
        lines << m_texts.text(TextId::IoMapHoverFree);
    }
    return lines.join(QLatin1Char('\n'));
}

void TFIoMap::Btn_ExportClick()
{
    const QString filter =
        m_texts.text(TextId::IoMapFilterCsv) + QStringLiteral(";;") + m_texts.text(TextId::IoMapFilterJson);
    QString path =
        m_prompt.saveFile(this, m_texts.text(TextId::IoMapExportButton), qs(m_project.Project_Path()), filter);
    if (path.isEmpty())
        return;
    const bool json = path.endsWith(QStringLiteral(".json"), Qt::CaseInsensitive);
    if (!json && !path.endsWith(QStringLiteral(".csv"), Qt::CaseInsensitive))
        path += QStringLiteral(".csv");
    const std::string bytes = json ? ioMapJson(m_map, m_texts.Text_Table) : ioMapCsv(m_map);
    guarded(m_prompt, this, [&] { saveFileAtomic(path.toStdString(), bytes); });
}

void TFIoMap::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        Set_Lang();
    QDialog::changeEvent(event);
}

} // namespace qx::gui
