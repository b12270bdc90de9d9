#include "gui/comm/CommSettingsDialog.h"

#include "comm/ParGen.h"
#include "gui/common/ButtonBand.h"
#include "gui/common/CategoryPanel.h"
#include "gui/common/CategoryPanelGroup.h"
#include "gui/common/FlatButton.h"
#include "gui/common/ProgramState.h"
#include "gui/common/Prompt.h"
#include "gui/common/QtLanguage.h"
#include "gui/common/Style.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace qx::gui
{

namespace
{

// The label column of both panels at least; the longest label of either widens both, so that
// their fields start alike.
constexpr int kLabelColumnWidth = 170;
constexpr int kOctetMinimumWidth = 40;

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

// What the fields hold before the caller gives values: the form's own texts, which stay when the
// caller could not read any.
constexpr const char* kDesignOctet[4] = {"192", "168", "0", "5"};

QLabel* addLabel(QWidget* body, const char* name)
{
    auto* l = new QLabel(body);
    l->setObjectName(QString::fromLatin1(name));
    return l;
}

QLineEdit* addEdit(QWidget* body, const char* name)
{
    auto* e = new QLineEdit(body);
    e->setObjectName(QString::fromLatin1(name));
    return e;
}

// The grid of a panel's body: labels in the first column, the fields beside them.
QGridLayout* panelGrid(QWidget* body)
{
    auto* grid = new QGridLayout(body);
    grid->setContentsMargins(14, 9, 31, 12);
    grid->setHorizontalSpacing(6);
    grid->setVerticalSpacing(7);
    return grid;
}

} // namespace

CommSettingsDialog::CommSettingsDialog(const Texts& texts, Prompt& prompt, QWidget* parent)
    : Retranslating<QDialog>(parent), m_texts(texts), m_prompt(prompt)
{
    createControls();
}

void CommSettingsDialog::createControls()
{
    setObjectName(QStringLiteral("TFParGen"));
    applyWindowStyle(this);
    // Sizeable, with only the system menu; the width is held, the height is free.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowSystemMenuHint |
                   Qt::WindowCloseButtonHint);
    setMinimumHeight(TitleBand::kHeight + ButtonBand::kHeight + CategoryPanel::kHeaderHeight);

    m_title = new TitleBand(this);
    m_title->setCode(qs(Product::kCode));

    m_group = new CategoryPanelGroup(QStringLiteral("CPG"), this);

    // The PROFIBUS panel
    m_profibus = new CategoryPanel(QStringLiteral("CP_PROFIBUS"));
    QWidget* pb = m_profibus->body();
    m_profibusGrid = panelGrid(pb);
    m_stationLabel = addLabel(pb, "L_PROFIBUS_IDDevice");
    m_station = addEdit(pb, "E_PROFIBUS_IDDevice");
    m_station->installEventFilter(this);
    m_station->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(kStationFieldPattern)), m_station));
    m_baudrateLabel = addLabel(pb, "L_PROFIBUS_Baudrate");
    m_baudrate = new QComboBox(pb);
    m_baudrate->setObjectName(QStringLiteral("CB_PROFIBUS_Baudrate"));
    m_baudrate->addItem(QStringLiteral("Auto Baudrate"));
    m_baudrate->setCurrentIndex(0);
    m_baudrate->setEnabled(false); // the converter follows the bus's baud rate by itself
    m_inputSizeLabel = addLabel(pb, "L_PROFIBUS_NByte_In");
    m_inputSize = addEdit(pb, "E_PROFIBUS_NByte_In");
    m_outputSizeLabel = addLabel(pb, "L_PROFIBUS_NByte_Out");
    m_outputSize = addEdit(pb, "E_PROFIBUS_NByte_Out");
    const std::pair<QWidget*, QWidget*> pbRows[] = {{m_stationLabel, m_station},
                                                    {m_baudrateLabel, m_baudrate},
                                                    {m_inputSizeLabel, m_inputSize},
                                                    {m_outputSizeLabel, m_outputSize}};
    for (int row = 0; row < 4; ++row) {
        m_profibusGrid->addWidget(pbRows[row].first, row, 0);
        m_profibusGrid->addWidget(pbRows[row].second, row, 1);
    }

    // The EtherNet/IP Master panel: three rows of four octets with a "." between two, then the
    // port. The octets share the field column alike.
    m_ethernet = new CategoryPanel(QStringLiteral("CP_EtherNetIP_Master"));
    QWidget* eb = m_ethernet->body();
    m_ethernetGrid = panelGrid(eb);
    m_ipLabel = addLabel(eb, "L_EtherNetIP_Master_IP");
    m_maskLabel = addLabel(eb, "L_EtherNetIP_Master_SM");
    m_gateway = new QCheckBox(eb);
    m_gateway->setObjectName(QStringLiteral("CB_EtherNetIP_Master_GAT"));
    m_ethernetGrid->addWidget(m_ipLabel, 0, 0);
    m_ethernetGrid->addWidget(m_maskLabel, 1, 0);
    m_ethernetGrid->addWidget(m_gateway, 2, 0);
    // Typing cannot make an octet of four digits or with a blank; a file may still hold one,
    // which the check then refuses.
    auto* octetValidator =
        new QRegularExpressionValidator(QRegularExpression(QString::fromLatin1(kOctetFieldPattern)), this);
    for (int row = 0; row < 3; ++row) {
        for (int col = 0; col < 4; ++col) {
            QLineEdit* e = addEdit(eb, kOctetNames[row * 4 + col]);
            e->installEventFilter(this);
            e->setValidator(octetValidator);
            e->setMinimumWidth(kOctetMinimumWidth);
            m_octets[row * 4 + col] = e;
            m_ethernetGrid->addWidget(e, row, 1 + 2 * col);
        }
        for (int d = 0; d < 3; ++d) {
            const QByteArray name =
                QByteArray("L_EtherNetIP_Master_") + kRowNames[row] + "_Dot" + QByteArray::number(d + 1);
            auto* dot = new QLabel(QStringLiteral("."), eb);
            dot->setObjectName(QString::fromLatin1(name));
            dot->setAlignment(Qt::AlignCenter);
            m_ethernetGrid->addWidget(dot, row, 2 + 2 * d);
        }
    }
    for (int col = 0; col < 4; ++col)
        m_ethernetGrid->setColumnStretch(1 + 2 * col, 1);
    m_portLabel = addLabel(eb, "L_EtherNetIP_Master_TunnelPort");
    m_port = addEdit(eb, "E_EtherNetIP_Master_Port");
    m_port->setText(QString::fromLatin1(kFixedEtherNetIPPort));
    m_port->setEnabled(false); // the converter's EtherNet/IP port is fixed
    m_ethernetGrid->addWidget(m_portLabel, 3, 0);
    m_ethernetGrid->addWidget(m_port, 3, 1, 1, 7);

    for (const auto& [label, field] : {std::pair<QLabel*, QWidget*>{m_stationLabel, m_station},
                                       {m_baudrateLabel, m_baudrate},
                                       {m_inputSizeLabel, m_inputSize},
                                       {m_outputSizeLabel, m_outputSize},
                                       {m_ipLabel, m_octets[0]},
                                       {m_maskLabel, m_octets[4]},
                                       {m_portLabel, m_port}})
        label->setBuddy(field);

    // The form's own texts until the caller gives values.
    for (int i = 0; i < 12; ++i)
        m_octets[i]->setText(QString::fromLatin1(kDesignOctet[i % 4]));
    m_station->setText(QStringLiteral("0"));
    m_inputSize->setText(QStringLiteral("244"));
    m_outputSize->setText(QStringLiteral("244"));

    // OK and Cancel at the right of the button band.
    m_buttons = new ButtonBand(this);
    m_buttons->addStretch();
    m_ok = m_buttons->addButton(QStringLiteral("Btn_OK"), QStringLiteral("ok"));
    m_cancel = m_buttons->addButton(QStringLiteral("Btn_Cancel"), QStringLiteral("cancel"));
    connect(m_ok, &QToolButton::clicked, this, &CommSettingsDialog::acceptIfValid);
    connect(m_cancel, &QToolButton::clicked, this, &QDialog::reject);

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_title);
    column->addWidget(m_group, 1);
    column->addWidget(m_buttons);

    setTabOrderOfPanels();
    retranslate();
    resize(kClientWidth, kClientHeight);
}

