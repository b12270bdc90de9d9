#include "gui/image/UpdateDeviceDialog.h"

#include "gui/common/FitText.h"

#include "common/Path.h"
#include "gui/app/StartProgram.h"
#include "gui/common/BusyWait.h"
#include "gui/common/ErrorHandler.h"
#include "gui/common/FlatButton.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"
#include "gui/common/QtLanguage.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"
#include "image/UpdaterParams.h"
#include "text/IpAddress.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QVBoxLayout>

#include <algorithm>

namespace qx::gui
{

namespace
{
constexpr int kClientWidth = 449;
constexpr int kOptionsWidth = 382;
constexpr int kOctetMinimumWidth = 41;
constexpr int kWaitingEchoWidth = 170; // enough for its text in three lines
constexpr int kFieldIndent = 19;       // the fields stand a little right of their labels
constexpr int kCancelWidth = 110;
constexpr int kUpdateWidth = 228;
constexpr int kButtonHeight = 28;

QWidget* panel(const char* name, QWidget* parent)
{
    auto* p = new QWidget(parent);
    p->setObjectName(QString::fromLatin1(name));
    return p;
}

QLabel* label(const char* name, const QString& text, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}
} // namespace

UpdateFolders updateFolders(const ProgramPaths& folders, const OpenProject& project)
{
    return {folders.layout, project.paths.folder};
}

UpdateDeviceDialog::UpdateDeviceDialog(const Texts& texts, UpdateFolders folders, Session& session, Prompt& prompt,
                                       QWidget* parent, std::unique_ptr<EchoClient> echoClient)
    : Retranslating<QDialog>(parent), m_texts(texts), m_folders(std::move(folders)), m_session(session),
      m_prompt(prompt), m_echo(echoClient ? std::move(echoClient) : std::make_unique<SocketEchoClient>()),
      m_clock(steadyTickClock())
{
    setObjectName(QStringLiteral("TFBoot"));
    applyWindowStyle(this);
    makeFixedDialog(this, kClientWidth, TitleBand::kHeight + ButtonBand::kHeight);
    m_startProgram = [this](const QString& program, const QStringList& arguments, bool hidden) {
        return startProgram(program, arguments, hidden, m_texts.text(TextId::UpdateWaitingForUpdater), m_buttonPanel);
    };

    m_title = new TitleBand(this);

    // The device's address: four fields with a "." between two; beside them, while the echo test
    // runs, what the dialog is waiting for.
    m_ipPanel = panel("P_IP_Address", this);
    auto* ipGrid = new QGridLayout(m_ipPanel);
    ipGrid->setContentsMargins(16, 4, 12, 5);
    ipGrid->setHorizontalSpacing(10);
    ipGrid->setVerticalSpacing(3);
    m_ipLabel = label("L_IP_Address", QString(), m_ipPanel);
    ipGrid->addWidget(m_ipLabel, 0, 0);
    auto* fieldRow = new QHBoxLayout;
    fieldRow->setSpacing(4);
    fieldRow->addSpacing(kFieldIndent);
    for (int i = 0; i < 4; ++i) {
        if (i > 0) {
            const QByteArray name = "Label" + QByteArray::number(i + 1);
            QLabel* dot = label(name.constData(), QStringLiteral("."), m_ipPanel);
            dot->setAlignment(Qt::AlignHCenter | Qt::AlignBottom);
            fieldRow->addWidget(dot);
        }
        m_ip[i] = new QLineEdit(QStringLiteral("0"), m_ipPanel);
        m_ip[i]->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
        m_ip[i]->installEventFilter(this);
        // Room for three digits and a little more, in any font.
        m_ip[i]->setFixedWidth(
            std::max(kOctetMinimumWidth, m_ip[i]->fontMetrics().horizontalAdvance(QStringLiteral("0000")) + 12));
        fieldRow->addWidget(m_ip[i]);
    }
    fieldRow->addStretch(1);
    ipGrid->addLayout(fieldRow, 1, 0);
    m_waitingEcho = label("L_Waiting_Echo", QString(), m_ipPanel);
    m_waitingEcho->setWordWrap(true);
    m_waitingEcho->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_waitingEcho->setFont(verdanaPt(8, true));
    // It takes the room beside the address, kept for it while it is hidden, so that the dialog
    // does not change its size when it shows.
    QSizePolicy waitingPolicy(QSizePolicy::Ignored, QSizePolicy::Ignored);
    waitingPolicy.setRetainSizeWhenHidden(true);
    m_waitingEcho->setSizePolicy(waitingPolicy);
    m_waitingEcho->hide();
    ipGrid->addWidget(m_waitingEcho, 0, 1, 2, 1);
    ipGrid->setColumnStretch(1, 1);
    ipGrid->setColumnMinimumWidth(1, kWaitingEchoWidth);

    // What to update.
    m_optionsPanel = panel("P_Options", this);
    auto* optionsGrid = new QGridLayout(m_optionsPanel);
    optionsGrid->setContentsMargins(16, 4, 32, 5);
    optionsGrid->setHorizontalSpacing(0);
    optionsGrid->setVerticalSpacing(3);
    optionsGrid->setColumnMinimumWidth(0, kFieldIndent);
    m_optionLabel = label("L_Update_Option", QString(), m_optionsPanel);
    m_options = new QComboBox(m_optionsPanel);
    m_options->setObjectName(QStringLiteral("CB_Update_Options"));
    m_options->setEditable(false);
    m_options->setMinimumWidth(kOptionsWidth);
    m_readBack = new QCheckBox(m_optionsPanel);
    m_readBack->setObjectName(QStringLiteral("CB_Update_Option_Read_Back"));
    m_readBack->setChecked(true);
    optionsGrid->addWidget(m_optionLabel, 0, 0, 1, 2);
    optionsGrid->addWidget(m_options, 1, 1);
    optionsGrid->addWidget(m_readBack, 2, 0, 1, 2);

    m_ipLabel->setBuddy(m_ip[0]);
    m_optionLabel->setBuddy(m_options);

    auto* buttonBand = new ButtonBand(this);
    m_buttonPanel = buttonBand;
    m_cancel = new FlatButton(QStringLiteral("Btn_Cancel"), QStringLiteral("cancel"), buttonBand);
    m_update = new FlatButton(QStringLiteral("Btn_Update"), QStringLiteral("update"), buttonBand);
    auto* buttonRow = new QHBoxLayout(buttonBand);
    buttonRow->setContentsMargins(16, 6, 16, 6);
    buttonRow->setSpacing(6);
    m_cancel->setMinimumSize(kCancelWidth, kButtonHeight);
    m_update->setMinimumSize(kUpdateWidth, kButtonHeight);
    for (FlatButton* b : {m_cancel, m_update}) {
        b->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Fixed);
        buttonRow->addWidget(b);
    }
    buttonRow->addStretch(1);
    connect(m_cancel, &QToolButton::clicked, this, &UpdateDeviceDialog::reject);
    connect(m_update, &QToolButton::clicked, this, &UpdateDeviceDialog::updateDevice);

