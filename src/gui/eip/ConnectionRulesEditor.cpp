#include "gui/eip/ConnectionRulesEditor.h"

#include "cip/RowConnection.h"
#include "cip/Scan.h"
#include "cip/Verify.h"
#include "common/Path.h"
#include "eip/EdsAssembly.h"
#include "eip/EdsImport.h"
#include "eip/RulesColumns.h"
#include "eip/RulesFile.h"
#include "eip/RulesTableOps.h"
#include "gui/common/ErrorHandler.h"
#include "gui/common/FlatButton.h"
#include "gui/common/GridDialog.h"
#include "gui/common/GridView.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"
#include "gui/common/QtLanguage.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"
#include "gui/common/WindowArrangement.h"
#include "gui/eip/BrowseNetworkDialog.h"
#include "gui/eip/ConnectionTestPanel.h"
#include "gui/eip/DataSegmentEditor.h"
#include "gui/eip/EdsConnectionChooser.h"
#include "gui/eip/IoMapWindow.h"
#include "gui/eip/RowConflicts.h"
#include "gui/eip/RulesItemDelegate.h"
#include "gui/eip/RulesTableModel.h"
#include "gui/eip/VerdictModel.h"
#include "map/IoMap.h"
#include "project/Project.h"

#include <QApplication>
#include <QClipboard>
#include <QCloseEvent>
#include <QEvent>
#include <QFileInfo>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QPainter>
#include <QResizeEvent>
#include <QScrollBar>
#include <QTableView>
#include <QVBoxLayout>

#include <algorithm>
#include <array>