void CommSettingsDialog::setTabOrderOfPanels()
{
    // The PROFIBUS panel comes first, the EtherNet/IP panel directly below it.
    m_group->addPanel(m_profibus);
    m_group->addPanel(m_ethernet);
    // Composed once: a later language switch leaves the panel captions as they are.
    m_profibus->setCaption(QStringLiteral("1. ") + m_texts.text(TextId::CommProfibus));
    m_ethernet->setCaption(QStringLiteral("2. ") + m_texts.text(TextId::CommEtherNetIPMaster));
    // Tab order: every field of the PROFIBUS panel, then those of the EtherNet/IP panel.
    QWidget* chain[] = {m_station,   m_baudrate,   m_inputSize,  m_outputSize, m_octets[0], m_octets[1], m_octets[2],
                        m_octets[3], m_octets[4],  m_octets[5],  m_octets[6],  m_octets[7], m_gateway,   m_octets[8],
                        m_octets[9], m_octets[10], m_octets[11], m_port,       m_ok,        m_cancel};
    for (size_t i = 0; i + 1 < std::size(chain); ++i)
        setTabOrder(chain[i], chain[i + 1]);
}

void CommSettingsDialog::fitLabelColumnAndWidth()
{
    int labels = kLabelColumnWidth;
    for (QWidget* l :
         std::initializer_list<QWidget*>{m_stationLabel, m_baudrateLabel, m_inputSizeLabel, m_outputSizeLabel,
                                         m_ipLabel, m_maskLabel, m_gateway, m_portLabel})
        labels = std::max(labels, l->sizeHint().width());
    m_profibusGrid->setColumnMinimumWidth(0, labels);
    m_ethernetGrid->setColumnMinimumWidth(0, labels);
    // The width is held, never narrower than the texts of the current language need.
    m_group->updateGeometry();
    layout()->invalidate();
    const int width = std::max(kClientWidth, layout()->minimumSize().width());
    setMinimumWidth(width);
    setMaximumWidth(width);
}