    // Title, address, options, buttons, each as high as it needs; the dialog takes the size of
    // the whole and keeps it.
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->setSizeConstraint(QLayout::SetFixedSize);
    column->addWidget(m_title);
    column->addWidget(m_ipPanel);
    column->addWidget(m_optionsPanel);
    column->addWidget(m_buttonPanel);

    // Tab order of the panels: title, address, options, buttons.
    QWidget::setTabOrder(m_ip[0], m_ip[1]);
    QWidget::setTabOrder(m_ip[1], m_ip[2]);
    QWidget::setTabOrder(m_ip[2], m_ip[3]);
    QWidget::setTabOrder(m_ip[3], m_options);
    QWidget::setTabOrder(m_options, m_readBack);
    QWidget::setTabOrder(m_readBack, m_cancel);
    QWidget::setTabOrder(m_cancel, m_update);
}

UpdateDeviceDialog::~UpdateDeviceDialog() = default;

void UpdateDeviceDialog::setEchoClient(std::unique_ptr<EchoClient> client, TickClock clock)
{
    m_echo = std::move(client);
    m_clock = std::move(clock);
}

void UpdateDeviceDialog::retranslate()
{
    setWindowTitle(m_texts.text(TextId::UpdateCaption));
    // The window is as wide as its layout needs; a caption in a longer language widens it too,
    // which no layout sees.
    m_title->setMinimumWidth(captionWidth(this));
    m_title->setDescription(m_texts.text(TextId::UpdateDescription));
    m_ipLabel->setText(m_texts.text(TextId::UpdateIpAddressLabel));
    m_optionLabel->setText(m_texts.text(TextId::UpdateOptionsLabel));
    m_options->clear();
    m_options->addItems({m_texts.text(TextId::UpdateFirmwareAndConfiguration), m_texts.text(TextId::UpdateFirmware),
                         m_texts.text(TextId::UpdateConfiguration)});
    m_options->setCurrentIndex(0);
    m_readBack->setText(m_texts.text(TextId::UpdateReadBack));
    m_waitingEcho->setText(m_texts.text(TextId::UpdateWaitingForEcho));
    m_cancel->setText(m_texts.text(TextId::UpdateCancel));
    m_update->setText(m_texts.text(TextId::UpdateExecute));
    for (int i = 0; i < 4; ++i)
        m_ip[i]->setToolTip(m_texts.text(textIdAt(TextId::UpdateIpOctet1Hint, i)));
    m_options->setToolTip(m_texts.text(TextId::UpdateOptionsHint));
    m_readBack->setToolTip(m_texts.text(TextId::UpdateReadBackHint));
    m_cancel->setToolTip(m_texts.text(TextId::UpdateCancelHint));
    m_update->setToolTip(m_texts.text(TextId::UpdateExecuteHint));

    // Names for assistive tools: an address field by its hint (which says which byte it is), the
    // options by their label, a button by its caption.
    for (QLineEdit* field : m_ip)
        field->setAccessibleName(field->toolTip());
    m_options->setAccessibleName(m_optionLabel->text());
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_cancel, m_update, m_readBack}) {
        b->setAccessibleName(withoutMnemonic(b->text()));
        b->setAccessibleDescription(b->toolTip());
    }
}

