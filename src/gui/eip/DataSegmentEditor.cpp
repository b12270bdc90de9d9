#include "gui/eip/DataSegmentEditor.h"

#include "eip/DataSegCheck.h"
#include "gui/common/FlatButton.h"
#include "gui/common/GridDialog.h"
#include "gui/common/GridView.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"
#include "gui/eip/DataSegModel.h"
#include "gui/eip/EnumDelegate.h"

#include <QEvent>
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>

#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>
#include <algorithm>

namespace qx::gui
{

namespace
{
constexpr int kWidth = 800;
constexpr int kHeight = 337;
constexpr int kColumnWidths[DataSegModel::kUnitsColumn + 1] = {45, 100, 60, 60, 200, 60, 60, 60, 60, 140, 60};

// The grid, with the commit of an open editor reachable for OK.
class DataSegView : public GridView
{
public:
    using GridView::GridView;
    void commitOpenEditors()
    {
        // The delegates' editors are the visible children of the viewport.
        for (QWidget* w : viewport()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            if (w->isVisible())
                commitData(w);
    }
};
} // namespace

DataSegmentEditor::DataSegmentEditor(const Texts& texts, Prompt& prompt, QWidget* parent)
    : Retranslating<QDialog>(parent), m_texts(texts), m_prompt(prompt)
{
    setObjectName(QStringLiteral("TFEtherNetIP_Data_Seg"));
    m_model = new DataSegModel(this);
    m_grid = new DataSegView(this);
    m_grid->setObjectName(QStringLiteral("ASG_DataSeg"));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(new EnumDelegate(m_model, m_grid));
    m_grid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    const GridDialogFrame frame = layOutGridDialog(this, qs(Product::kCode), kWidth, kHeight, m_grid);
    m_title = frame.title;
    m_ok = frame.ok;
    m_cancel = frame.cancel;
    connect(m_ok, &QToolButton::clicked, this, &DataSegmentEditor::acceptIfValid);

    // The assembly column stands beside the member number, where a reader looks for it.
    m_grid->horizontalHeader()->moveSection(DataSegModel::kGroupColumn, 1);
    m_grid->setColumnHidden(DataSegModel::kGroupColumn, true);
    // The units stand right after the value they belong to.
    m_grid->horizontalHeader()->moveSection(DataSegModel::kUnitsColumn,
                                            m_grid->horizontalHeader()->visualIndex(DataSegModel::kValueColumn) + 1);
    m_grid->setColumnHidden(DataSegModel::kUnitsColumn, true);

    retranslate();
    m_model->reset(nullptr, m_texts.decimalSeparator);
    fitColumns();
}

DataSegmentEditor::~DataSegmentEditor() = default;

void DataSegmentEditor::retranslate()
{
    setWindowTitle(m_texts.text(TextId::DataSegCaption));
    m_title->setDescription(m_texts.text(TextId::DataSegDescription));
    m_ok->setText(m_texts.text(TextId::DataSegOk));
    m_cancel->setText(m_texts.text(TextId::DataSegCancel));
    m_ok->setToolTip(m_texts.text(TextId::DataSegOkHint));
    m_cancel->setToolTip(m_texts.text(TextId::DataSegCancelHint));
    QStringList titles;
    for (const TextId e : {TextId::DataSegColumnParam, TextId::DataSegColumnName, TextId::DataSegColumnNumBytes,
                           TextId::DataSegColumnDataType, TextId::DataSegColumnValue, TextId::DataSegColumnDefault,
                           TextId::DataSegColumnMin, TextId::DataSegColumnMax, TextId::DataSegColumnValueInt})
        titles << m_texts.text(e);
    titles << m_texts.text(TextId::DataSegColumnAssembly) << m_texts.text(TextId::DataSegColumnUnits);
    m_model->setTitles(titles);
    m_model->setCheckMessages(qx::dataSegMessages(m_texts.textTable));
    fitColumns();
}

void DataSegmentEditor::fitColumns()
{
    fitColumnsToTitles(m_grid, kColumnWidths);
    // Names (and the other texts of the EDS) take the width they need.
    for (int c : {1, DataSegModel::kDataTypeColumn, DataSegModel::kGroupColumn, DataSegModel::kUnitsColumn}) {
        const int least = m_grid->columnWidth(c);
        m_grid->resizeColumnToContents(c);
        if (m_grid->columnWidth(c) < least)
            m_grid->setColumnWidth(c, least);
    }
}

std::optional<qx::ConfigDescription> DataSegmentEditor::run(const qx::ConfigDescription& description)
{
    // The description is a value type: the copy shares nothing with the rule's description.
    m_model->reset(nullptr, m_texts.decimalSeparator);
    m_description = description;
    std::optional<qx::ConfigDescription> changed;
    if (exec() == QDialog::Accepted)
        changed = m_description;
    m_model->reset(nullptr, m_texts.decimalSeparator);
    m_description = qx::ConfigDescription();
    return changed;
}

void DataSegmentEditor::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // A window restored by the window system is the same showing: the typed values stay.
    if (!event->spontaneous())
        startShowing();
}

void DataSegmentEditor::startShowing()
{
    m_model->reset(&m_description, m_texts.decimalSeparator);
    // Members of nested assemblies show the assembly they come from, members with units their
    // units; the names take the width they need. The window grows by what the columns need
    // beyond the usual widths (within the screen), so the others keep their room. A window the
    // user made wider stays as wide.
    const bool groups = m_model->hasGroups();
    m_grid->setColumnHidden(DataSegModel::kGroupColumn, !groups);
    m_grid->setColumnHidden(DataSegModel::kUnitsColumn, !m_model->hasUnits());
    fitColumns();
    int columns = 0;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!m_grid->isColumnHidden(c))
            columns += m_grid->columnWidth(c);
    // The room of the vertical scroll bar is kept, as the rows may need it once laid out.
    int room = m_grid->viewport()->width();
    if (!m_grid->verticalScrollBar()->isVisible())
        room -= m_grid->style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, m_grid);
    int wanted = width() + std::max(0, columns - room);
    if (const QScreen* s = screen())
        wanted = std::min(wanted, s->availableGeometry().width());
    if (width() < wanted)
        resize(wanted, height());
    if (!m_description.ListParamObject.empty())
        m_grid->setCurrentIndex(m_model->index(0, DataSegModel::kValueColumn));
    m_grid->setFocus(Qt::OtherFocusReason); // every showing starts in the grid
}

bool DataSegmentEditor::valuesAreValid()
{
    const auto failure = qx::checkDataSegValues(m_description, m_model->valueTexts(), m_texts.decimalSeparator,
                                                qx::dataSegMessages(m_texts.textTable));
    if (failure) {
        m_prompt.error(this, QString::fromStdString(failure->message));
        return false;
    }
    return true;
}

void DataSegmentEditor::acceptIfValid()
{
    // A value still in its editor counts as typed.
    static_cast<DataSegView*>(m_grid)->commitOpenEditors();
    if (valuesAreValid())
        accept();
}

} // namespace qx::gui
