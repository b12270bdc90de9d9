#include "gui/eip/ConnectionTestPanel.h"

#include "cip/CipTexts.h"
#include "eip/RulesColumns.h"
#include "gui/common/FlatButton.h"
#include "gui/common/GridDialog.h"
#include "gui/common/ProgramState.h"
#include "gui/common/QtLanguage.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"
#include "gui/eip/BackgroundVerify.h"
#include "gui/eip/VerdictModel.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QStyledItemDelegate>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace qx::gui
{

namespace
{
constexpr std::array<int, VerdictModel::ColumnCount> kColumnWidths = {40, 110, 120, 400};

QString keyFieldWords(qx::cip::KeyField f, const Texts& texts)
{
    switch (f) {
    case qx::cip::KeyField::VendorId:
        return texts.text(TextId::CipKeyFieldVendor);
    case qx::cip::KeyField::DeviceType:
        return texts.text(TextId::CipKeyFieldDeviceType);
    case qx::cip::KeyField::ProductCode:
        return texts.text(TextId::CipKeyFieldProductCode);
    case qx::cip::KeyField::MajorRevision:
        return texts.text(TextId::CipKeyFieldMajorRevision);
    case qx::cip::KeyField::MinorRevision:
        break;
    }
    return texts.text(TextId::CipKeyFieldMinorRevision);
}

QString sizesFromWords(qx::cip::SizesFrom s, const Texts& texts)
{
    switch (s) {
    case qx::cip::SizesFrom::Device:
        return texts.text(TextId::CipSizesFromDevice);
    case qx::cip::SizesFrom::Refusal:
        return texts.text(TextId::CipSizesFromRefusal);
    case qx::cip::SizesFrom::Row:
        break;
    }
    return texts.text(TextId::CipSizesFromRow);
}
// A verdict of a row changed after its test stays grey when it is selected: the highlight's text
// colour goes halfway to the highlight, and the mark is drawn greyed.
class StaleVerdictDelegate : public QStyledItemDelegate
{
public:
    using QStyledItemDelegate::QStyledItemDelegate;

protected:
    void initStyleOption(QStyleOptionViewItem* option, const QModelIndex& index) const override
    {
        QStyledItemDelegate::initStyleOption(option, index);
        if (!index.data(VerdictModel::kStaleRole).toBool())
            return;
        for (QPalette::ColorGroup group : {QPalette::Active, QPalette::Inactive}) {
            const QColor highlight = option->palette.color(group, QPalette::Highlight);
            const QColor text = option->palette.color(group, QPalette::HighlightedText);
            option->palette.setColor(group, QPalette::HighlightedText,
                                     QColor((highlight.red() + text.red()) / 2, (highlight.green() + text.green()) / 2,
                                            (highlight.blue() + text.blue()) / 2));
        }
        if (!option->icon.isNull())
            option->icon = QIcon(option->icon.pixmap(option->decorationSize, QIcon::Disabled));
    }
};

} // namespace

ConnectionTestPanel::ConnectionTestPanel(const Texts& texts, QWidget* parent) : QWidget(parent), m_texts(texts)
{
    setObjectName(QStringLiteral("P_TestResults"));
    m_verify = new BackgroundVerify(this);
    m_model = new VerdictModel(m_texts, this);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(16, 6, 16, 4);
    layout->setSpacing(4);
    auto* top = new QHBoxLayout;
    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("L_TestHeading"));
    m_heading->setFont(verdanaPx(11, true));
    m_status = new QLabel(this);
    m_status->setObjectName(QStringLiteral("L_TestStatus"));
    m_status->setTextFormat(Qt::PlainText);
    m_progress = new QProgressBar(this);
    m_progress->setObjectName(QStringLiteral("PB_Test"));
    m_progress->setTextVisible(false);
    m_progress->setFixedWidth(140);
    m_stop = new FlatButton(QStringLiteral("Btn_StopTest"), QStringLiteral("cancel"), this);
    m_hide = new FlatButton(QStringLiteral("Btn_HideTest"), QStringLiteral("close"), this);
    for (FlatButton* b : {m_stop, m_hide})
        b->setMinimumHeight(26);
    top->addWidget(m_heading);
    top->addSpacing(12);
    top->addWidget(m_status, 1);
    top->addWidget(m_progress);
    top->addWidget(m_stop);
    top->addWidget(m_hide);
    layout->addLayout(top);

    auto* lower = new QHBoxLayout;
    m_results = new QTableView(this);
    m_results->setObjectName(QStringLiteral("LV_TestResults"));
    m_results->setFont(verdanaPx(11));
    m_results->setModel(m_model);
    m_results->setItemDelegate(new StaleVerdictDelegate(m_results));
    setUpGridView(m_results);
    m_results->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_results->setSelectionMode(QAbstractItemView::SingleSelection);
    m_results->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_results->setTabKeyNavigation(false);
    m_results->horizontalHeader()->setStretchLastSection(true);
    m_results->setMinimumHeight(110);
    m_details = new QPlainTextEdit(this);
    m_details->setObjectName(QStringLiteral("M_TestDetails"));
    m_details->setReadOnly(true);
    m_details->setFont(verdanaPx(11));
    m_details->setTabChangesFocus(true);
    m_details->setMinimumHeight(110);
    m_applyFix = new FlatButton(QStringLiteral("Btn_ApplyFix"), QStringLiteral("ok"), this);
    m_applyFix->setMinimumHeight(26);
    m_applyFix->setEnabled(false);
    auto* detailsColumn = new QVBoxLayout;
    detailsColumn->setSpacing(4);
    detailsColumn->addWidget(m_details, 1);
    detailsColumn->addWidget(m_applyFix, 0, Qt::AlignRight);
    lower->addWidget(m_results, 3);
    lower->addLayout(detailsColumn, 2);
    layout->addLayout(lower, 1);

    m_heading->setBuddy(m_results);
    m_stop->setEnabled(false);
    m_progress->hide();

    connect(m_stop, &QToolButton::clicked, this, &ConnectionTestPanel::stop);
    connect(m_hide, &QToolButton::clicked, this, [this] {
        if (!isRunning())
            emit hideRequested();
    });
    connect(m_applyFix, &QToolButton::clicked, this, &ConnectionTestPanel::applyFix);
    connect(m_verify, &BackgroundVerify::ended, this, &ConnectionTestPanel::ended);
    connect(m_results->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                updateDetails();
                if (current.isValid() && current.row() < m_model->rowCount())
                    emit rowChosen(m_model->entries()[static_cast<size_t>(current.row())].row);
            });
    connect(m_model, &QAbstractItemModel::dataChanged, this, &ConnectionTestPanel::updateDetails);
    retranslate();
}

