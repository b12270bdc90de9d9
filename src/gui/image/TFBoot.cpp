#include "gui/image/TFBoot.h"

#include "common/Path.h"
#include "gui/app/StartProgram.h"
#include "gui/common/BusyWait.h"
#include "gui/common/ErrorHandler.h"
#include "gui/common/FitText.h"
#include "gui/common/FlatButton.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"
#include "gui/common/Style.h"
#include "gui/common/TitleBand.h"
#include "image/UpdaterParams.h"
#include "text/IpAddress.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>

#include <algorithm>

namespace qx::gui
{

namespace
{
constexpr int kClientWidth = 449;
constexpr int kIpPanelHeight = 49;
constexpr int kOptionsPanelHeight = 72;

QWidget* panel(const char* name, QWidget* parent)
{
    auto* p = new QWidget(parent);
    p->setObjectName(QString::fromLatin1(name));
    return p;
}

QLabel* label(const char* name, const QString& text, int left, int top, QWidget* parent)
{
    auto* l = new QLabel(text, parent);
    l->setObjectName(QString::fromLatin1(name));
    l->move(left, top);
    return l;
}
} // namespace

TFBoot::TFBoot(const Texts& texts, const ProgramPaths& folders, const OpenProject& project, Session& session,
               Prompt& prompt, QWidget* parent, std::unique_ptr<EchoClient> echoClient)
    : Retranslating<QDialog>(parent), m_texts(texts), m_folders(folders), m_project(project), m_session(session),
      m_prompt(prompt), m_echo(echoClient ? std::move(echoClient) : std::make_unique<SocketEchoClient>()),
      m_clock(steadyTickClock())
{
    setObjectName(QStringLiteral("TFBoot"));
    applyWindowStyle(this);
    makeFixedDialog(this, kClientWidth,
                    TitleBand::kHeight + kIpPanelHeight + kOptionsPanelHeight + ButtonBand::kHeight);
    m_startProgram = [this](const QString& program, const QStringList& parameter, bool tipo) {
        return Start_Program(program, parameter, tipo, m_texts.text(TextId::UpdateWaitingForUpdater), m_buttonPanel);
    };

    m_title = new TitleBand(this);

    m_ipPanel = panel("P_IP_Address", this);
    m_ipLabel = label("L_IP_Address", QString(), 16, 4, m_ipPanel);
    const int lefts[4] = {35, 91, 147, 203};
    for (int i = 0; i < 4; ++i) {
        m_ip[i] = new QLineEdit(QStringLiteral("0"), m_ipPanel);
        m_ip[i]->setObjectName(QStringLiteral("E_IP%1").arg(i + 1));
        m_ip[i]->setGeometry(lefts[i], 23, 41, 21);
        m_ip[i]->installEventFilter(this);
    }
    // Beside the address while the echo test runs: what the dialog is waiting for.
    m_waitingEcho = label("L_Waiting_Echo", QString(), 256, 4, m_ipPanel);
    m_waitingEcho->setGeometry(256, 4, kClientWidth - 256 - 12, kIpPanelHeight - 6);
    m_waitingEcho->setWordWrap(true);
    m_waitingEcho->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_waitingEcho->setFont(verdanaPt(8, true));
    m_waitingEcho->hide();
    const int dots[3] = {83, 139, 193};
    for (int i = 0; i < 3; ++i) {
        const QByteArray name = "Label" + QByteArray::number(i + 2);
        label(name.constData(), QStringLiteral("."), dots[i], 31, m_ipPanel)->adjustSize();
    }

    m_optionsPanel = panel("P_Options", this);
    m_optionLabel = label("L_Update_Option", QString(), 16, 4, m_optionsPanel);
    m_options = new QComboBox(m_optionsPanel);
    m_options->setObjectName(QStringLiteral("CB_Update_Options"));
    m_options->setEditable(false);
    m_options->setGeometry(35, 23, 382, 22);
    m_readBack = new QCheckBox(m_optionsPanel);
    m_readBack->setObjectName(QStringLiteral("CB_Update_Option_Read_Back"));
    m_readBack->setGeometry(16, 50, 401, 17);
    m_readBack->setChecked(true);

    auto* buttonBand = new ButtonBand(this);
    m_buttonPanel = buttonBand;
    m_cancel = buttonBand->addButton(QStringLiteral("Btn_Cancel"), QStringLiteral("cancel"), 16);
    m_update = buttonBand->addButton(QStringLiteral("Btn_Update"), QStringLiteral("update"), 132, 228);
    connect(m_cancel, &QToolButton::clicked, this, &TFBoot::reject);
    connect(m_update, &QToolButton::clicked, this, &TFBoot::Btn_UpdateClick);

    // Tab order of the panels: title, address, options, buttons.
    QWidget::setTabOrder(m_ip[0], m_ip[1]);
    QWidget::setTabOrder(m_ip[1], m_ip[2]);
    QWidget::setTabOrder(m_ip[2], m_ip[3]);
    QWidget::setTabOrder(m_ip[3], m_options);
    QWidget::setTabOrder(m_options, m_readBack);
    QWidget::setTabOrder(m_readBack, m_cancel);
    QWidget::setTabOrder(m_cancel, m_update);
}

TFBoot::~TFBoot() = default;

void TFBoot::setEchoClient(std::unique_ptr<EchoClient> client, TickClock clock)
{
    m_echo = std::move(client);
    m_clock = std::move(clock);
}

void TFBoot::Set_Lang()
{
    setWindowTitle(m_texts.text(TextId::UpdateCaption));
    m_title->setDescription(m_texts.text(TextId::UpdateDescription));
    m_ipLabel->setText(m_texts.text(TextId::UpdateIpAddressLabel));
    m_ipLabel->adjustSize();
    m_optionLabel->setText(m_texts.text(TextId::UpdateOptionsLabel));
    m_optionLabel->adjustSize();
    m_options->clear();
    m_options->addItems({m_texts.text(TextId::UpdateFirmwareAndConfiguration), m_texts.text(TextId::UpdateFirmware),
                         m_texts.text(TextId::UpdateConfiguration)});
    m_options->setCurrentIndex(0);
    m_readBack->setText(m_texts.text(TextId::UpdateReadBack));
    m_waitingEcho->setText(m_texts.text(TextId::UpdateWaitingForEcho));
    m_cancel->setText(m_texts.text(TextId::UpdateCancel));
    m_update->setText(m_texts.text(TextId::UpdateExecute));
    // The buttons take the width their captions need; the window grows with them (FormShow).
    fitRow({m_cancel, m_update}, 16, 6);
    for (int i = 0; i < 4; ++i)
        m_ip[i]->setToolTip(m_texts.text(textIdAt(TextId::UpdateIpOctet1Hint, i)));
    m_options->setToolTip(m_texts.text(TextId::UpdateOptionsHint));
    m_readBack->setToolTip(m_texts.text(TextId::UpdateReadBackHint));
    m_cancel->setToolTip(m_texts.text(TextId::UpdateCancelHint));
    m_update->setToolTip(m_texts.text(TextId::UpdateExecuteHint));
}

void TFBoot::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    if (!event->spontaneous())
        FormShow();
}

