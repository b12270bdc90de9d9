#include "gui/eip/EdsConnectionChooser.h"

#include "gui/common/BusyWait.h"
#include "gui/common/ErrorHandler.h"
#include "gui/common/FlatButton.h"
#include "gui/common/GridDialog.h"
#include "gui/common/GridView.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"
#include "gui/eip/EdsConnectionsModel.h"

#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QProgressBar>
#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>
#include <exception>
#include <functional>

namespace qx::gui
{

namespace
{
constexpr int kWidth = 1150;
constexpr int kHeight = 337;
constexpr int kColumnWidths[EdsConnectionsModel::kColumns] = {100, 200, 100, 110, 120, 110, 120, 125, 125, 90, 90};
// A reading done within this time shows its connections at once, without a busy indication.
constexpr int kQuickReadMs = 200;
} // namespace

// One reading, filled by the thread that does it and handed back when it ends: the window may
// close (or show the next file) before a slow reading ends, and then only forgets it.
struct EdsConnectionChooser::ReadJob
{
    qx::EdsReader eds;
    std::exception_ptr error;
};

EdsConnectionChooser::EdsConnectionChooser(const Texts& texts, Prompt& prompt, QWidget* parent)
    : Retranslating<QDialog>(parent), m_texts(texts), m_prompt(prompt)
{
    setObjectName(QStringLiteral("TFEtherNEtIP_EDS"));
    m_model = new EdsConnectionsModel(this);
    m_grid = new GridView(this);
    m_grid->setObjectName(QStringLiteral("ACG"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    // The sizes stand beside the names, where the choice is made; the import reads the cells by
    // their columns, whatever their place.
    m_grid->horizontalHeader()->moveSection(EdsConnectionsModel::kSizeOTColumn, EdsConnectionsModel::kHelpColumn + 1);
    m_grid->horizontalHeader()->moveSection(EdsConnectionsModel::kSizeTOColumn, EdsConnectionsModel::kHelpColumn + 2);
    const GridDialogFrame frame = layOutGridDialog(this, qs(Product::kCode), kWidth, kHeight, m_grid);
    makeResizableDialog(this, kWidth, kHeight);
    m_title = frame.title;
    m_ok = frame.ok;
    m_cancel = frame.cancel;
    connect(m_ok, &QToolButton::clicked, this, &QDialog::accept);
    // Enter and a double click on a connection choose it, as OK does (not while the file is read).
    connect(m_grid, &QAbstractItemView::activated, this, [this](const QModelIndex& index) {
        if (!index.isValid() || !m_ok->isEnabled())
            return;
        m_grid->selectRow(index.row());
        accept();
    });

    m_close = new QTimer(this);
    m_close->setObjectName(QStringLiteral("TClose"));
    m_close->setInterval(10);
    m_close->setSingleShot(true);
    connect(m_close, &QTimer::timeout, this, &EdsConnectionChooser::reportNoConnection);

    m_read = [](qx::EdsReader& eds, const std::string& file) { eds.readEdsFile(file); };
    // The busy indication stands in the middle of the grid while a slow reading runs.
    m_busy = new QWidget(m_grid->viewport());
    m_busy->setObjectName(QStringLiteral("P_Busy"));
    m_busy->setAutoFillBackground(true);
    auto* busyLayout = new QHBoxLayout(m_busy);
    m_busyText = new QLabel(m_busy);
    m_busyText->setObjectName(QStringLiteral("L_Busy"));
    m_busyBar = new QProgressBar(m_busy);
    m_busyBar->setRange(0, 0); // no known end: the bar runs to and fro
    m_busyBar->setTextVisible(false);
    m_busyBar->setMinimumWidth(160);
    busyLayout->addWidget(m_busyText);
    busyLayout->addWidget(m_busyBar);
    m_busy->hide();
    auto* overGrid = new QGridLayout(m_grid->viewport());
    overGrid->addWidget(m_busy, 0, 0, Qt::AlignCenter);

    retranslate();
}

EdsConnectionChooser::~EdsConnectionChooser() = default;

void EdsConnectionChooser::retranslate()
{
    setWindowTitle(m_texts.text(TextId::EdsConnectionCaption));
    m_title->setDescription(m_texts.text(TextId::EdsConnectionDescription));
    m_ok->setText(m_texts.text(TextId::EdsConnectionOk));
    m_cancel->setText(m_texts.text(TextId::EdsConnectionCancel));
    m_ok->setToolTip(m_texts.text(TextId::EdsConnectionOkHint));
    m_cancel->setToolTip(m_texts.text(TextId::EdsConnectionCancelHint));
    m_busyText->setText(m_texts.text(TextId::EdsReadingFile));
    QStringList titles;
    for (const TextId e :
         {TextId::EdsConnectionColumnNumber, TextId::EdsConnectionColumnName, TextId::EdsConnectionColumnHelp,
          TextId::EdsConnectionColumnInstanceOT, TextId::EdsConnectionColumnConnPointOT,
          TextId::EdsConnectionColumnInstanceTO, TextId::EdsConnectionColumnConnPointTO,
          TextId::EdsConnectionColumnDimHeaderOT, TextId::EdsConnectionColumnDimHeaderTO,
          TextId::EdsConnectionColumnSizeOT, TextId::EdsConnectionColumnSizeTO})
        titles << m_texts.text(e);
    m_model->setTitles(titles);
    fitColumns();
}

void EdsConnectionChooser::fitColumns()
{
    fitColumnsToTitles(m_grid, kColumnWidths);
    // The names and help texts take the width they need, so that a window wide enough shows them
    // whole (a narrower one scrolls, and a cut name shows as the cell's hint).
    for (int c : {EdsConnectionsModel::kNameColumn, EdsConnectionsModel::kHelpColumn}) {
        const int least = m_grid->columnWidth(c);
        m_grid->resizeColumnToContents(c);
        if (m_grid->columnWidth(c) < least)
            m_grid->setColumnWidth(c, least);
    }
}

void EdsConnectionChooser::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window restored by the window system is the same showing: the chosen row stays.
    if (!event->spontaneous())
        startReading();
}

void EdsConnectionChooser::startReading()
{
    m_close->stop();
    m_eds = qx::EdsReader();
    m_model->reset(&m_eds);
    auto job = std::make_shared<ReadJob>();
    m_job = job;
    const std::function<std::shared_ptr<ReadJob>()> reading = [job, read = m_read, file = m_edsFile] {
        try {
            read(job->eds, file);
        } catch (...) {
            job->error = std::current_exception();
        }
        return job;
    };
    QThread* thread =
        runInBackground<std::shared_ptr<ReadJob>>(this, reading, [this](const std::shared_ptr<ReadJob>& read) {
            // Only the reading of this showing counts; one that was forgotten is dropped.
            if (read == m_job)
                finishReading();
        });
    if (!finishWithin(this, thread, kQuickReadMs))
        setBusy(true);
}

void EdsConnectionChooser::finishReading()
{
    const std::shared_ptr<ReadJob> job = std::move(m_job);
    m_job.reset();
    setBusy(false);
    m_eds = std::move(job->eds);
    // A file that exists but cannot be read is reported, then handled like one without
    // connections.
    if (job->error)
        guarded(m_prompt, this, [&] { std::rethrow_exception(job->error); });
    showConnections();
    m_grid->setFocus(Qt::OtherFocusReason); // every showing starts in the list of connections
}

void EdsConnectionChooser::done(int result)
{
    m_job.reset();
    setBusy(false);
    QDialog::done(result);
}

void EdsConnectionChooser::setBusy(bool busy)
{
    m_ok->setEnabled(!busy);
    if (busy) {
        m_busy->raise();
        m_busy->show();
        setCursor(Qt::BusyCursor);
    } else {
        m_busy->hide();
        unsetCursor();
    }
}

void EdsConnectionChooser::showConnections()
{
    m_model->reset(&m_eds);
    fitColumns();
    m_grid->clearSelection();
    if (m_eds.connectionList.empty()) {
        // The message comes once the window is on the screen, then the window closes.
        m_close->start();
        return;
    }
    m_grid->selectRow(0);
    m_grid->setCurrentIndex(m_model->index(0, 0));
}

void EdsConnectionChooser::reportNoConnection()
{
    m_close->stop();
    m_prompt.error(this, m_texts.text(TextId::ErrorNoValidConnection));
    reject();
}

std::optional<EdsConnectionChooser::Choice> EdsConnectionChooser::run(const std::string& edsFile)
{
    m_edsFile = edsFile;
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return Choice{m_eds, selectedConnection()};
}

int EdsConnectionChooser::selectedConnection() const
{
    if (m_eds.connectionList.empty())
        return -1;
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    const int row = rows.front().row();
    return row < static_cast<int>(m_eds.connectionList.size()) ? row : -1;
}

} // namespace qx::gui
