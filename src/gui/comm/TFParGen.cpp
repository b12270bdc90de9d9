#include "gui/comm/TFParGen.h"

#include "comm/ParGen.h"
#include "common/Path.h"
#include "gui/common/ButtonBand.h"
#include "gui/common/CategoryPanel.h"
#include "gui/common/CategoryPanelGroup.h"
#include "gui/common/ErrorHandler.h"
#include "gui/common/FlatButton.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"
#include "gui/common/Style.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>

namespace qx::gui
{

namespace
{

// The columns of the four octet edits of an address row, and the "." between them.
constexpr int kOctetLeft[4] = {191, 252, 313, 374};
constexpr int kOctetWidth = 55;
constexpr int kDotLeft[3] = {247, 308, 369};
constexpr int kDotWidth = 5;
constexpr int kRowTop[3] = {9, 37, 66}; // address, mask, gateway
constexpr int kFieldLeft = 191;
constexpr int kFieldWidth = 238;
constexpr int kEditHeight = 21;
constexpr int kLabelLeft = 14;

// Text entries of the octet edits' hints, IP1..GAT4.
constexpr TextId kOctetHints[12] = {
    TextId::CommIpOctet1Hint,      TextId::CommIpOctet2Hint,      TextId::CommIpOctet3Hint,
    TextId::CommIpOctet4Hint,      TextId::CommSubnetOctet1Hint,  TextId::CommSubnetOctet2Hint,
    TextId::CommSubnetOctet3Hint,  TextId::CommSubnetOctet4Hint,  TextId::CommGatewayOctet1Hint,
    TextId::CommGatewayOctet2Hint, TextId::CommGatewayOctet3Hint, TextId::CommGatewayOctet4Hint};

const char* const kOctetNames[12] = {
    "E_EtherNetIP_Master_IP1",  "E_EtherNetIP_Master_IP2",  "E_EtherNetIP_Master_IP3",  "E_EtherNetIP_Master_IP4",
    "E_EtherNetIP_Master_SM1",  "E_EtherNetIP_Master_SM2",  "E_EtherNetIP_Master_SM3",  "E_EtherNetIP_Master_SM4",
    "E_EtherNetIP_Master_GAT1", "E_EtherNetIP_Master_GAT2", "E_EtherNetIP_Master_GAT3", "E_EtherNetIP_Master_GAT4"};
const char* const kRowNames[3] = {"IP", "SM", "GAT"};

// What the fields hold before the dialog was ever filled from a file or the defaults: the form's
// own texts, which a first showing over a malformed file leaves in place.
constexpr const char* kDesignOctet[4] = {"192", "168", "0", "5"};

QLabel* addLabel(QWidget* body, const char* name, int left, int top)
{
    auto* l = new QLabel(body);
    l->setObjectName(QString::fromLatin1(name));
    l->move(left, top);
    return l;
}

QLineEdit* addEdit(QWidget* body, const char* name, int left, int top, int width)
{
    auto* e = new QLineEdit(body);
    e->setObjectName(QString::fromLatin1(name));
    e->setGeometry(left, top, width, kEditHeight);
    return e;
}

int bottomOf(const QWidget* w)
{
    return w->y() + w->height();
}

} // namespace

TFParGen::TFParGen(const Texts& texts, const OpenProject& project, Prompt& prompt, QWidget* parent)
    : Retranslating<QDialog>(parent), m_texts(texts), m_project(project), m_prompt(prompt)
{
    FormCreate();
}

void TFParGen::FormCreate()
{
    setObjectName(QStringLiteral("TFParGen"));
    applyWindowStyle(this);
    // Sizeable, with only the system menu; the width is held, the height is free.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setMinimumWidth(kClientWidth);
    setMaximumWidth(kClientWidth);
    setMinimumHeight(TitleBand::kHeight + ButtonBand::kHeight + CategoryPanel::kHeaderHeight);

    m_title = new TitleBand(this);
    m_title->setCode(qs(Product::SW_Code));

    m_group = new CategoryPanelGroup(QStringLiteral("CPG"), this);

    // The PROFIBUS panel
    m_profibus = new CategoryPanel(QStringLiteral("CP_PROFIBUS"));
    QWidget* pb = m_profibus->body();
    m_idDeviceLabel = addLabel(pb, "L_PROFIBUS_IDDevice", kLabelLeft, 12);
    m_idDevice = addEdit(pb, "E_PROFIBUS_IDDevice", kFieldLeft, 9, kFieldWidth);
    m_idDevice->installEventFilter(this);
    m_idDevice->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(kStationFieldPattern)), m_idDevice));
    m_baudrateLabel = addLabel(pb, "L_PROFIBUS_Baudrate", kLabelLeft, 40);
    m_baudrate = new QComboBox(pb);
    m_baudrate->setObjectName(QStringLiteral("CB_PROFIBUS_Baudrate"));
    m_baudrate->setGeometry(kFieldLeft, 37, kFieldWidth, 22);
    m_baudrate->addItem(QStringLiteral("Auto Baudrate"));
    m_baudrate->setCurrentIndex(0);
    m_baudrate->setEnabled(false); // the converter follows the bus's baud rate by itself
    m_nByteInLabel = addLabel(pb, "L_PROFIBUS_NByte_In", kLabelLeft, 68);
    m_nByteIn = addEdit(pb, "E_PROFIBUS_NByte_In", kFieldLeft, 65, kFieldWidth);
    m_nByteOutLabel = addLabel(pb, "L_PROFIBUS_NByte_Out", kLabelLeft, 96);
    m_nByteOut = addEdit(pb, "E_PROFIBUS_NByte_Out", kFieldLeft, 93, kFieldWidth);

    // The EtherNet/IP Master panel
    m_ethernet = new CategoryPanel(QStringLiteral("CP_EtherNetIP_Master"));
    QWidget* eb = m_ethernet->body();
    m_ipLabel = addLabel(eb, "L_EtherNetIP_Master_IP", kLabelLeft, 12);
    m_smLabel = addLabel(eb, "L_EtherNetIP_Master_SM", kLabelLeft, 40);
    m_gateway = new QCheckBox(eb);
    m_gateway->setObjectName(QStringLiteral("CB_EtherNetIP_Master_GAT"));
    m_gateway->setGeometry(kLabelLeft, 68, 175, 17);
    // Typing cannot make an octet of four digits or with a blank; a file may still hold one,
    // which the check then refuses.
    auto* octetValidator =
        new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(kOctetFieldPattern)), this);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            QLineEdit* e = addEdit(eb, kOctetNames[row * 4 + col], kOctetLeft[col], kRowTop[row], kOctetWidth);
            e->installEventFilter(this);
            e->setValidator(octetValidator);
            m_octets[row * 4 + col] = e;
        }
        for (int d = 0; d < 3; ++d) {
            const QByteArray name =
                QByteArray("L_EtherNetIP_Master_") + kRowNames[row] + "_Dot" + QByteArray::number(d + 1);
            auto* dot = new QLabel(QStringLiteral("."), eb);
            dot->setObjectName(QString::fromLatin1(name));
            dot->setGeometry(kDotLeft[d], kRowTop[row], kDotWidth, kEditHeight);
            dot->setAlignment(Qt::AlignCenter);
        }
    }
    m_portLabel = addLabel(eb, "L_EtherNetIP_Master_TunnelPort", kLabelLeft, 96);
    m_port = addEdit(eb, "E_EtherNetIP_Master_Port", kFieldLeft, 93, kFieldWidth);
    m_port->setText(QString::fromLatin1(kFixedEtherNetIPPort));
    m_port->setEnabled(false); // the converter's EtherNet/IP port is fixed

    // The form's own texts until the first showing fills the fields.
    for (int i = 0; i < 12; ++i)
        m_octets[i]->setText(QString::fromLatin1(kDesignOctet[i % 4]));
    m_idDevice->setText(QStringLiteral("0"));
    m_nByteIn->setText(QStringLiteral("244"));
    m_nByteOut->setText(QStringLiteral("244"));

    m_buttons = new ButtonBand(this);
    m_ok = new FlatButton(QStringLiteral("Btn_OK"), QStringLiteral("ok"), m_buttons);
    m_cancel = new FlatButton(QStringLiteral("Btn_Cancel"), QStringLiteral("cancel"), m_buttons);
    connect(m_ok, &QToolButton::clicked, this, &TFParGen::Btn_OKClick);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);

    // The client size, the panels and their heights, then the texts.
    resize(kClientWidth, kClientHeight);
    Order_TAB_Panels();
    Move_GroupBoxs();
    Set_Lang();
    layoutBands();
}

