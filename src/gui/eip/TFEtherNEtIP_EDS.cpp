#include "gui/eip/TFEtherNEtIP_EDS.h"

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
#include <QHeaderView>

#include <QShowEvent>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace qx::gui
{

namespace
{
constexpr int kWidth = 1150;
constexpr int kHeight = 337;
constexpr int kColumnWidths[EdsConnectionsModel::kColumns] = {100, 200, 100, 110, 120, 110, 120, 125, 125};
} // namespace

TFEtherNEtIP_EDS::TFEtherNEtIP_EDS(const Texts& texts, Prompt& prompt, QWidget* parent)
    : QDialog(parent), m_state(texts), m_prompt(prompt)
{
    // FormCreate
    setObjectName(QStringLiteral("TFEtherNEtIP_EDS"));
    m_model = new EdsConnectionsModel(this);
    m_grid = new GridView(this);
    m_grid->setObjectName(QStringLiteral("ACG"));
    m_grid->setModel(m_model);
    m_grid->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::NoEditTriggers);
    const GridDialogFrame frame = layOutGridDialog(this, qs(Product::SW_Code), kWidth, kHeight, m_grid);
    makeResizableDialog(this, kWidth, kHeight);
    m_title = frame.title;
    m_ok = frame.ok;
    m_cancel = frame.cancel;
    connect(m_ok, &QToolButton::clicked, this, &QDialog::accept);

    m_close = new QTimer(this);
    m_close->setObjectName(QStringLiteral("TClose"));
    m_close->setInterval(10);
    m_close->setSingleShot(true);
    connect(m_close, &QTimer::timeout, this, &TFEtherNEtIP_EDS::TCloseTimer);

    Set_Lang();
}

TFEtherNEtIP_EDS::~TFEtherNEtIP_EDS() = default;

void TFEtherNEtIP_EDS::Set_Lang()
{
    setWindowTitle(m_state.text(2300));
    m_title->setDescription(m_state.text(2301));
    m_ok->setText(m_state.text(2302));
    m_cancel->setText(m_state.text(2303));
    m_ok->setToolTip(m_state.text(2304));
    m_cancel->setToolTip(m_state.text(2305));
    QStringList titles;
    for (int e = 2306; e <= 2314; ++e)
        titles << m_state.text(e);
    m_model->setTitles(titles);
    fitColumns();
}

void TFEtherNEtIP_EDS::fitColumns()
{
    fitColumnsToTitles(m_grid, kColumnWidths);
}

void TFEtherNEtIP_EDS::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window restored by the window system is the same showing: the chosen row stays.
    if (!event->spontaneous())
        FormShow();
}

void TFEtherNEtIP_EDS::FormShow()
{
    m_close->stop();
    m_eds = qx::EdsReader();
    m_model->reset(&m_eds);
    // A file that exists but cannot be read is reported, then handled like one without
    // connections.
    guarded(m_prompt, this, [&] { m_eds.Read_EDS_Connections(EDS_FileName); });
    ShowDatainGrid();
    m_grid->setFocus(Qt::OtherFocusReason); // every showing starts in the list of connections
}

void TFEtherNEtIP_EDS::ShowDatainGrid()
{
    m_model->reset(&m_eds);
    m_grid->clearSelection();
    if (m_eds.List_Conn.empty()) {
        // The message comes once the window is on the screen, then the window closes.
        m_close->start();
        return;
    }
    m_grid->selectRow(0);
    m_grid->setCurrentIndex(m_model->index(0, 0));
}

void TFEtherNEtIP_EDS::TCloseTimer()
{
    m_close->stop();
    m_prompt.error(this, m_state.text(2315));
    reject();
}

std::optional<TFEtherNEtIP_EDS::Choice> TFEtherNEtIP_EDS::run(const std::string& edsFile)
{
    EDS_FileName = edsFile;
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return Choice{m_eds, selectedConnection()};
}

int TFEtherNEtIP_EDS::selectedConnection() const
{
    if (m_eds.List_Conn.empty())
        return -1;
    const QModelIndexList rows = m_grid->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return -1;
    const int row = rows.front().row();
    return row < static_cast<int>(m_eds.List_Conn.size()) ? row : -1;
}

QString TFEtherNEtIP_EDS::cellText(int row, int column) const
{
    return m_model->cellText(row, column);
}

void TFEtherNEtIP_EDS::changeEvent(QEvent* event)
{
    if (event->type() == QEvent::LanguageChange)
        Set_Lang();
    QDialog::changeEvent(event);
}

} // namespace qx::gui