namespace qx::gui
{

namespace
{

constexpr int kClientWidth = 1180;
constexpr int kClientHeight = 337;

// Hint entries of the titles of columns 1..19.
constexpr std::array<TextId, RuleAttrCount> kHintEntries = {
    TextId::RulesEnableHint,        TextId::RulesIpAddressHint,   TextId::RulesStartInputHint,
    TextId::RulesNumInputHint,      TextId::RulesStartOutputHint, TextId::RulesNumOutputHint,
    TextId::RulesTimePollHint,      TextId::RulesInstanceTOHint,  TextId::RulesConnPointTOHint,
    TextId::RulesInstanceOTHint,    TextId::RulesConnPointOTHint, TextId::RulesDimHeaderTOHint,
    TextId::RulesDimHeaderOTHint,   TextId::RulesEnableKeyHint,   TextId::RulesElectronicKeyHint,
    TextId::RulesEnableSegmentHint, TextId::RulesDataSegmentHint, TextId::RulesResetDataHint,
    TextId::RulesMnemonicHint};

// One total, "In 21 / 20": the label and the form (RulesTotalsForm) come from the text table.
QString totalPart(const QString& label, const QString& form, int64_t sum, int32_t size)
{
    QString part = (label + form.arg(QString::number(sum), QString::number(size))).toHtmlEscaped();
    if (sum > size)
        part = QStringLiteral("<span style=\"color:#d00000\">") + part + QStringLiteral("</span>");
    return part;
}

// The picture of Test Connections: three marks, green, amber and red.
QIcon testIcon()
{
    QPixmap pm(32, 32);
    pm.fill(Qt::transparent);
    QPainter p(&pm);
    p.setRenderHint(QPainter::Antialiasing);
    const QColor colours[] = {QColor(0, 150, 60), QColor(230, 150, 0), QColor(210, 30, 30)};
    for (int i = 0; i < 3; ++i) {
        p.setPen(colours[i].darker(130));
        p.setBrush(colours[i]);
        p.drawEllipse(QRectF(3 + i * 9.5, 11, 8, 8));
    }
    return QIcon(pm);
}

// Imports the connection into rule. A description that cannot be completed is reported in the
// user's language, other errors as they come; the rule keeps what was written before.
void importReported(Prompt& prompt, QWidget* parent, const Texts& texts, ConnectionRule& rule, const EdsReader& eds,
                    const EdsConnection& conn, const std::string& edsFile)
{
    guarded(prompt, parent, [&] {
        try {
            importConnection(rule, eds, conn, edsFile, texts.decimalSeparator);
        } catch (const EdsError& e) {
            prompt.error(parent, qs(edsErrorMessage(e, texts.textTable)));
        }
    });
}

} // namespace

ConnectionRulesEditor::ConnectionRulesEditor(const Texts& texts, const qx::Project& project, Save save,
                                             const Preferences& preferences, Session& session, Prompt& prompt,
                                             QWidget* parent)
    : Retranslating<QDialog>(parent), m_texts(texts), m_project(project), m_save(std::move(save)),
      m_preferences(preferences), m_session(session), m_prompt(prompt), m_rules(project.rulesTable()),
      m_opened(m_rules), m_sizes(areaSizes(project.commSettings))
{
    setObjectName(QStringLiteral("TFEtherNetIP_Master_Access"));
    applyWindowStyle(this);
    makeResizableDialog(this, kClientWidth, kClientHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_title = new TitleBand(this);
    m_title->setObjectName(QStringLiteral("P_Title"));
    layout->addWidget(m_title);
    m_title->setCode(qs(Product::kCode));
    m_totals = new QLabel(m_title);
    m_totals->setObjectName(QStringLiteral("L_Totals"));
    m_totals->setTextFormat(Qt::RichText);
    m_totals->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_totals->setFont(verdanaPx(11, true));
    {
        QPalette p = m_totals->palette();
        p.setColor(QPalette::WindowText, kGreyText);
        m_totals->setPalette(p);
    }

    // The commands on the live network stand at the top right of the title band, above the
    // totals (and the line about rows left out): the button band is as wide as the window already.
    auto* bandRight = new QVBoxLayout;
    bandRight->setContentsMargins(0, 6, 16, 2);
    bandRight->setSpacing(2);
    auto* networkButtons = new QHBoxLayout;
    networkButtons->setSpacing(8);
    networkButtons->addStretch(1);
    m_browse = new FlatButton(QStringLiteral("Btn_BrowseNetwork"), QStringLiteral("network"), m_title);
    m_test = new FlatButton(QStringLiteral("Btn_TestConnections"), QString(), m_title);
    m_test->setIcon(testIcon());
    m_test->setIconSize(QSize(22, 22));
    for (FlatButton* b : {m_browse, m_test}) {
        b->setLeastSize(QSize(110, 28));
        networkButtons->addWidget(b, 0, Qt::AlignTop);
    }
    bandRight->addLayout(networkButtons);
    bandRight->addWidget(m_totals, 0, Qt::AlignRight | Qt::AlignTop);
    bandRight->addStretch(1);
    m_title->addLayout(bandRight, 1);

    m_model = new RulesTableModel(m_rules, m_texts.textTable, this);
    m_delegate = new RulesItemDelegate(this);
    m_grid = new GridView(this);
    m_grid->setObjectName(QStringLiteral("ACG"));
    m_grid->setFont(verdanaPx(11));
    m_grid->setModel(m_model);
    m_grid->setItemDelegate(m_delegate);
    m_grid->verticalHeader()->hide();
    m_grid->verticalHeader()->setSectionResizeMode(QHeaderView::Fixed);
    m_grid->verticalHeader()->setDefaultSectionSize(19);
    m_grid->horizontalHeader()->setFont(verdanaPx(11));
    m_grid->horizontalHeader()->setHighlightSections(false);
    m_grid->horizontalHeader()->setMinimumSectionSize(20);
    m_grid->setSelectionMode(QAbstractItemView::ContiguousSelection);
    m_grid->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                            QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
    for (int c = 0; c < RulesTableModel::kColumns; ++c)
        m_grid->setColumnWidth(c, RulesTableModel::columnWidth(c));
    m_grid->freezeFirstColumn();
    // A double click on the data segment of a rule with a description opens the data segment
    // editor, so the mouse opens no cell editor there.
    m_grid->setOwnEditor([this](const QModelIndex& index) {
        return index.column() == AttrDataSegment + 1 && m_rules[static_cast<size_t>(index.row())].config;
    });
    layout->addWidget(m_grid, 1);
    m_grid->installEventFilter(this);
    // The results of Test Connections, below the grid once a test has run.
    m_testPanel = new ConnectionTestPanel(m_texts, this);
    m_testPanel->hide();
    layout->addWidget(m_testPanel);

    auto* band = new ButtonBand(this);
    layout->addWidget(band);
    m_ok = band->addButton(QStringLiteral("Btn_OK"), QStringLiteral("ok"));
    m_cancel = band->addButton(QStringLiteral("Btn_Cancel"), QStringLiteral("cancel"));
    m_delRow = band->addButton(QStringLiteral("Btn_DelRow"), QStringLiteral("delete"));
    m_insRow = band->addButton(QStringLiteral("Btn_InsRow"), QStringLiteral("insert"));
    m_copyRow = band->addButton(QStringLiteral("Btn_CopyRow"), QStringLiteral("copy"));
    m_pasteRow = band->addButton(QStringLiteral("Btn_PasteRow"), QStringLiteral("paste"));
    m_importEds = band->addButton(QStringLiteral("Btn_Import_EDS"), QStringLiteral("import"));
    m_ioMap = IoMapWindow::addOpenButton(band);
    band->addStretch();

    connect(m_ok, &QToolButton::clicked, this, &ConnectionRulesEditor::acceptIfValid);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);
    connect(m_delRow, &QToolButton::clicked, this, &ConnectionRulesEditor::deleteRow);
    connect(m_insRow, &QToolButton::clicked, this, &ConnectionRulesEditor::insertRow);
    connect(m_copyRow, &QToolButton::clicked, this, &ConnectionRulesEditor::copyRow);
    connect(m_pasteRow, &QToolButton::clicked, this, &ConnectionRulesEditor::pasteRow);
    connect(m_importEds, &QToolButton::clicked, this, &ConnectionRulesEditor::importEds);
    connect(m_browse, &QToolButton::clicked, this, &ConnectionRulesEditor::browseNetwork);
    connect(m_test, &QToolButton::clicked, this, &ConnectionRulesEditor::testConnections);
    connect(m_testPanel, &ConnectionTestPanel::started, this, [this] { setTesting(true); });
    connect(m_testPanel, &ConnectionTestPanel::finished, this, [this] { setTesting(false); });
    connect(m_testPanel, &ConnectionTestPanel::hideRequested, this, &ConnectionRulesEditor::hideTestPanel);
    connect(m_testPanel, &ConnectionTestPanel::fixRequested, this, &ConnectionRulesEditor::applyFix);
    // The chosen result and the grid's row follow each other.
    connect(m_testPanel, &ConnectionTestPanel::rowChosen, this, [this](int row) {
        const QModelIndex current = m_grid->currentIndex();
        if (!current.isValid() || current.row() != row - 1)
            m_grid->setCurrentIndex(m_model->index(row - 1, current.isValid() ? current.column() : 1));
    });
    connect(m_grid->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& current) {
                if (current.isValid())
                    m_testPanel->showRow(current.row() + 1);
            });
    // A verdict speaks of the row as it was tested: a change of the row greys it.
    connect(m_model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex& topLeft, const QModelIndex& bottomRight, const QList<int>& roles) {
                if (m_movingRows || (!roles.isEmpty() && !roles.contains(Qt::DisplayRole) &&
                                     !roles.contains(Qt::EditRole) && !roles.contains(Qt::CheckStateRole)))
                    return;
                for (int r = topLeft.row(); r <= bottomRight.row(); ++r)
                    m_testPanel->rowChanged(r + 1);
            });
    connect(m_ioMap, &QToolButton::clicked, this, &ConnectionRulesEditor::openIoMap);
    connect(m_grid, &QAbstractItemView::doubleClicked, this,
            [this](const QModelIndex& index) { cellDoubleClicked(index.row() + 1, index.column()); });
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionDoubleClicked, this,
            [this](int column) { cellDoubleClicked(0, column); });
    // The view fits a column on a double click on its title's border by itself; that is a double
    // click on the title too, so it obeys the preference like the rest of the title.
    // (QTableView makes that connection by name.)
    disconnect(m_grid->horizontalHeader(), SIGNAL(sectionHandleDoubleClicked(int)), m_grid,
               SLOT(resizeColumnToContents(int)));
    connect(m_grid->horizontalHeader(), &QHeaderView::sectionHandleDoubleClicked, this,
            [this](int column) { cellDoubleClicked(0, column); });
    // Enter inside a cell editor commits it and closes the editor; the jump then moves on as it
    // does for Enter on a cell that is not being edited.
    m_delegate->setEnterJumps([this] { return m_preferences.enableJumpFieldTables; });
    connect(m_delegate, &RulesItemDelegate::enterJump, this, [this] { enterJump(kEnterKey); });
    connect(m_model, &RulesTableModel::checkChanged, this, &ConnectionRulesEditor::updateTotals);
    // An address or connection point typed may make or end a conflict without changing a total.
    connect(m_model, &QAbstractItemModel::dataChanged, this, [this] { updateTotals(); });

    retranslate();
    // Every showing starts in the grid, at its first cell.
    m_model->refreshAll();
    updateTotals();
    m_grid->setCurrentIndex(m_model->index(0, 1));
    m_grid->setFocus(Qt::OtherFocusReason);
}

