#include "gui/eip/DriveOutputsPanel.h"

#include "common/Strings.h"
#include "gui/common/FlatButton.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"
#include "gui/common/QtLanguage.h"
#include "gui/common/Style.h"
#include "gui/eip/LiveIo.h"
#include "report/IoMapPicture.h"

#include <QAbstractButton>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpressionValidator>
#include <QTimer>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::gui
{

namespace
{
constexpr int kIdleLimitMs = 60000;
// Fields per line of the grid.
constexpr int kFieldsPerLine = 2;

QString hexOf(const std::vector<uint8_t>& bytes, size_t from, size_t count)
{
    QString s;
    for (size_t i = from; i < from + count && i < bytes.size(); ++i) {
        if (!s.isEmpty())
            s += QLatin1Char(' ');
        s += QStringLiteral("%1").arg(bytes[i], 2, 16, QLatin1Char('0')).toUpper();
    }
    return s;
}

// The field's text as bytes: pairs of hexadecimal digits, blanks between them allowed; nothing
// when it does not read.
std::optional<std::vector<uint8_t>> bytesOf(const QString& text)
{
    QString digits = text;
    digits.remove(QLatin1Char(' '));
    if (digits.size() % 2)
        return std::nullopt;
    std::vector<uint8_t> out;
    for (qsizetype i = 0; i < digits.size(); i += 2) {
        bool ok = false;
        const uint v = digits.mid(i, 2).toUInt(&ok, 16);
        if (!ok)
            return std::nullopt;
        out.push_back(static_cast<uint8_t>(v));
    }
    return out;
}
} // namespace

DriveOutputsPanel::DriveOutputsPanel(const Texts& texts, Prompt& prompt, LiveIo& live, QAbstractButton& liveSwitch,
                                     std::function<std::vector<qx::cip::RowConnection>()> rows, QWidget* parent)
    : QWidget(parent), m_texts(texts), m_prompt(prompt), m_live(live), m_liveSwitch(liveSwitch),
      m_rowsOf(std::move(rows))
{
    setObjectName(QStringLiteral("P_DriveOutputs"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 4, 0, 4);
    layout->setSpacing(4);
    m_band = new QLabel(this);
    m_band->setObjectName(QStringLiteral("L_OutputsDriven"));
    m_band->setAlignment(Qt::AlignCenter);
    m_band->setFont(verdanaPx(13, true));
    m_band->setStyleSheet(
        QStringLiteral("QLabel { background: %1; color: white; padding: 4px; }").arg(kIoPastEndColour.name()));
    m_band->hide();
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("L_DriveInput"));
    m_heading->setWordWrap(true);
    m_fieldsLayout = new QGridLayout;
    m_fieldsLayout->setHorizontalSpacing(8);
    m_fieldsLayout->setVerticalSpacing(2);
    auto* line = new QHBoxLayout;
    m_drive = new FlatButton(QStringLiteral("Btn_DriveOutputs"), QString(), this);
    m_drive->setCheckable(true);
    m_drive->setCheckedColours(QColor(0xf6, 0xd0, 0xd0), kIoPastEndColour);
    m_state = new QLabel(this);
    m_state->setObjectName(QStringLiteral("L_DriveState"));
    m_state->setWordWrap(true);
    m_state->setTextFormat(Qt::PlainText);
    line->addWidget(m_drive);
    line->addWidget(m_state, 1);
    layout->addWidget(m_band);
    layout->addWidget(m_heading);
    layout->addLayout(m_fieldsLayout);
    layout->addLayout(line);

    m_idle = new QTimer(this);
    m_idle->setSingleShot(true);
    m_idle->setInterval(kIdleLimitMs);
    connect(m_idle, &QTimer::timeout, this, &DriveOutputsPanel::idleTooLong);
    connect(m_drive, &QToolButton::clicked, this, &DriveOutputsPanel::toggleDrive);
    connect(&m_live, &LiveIo::ended, this, &DriveOutputsPanel::liveEnded);
    connect(&m_live, &LiveIo::linkLost, this, &DriveOutputsPanel::liveLost);
    retranslate();
}

DriveOutputsPanel::~DriveOutputsPanel() = default;

void DriveOutputsPanel::retranslate()
{
    m_heading->setText(m_texts.text(TextId::DriveInputHeading));
    m_drive->setText(m_texts.text(TextId::DriveButton));
    m_drive->setToolTip(m_texts.text(TextId::DriveButtonHint));
    m_drive->setAccessibleName(withoutMnemonic(m_texts.text(TextId::DriveButton)));
    m_drive->setAccessibleDescription(m_texts.text(TextId::DriveButtonHint));
    m_band->setText(m_texts.text(TextId::DriveBand));
    m_band->setAccessibleName(m_texts.text(TextId::DriveBand));
    m_state->setAccessibleName(withoutMnemonic(m_texts.text(TextId::DriveButton)));
    for (size_t i = 0; i < m_modules.size() && i < m_labels.size(); ++i) {
        const IoModule& m = m_modules[i];
        const QString name = m_texts.text(TextId::DriveModuleField).arg(m.number).arg(m.offset).arg(m.end() - 1);
        m_labels[i]->setText(name);
        m_fields[i]->setAccessibleName(name);
    }
}

void DriveOutputsPanel::setIdleLimit(int ms)
{
    m_idle->setInterval(ms);
}

void DriveOutputsPanel::setMap(const IoMap& map)
{
    m_map = map;
    const IoArea& area = m_map.fromMaster;
    m_fromMaster.resize(static_cast<size_t>(std::max<int64_t>(area.size, 0)), 0);
    // The fields follow the modules; the bytes typed stay where they are.
    std::vector<IoModule> modules;
    for (const IoModule& m : area.modules)
        if (m.offset < area.size)
            modules.push_back(m);
    const bool same = modules.size() == m_modules.size() &&
                      std::equal(modules.begin(), modules.end(), m_modules.begin(), [](const auto& a, const auto& b) {
                          return a.offset == b.offset && a.length == b.length && a.number == b.number;
                      });
    if (same)
        return;
    for (QLabel* l : m_labels)
        delete l;
    for (QLineEdit* e : m_fields)
        delete e;
    m_labels.clear();
    m_fields.clear();
    m_modules = modules;
    const auto* hex = new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9A-Fa-f ]*")), this);
    QWidget* previous = m_drive;
    for (size_t i = 0; i < m_modules.size(); ++i) {
        const IoModule& m = m_modules[i];
        auto* label = new QLabel(this);
        auto* field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("E_Module%1").arg(m.number));
        field->setValidator(hex);
        field->setFont(verdanaPx(12, false));
        const size_t length = static_cast<size_t>(std::min(m.length, area.size - m.offset));
        field->setText(hexOf(m_fromMaster, size_t(m.offset), length));
        label->setBuddy(field);
        const int r = static_cast<int>(i) / kFieldsPerLine, c = static_cast<int>(i) % kFieldsPerLine;
        m_fieldsLayout->addWidget(label, r, c * 2);
        m_fieldsLayout->addWidget(field, r, c * 2 + 1);
        connect(field, &QLineEdit::textEdited, this, &DriveOutputsPanel::fieldEdited);
        QWidget::setTabOrder(previous, field);
        previous = field;
        m_labels.push_back(label);
        m_fields.push_back(field);
    }
    retranslate();
}