void CommSettingsDialog::retranslate()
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
    m_maskLabel->setText(m_texts.text(TextId::CommSubnetMask));
    m_gateway->setText(m_texts.text(TextId::CommGateway));
    m_gateway->setToolTip(m_texts.text(TextId::CommGatewayEnableHint));
    m_portLabel->setText(m_texts.text(TextId::CommPort));
    m_port->setToolTip(m_texts.text(TextId::CommPortHint));

    m_stationLabel->setText(m_texts.text(TextId::CommIdDevice));
    m_station->setToolTip(m_texts.text(TextId::CommIdDeviceHint));
    m_baudrateLabel->setText(m_texts.text(TextId::CommBaudrate));
    m_baudrate->setToolTip(m_texts.text(TextId::CommBaudrateHint));
    m_inputSizeLabel->setText(m_texts.text(TextId::CommBytesIn));
    m_inputSize->setToolTip(m_texts.text(TextId::CommBytesInHint));
    m_outputSizeLabel->setText(m_texts.text(TextId::CommBytesOut));
    m_outputSize->setToolTip(m_texts.text(TextId::CommBytesOutHint));

    // Names for assistive tools: a field is called by its label, an octet by its hint (which says
    // which byte of which address it is), a button by its caption.
    const std::pair<QWidget*, QLabel*> labelled[] = {{m_station, m_stationLabel},
                                                     {m_baudrate, m_baudrateLabel},
                                                     {m_inputSize, m_inputSizeLabel},
                                                     {m_outputSize, m_outputSizeLabel},
                                                     {m_port, m_portLabel}};
    m_group->setAccessibleName(m_texts.text(TextId::CommDescription)); // the group holds the settings
    for (const auto& [field, label] : labelled)
        field->setAccessibleName(label->text());
    for (QLineEdit* octet : m_octets)
        octet->setAccessibleName(octet->toolTip());
    for (QAbstractButton* b : std::initializer_list<QAbstractButton*>{m_ok, m_cancel, m_gateway}) {
        b->setAccessibleName(withoutMnemonic(b->text()));
        b->setAccessibleDescription(b->toolTip());
    }

    fitLabelColumnAndWidth();
}

ParGenFields CommSettingsDialog::typedValues() const
{
    ParGenFields f;
    for (size_t i = 0; i < m_octets.size(); ++i)
        f.octets[i] = m_octets[i]->text().toStdString();
    f.gatewayEnabled = m_gateway->isChecked();
    f.port = m_port->text().toStdString();
    f.stationAddress = m_station->text().toStdString();
    f.fromMasterSize = m_inputSize->text().toStdString();
    f.toMasterSize = m_outputSize->text().toStdString();
    return f;
}