ConnectionTestPanel::~ConnectionTestPanel() = default;

void ConnectionTestPanel::retranslate()
{
    m_heading->setText(m_texts.text(TextId::TestPanelHeading));
    m_results->setAccessibleName(m_texts.text(TextId::TestPanelHeading));
    m_stop->setText(m_texts.text(TextId::TestStop));
    m_stop->setToolTip(m_texts.text(TextId::TestStopHint));
    m_stop->setAccessibleName(withoutMnemonic(m_texts.text(TextId::TestStop)));
    m_stop->setAccessibleDescription(m_texts.text(TextId::TestStopHint));
    m_hide->setText(m_texts.text(TextId::TestClosePanel));
    m_hide->setToolTip(m_texts.text(TextId::TestClosePanelHint));
    m_hide->setAccessibleName(withoutMnemonic(m_texts.text(TextId::TestClosePanel)));
    m_hide->setAccessibleDescription(m_texts.text(TextId::TestClosePanelHint));
    m_details->setAccessibleName(m_texts.text(TextId::TestDetailsLabel));
    m_applyFix->setText(m_texts.text(TextId::TestApplyFix));
    m_applyFix->setToolTip(m_texts.text(TextId::TestApplyFixHint));
    m_applyFix->setAccessibleName(withoutMnemonic(m_texts.text(TextId::TestApplyFix)));
    m_applyFix->setAccessibleDescription(m_texts.text(TextId::TestApplyFixHint));
    m_model->retext();
    fitColumnsToTitles(m_results, kColumnWidths);
    updateStatus();
    updateDetails();
}

bool ConnectionTestPanel::start(std::vector<qx::cip::RowConnection> rows, const qx::cip::VerifyOptions& options)
{
    if (rows.empty() || isRunning())
        return false;
    std::vector<std::pair<int, std::string>> lines;
    lines.reserve(rows.size());
    for (const qx::cip::RowConnection& r : rows)
        lines.emplace_back(r.row, r.address);
    m_model->reset(lines);
    m_stopped = false;
    qx::cip::VerifyCallbacks callbacks;
    callbacks.rowStarted = [this](int row) {
        m_model->setTesting(row);
        updateProgress();
    };
    callbacks.rowDone = [this](const qx::cip::RowVerdict& v) { rowDone(v); };
    m_verify->start(std::move(rows), options, m_texts.textTable, std::move(callbacks));
    updateProgress();
    m_progress->show();
    m_stop->setEnabled(true);
    m_hide->setEnabled(false);
    show();
    m_results->selectRow(0);
    updateStatus();
    emit started();
    return true;
}