void DriveOutputsPanel::fieldEdited()
{
    // Every byte of every field that reads; a field that does not read keeps its old bytes.
    QStringList faults;
    for (size_t i = 0; i < m_fields.size(); ++i) {
        const IoModule& m = m_modules[i];
        const auto bytes = bytesOf(m_fields[i]->text());
        const size_t length = static_cast<size_t>(std::min(m.length, m_map.fromMaster.size - m.offset));
        if (!bytes || bytes->size() > length) {
            faults << m_texts.text(TextId::DriveModuleBadHex).arg(m.number);
            continue;
        }
        for (size_t b = 0; b < length; ++b)
            m_fromMaster[size_t(m.offset) + b] = b < bytes->size() ? (*bytes)[b] : 0;
    }
    if (!faults.isEmpty())
        m_state->setText(faults.join(QLatin1Char('\n')));
    else if (!m_driving)
        m_state->clear();
    if (m_driving) {
        m_idle->start();
        pushOutputs();
    }
}

std::vector<qx::cip::DrivePlacement> DriveOutputsPanel::placements() const
{
    std::vector<int> rows;
    rows.reserve(m_rows.size());
    for (const qx::cip::RowConnection& r : m_rows)
        rows.push_back(r.row);
    return drivePlacements(m_map, rows);
}

void DriveOutputsPanel::pushOutputs()
{
    if (!m_demand)
        return;
    for (const qx::cip::DrivePlacement& p : placements())
        m_demand->set(p.row, qx::cip::rowOutputs(p, m_fromMaster));
}