void TFParGen::Order_TAB_Panels()
{
    // The PROFIBUS panel comes first, the EtherNet/IP panel directly below it.
    m_group->addPanel(m_profibus);
    m_group->addPanel(m_ethernet);
    m_profibus->setVisible(true);
    m_ethernet->setVisible(true);
    // Composed once: a later language switch leaves the panel captions as they are.
    m_profibus->setCaption(QStringLiteral("1. ") + m_texts.text(TextId::CommProfibus));
    m_ethernet->setCaption(QStringLiteral("2. ") + m_texts.text(TextId::CommEtherNetIPMaster));
    // Tab order: every field of the PROFIBUS panel, then those of the EtherNet/IP panel.
    QWidget* chain[] = {m_idDevice,  m_baudrate,   m_nByteIn,    m_nByteOut,  m_octets[0], m_octets[1], m_octets[2],
                        m_octets[3], m_octets[4],  m_octets[5],  m_octets[6], m_octets[7], m_gateway,   m_octets[8],
                        m_octets[9], m_octets[10], m_octets[11], m_port,      m_ok,        m_cancel};
    for (size_t i = 0; i + 1 < std::size(chain); ++i)
        setTabOrder(chain[i], chain[i + 1]);
}

void TFParGen::Move_GroupBoxs()
{
    RePosition_Objects_40917();
}

