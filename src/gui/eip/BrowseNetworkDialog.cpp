#include "gui/eip/BrowseNetworkDialog.h"

#include "common/Path.h"
#include "gui/common/BusyWait.h"
#include "gui/common/FlatButton.h"
#include "gui/common/GridDialog.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"
#include "gui/common/QtLanguage.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"
#include "text/ErrorText.h"

#include <QAbstractTableModel>
#include <QCheckBox>
#include <QEvent>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QRegularExpression>
#include <QShortcut>
#include <QShowEvent>
#include <QTableView>
#include <QVBoxLayout>

#include <array>
#include <atomic>
#include <exception>
#include <system_error>

namespace qx::gui
{

namespace
{
constexpr int kWidth = 1000;
constexpr int kHeight = 420;
constexpr int kColumns = 8;
constexpr std::array<int, kColumns> kColumnWidths = {110, 170, 120, 140, 100, 70, 90, 160};
constexpr std::array<TextId, kColumns> kColumnTitles = {TextId::BrowseColumnAddress,     TextId::BrowseColumnProduct,
                                                        TextId::BrowseColumnVendor,      TextId::BrowseColumnDeviceType,
                                                        TextId::BrowseColumnProductCode, TextId::BrowseColumnRevision,
                                                        TextId::BrowseColumnSerial,      TextId::BrowseColumnEds};

// Every folder looked in, those that are not there said so.
QString folderList(const std::vector<std::filesystem::path>& folders, const Texts& texts)
{
    if (folders.empty())
        return texts.text(TextId::BrowseNoEdsFolders);
    QStringList names;
    for (const auto& f : folders) {
        std::error_code ec;
        const QString name = qs(qx::pathToUtf8(f));
        names << (std::filesystem::is_directory(f, ec) ? name : texts.text(TextId::BrowseFolderMissing).arg(name));
    }
    return names.join(QStringLiteral("; "));
}

// A dotted IPv4 address of four decimal numbers of at most 255.
bool isDottedAddress(const QString& text)
{
    static const QRegularExpression form(QStringLiteral("^(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})\\.(\\d{1,3})$"));
    const QRegularExpressionMatch m = form.match(text);
    if (!m.hasMatch())
        return false;
    for (int i = 1; i <= 4; ++i)
        if (m.captured(i).toInt() > 255)
            return false;
    return true;
}
} // namespace

// The devices that answered, one per line, in the order they answered.
class DeviceListModel : public QAbstractTableModel
{
public:
    DeviceListModel(const Texts& texts, QObject* parent) : QAbstractTableModel(parent), m_texts(texts) {}

    int rowCount(const QModelIndex& parent = {}) const override
    {
        return parent.isValid() ? 0 : static_cast<int>(m_devices.size());
    }
    int columnCount(const QModelIndex& parent = {}) const override { return parent.isValid() ? 0 : kColumns; }