void DriveOutputsPanel::toggleDrive()
{
    if (m_driving || m_next == Next::Drive) {
        m_drive->setChecked(true); // until the end has come
        stopDriving();
        return;
    }
    m_drive->setChecked(false);
    if (!m_liveSwitch.isChecked() || m_switching)
        return;
    const std::vector<qx::cip::RowConnection> rows = m_rowsOf();
    if (rows.empty()) {
        m_prompt.error(this, m_texts.text(TextId::LiveNoRow));
        return;
    }
    // The question names every device and row that will be driven.
    QStringList lines;
    for (const qx::cip::RowConnection& r : rows) {
        const LiveIo::Row* live = m_live.row(r.row);
        const QString who = live && live->verdict && live->verdict->identity ? qs(live->verdict->identity->productName)
                                                                             : m_texts.text(TextId::DriveNoIdentity);
        lines << m_texts.text(TextId::DriveAskRow).arg(r.row).arg(qs(r.address), who);
    }
    if (!m_prompt.question(this, m_texts.text(TextId::DriveAsk).arg(lines.join(QStringLiteral("; ")))))
        return;
    m_rows = rows;
    m_next = Next::Drive;
    m_drive->setChecked(true);
    m_state->clear();
    // The listening session gives the connections up first: a device has one owner per connection.
    if (m_live.isRunning()) {
        m_switching = true;
        m_live.stop();
    } else {
        startDrive();
    }
}

void DriveOutputsPanel::startDrive()
{
    m_next = Next::Nothing;
    m_demand = std::make_shared<qx::cip::OutputDemand>();
    pushOutputs();
    qx::cip::VerifyOptions options = m_options;
    options.drive = m_demand;
    m_endText = TextId::DriveEnded;
    if (!m_live.start(m_rows, options, m_texts.textTable)) {
        m_demand.reset();
        m_drive->setChecked(false);
        return;
    }
    setDriving(true);
    m_idle->start();
}

void DriveOutputsPanel::startListening()
{
    m_next = Next::Nothing;
    if (m_liveSwitch.isChecked() && !m_rows.empty())
        m_live.start(m_rows, m_options, m_texts.textTable);
}

void DriveOutputsPanel::stopDriving()
{
    if (!m_driving)
        return;
    m_idle->stop();
    keepRecords();
    m_next = Next::Listen;
    m_switching = true;
    m_live.stop(); // Idle, then Forward Close, in the core
}

void DriveOutputsPanel::keepRecords()
{
    m_records.clear();
    for (const qx::cip::DrivePlacement& p : placements()) {
        DriveRecord r;
        r.row = p.row;
        if (const LiveIo::Row* live = m_live.row(p.row)) {
            r.address = live->address;
            r.answered = live->data;
        }
        r.driven = qx::cip::rowOutputs(p, m_fromMaster);
        m_records.push_back(std::move(r));
    }
}

void DriveOutputsPanel::setDriving(bool on)
{
    m_driving = on;
    m_band->setVisible(on);
    m_drive->setChecked(on);
}

void DriveOutputsPanel::liveEnded()
{
    const bool wasDriving = m_driving;
    if (wasDriving) {
        if (m_records.empty() || m_next != Next::Listen)
            keepRecords();
        setDriving(false);
        m_demand.reset();
        m_state->setText(m_endText == TextId::DriveEndedLost ? m_texts.text(m_endText).arg(m_lostRow)
                                                             : m_texts.text(m_endText));
        emit driveEnded(m_records);
    }
    const Next next = m_next;
    m_switching = false;
    m_next = Next::Nothing;
    // Live switched off meanwhile: nothing starts again.
    if (next == Next::Drive && m_liveSwitch.isChecked())
        startDrive();
    else if (next == Next::Listen)
        startListening();
    else
        m_drive->setChecked(false);
}

void DriveOutputsPanel::windowClosing()
{
    m_idle->stop();
    if (m_driving)
        keepRecords();
    m_next = Next::Nothing;
}

void DriveOutputsPanel::liveLost(int row)
{
    if (!m_driving)
        return;
    m_endText = TextId::DriveEndedLost;
    m_lostRow = row;
    stopDriving();
    // The core ended the drive on the loss; Live listens again, as a scanner reconnects.
}

void DriveOutputsPanel::idleTooLong()
{
    m_endText = TextId::DriveEndedNoInput;
    stopDriving();
}

} // namespace qx::gui