std::optional<UpdateDeviceDialog::Result> UpdateDeviceDialog::run()
{
    m_updaterStarted = false;
    exec();
    if (!m_updaterStarted)
        return std::nullopt;
    return Result::UpdaterStarted;
}

void UpdateDeviceDialog::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        prepareShowing();
}

void UpdateDeviceDialog::prepareShowing()
{
    retranslate();
    m_title->setCode(qs(Product::kCode));

    const SplitIpResult split = splitIpAddress(m_session.lastIpAddress);
    if (!m_session.lastIpAddress.empty() && split.valid)
        for (int i = 0; i < 4; ++i)
            m_ip[i]->setText(qs(split.parts[static_cast<std::size_t>(i)]));

    m_options->setCurrentIndex(m_session.lastUpdateOption);
    m_readBack->setChecked(m_session.lastReadBack);
    // The first field with its text selected, so that an address typed at once replaces the
    // remembered one; the window system hands the focus over when the window is active.
    m_ip[0]->setFocus(Qt::TabFocusReason);
    m_ip[0]->selectAll();
    m_selectFirstField = true;
}

bool UpdateDeviceDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ip[0] && event->type() == QEvent::FocusIn && m_selectFirstField &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
        m_selectFirstField = false;
        m_ip[0]->selectAll();
    }
    if (event->type() == QEvent::KeyPress)
        for (QLineEdit* field : m_ip)
            if (watched == field)
                return moveOnAtDot(field, static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

bool UpdateDeviceDialog::moveOnAtDot(QLineEdit* field, QKeyEvent* event)
{
    // "." moves on to the next address field instead of being typed; in the last one it is dropped.
    if (event->text() != QStringLiteral("."))
        return false;
    for (int i = 0; i < 3; ++i) {
        QWidget* next = m_ip[i + 1];
        if (field == m_ip[i] && next->isEnabled() && next->isVisible() && next->focusPolicy() != Qt::NoFocus)
            next->setFocus(Qt::TabFocusReason);
    }
    return true;
}

QString UpdateDeviceDialog::typedAddress() const
{
    return m_ip[0]->text() + QLatin1Char('.') + m_ip[1]->text() + QLatin1Char('.') + m_ip[2]->text() +
           QLatin1Char('.') + m_ip[3]->text();
}

void UpdateDeviceDialog::setControlsEnabled(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(m_ip[0]), static_cast<QWidget*>(m_ip[1]), static_cast<QWidget*>(m_ip[2]),
                       static_cast<QWidget*>(m_ip[3]), static_cast<QWidget*>(m_options),
                       static_cast<QWidget*>(m_readBack), static_cast<QWidget*>(m_update)})
        w->setEnabled(enabled);
}