ConnectionRulesEditor::~ConnectionRulesEditor() = default;

void ConnectionRulesEditor::retranslate()
{
    setWindowTitle(m_texts.text(TextId::RulesCaption));
    m_title->setDescription(m_texts.text(TextId::RulesDescription));
    const std::array<std::tuple<FlatButton*, TextId, TextId>, 7> buttons = {
        {{m_ok, TextId::RulesOk, TextId::RulesOkHint},
         {m_cancel, TextId::RulesCancel, TextId::RulesCancelHint},
         {m_delRow, TextId::RulesDeleteRow, TextId::RulesDeleteRowHint},
         {m_insRow, TextId::RulesInsertRow, TextId::RulesInsertRowHint},
         {m_copyRow, TextId::RulesCopyRow, TextId::RulesCopyRowHint},
         {m_pasteRow, TextId::RulesPasteRow, TextId::RulesPasteRowHint},
         {m_importEds, TextId::RulesImportEds, TextId::RulesImportEdsHint}}};
    for (const auto& [button, caption, hint] : buttons) {
        button->setText(m_texts.text(caption));
        button->setToolTip(m_texts.text(hint));
    }
    m_ioMap->setText(m_texts.text(TextId::IoMapButton));
    m_ioMap->setToolTip(m_texts.text(TextId::IoMapButtonHint));
    for (const auto& [button, caption, hint] :
         {std::tuple{m_browse, TextId::BrowseNetworkButton, TextId::BrowseNetworkButtonHint},
          std::tuple{m_test, TextId::TestConnectionsButton, TextId::TestConnectionsButtonHint}}) {
        button->setText(m_texts.text(caption));
        button->setToolTip(m_texts.text(hint));
        button->setAccessibleName(withoutMnemonic(m_texts.text(caption)));
        button->setAccessibleDescription(m_texts.text(hint));
    }
    m_testPanel->retranslate();
    QStringList titles;
    for (TextId entry : kRulesColumnTitles)
        titles << m_texts.text(entry);
    QStringList hints;
    for (TextId entry : kHintEntries)
        hints << m_texts.text(entry);
    // Time Poll says its unit in the title and in the hint.
    titles[AttrTimePoll + 1] = m_texts.text(TextId::RulesColumnWithUnit).arg(titles[AttrTimePoll + 1]);
    hints[AttrTimePoll] = m_texts.text(TextId::RulesTimePollUnitHint).arg(hints[AttrTimePoll]);
    m_model->setTitles(titles, hints);
    // Column titles take the width their texts need in this language (the band's layout does
    // the same for the buttons).
    std::array<int, RulesTableModel::kColumns> widths{};
    for (int c = 0; c < RulesTableModel::kColumns; ++c)
        widths[static_cast<size_t>(c)] = RulesTableModel::columnWidth(c);
    fitColumnsToTitles(m_grid, widths);
    // The input rows fill the converter's input area, which the PROFIBUS master reads: its size
    // is the setting "Number Byte Out" (535); the output rows are limited by "Number Byte In" (533).
    const QString hint = m_texts.text(TextId::RulesTotalsHint);
    m_totals->setToolTip(m_texts.text(TextId::RulesTotalIn).trimmed() + QStringLiteral(": ") +
                         hint.arg(m_texts.text(TextId::RulesColumnNumInput), m_texts.text(TextId::CommBytesOut)) +
                         QLatin1Char('\n') + m_texts.text(TextId::RulesTotalOut).trimmed() + QStringLiteral(": ") +
                         hint.arg(m_texts.text(TextId::RulesColumnNumOutput), m_texts.text(TextId::CommBytesIn)));
    updateTotals();
}