void TFBoot::FormShow()
{
    Set_Lang();
    m_title->setCode(qs(Product::SW_Code));

    // Over Ethernet the device's address and the options lie between the title and the buttons;
    // the dialog has no serial or search panel.
    const int width = std::max(kClientWidth, m_update->x() + m_update->width() + 16);
    int height = TitleBand::kHeight;
    m_title->setGeometry(0, 0, width, TitleBand::kHeight);
    m_ipPanel->setVisible(Form_Type == 1);
    m_optionsPanel->setVisible(Form_Type == 1);
    if (Form_Type == 1) {
        m_ipPanel->setGeometry(0, height, width, kIpPanelHeight);
        height += kIpPanelHeight;
        m_optionsPanel->setGeometry(0, height, width, kOptionsPanelHeight);
        height += kOptionsPanelHeight;
    }
    m_buttonPanel->setGeometry(0, height, width, ButtonBand::kHeight);
    height += ButtonBand::kHeight;
    setFixedSize(width, height);

    const SplitIpResult split = splitIpAddress(m_session.Last_IP_Address);
    if (!m_session.Last_IP_Address.empty() && split.valid)
        for (int i = 0; i < 4; ++i)
            m_ip[i]->setText(qs(split.parts[static_cast<std::size_t>(i)]));

    m_options->setCurrentIndex(m_session.Last_Update_Option);
    m_readBack->setChecked(m_session.Last_Read_Back);
    // The first field with its text selected, so that an address typed at once replaces the
    // remembered one; the window system hands the focus over when the window is active.
    m_ip[0]->setFocus(Qt::TabFocusReason);
    m_ip[0]->selectAll();
    m_selectFirstField = true;
}