    QVariant headerData(int section, Qt::Orientation orientation, int role) const override
    {
        if (orientation != Qt::Horizontal || section < 0 || section >= kColumns)
            return {};
        if (role == Qt::DisplayRole)
            return m_texts.text(kColumnTitles[static_cast<size_t>(section)]);
        return {};
    }

    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount())
            return {};
        const qx::cip::ScannedDevice& d = m_devices[static_cast<size_t>(index.row())];
        if (role == Qt::DisplayRole)
            return cellText(index.row(), index.column());
        if (role == Qt::ToolTipRole && index.column() == kColumns - 1) {
            if (!d.eds)
                return m_texts.text(TextId::BrowseNoEdsHint)
                    .arg(folderList(m_folders, m_texts), withoutMnemonic(m_texts.text(TextId::BrowseEdsFolderButton)));
            return qs(qx::pathToUtf8(*d.eds)) + QLatin1Char('\n') +
                   m_texts.text(TextId::BrowseEdsFolders).arg(folderList(m_folders, m_texts));
        }
        if (role == Qt::ForegroundRole && index.column() == kColumns - 1 && !d.eds)
            return QColor(kGreyText);
        return {};
    }

    QString cellText(int row, int column) const
    {
        if (row < 0 || row >= rowCount())
            return {};
        const qx::cip::ScannedDevice& d = m_devices[static_cast<size_t>(row)];
        const qx::cip::DeviceIdentity& id = d.identity;
        switch (column) {
        case 0:
            return qs(d.address);
        case 1:
            return qs(id.productName);
        case 2:
            return withName(id.vendorId, m_catalog ? m_catalog->vendorName(id.vendorId) : std::string());
        case 3:
            return withName(id.deviceType, m_catalog ? m_catalog->typeName(id.deviceType) : std::string());
        case 4:
            return QString::number(id.productCode);
        case 5:
            return qs(qx::cip::revisionText(id));
        case 6:
            return qs(qx::cip::serialText(id));
        case 7:
            return d.eds ? qs(qx::pathToUtf8(d.eds->filename())) : m_texts.text(TextId::BrowseNoEds);
        default:
            return {};
        }
    }

    void clear()
    {
        beginResetModel();
        m_devices.clear();
        endResetModel();
    }
    // A device that answered: a new line, or the line of its address again.
    void add(const qx::cip::ScannedDevice& device)
    {
        for (size_t i = 0; i < m_devices.size(); ++i)
            if (m_devices[i].address == device.address) {
                m_devices[i] = device;
                emit dataChanged(index(static_cast<int>(i), 0), index(static_cast<int>(i), kColumns - 1));
                return;
            }
        const int row = rowCount();
        beginInsertRows({}, row, row);
        m_devices.push_back(device);
        endInsertRows();
    }
    void setFolders(std::vector<std::filesystem::path> folders) { m_folders = std::move(folders); }
    // The EDS files the names of vendors and device types come from.
    void setCatalog(std::shared_ptr<const qx::EdsCatalog> catalog)
    {
        m_catalog = std::move(catalog);
        retext();
    }
    void retitle() { emit headerDataChanged(Qt::Horizontal, 0, kColumns - 1); }
    void retext()
    {
        if (!m_devices.empty())
            emit dataChanged(index(0, 0), index(rowCount() - 1, kColumns - 1));
    }
    const std::vector<qx::cip::ScannedDevice>& devices() const { return m_devices; }

private:
    // A code as the device gives it, with the name an EDS file gives it where one does.
    QString withName(unsigned code, const std::string& name) const
    {
        if (name.empty())
            return QString::number(code);
        return m_texts.text(TextId::BrowseCodeWithName).arg(QString::number(code), qs(name));
    }

    const Texts& m_texts;
    std::vector<qx::cip::ScannedDevice> m_devices;
    std::vector<std::filesystem::path> m_folders;
    std::shared_ptr<const qx::EdsCatalog> m_catalog;
};

namespace
{
// The EDS file of the catalog for a device's identity.
std::optional<std::filesystem::path> edsOf(const qx::EdsCatalog& catalog, const qx::cip::DeviceIdentity& id)
{
    return catalog.fileFor(id.vendorId, id.deviceType, id.productCode, id.majorRevision);
}
} // namespace

// One search: its stop flag is shared with the thread that runs it, which may outlive a window
// that stopped waiting for it.
struct BrowseNetworkDialog::SearchJob
{
    qx::cip::CancelToken cancel;
};

// How a search ended: every device with its EDS file, the EDS files read, or the error that
// stopped it.
struct BrowseNetworkDialog::SearchEnd
{
    std::shared_ptr<SearchJob> job;
    std::vector<qx::cip::ScannedDevice> devices;
    std::shared_ptr<const qx::EdsCatalog> catalog;
    // What ended the search, worded on the window's thread in the window's language.
    std::exception_ptr error;
};