UpdateDeviceDialog::EchoOutcome UpdateDeviceDialog::runEchoTest()
{
    // The echo test runs off this thread; the window keeps painting and takes no input while it
    // waits but for Cancel (or Escape), which ends the test and leaves the dialog. The other
    // controls are disabled so that they show it. The test ends by itself after its time limit;
    // what it uses is its own, so it is safe even if the window goes first.
    m_pinging = true;
    // Disabling the focused control takes the focus away; it comes back when the test is over,
    // so that the keyboard goes on where it was (Space on the update button starts it again).
    // Meanwhile it rests on Cancel, the one control that works.
    const QPointer<QWidget> focused = QApplication::focusWidget();
    setControlsEnabled(false);
    m_cancel->setFocus(Qt::OtherFocusReason);
    BusyWaitOptions options;
    options.waitingSign = m_waitingEcho;
    options.cancelButton = m_cancel;
    options.cancel = std::make_shared<std::atomic<bool>>(false);
    const std::function<SendPingResult()> echoTest = [echo = m_echo, clock = m_clock, cancel = options.cancel,
                                                      target = typedAddress().toStdString()] {
        return qx::sendPing(*echo, target, clock, {}, cancel.get());
    };
    // Nothing comes back when the wait was ended first (Cancel, the program ending).
    const std::optional<SendPingResult> r = runBlocking(this, echoTest, options);
    setControlsEnabled(true);
    if (focused && focused->window() == this)
        focused->setFocus(Qt::OtherFocusReason);
    m_pinging = false;
    if (!r || r->cancelled)
        return EchoOutcome::Cancelled;
    if (r->answered)
        return EchoOutcome::Answered;
    // The latest attempt ended without the data coming back (a silent device among them); an
    // address that could not be sent to ends the test before any attempt did.
    return r->lastReply == EchoReplyKind::WithoutData ? EchoOutcome::DeviceNotFound : EchoOutcome::AddressUnusable;
}

void UpdateDeviceDialog::updateDevice()
{
    if (m_pinging)
        return;
    switch (runEchoTest()) {
    case EchoOutcome::Cancelled:
        // The user leaves the dialog without an update (or the program is ending).
        reject();
        return;
    case EchoOutcome::DeviceNotFound:
        m_prompt.warning(this, m_texts.text(TextId::UpdateDeviceNotFound));
        return;
    case EchoOutcome::AddressUnusable:
        m_prompt.error(this, m_texts.text(TextId::ErrorCheckIpAddress));
        return;
    case EchoOutcome::Answered:
        break;
    }
    m_session.lastIpAddress = typedAddress().toStdString();
    m_session.lastUpdateOption = m_options->currentIndex();
    m_session.lastReadBack = m_readBack->isChecked();

    UpdaterParams params;
    params.deviceAddress = m_session.lastIpAddress;
    params.updateOption = m_session.lastUpdateOption;
    params.readBack = m_session.lastReadBack;
    params.masterFolder = m_folders.program.masterFolder();
    params.projectFolder = m_folders.projectFolder;
    if (!guarded(m_prompt, this, [&] { writeUpdaterParams(m_folders.program, params); }))
        return;
    // A missing updater, or one the system cannot start, is said so; the parameter file stays for
    // a run by hand.
    const QString updater = qs(m_folders.program.updaterProgram());
    if (m_startProgram(updater, QStringList(), false))
        m_updaterStarted = true;
    else
        m_prompt.error(
            this, m_texts.text(TextId::MessageWithValue).arg(m_texts.text(TextId::ErrorUpdaterNotStarted), updater));
}

void UpdateDeviceDialog::reject()
{
    // Not while the echo test is still running: its handler is still on the stack.
    if (!m_pinging)
        QDialog::reject();
}

void UpdateDeviceDialog::closeEvent(QCloseEvent* event)
{
    if (m_pinging)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

} // namespace qx::gui