std::optional<RulesTable> ConnectionRulesEditor::run()
{
    m_saved.reset();
    exec();
    return m_saved;
}

int ConnectionRulesEditor::currentRow() const
{
    const QModelIndex current = m_grid->currentIndex();
    return current.isValid() ? current.row() + 1 : 1;
}

void ConnectionRulesEditor::updateTotals()
{
    const RulesTotals totals = m_model->totals();
    const QString form = m_texts.text(TextId::RulesTotalsForm);
    // Each total names the way its bytes travel, so that "In" and "Out" need no hint.
    QString text = totalPart(m_texts.text(TextId::RulesTotalIn) + m_texts.text(TextId::RulesTotalInDirection), form,
                             totals.input, m_sizes.toMaster) +
                   m_texts.text(TextId::RulesTotalsSeparator).toHtmlEscaped() +
                   totalPart(m_texts.text(TextId::RulesTotalOut) + m_texts.text(TextId::RulesTotalOutDirection), form,
                             totals.output, m_sizes.fromMaster);
    // Rows that OK would not save are said above the totals, as OK's question says it; so are
    // rows the device will refuse because an earlier row owns their connection.
    QStringList warnings;
    if (const std::optional<RulesCut> cut = m_model->cut())
        warnings << qs(rulesCutMessage(*cut, m_texts.textTable));
    for (const RowConflict& c : rowConflicts(m_rules, m_texts))
        warnings << c.message;
    for (const QString& w : warnings)
        text =
            QStringLiteral("<span style=\"color:#d00000\">") + w.toHtmlEscaped() + QStringLiteral("</span><br>") + text;
    m_totals->setText(text);
    // The band takes the new height of the text at once, not at the next pass of the event loop:
    // a second line must not stay hidden under the first until then.
    m_title->layout()->activate();
}