BrowseNetworkDialog::BrowseNetworkDialog(const Texts& texts, Session& session, const NetworkAccess& network,
                                         Prompt& prompt, QWidget* parent)
    : Retranslating<QDialog>(parent), m_texts(texts), m_session(session), m_network(network), m_prompt(prompt)
{
    setObjectName(QStringLiteral("TFBrowseNetwork"));
    applyWindowStyle(this);
    makeResizableDialog(this, kWidth, kHeight);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_title = new TitleBand(this);
    m_title->setCode(qs(Product::kCode));
    layout->addWidget(m_title);

    auto* body = new QWidget(this);
    auto* bodyLayout = new QVBoxLayout(body);
    bodyLayout->setContentsMargins(16, 8, 16, 8);
    bodyLayout->setSpacing(6);
    auto* searchRow = new QHBoxLayout;
    m_targetLabel = new QLabel(body);
    m_targetLabel->setObjectName(QStringLiteral("L_Target"));
    m_target = new QLineEdit(body);
    m_target->setObjectName(QStringLiteral("E_Target"));
    m_target->setMinimumWidth(220);
    m_targetLabel->setBuddy(m_target);
    m_broadcast = new QCheckBox(body);
    m_broadcast->setObjectName(QStringLiteral("CB_Broadcast"));
    m_search = new FlatButton(QStringLiteral("Btn_Search"), QStringLiteral("network"), body);
    m_stop = new FlatButton(QStringLiteral("Btn_Stop"), QStringLiteral("cancel"), body);
    m_stop->setEnabled(false);
    m_edsFolder = new FlatButton(QStringLiteral("Btn_EdsFolder"), QStringLiteral("import"), body);
    for (FlatButton* b : {m_search, m_stop, m_edsFolder})
        b->setMinimumHeight(28);
    searchRow->addWidget(m_targetLabel);
    searchRow->addWidget(m_target, 1);
    searchRow->addWidget(m_broadcast);
    searchRow->addWidget(m_search);
    searchRow->addWidget(m_stop);
    searchRow->addWidget(m_edsFolder);
    bodyLayout->addLayout(searchRow);

    auto* statusRow = new QHBoxLayout;
    m_devicesLabel = new QLabel(body);
    m_devicesLabel->setObjectName(QStringLiteral("L_Devices"));
    m_devicesLabel->setFont(verdanaPx(11, true));
    m_statusText = new QLabel(body);
    m_statusText->setObjectName(QStringLiteral("L_Status"));
    m_statusText->setWordWrap(true);
    m_statusText->setTextFormat(Qt::PlainText);
    m_busyBar = new QProgressBar(body);
    m_busyBar->setObjectName(QStringLiteral("PB_Searching"));
    m_busyBar->setRange(0, 0); // no known end: the bar runs to and fro
    m_busyBar->setTextVisible(false);
    m_busyBar->setFixedWidth(140);
    m_busyBar->hide();
    statusRow->addWidget(m_devicesLabel);
    statusRow->addWidget(m_statusText, 1);
    statusRow->addWidget(m_busyBar);
    bodyLayout->addLayout(statusRow);

    m_model = new DeviceListModel(m_texts, this);
    m_list = new QTableView(body);
    m_list->setObjectName(QStringLiteral("LV_Devices"));
    m_list->setFont(verdanaPx(11));
    m_list->setModel(m_model);
    setUpGridView(m_list);
    m_list->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_list->setSelectionMode(QAbstractItemView::SingleSelection);
    m_list->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_list->setTabKeyNavigation(false);
    m_list->horizontalHeader()->setStretchLastSection(true);
    m_devicesLabel->setBuddy(m_list);
    bodyLayout->addWidget(m_list, 1);
    layout->addWidget(body, 1);

    auto* band = new ButtonBand(this);
    m_use = band->addButton(QStringLiteral("Btn_Use"), QStringLiteral("ok"));
    m_close = band->addButton(QStringLiteral("Btn_Close"), QStringLiteral("close"));
    band->addStretch();
    layout->addWidget(band);
    m_use->setEnabled(false);

    setTabOrder(m_target, m_broadcast);
    setTabOrder(m_broadcast, m_search);
    setTabOrder(m_search, m_stop);
    setTabOrder(m_stop, m_edsFolder);
    setTabOrder(m_edsFolder, m_list);
    setTabOrder(m_list, m_use);
    setTabOrder(m_use, m_close);

    connect(m_search, &QToolButton::clicked, this, &BrowseNetworkDialog::startSearch);
    connect(m_stop, &QToolButton::clicked, this, &BrowseNetworkDialog::requestStop);
    connect(m_use, &QToolButton::clicked, this, &BrowseNetworkDialog::useSelectedDevice);
    connect(m_edsFolder, &QToolButton::clicked, this, &BrowseNetworkDialog::chooseEdsFolder);
    connect(m_close, &QToolButton::clicked, this, &QDialog::reject);
    // Enter in the field searches; Enter or a double click on a device uses it.
    connect(m_target, &QLineEdit::returnPressed, this, &BrowseNetworkDialog::startSearch);
    connect(m_list, &QAbstractItemView::activated, this, [this] { useSelectedDevice(); });
    connect(m_list->selectionModel(), &QItemSelectionModel::selectionChanged, this, &BrowseNetworkDialog::updateUse);
    // The window has no OK: Ctrl+Return, which ends every other dialog, uses the chosen device.
    for (const QKeySequence& keys :
         {QKeySequence(Qt::CTRL | Qt::Key_Return),
          QKeySequence(QKeyCombination(Qt::ControlModifier | Qt::KeypadModifier, Qt::Key_Enter))}) {
        auto* shortcut = new QShortcut(keys, this);
        shortcut->setContext(Qt::WindowShortcut);
        connect(shortcut, &QShortcut::activated, m_use, [this] {
            if (m_use->isEnabled())
                m_use->click();
        });
    }

    m_target->setText(qs(m_session.lastBrowseTarget));
    m_broadcast->setChecked(m_session.lastBrowseBroadcast);
    m_edsFolders = m_network.edsFolders(m_session);
    m_edsCandidates = m_network.edsFolderCandidates(m_session);
    m_model->setFolders(m_edsCandidates);
    retranslate();
}