bool ConnectionTestPanel::isRunning() const
{
    return m_verify->isRunning();
}

void ConnectionTestPanel::stop()
{
    if (!isRunning())
        return;
    m_stopped = true;
    m_stop->setEnabled(false);
    m_verify->stop();
    updateStatus();
}

void ConnectionTestPanel::stopAndWait()
{
    if (!isRunning())
        return;
    m_stopped = true;
    m_verify->stopAndWait(window(), m_texts.text(TextId::LiveClosing));
}

void ConnectionTestPanel::rowDone(const qx::cip::RowVerdict& verdict)
{
    m_model->setVerdict(verdict);
    updateProgress();
    updateStatus();
}

void ConnectionTestPanel::ended(const std::vector<qx::cip::RowVerdict>& verdicts)
{
    // The core's verdicts are the last word, also for rows a stop left untried.
    for (const qx::cip::RowVerdict& v : verdicts)
        m_model->setVerdict(v);
    m_progress->hide();
    m_stop->setEnabled(false);
    m_hide->setEnabled(true);
    updateStatus();
    updateDetails();
    emit finished();
}

void ConnectionTestPanel::updateStatus()
{
    const auto total = static_cast<qulonglong>(m_model->entries().size());
    const auto done = static_cast<qulonglong>(m_model->doneCount());
    QString text;
    if (isRunning() && m_verify->isStopping())
        text = m_texts.text(TextId::LiveClosing);
    else if (isRunning())
        text = m_texts.text(TextId::TestRunning).arg(done).arg(total);
    else if (m_stopped)
        text = m_texts.text(TextId::TestStopped).arg(done).arg(total);
    else if (total > 0)
        text = m_texts.text(TextId::TestSummary).arg(static_cast<qulonglong>(m_model->acceptedCount())).arg(total);
    m_status->setText(text);
    m_progress->setAccessibleName(text);
}

void ConnectionTestPanel::updateProgress()
{
    // Half a step for each row being tried and a whole one for each done: the bar moves as soon
    // as the first device is asked, not only when its verdict comes.
    int steps = 0;
    for (const VerdictModel::Entry& e : m_model->entries())
        steps += e.state == VerdictModel::State::Done ? 2 : e.state == VerdictModel::State::Testing ? 1 : 0;
    m_progress->setRange(0, std::max(1, 2 * m_model->rowCount()));
    m_progress->setValue(steps);
}

void ConnectionTestPanel::rowChanged(int row)
{
    m_model->markChanged(row);
}

void ConnectionTestPanel::showRow(int row)
{
    const int line = m_model->lineOf(row);
    if (line < 0 || (m_results->currentIndex().isValid() && m_results->currentIndex().row() == line))
        return;
    m_results->selectRow(line);
}