bool ConnectionRulesEditor::rulesAreValid()
{
    // The grid's rows as the model reads them, checked as the editor's table: an enabled rule
    // without an address ends what OK writes, and so what is checked.
    if (const auto failure = qx::checkConnectionRows(m_model->connectionRows(), m_sizes, BlankAddress::EndsTheRows)) {
        m_prompt.error(this, qs(rulesFailureMessage(*failure, m_texts.textTable)));
        return false;
    }
    return true;
}

void ConnectionRulesEditor::commitEditing()
{
    // A button pressed by Ctrl+Return, or clicked before the editor lost the focus, may find a
    // cell editor still open; moving the focus back to the grid commits and closes it.
    if (QWidget* focus = QApplication::focusWidget(); focus && m_grid->isAncestorOf(focus))
        m_grid->setFocus();
}

void ConnectionRulesEditor::acceptIfValid()
{
    commitEditing();
    if (!rulesAreValid())
        return;
    // The file ends at the first rule without an address; rules after it that still hold data
    // would be dropped without a word, so the user decides.
    if (const auto gap = rowEndingTheWrite(m_rules)) {
        if (!m_prompt.question(this, m_texts.text(TextId::MessageRowQuestion)
                                         .arg(m_texts.text(TextId::RulesRowWithoutAddress), QString::number(*gap),
                                              m_texts.text(TextId::RulesAskSaveRowsBeforeNoAddress))))
            return;
    }
    // A save that fails is reported here and leaves the editor open with what the user typed.
    if (!guarded(m_prompt, this, [this] { m_save(m_rules); }))
        return;
    m_saved = m_rules;
    accept();
}

void ConnectionRulesEditor::deleteRow()
{
    commitEditing();
    const int row = currentRow();
    if (!m_prompt.question(
            this,
            m_texts.text(TextId::MessageWithValue).arg(m_texts.text(TextId::RulesAskDeleteRow), QString::number(row))))
        return;
    deleteRule(m_rules, row);
    // The rules below move up, and their verdicts with them.
    m_testPanel->model()->ruleDeleted(row);
    m_movingRows = true;
    m_model->refreshAll();
    m_movingRows = false;
}

void ConnectionRulesEditor::insertRow()
{
    commitEditing();
    const int row = currentRow();
    insertRule(m_rules, row);
    m_testPanel->model()->ruleInserted(row);
    m_movingRows = true;
    m_model->refreshAll();
    m_movingRows = false;
}

void ConnectionRulesEditor::copyRow()
{
    commitEditing();
    copyRule(m_rules, currentRow(), m_session.copiedRow);
    m_rowCopied = true;
}

void ConnectionRulesEditor::pasteRow()
{
    commitEditing();
    const int row = currentRow();
    const PasteVerdict verdict = pasteRuleCheck(m_rules, row, m_rowCopied, m_session.copiedRow);
    switch (verdict) {
    case PasteVerdict::NothingCopied:
    case PasteVerdict::WrongColumnCount:
        m_prompt.error(this, m_texts.text(pasteVerdictEntry(verdict)));
        return;
    case PasteVerdict::RowInUse:
        if (!m_prompt.question(this, m_texts.text(pasteVerdictEntry(verdict))))
            return;
        break;
    case PasteVerdict::Free:
        break;
    }
    pasteRule(m_rules, row, m_session.copiedRow);
    m_model->refreshRow(row);
}