BrowseNetworkDialog::~BrowseNetworkDialog()
{
    stopSearch();
}

void BrowseNetworkDialog::retranslate()
{
    setWindowTitle(m_texts.text(TextId::BrowseCaption));
    m_title->setDescription(m_texts.text(TextId::BrowseTitle));
    m_targetLabel->setText(m_texts.text(TextId::BrowseTargetLabel));
    m_target->setToolTip(m_texts.text(TextId::BrowseTargetHint));
    m_target->setAccessibleName(m_texts.text(TextId::BrowseTargetLabel));
    m_target->setAccessibleDescription(m_texts.text(TextId::BrowseTargetHint));
    m_broadcast->setText(m_texts.text(TextId::BrowseBroadcast));
    m_broadcast->setToolTip(m_texts.text(TextId::BrowseBroadcastHint));
    const std::array<std::tuple<FlatButton*, TextId, TextId>, 5> buttons = {
        {{m_search, TextId::BrowseSearch, TextId::BrowseSearchHint},
         {m_stop, TextId::BrowseStop, TextId::BrowseStopHint},
         {m_edsFolder, TextId::BrowseEdsFolderButton, TextId::BrowseEdsFolderButtonHint},
         {m_use, TextId::BrowseUse, TextId::BrowseUseHint},
         {m_close, TextId::BrowseClose, TextId::BrowseCloseHint}}};
    for (const auto& [button, caption, hint] : buttons) {
        button->setText(m_texts.text(caption));
        button->setToolTip(m_texts.text(hint));
        button->setAccessibleName(withoutMnemonic(m_texts.text(caption)));
        button->setAccessibleDescription(m_texts.text(hint));
    }
    m_devicesLabel->setText(m_texts.text(TextId::BrowseDevicesLabel));
    m_list->setAccessibleName(m_texts.text(TextId::BrowseDevicesLabel));
    m_busyBar->setAccessibleName(m_texts.text(TextId::BrowseSearching));
    m_model->retitle();
    m_model->retext();
    fitColumnsToTitles(m_list, kColumnWidths);
    showStatus();
}

void BrowseNetworkDialog::showStatus()
{
    switch (m_status) {
    case Status::None:
        m_statusText->clear();
        break;
    case Status::Searching:
        m_statusText->setText(m_texts.text(TextId::BrowseSearching));
        break;
    case Status::Found:
        m_statusText->setText(m_model->devices().empty()
                                  ? m_texts.text(TextId::CipNoDeviceAnswered)
                                  : m_texts.text(TextId::BrowseFound).arg(m_model->devices().size()));
        break;
    case Status::Stopped:
        m_statusText->setText(m_texts.text(TextId::BrowseStopped).arg(m_model->devices().size()));
        break;
    case Status::Error:
        m_statusText->setText(m_texts.text(TextId::BrowseCannotSearch).arg(m_statusError));
        break;
    }
}

std::optional<qx::cip::ScannedDevice> BrowseNetworkDialog::run()
{
    m_chosen.reset();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_chosen;
}

void BrowseNetworkDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous()) {
        m_target->setFocus(Qt::OtherFocusReason);
        m_target->selectAll();
    }
}