QString ConnectionTestPanel::details(const qx::cip::RowVerdict& v, bool changed, const Texts& texts)
{
    QStringList lines;
    lines << texts.text(TextId::TestDetailsHeading).arg(v.row) + QStringLiteral(": ") +
                 qs(qx::cip::verdictText(v.verdict, texts.textTable));
    lines << texts.text(TextId::TestDetailsMessage).arg(qs(v.message));
    // A row the check refuses was not tried: nothing was asked of its device.
    if (v.verdict == qx::cip::Verdict::NotTested) {
        if (changed)
            lines << texts.text(TextId::TestDetailsChanged);
        return lines.join(QLatin1Char('\n'));
    }
    if (v.identity) {
        const qx::cip::DeviceIdentity& id = *v.identity;
        lines << texts.text(TextId::TestDetailsIdentity)
                     .arg(qs(id.productName))
                     .arg(id.vendorId)
                     .arg(id.deviceType)
                     .arg(id.productCode)
                     .arg(qs(qx::cip::revisionText(id)), qs(qx::cip::serialText(id)));
    } else {
        lines << texts.text(TextId::CipIdentityUnknown);
    }
    // An unreachable device was asked nothing: its key was not compared.
    const qx::cip::KeyResult key =
        v.verdict == qx::cip::Verdict::Unreachable && !v.identity && v.key != qx::cip::KeyResult::NotSent
            ? qx::cip::KeyResult::NotSent
            : v.key;
    switch (key) {
    case qx::cip::KeyResult::NotSent:
        lines << texts.text(TextId::TestDetailsKeyNotSent);
        break;
    case qx::cip::KeyResult::Match:
        lines << texts.text(TextId::TestDetailsKey).arg(texts.text(TextId::CipKeyMatch));
        break;
    case qx::cip::KeyResult::Compatible: {
        // With the fields in which the device goes beyond the key.
        QStringList fields;
        for (qx::cip::KeyField f : v.keyFields)
            fields << keyFieldWords(f, texts);
        QString words = texts.text(TextId::CipKeyCompatible);
        if (!fields.isEmpty())
            words += QStringLiteral(" (") + fields.join(QStringLiteral(", ")) + QLatin1Char(')');
        lines << texts.text(TextId::TestDetailsKey).arg(words);
        break;
    }
    case qx::cip::KeyResult::Mismatch: {
        QStringList fields;
        for (qx::cip::KeyField f : v.keyFields)
            fields << keyFieldWords(f, texts);
        lines << texts.text(TextId::TestDetailsKey)
                     .arg(texts.text(TextId::CipKeyMismatch).arg(fields.join(QStringLiteral(", "))));
        break;
    }
    }
    if (v.generalStatus)
        lines << texts.text(TextId::TestDetailsStatus)
                     .arg(qs(qx::cip::statusMessage(*v.generalStatus, v.extendedStatus, texts.textTable)));
    else
        lines << texts.text(TextId::TestDetailsNoStatus);
    // A row not tried has no sizes either.
    if (v.verdict != qx::cip::Verdict::Unreachable && v.verdict != qx::cip::Verdict::NotTested)
        lines
            << texts.text(TextId::TestDetailsSizes).arg(v.toSize).arg(v.otSize).arg(sizesFromWords(v.sizesFrom, texts));
    // Whether the bytes fit is known of an open connection only.
    if (v.verdict == qx::cip::Verdict::Accepted || v.verdict == qx::cip::Verdict::DoesNotFit ||
        v.verdict == qx::cip::Verdict::Silent)
        lines << texts.text(v.fits ? TextId::TestDetailsFits : TextId::TestDetailsDoesNotFit);
    // The RPI the test asked for, and the data that came.
    if (v.verdict != qx::cip::Verdict::NotTested && v.rpiMs > 0)
        lines << texts.text(TextId::CipRpiUsed).arg(v.rpiMs);
    if (v.verdict == qx::cip::Verdict::Accepted || v.verdict == qx::cip::Verdict::DoesNotFit ||
        v.verdict == qx::cip::Verdict::Silent)
        lines << texts.text(TextId::CipTOPackets).arg(static_cast<qulonglong>(v.packetsReceived));
    if (!v.conflictsWith.empty())
        lines << texts.text(TextId::TestDetailsConflict)
                     .arg(qs(qx::cip::conflictMessage(v.conflictsWith, texts.textTable)));
    if (v.fix) {
        const std::optional<RuleAttr> attr = ruleAttrNamed(v.fix->attribute);
        const QString column =
            attr ? texts.text(kRulesColumnTitles[static_cast<size_t>(*attr) + 1]) : qs(v.fix->attribute);
        lines << texts.text(TextId::TestDetailsFix).arg(column, qs(v.fix->value));
    }
    if (changed)
        lines << texts.text(TextId::TestDetailsChanged);
    return lines.join(QLatin1Char('\n'));
}

void ConnectionTestPanel::updateDetails()
{
    const QModelIndex current = m_results->currentIndex();
    QString text = m_texts.text(TextId::TestNoDetails);
    if (current.isValid() && current.row() < m_model->rowCount()) {
        const VerdictModel::Entry& e = m_model->entries()[static_cast<size_t>(current.row())];
        if (e.verdict)
            text = details(*e.verdict, e.changed, m_texts);
        else
            text =
                m_texts.text(TextId::TestDetailsHeading).arg(e.row) + QStringLiteral(": ") +
                m_model->data(m_model->index(current.row(), VerdictModel::VerdictColumn), Qt::DisplayRole).toString();
    }
    if (m_details->toPlainText() != text)
        m_details->setPlainText(text);
    m_applyFix->setEnabled(currentFix().has_value());
}

std::optional<std::pair<int, qx::cip::VerdictFix>> ConnectionTestPanel::currentFix() const
{
    // A fix speaks of the row as it was tested: not of a row changed since, nor while a test runs.
    const QModelIndex current = m_results->currentIndex();
    if (isRunning() || !current.isValid() || current.row() >= m_model->rowCount())
        return std::nullopt;
    const VerdictModel::Entry& e = m_model->entries()[static_cast<size_t>(current.row())];
    if (!e.verdict || !e.verdict->fix || e.changed)
        return std::nullopt;
    return std::pair{e.row, *e.verdict->fix};
}

void ConnectionTestPanel::applyFix()
{
    if (const auto fix = currentFix())
        emit fixRequested(fix->first, qs(fix->second.attribute), qs(fix->second.value));
}

QString ConnectionTestPanel::detailsText() const
{
    return m_details->toPlainText();
}

} // namespace qx::gui