void ConnectionRulesEditor::importEds()
{
    commitEditing();
    // The dialog starts in the folder of the last EDS file opened, while that folder exists.
    QString folder = qs(m_session.lastEdsFolder);
    if (!folder.isEmpty() && !QFileInfo(folder).isDir())
        folder.clear();
    const QString file = m_prompt.openFile(this, m_texts.text(TextId::RulesImportEds), folder,
                                           QStringLiteral("EtherNet/IP EDS (*.eds)"));
    if (file.isEmpty())
        return;
    m_session.lastEdsFolder = QFileInfo(file).absolutePath().toStdString();
    const std::string edsFile = file.toStdString();
    EdsConnectionChooser chooser(m_texts, m_prompt, this);
    keepArrangement(chooser, m_session);
    const std::optional<EdsConnectionChooser::Choice> choice = chooser.run(edsFile);
    if (!choice)
        return;
    const int freeRow = findFreeRow(m_rules);
    const int connection = choice->connection;
    // No free row: nothing changes, without a message.
    if (freeRow < 0 || connection < 0)
        return;
    const EdsReader& eds = choice->eds;
    importReported(m_prompt, this, m_texts, m_rules[static_cast<size_t>(freeRow)], eds,
                   eds.connectionList[static_cast<size_t>(connection)], edsFile);
    m_model->refreshRow(freeRow + 1);
}

void ConnectionRulesEditor::openDataSegmentEditor(int row)
{
    if (row < 1 || row > kRuleCount)
        return;
    ConnectionRule& rule = m_rules[static_cast<size_t>(row - 1)];
    if (!rule.config)
        return;
    ConfigDescription& description = *rule.config;
    DataSegmentEditor editor(m_texts, m_prompt, this);
    keepArrangement(editor, m_session);
    if (const std::optional<ConfigDescription> changed = editor.run(description)) {
        // The editor changes values only: the members and their limits stay the rule's own.
        std::vector<ConfigMember>& members = description.ListParamObject;
        const size_t count = std::min(members.size(), changed->ListParamObject.size());
        for (size_t i = 0; i < count; ++i) {
            if (members[i].isReal())
                members[i].ValueReal = changed->ListParamObject[i].ValueReal;
            else
                members[i].Value = changed->ListParamObject[i].Value;
        }
        rule.texts[AttrDataSegment] = configStrData(description);
        m_model->refreshRow(row);
    }
}

void ConnectionRulesEditor::cellDoubleClicked(int row, int column)
{
    if (doubleClickAutoSizes(m_preferences.doubleClickAutoSize, row))
        m_grid->resizeColumnToContents(column);
    if (row > 0 && column == AttrDataSegment + 1 && m_rules[static_cast<size_t>(row - 1)].config)
        openDataSegmentEditor(row);
}

bool ConnectionRulesEditor::enterJump(int key)
{
    const QModelIndex current = m_grid->currentIndex();
    // The title row is never current in the view; without a current cell the cursor stands on it.
    const int row = current.isValid() ? current.row() + 1 : 0;
    const int column = current.isValid() ? current.column() : 0;
    int visibleColumns = 0;
    for (int c = 0; c < m_model->columnCount(); ++c)
        if (!m_grid->isColumnHidden(c))
            ++visibleColumns;
    const EnterJump jump =
        enterJumpTarget(m_preferences.enableJumpFieldTables, key, row, column, visibleColumns, kRuleCount + 1);
    if (jump.moves)
        m_grid->setCurrentIndex(m_model->index(jump.row - 1, jump.column));
    return jump.swallowed;
}

void ConnectionRulesEditor::copyCells()
{
    const QItemSelection selection = m_grid->selectionModel()->selection();
    if (selection.isEmpty())
        return;
    // The selection is one rectangle (contiguous selection); its bounds are taken all the same.
    int top = kRuleCount, bottom = 0, left = RulesTableModel::kColumns, right = 0;
    for (const QItemSelectionRange& range : selection) {
        top = std::min(top, range.top() + 1);
        bottom = std::max(bottom, range.bottom() + 1);
        left = std::min(left, range.left());
        right = std::max(right, range.right());
    }
    const CellBlock block = m_model->cellBlock(top, bottom, left, right);
    if (block.empty() || block.front().empty())
        return;
    QApplication::clipboard()->setText(qs(formatCellBlock(block)));
}