std::optional<qx::cip::ScanRequest> BrowseNetworkDialog::request(QString& error) const
{
    static const QRegularExpression separators(QStringLiteral("[\\s,;]+"));
    const QStringList parts = m_target->text().split(separators, Qt::SkipEmptyParts);
    if (parts.isEmpty()) {
        error = m_texts.text(TextId::BrowseNoTarget);
        return std::nullopt;
    }
    qx::cip::ScanRequest r;
    r.port = m_network.port;
    r.timeout = m_network.scanTimeout;
    // The EDS folders are read once for the whole search, before it (SearchJob), not by the scan.
    for (const QString& part : parts) {
        const std::string target = part.toStdString();
        if (m_broadcast->isChecked()) {
            if (!isDottedAddress(part) || part == QLatin1String("0.0.0.0")) {
                error = m_texts.text(TextId::BrowseBadBroadcast).arg(part);
                return std::nullopt;
            }
            r.broadcasts.push_back(target);
            continue;
        }
        try {
            qx::cip::expandTargets({target});
        } catch (const qx::cip::TargetError&) {
            error = m_texts.text(TextId::BrowseBadTarget).arg(part);
            return std::nullopt;
        }
        r.targets.push_back(target);
    }
    try {
        qx::cip::expandTargets(r.targets);
    } catch (const qx::cip::TargetError&) {
        error = m_texts.text(TextId::BrowseTooManyTargets);
        return std::nullopt;
    }
    return r;
}

void BrowseNetworkDialog::startSearch()
{
    if (isSearching())
        return;
    QString error;
    const std::optional<qx::cip::ScanRequest> req = request(error);
    if (!req) {
        m_prompt.error(this, error);
        m_target->setFocus(Qt::OtherFocusReason);
        return;
    }
    m_session.lastBrowseTarget = m_target->text().trimmed().toStdString();
    m_session.lastBrowseBroadcast = m_broadcast->isChecked();
    m_model->clear();
    updateUse();

    auto job = std::make_shared<SearchJob>();
    m_job = job;
    // The devices come to the window as they answer; the window waits for the thread before it
    // goes (done and the destructor stop it), so `this` outlives every call posted to it.
    std::function<std::shared_ptr<SearchEnd>()> work = [this, job, request = *req, folders = m_edsFolders] {
        auto end = std::make_shared<SearchEnd>();
        end->job = job;
        try {
            auto catalog = std::make_shared<const qx::EdsCatalog>(
                qx::EdsCatalog::read(folders, [job] { return job->cancel.cancelled(); }));
            end->catalog = catalog;
            const auto found = [this, job, catalog](qx::cip::ScannedDevice d) {
                d.eds = edsOf(*catalog, d.identity);
                QMetaObject::invokeMethod(
                    this, [this, job, catalog, d] { deviceFound(job, catalog, d); }, Qt::QueuedConnection);
            };
            qx::cip::ScanResult result = qx::cip::scan(request, found, &job->cancel);
            for (qx::cip::ScannedDevice& d : result.devices)
                d.eds = edsOf(*catalog, d.identity);
            end->devices = std::move(result.devices);
        } catch (...) {
            end->error = std::current_exception();
        }
        return end;
    };
    m_thread = runInBackground<std::shared_ptr<SearchEnd>>(
        this, work, [this](const std::shared_ptr<SearchEnd>& end) { searchEnded(end); });
    setSearching(true);
}

void BrowseNetworkDialog::deviceFound(const std::shared_ptr<SearchJob>& job,
                                      const std::shared_ptr<const qx::EdsCatalog>& catalog,
                                      const qx::cip::ScannedDevice& device)
{
    if (job != m_job)
        return;
    if (m_catalog != catalog) {
        m_catalog = catalog;
        m_model->setCatalog(catalog);
    }
    m_model->add(device);
    // The first device is chosen, so that Use or Enter takes it at once.
    if (m_model->rowCount() == 1)
        m_list->selectRow(0);
    updateUse();
}

void BrowseNetworkDialog::searchEnded(const std::shared_ptr<SearchEnd>& end)
{
    if (end->job != m_job)
        return;
    const bool stopped = m_job->cancel.cancelled();
    m_job.reset();
    m_thread = nullptr;
    setSearching(false);
    if (end->error) {
        m_status = Status::Error;
        try {
            std::rethrow_exception(end->error);
        } catch (...) {
            m_statusError = qs(qx::currentErrorMessage(m_texts.textTable));
        }
        showStatus();
        m_prompt.error(this, m_statusText->text());
        return;
    }
    if (end->catalog) {
        m_catalog = end->catalog;
        m_model->setCatalog(end->catalog);
    }
    for (const qx::cip::ScannedDevice& d : end->devices)
        m_model->add(d);
    m_status = stopped ? Status::Stopped : Status::Found;
    showStatus();
    if (!m_model->devices().empty() && m_list->selectionModel()->selectedRows().isEmpty())
        m_list->selectRow(0);
    updateUse();
    if (!m_model->devices().empty() && (m_stop->hasFocus() || m_search->hasFocus() || m_target->hasFocus()))
        m_list->setFocus(Qt::OtherFocusReason);
}