void CommSettingsDialog::setValues(const ParGenFields& f)
{
    for (size_t i = 0; i < m_octets.size(); ++i)
        m_octets[i]->setText(qs(f.octets[i]));
    m_gateway->setChecked(f.gatewayEnabled);
    m_port->setText(qs(f.port));
    m_station->setText(qs(f.stationAddress));
    m_inputSize->setText(qs(f.fromMasterSize));
    m_outputSize->setText(qs(f.toMasterSize));
}

void CommSettingsDialog::setCommit(Commit commit)
{
    m_commit = std::move(commit);
}

std::optional<CommSettingsDialog::Result> CommSettingsDialog::run()
{
    m_committed.reset();
    if (exec() != QDialog::Accepted)
        return std::nullopt;
    return m_committed;
}

void CommSettingsDialog::showEvent(QShowEvent* event)
{
    if (!event->spontaneous()) {
        if (const QScreen* s = screen()) {
            QRect frame = frameGeometry();
            frame.moveCenter(s->availableGeometry().center());
            move(frame.topLeft());
        }
        prepareShowing();
        // The wheel is the window's before it is any control's: see scrollGroupByWheel.
        qApp->installEventFilter(this);
    }
    QDialog::showEvent(event);
}

void CommSettingsDialog::hideEvent(QHideEvent* event)
{
    if (!event->spontaneous()) {
        qApp->removeEventFilter(this);
        m_selectFirstField = false;
    }
    QDialog::hideEvent(event);
}

void CommSettingsDialog::changeEvent(QEvent* event)
{
    Retranslating<QDialog>::changeEvent(event);
    // Another font needs another width for the same texts (once the controls are there).
    if (event->type() == QEvent::FontChange && layout())
        fitLabelColumnAndWidth();
}

void CommSettingsDialog::prepareShowing()
{
    // Every showing starts at the top with the first field ready to be typed over, not on the
    // button (or the scroll position) the previous showing ended with.
    m_group->verticalScrollBar()->setValue(0);
    m_station->setFocus(Qt::TabFocusReason);
    m_station->selectAll();
    m_selectFirstField = true; // again once the window is active and the field really has the focus
}

bool CommSettingsDialog::valuesAreValid()
{
    if (const auto failure = checkCommSettings(typedValues())) {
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

QLineEdit* CommSettingsDialog::fieldEdit(ParGenField field) const
{
    switch (field) {
    case FieldStationAddress:
        return m_station;
    case FieldFromMasterSize:
        return m_inputSize;
    case FieldToMasterSize:
        return m_outputSize;
    default:
        return m_octets[static_cast<size_t>(field)];
    }
}

void CommSettingsDialog::acceptIfValid()
{
    if (!valuesAreValid())
        return;
    const Result values = parGenValues(typedValues());
    // A commit that fails has told the user why; the input stays for another try or Cancel.
    if (m_commit && !m_commit(values))
        return;
    m_committed = values;
    accept();
}

bool CommSettingsDialog::moveOnAtDot(QLineEdit* edit, const QString& typed)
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

bool CommSettingsDialog::scrollGroupByWheel(QWheelEvent* event)
{
    // Anywhere over the group, over a field or a disabled control too, the wheel scrolls the
    // group; elsewhere it is left to the control under the pointer.
    QWidget* viewport = m_group->viewport();
    if (!viewport->rect().contains(viewport->mapFromGlobal(event->globalPosition().toPoint())))
        return false;
    m_group->wheelScroll(event);
    return true;
}

bool CommSettingsDialog::eventFilter(QObject* watched, QEvent* event)
{
    // The window system hands the focus over only once the window is active; the first field's
    // text is selected then, so that the first key typed replaces it.
    if (watched == m_station && event->type() == QEvent::FocusIn && m_selectFirstField &&
        static_cast<QFocusEvent*>(event)->reason() == Qt::ActiveWindowFocusReason) {
        m_selectFirstField = false;
        m_station->selectAll();
    }

    if (event->type() == QEvent::Wheel) {
        auto* w = qobject_cast<QWidget*>(watched);
        if (w && w->window() == this && scrollGroupByWheel(static_cast<QWheelEvent*>(event)))
            return true;
    }
    if (event->type() == QEvent::KeyPress) {
        auto* edit = qobject_cast<QLineEdit*>(watched);
        if (edit && std::find(m_octets.begin(), m_octets.end(), edit) != m_octets.end() &&
            moveOnAtDot(edit, static_cast<QKeyEvent*>(event)->text()))
            return true;
    }
    return QDialog::eventFilter(watched, event);
}

} // namespace qx::gui