void TFParGen::RePosition_Objects_40917()
{
    RePosition_Object_PROFIBUS();
    RePosition_Object_EtherNetIP_Master();
}

void TFParGen::RePosition_Object_PROFIBUS()
{
    m_profibus->setPanelHeight(bottomOf(m_nByteOut) + m_profibus->headerHeight() + 12);
}

void TFParGen::RePosition_Object_EtherNetIP_Master()
{
    m_ethernet->setPanelHeight(bottomOf(m_port) + m_ethernet->headerHeight() + 12);
}

void TFParGen::Set_Lang()
{
    setWindowTitle(m_texts.text(TextId::CommCaption));
    m_title->setDescription(m_texts.text(TextId::CommDescription));
    m_ok->setText(m_texts.text(TextId::CommOk));
    m_cancel->setText(m_texts.text(TextId::CommCancel));
    m_ok->setToolTip(m_texts.text(TextId::CommOkHint));
    m_cancel->setToolTip(m_texts.text(TextId::CommCancelHint));

    m_ipLabel->setText(m_texts.text(TextId::CommIpAddress));
    for (int i = 0; i < 12; ++i)
        m_octets[i]->setToolTip(m_texts.text(kOctetHints[i]));
    m_smLabel->setText(m_texts.text(TextId::CommSubnetMask));
    m_gateway->setText(m_texts.text(TextId::CommGateway));
    m_gateway->setToolTip(m_texts.text(TextId::CommGatewayEnableHint));
    m_portLabel->setText(m_texts.text(TextId::CommPort));
    m_port->setToolTip(m_texts.text(TextId::CommPortHint));

    m_idDeviceLabel->setText(m_texts.text(TextId::CommIdDevice));
    m_idDevice->setToolTip(m_texts.text(TextId::CommIdDeviceHint));
    m_baudrateLabel->setText(m_texts.text(TextId::CommBaudrate));
    m_baudrate->setToolTip(m_texts.text(TextId::CommBaudrateHint));
    m_nByteInLabel->setText(m_texts.text(TextId::CommBytesIn));
    m_nByteIn->setToolTip(m_texts.text(TextId::CommBytesInHint));
    m_nByteOutLabel->setText(m_texts.text(TextId::CommBytesOut));
    m_nByteOut->setToolTip(m_texts.text(TextId::CommBytesOutHint));

    for (QLabel* l :
         {m_ipLabel, m_smLabel, m_portLabel, m_idDeviceLabel, m_baudrateLabel, m_nByteInLabel, m_nByteOutLabel})
        l->adjustSize();
}

ParGenFields TFParGen::fields() const
{
    ParGenFields f;
    for (size_t i = 0; i < m_octets.size(); ++i)
        f.octets[i] = m_octets[i]->text().toStdString();
    f.gatewayEnabled = m_gateway->isChecked();
    f.port = m_port->text().toStdString();
    f.stationAddress = m_idDevice->text().toStdString();
    f.inputSize = m_nByteIn->text().toStdString();
    f.outputSize = m_nByteOut->text().toStdString();
    return f;
}

void TFParGen::setFields(const ParGenFields& f)
{
    for (size_t i = 0; i < m_octets.size(); ++i)
        m_octets[i]->setText(qs(f.octets[i]));
    m_gateway->setChecked(f.gatewayEnabled);
    m_port->setText(qs(f.port));
    m_idDevice->setText(qs(f.stationAddress));
    m_nByteIn->setText(qs(f.inputSize));
    m_nByteOut->setText(qs(f.outputSize));
}

void TFParGen::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        if (const QScreen* s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
        FormShow();
        // The wheel is the window's before it is any control's: see FormMouseWheel.
        qApp->installEventFilter(this);
    }
    QDialog::showEvent(event);
}

void TFParGen::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous()) {
        qApp->removeEventFilter(this);
        m_selectFirstField = false;
    }
    QDialog::hideEvent(event);
}