void BrowseNetworkDialog::requestStop()
{
    if (m_job)
        m_job->cancel.cancel();
}

void BrowseNetworkDialog::stopSearch()
{
    if (m_job)
        m_job->cancel.cancel();
    // The scan ends at once on its cancel.
    waitForBackground(m_thread);
    m_job.reset();
    m_thread = nullptr;
}

void BrowseNetworkDialog::chooseEdsFolder()
{
    if (isSearching())
        return;
    const QString start = m_edsFolders.empty() ? QString() : qs(qx::pathToUtf8(m_edsFolders.front()));
    const QString folder = m_prompt.chooseFolder(this, m_texts.text(TextId::BrowseChooseEdsFolder), start);
    if (folder.isEmpty())
        return;
    // The folder chosen is where EDS files come from now, for Import EDS too.
    m_session.lastEdsFolder = folder.toStdString();
    m_edsFolders = m_network.edsFolders(m_session);
    m_edsCandidates = m_network.edsFolderCandidates(m_session);
    m_model->setFolders(m_edsCandidates);
    rematchDevices();
}

void BrowseNetworkDialog::rematchDevices()
{
    auto job = std::make_shared<SearchJob>();
    m_job = job;
    std::function<std::shared_ptr<SearchEnd>()> work = [job, folders = m_edsFolders,
                                                        devices = m_model->devices()]() mutable {
        auto end = std::make_shared<SearchEnd>();
        end->job = job;
        auto catalog = std::make_shared<const qx::EdsCatalog>(
            qx::EdsCatalog::read(folders, [job] { return job->cancel.cancelled(); }));
        for (qx::cip::ScannedDevice& d : devices)
            d.eds = edsOf(*catalog, d.identity);
        end->catalog = std::move(catalog);
        end->devices = std::move(devices);
        return end;
    };
    const Status before = m_status;
    m_thread =
        runInBackground<std::shared_ptr<SearchEnd>>(this, work, [this, before](const std::shared_ptr<SearchEnd>& end) {
            if (end->job != m_job)
                return;
            m_job.reset();
            m_thread = nullptr;
            setSearching(false);
            m_catalog = end->catalog;
            m_model->setCatalog(end->catalog);
            for (const qx::cip::ScannedDevice& d : end->devices)
                m_model->add(d);
            m_status = before;
            showStatus();
            emit devicesMatched();
        });
    setSearching(true);
}

void BrowseNetworkDialog::setSearching(bool searching)
{
    m_search->setEnabled(!searching);
    m_edsFolder->setEnabled(!searching);
    m_stop->setEnabled(searching);
    m_target->setReadOnly(searching);
    m_broadcast->setEnabled(!searching);
    m_busyBar->setVisible(searching);
    if (searching) {
        m_status = Status::Searching;
        showStatus();
        // The focus leaves the disabled button for the one that stops the search.
        if (m_search->hasFocus() || m_target->hasFocus())
            m_stop->setFocus(Qt::OtherFocusReason);
    } else if (m_stop->hasFocus()) {
        m_search->setFocus(Qt::OtherFocusReason);
    }
}

void BrowseNetworkDialog::updateUse()
{
    m_use->setEnabled(!m_list->selectionModel()->selectedRows().isEmpty());
}

void BrowseNetworkDialog::useSelectedDevice()
{
    const QModelIndexList rows = m_list->selectionModel()->selectedRows();
    if (rows.isEmpty())
        return;
    const int row = rows.front().row();
    if (row < 0 || row >= static_cast<int>(m_model->devices().size()))
        return;
    m_chosen = m_model->devices()[static_cast<size_t>(row)];
    accept();
}

void BrowseNetworkDialog::done(int result)
{
    stopSearch();
    setSearching(false);
    QDialog::done(result);
}

} // namespace qx::gui