bool TFBoot::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_ip[0] && event->type() == QEvent::FocusIn && m_selectFirstField &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
        m_selectFirstField = false;
        m_ip[0]->selectAll();
    }
    if (event->type() == QEvent::KeyPress)
        for (QLineEdit* field : m_ip)
            if (watched == field)
                return KeyPress(field, static_cast<QKeyEvent*>(event));
    return QDialog::eventFilter(watched, event);
}

bool TFBoot::KeyPress(QLineEdit* field, QKeyEvent* event)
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

QString TFBoot::typedAddress() const
{
    return m_ip[0]->text() + QLatin1Char('.') + m_ip[1]->text() + QLatin1Char('.') + m_ip[2]->text() +
           QLatin1Char('.') + m_ip[3]->text();
}

void TFBoot::setControlsEnabled(bool enabled)
{
    for (QWidget* w : {static_cast<QWidget*>(m_ip[0]), static_cast<QWidget*>(m_ip[1]), static_cast<QWidget*>(m_ip[2]),
                       static_cast<QWidget*>(m_ip[3]), static_cast<QWidget*>(m_options),
                       static_cast<QWidget*>(m_readBack), static_cast<QWidget*>(m_update)})
        w->setEnabled(enabled);
}

bool TFBoot::sendPing()
{
    // The echo test runs off this thread; the window keeps painting and takes no input while it
    // waits but for Cancel (or Escape), which ends the test and leaves the dialog. The other
    // controls are disabled so that they show it. The test ends by itself after its time limit;
    // what it uses is its own, so it is safe even if the window goes first.
    m_pinging = true;
    m_echoCancelled = false;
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
    m_echoCancelled = !r || r->cancelled;
    if (m_echoCancelled)
        return false;
    ping_res = r->ping_res;
    return r->answered;
}

void TFBoot::Btn_UpdateClick()
{
    if (m_pinging)
        return;
    if (!sendPing()) {
        // Cancelled: the user leaves the dialog without an update (or the program is ending).
        if (m_echoCancelled) {
            reject();
            return;
        }
        if (ping_res == 2)
            m_prompt.warning(this, m_texts.text(TextId::UpdateDeviceNotFound));
        else
            m_prompt.error(this, m_texts.text(TextId::ErrorCheckIpAddress));
        return;
    }
    m_session.Last_IP_Address = typedAddress().toStdString();
    m_session.Last_Update_Option = m_options->currentIndex();
    m_session.Last_Read_Back = m_readBack->isChecked();

    UpdaterParams params;
    params.IP_Address_Dev = m_session.Last_IP_Address;
    params.Update_Option = m_session.Last_Update_Option;
    params.Read_Back = m_session.Last_Read_Back;
    params.Master_Folder = m_folders.layout.masterFolder();
    params.Project_Path = m_project.paths.folder;
    if (!guarded(m_prompt, this, [&] { writeUpdaterParams(m_folders.layout, params); }))
        return;
    // A missing updater, or one the system cannot start, is said so; the parameter file stays for
    // a run by hand.
    const QString updater = qs(m_folders.layout.updaterProgram());
    if (!m_startProgram(updater, QStringList(), false))
        m_prompt.error(this, m_texts.text(TextId::ErrorUpdaterNotStarted) + updater);
}

void TFBoot::reject()
{
    // Not while the echo test is still running: its handler is still on the stack.
    if (!m_pinging)
        QDialog::reject();
}

void TFBoot::closeEvent(QCloseEvent* event)
{
    if (m_pinging)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

} // namespace qx::gui