void TFParGen::FormShow()
{
    // A file that is not well-formed is reported; the fields then keep what they last held.
    std::optional<CommSettings> doc;
    if (guarded(m_prompt, this, [&] { doc = readCommSettings(m_project.paths.parGenFile()); }))
        setFields(parGenFields(doc));
    Move_GroupBoxs();
    // Every showing starts at the top with the first field ready to be typed over, not on the
    // button (or the scroll position) the previous showing ended with.
    m_group->verticalScrollBar()->setValue(0);
    m_idDevice->setFocus(Qt::TabFocusReason);
    m_idDevice->selectAll();
    m_selectFirstField = true; // again once the window is active and the field really has the focus
}

bool TFParGen::Controllo_Dati()
{
    if (const auto failure = checkCommSettings(fields())) {
        m_prompt.error(this, m_texts.text(failure->entry));
        // The user goes on at the field to put right, its text ready to be typed over.
        QLineEdit* at = fieldEdit(failure->field);
        for (CategoryPanel* panel : {m_profibus, m_ethernet})
            if (panel->isAncestorOf(at))
                panel->setCollapsed(false); // a collapsed panel hides the field
        at->setFocus(Qt::OtherFocusReason);
        at->selectAll();
        m_group->ensureWidgetVisible(at);
        return false;
    }
    return true;
}

QLineEdit* TFParGen::fieldEdit(ParGenField field) const
{
    switch (field) {
    case Field_StationAddress:
        return m_idDevice;
    case Field_InputSize:
        return m_nByteIn;
    case Field_OutputSize:
        return m_nByteOut;
    default:
        return m_octets[static_cast<size_t>(field)];
    }
}

void TFParGen::Btn_OKClick()
{
    if (!Controllo_Dati())
        return;
    const ParGenValues values = parGenValues(fields());
    const bool written = guarded(m_prompt, this, [&] {
        // A ParGen.xml that does not parse is the user's to mend: it is never replaced from
        // here, and OK reports its parse error again instead.
        readCommSettings(m_project.paths.parGenFile());
        saveParGen(m_project.paths.parGenFile(), values);
    });
    if (written)
        accept();
}

bool TFParGen::KeyPress(QLineEdit* edit, const QString& typed)
{
    if (typed != QLatin1String("."))
        return false;
    // "." ends an octet: it is never typed into the field, the next octet of the chain takes the
    // focus instead (the last one keeps it), with its text selected as Tab leaves it, so that the
    // digits typed next replace it.
    const auto it = std::find(m_octets.begin(), m_octets.end(), edit);
    if (it != m_octets.end() && it + 1 != m_octets.end()) {
        QLineEdit* next = *(it + 1);
        if (next->isVisible() && next->isEnabled()) {
            next->setFocus(Qt::TabFocusReason);
            next->selectAll();
        }
    }
    return true;
}

bool TFParGen::FormMouseWheel(QWheelEvent* event)
{
    // Anywhere over the group, over a field or a disabled control too, the wheel scrolls the
    // group; elsewhere it is left to the control under the pointer.
    QWidget* viewport = m_group->viewport();
    if (!viewport->rect().contains(viewport->mapFromGlobal(event->globalPosition().toPoint())))
        return false;
    m_group->wheelScroll(event);
    return true;
}

bool TFParGen::eventFilter(QObject* watched, QEvent* event)
{
    // The window system hands the focus over only once the window is active; the first field's
    // text is selected then, so that the first key typed replaces it.
    if (watched == m_idDevice && event->type() == QEvent::FocusIn && m_selectFirstField &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
        m_selectFirstField = false;
        m_idDevice->selectAll();
    }

    if (event->type() == QEvent::Wheel) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && FormMouseWheel(static_cast<QWheelEvent*>(event)))
            return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && std::find(m_octets.begin(), m_octets.end(), edit) != m_octets.end() &&
            KeyPress(edit, static_cast<QKeyEvent*>(event)->text()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

void TFParGen::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // The minimum and maximum hold the width; this puts back any width a platform forced on us.
    if (width() != kClientWidth)
        resize(kClientWidth, height());
    layoutBands();
}

void TFParGen::layoutBands()
{
    const int w = width();
    const int h = height();
    m_title->setGeometry(0, 0, w, TitleBand::kHeight);
    m_buttons->setGeometry(0, h - ButtonBand::kHeight, w, ButtonBand::kHeight);
    m_group->setGeometry(0, TitleBand::kHeight, w, h - TitleBand::kHeight - ButtonBand::kHeight);
    // Both buttons keep their distance from the right edge.
    m_ok->setGeometry(w - (kClientWidth - 217), 6, 110, 28);
    m_cancel->setGeometry(w - (kClientWidth - 335), 6, 110, 28);
}

} // namespace qx::gui