void ConnectionRulesEditor::pasteCells()
{
    const QModelIndex current = m_grid->currentIndex();
    if (!current.isValid())
        return;
    const CellBlock block = parseCellBlock(QApplication::clipboard()->text().toStdString());
    const int row = current.row() + 1;
    const int column = std::max(current.column(), 1);
    const auto [lastRow, lastColumn] = m_model->pasteCellBlock(row, column, block);
    if (lastRow == 0)
        return;
    // The pasted cells stay selected, so the user sees what was written.
    m_grid->selectionModel()->select(
        QItemSelection(m_model->index(row - 1, column), m_model->index(lastRow - 1, lastColumn)),
        QItemSelectionModel::ClearAndSelect);
}

bool ConnectionRulesEditor::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_grid && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->matches(QKeySequence::Copy)) {
            copyCells();
            return true;
        }
        if (key->matches(QKeySequence::Paste)) {
            pasteCells();
            return true;
        }
        if ((key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) &&
            (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier)
            return enterJump(kEnterKey);
        // F2 edits the current cell; the data segment of a row with a description is edited in
        // the data segment editor, which the keyboard reaches this way.
        if (const QModelIndex current = m_grid->currentIndex();
            key->key() == Qt::Key_F2 && key->modifiers() == Qt::NoModifier && current.isValid() &&
            current.column() == AttrDataSegment + 1 && m_rules[static_cast<size_t>(current.row())].config) {
            openDataSegmentEditor(current.row() + 1);
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void ConnectionRulesEditor::browseNetwork()
{
    commitEditing();
    if (m_testPanel->isRunning())
        return;
    BrowseNetworkDialog browse(m_texts, m_session, m_network, m_prompt, this);
    keepArrangement(browse, m_session);
    if (const std::optional<qx::cip::ScannedDevice> device = browse.run())
        useDevice(*device);
}

void ConnectionRulesEditor::useDevice(const qx::cip::ScannedDevice& device)
{
    const int freeRow = findFreeRow(m_rules);
    if (freeRow < 0) {
        m_prompt.error(this, m_texts.text(TextId::BrowseNoFreeRow));
        return;
    }
    ConnectionRule& rule = m_rules[static_cast<size_t>(freeRow)];
    rule.texts[AttrIpAddress] = device.address;
    // The keyboard goes on in the row filled.
    const auto focusRow = [this, freeRow] {
        m_grid->setCurrentIndex(m_model->index(freeRow, AttrIpAddress + 1));
        m_grid->setFocus(Qt::OtherFocusReason);
    };
    if (!device.eds) {
        // Without an EDS file the device's identity gives its electronic key; the connection
        // itself is for the user to type.
        const qx::cip::DeviceIdentity& id = device.identity;
        rule.texts[AttrElectronicKey] =
            electronicKeyText(id.vendorId, id.deviceType, id.productCode, id.majorRevision, id.minorRevision);
        m_model->refreshRow(freeRow + 1);
        m_prompt.warning(this, m_texts.text(TextId::BrowseUsedWithoutEds).arg(freeRow + 1).arg(qs(device.address)));
        focusRow();
        return;
    }
    m_model->refreshRow(freeRow + 1);
    focusRow();
    // The connection is chosen as Import EDS chooses it; cancelled, the row keeps the address.
    const std::string edsFile = qx::pathToUtf8(*device.eds);
    EdsConnectionChooser chooser(m_texts, m_prompt, this);
    keepArrangement(chooser, m_session);
    const std::optional<EdsConnectionChooser::Choice> choice = chooser.run(edsFile);
    if (!choice || choice->connection < 0) {
        focusRow();
        return;
    }
    const EdsReader& eds = choice->eds;
    importReported(m_prompt, this, m_texts, rule, eds, eds.connectionList[static_cast<size_t>(choice->connection)],
                   edsFile);
    m_model->refreshRow(freeRow + 1);
    focusRow();
}

void ConnectionRulesEditor::testConnections()
{
    commitEditing();
    if (m_testPanel->isRunning())
        return;
    // The rows as the grid holds them now, saved or not: those OK would write, as the image
    // compiler and the I/O map read them.
    std::vector<qx::cip::RowConnection> rows;
    if (!guarded(m_prompt, this, [&] { rows = qx::cip::rowConnections(rulesFileRows(m_rules)); }))
        return;
    if (rows.empty()) {
        m_prompt.error(this, m_texts.text(TextId::TestNoEnabledRow));
        return;
    }
    qx::cip::VerifyOptions options;
    options.port = m_network.port;
    options.timeout = m_network.verifyTimeout;
    // An EDS file of the device names the connection point to type where the device refuses the
    // row's; the folder Browse Network looks in first.
    if (const std::vector<std::filesystem::path> folders = m_network.edsFolders(m_session); !folders.empty())
        options.edsFolder = folders.front();
    showTestPanel();
    m_testPanel->start(std::move(rows), options);
}

void ConnectionRulesEditor::applyFix(int row, const QString& attribute, const QString& value)
{
    const std::optional<RuleAttr> attr = ruleAttrNamed(attribute.toStdString());
    if (m_testPanel->isRunning() || !attr || row < 1 || row > kRuleCount)
        return;
    const QModelIndex cell = m_model->index(row - 1, *attr + 1);
    // Through the model, as typing does: the cell is checked again and the row's verdict greys.
    m_model->setData(cell, value, Qt::EditRole);
    m_grid->setCurrentIndex(cell);
    m_grid->setFocus(Qt::OtherFocusReason);
}

void ConnectionRulesEditor::showTestPanel()
{
    if (!m_testPanel->isHidden())
        return;
    // The panel comes below the grid, which keeps its height. (Shown, the panel raises the
    // window's minimum, which may have grown the window by part of that already.)
    const int before = height();
    m_testPanel->show();
    resize(width(), before + m_testPanel->sizeHint().height());
    m_panelRoom = height() - before;
}

void ConnectionRulesEditor::hideTestPanel()
{
    if (m_testPanel->isHidden() || m_testPanel->isRunning())
        return;
    m_testPanel->hide();
    layout()->activate(); // the window's minimum without the panel
    resize(width(), std::max(minimumHeight(), height() - m_panelRoom));
    m_panelRoom = 0;
    if (!QApplication::focusWidget() || !isAncestorOf(QApplication::focusWidget()))
        m_grid->setFocus(Qt::OtherFocusReason);
}

void ConnectionRulesEditor::openIoMap()
{
    commitEditing();
    // It follows the grid until the editor closes; its Live view reaches the adapters as the
    // editor's commands do.
    IoMapWindow::showFor(this, m_texts, m_project, m_prompt, m_model, m_rules)->setNetworkAccess(m_network);
}

void ConnectionRulesEditor::setTesting(bool testing)
{
    // The test works on the rows as they were when it started; the grid and every command that
    // changes or saves them wait for its end. Stop and Cancel stay.
    m_grid->setEnabled(!testing);
    for (FlatButton* b : {m_ok, m_delRow, m_insRow, m_copyRow, m_pasteRow, m_importEds, m_browse, m_test})
        b->setEnabled(!testing);
    // The focus goes from Test Connections to Stop, and after the test to the results.
    QWidget* focus = QApplication::focusWidget();
    if (testing)
        m_testPanel->stopButton()->setFocus(Qt::OtherFocusReason);
    else if (!focus || !focus->isEnabled() || focus == m_testPanel->stopButton())
        m_testPanel->results()->setFocus(Qt::OtherFocusReason);
}

void ConnectionRulesEditor::done(int result)
{
    m_testPanel->stopAndWait();
    // The arrangement kept for the next showing is the editor's own, without the results.
    hideTestPanel();
    QDialog::done(result);
}

bool ConnectionRulesEditor::hasUnsavedEdits() const
{
    return m_rules != m_opened;
}

void ConnectionRulesEditor::reject()
{
    commitEditing();
    if (hasUnsavedEdits() && !m_prompt.question(this, m_texts.text(TextId::RulesAskDiscardChanges)))
        return;
    QDialog::reject();
}

void ConnectionRulesEditor::keyPressEvent(QKeyEvent* event)
{
    if (event->key() == Qt::Key_Escape && event->modifiers() == Qt::NoModifier && m_testPanel->isRunning()) {
        m_testPanel->stop();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ConnectionRulesEditor::closeEvent(QCloseEvent* event)
{
    if (!event->spontaneous()) {
        // The program closes its windows (a stop signal): nobody is there to answer.
        event->accept();
        done(QDialog::Rejected);
        return;
    }
    QDialog::closeEvent(event);
}

} // namespace qx::gui
