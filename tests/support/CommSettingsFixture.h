/*
 * Lets a test open the communication settings dialog over a project of its own, read the fields
 * back and check what OK writes to disk. Constructing the fixture makes the project, attach() ties
 * a dialog to it, clickOk() presses the button, and file() gives the bytes now on disk. The free
 * functions find controls by object name, so renaming a control in the dialog breaks them.
 */
#pragma once

#include "comm/ParGen.h"
#include "gui/comm/CommSettingsDialog.h"
#include "gui/comm/CommSettingsStep.h"
#include "gui/common/ProgramState.h"

#include "support/TestSupport.h"
#include "support/WindowFixture.h"

#include <QByteArray>
#include <QCheckBox>
#include <QLineEdit>
#include <QStringList>
#include <QTest>
#include <QToolButton>
#include <QWidget>

#include <initializer_list>

namespace qx::gui::test
{

// The file the dialog writes for its defaults.
inline const QByteArray kDefaultsFile =
    "<Par_Gen><EtherNetIP_Master_IP1>192</EtherNetIP_Master_IP1><EtherNetIP_Master_IP2>168</EtherNetIP_Master_IP2>"
    "<EtherNetIP_Master_IP3>0</EtherNetIP_Master_IP3><EtherNetIP_Master_IP4>5</EtherNetIP_Master_IP4>"
    "<EtherNetIP_Master_SM1>255</EtherNetIP_Master_SM1><EtherNetIP_Master_SM2>255</EtherNetIP_Master_SM2>"
    "<EtherNetIP_Master_SM3>255</EtherNetIP_Master_SM3><EtherNetIP_Master_SM4>0</EtherNetIP_Master_SM4>"
    "<EtherNetIP_Master_GAT1>192</EtherNetIP_Master_GAT1><EtherNetIP_Master_GAT2>168</EtherNetIP_Master_GAT2>"
    "<EtherNetIP_Master_GAT3>0</EtherNetIP_Master_GAT3><EtherNetIP_Master_GAT4>1</EtherNetIP_Master_GAT4>"
    "<EtherNetIP_Master_EN_GAT>0</EtherNetIP_Master_EN_GAT><EtherNetIP_Master_Port>44818</EtherNetIP_Master_Port>"
    "<PROFIBUS_ID_Device>10</PROFIBUS_ID_Device><PROFINET_NB_IN>244</PROFINET_NB_IN>"
    "<PROFINET_NB_OUT>244</PROFINET_NB_OUT></Par_Gen><!--SW_VERSION = 1.003-->";

// The name parts of the three groups in kOctets, in the same order: octet c (0 to 3) of row r is
// kOctets[4 * r + c], so row 1, octet 2 is the SM3 edit at index 6.
inline const char* const kRowNames[3] = {"IP", "SM", "GAT"};

// Kept in the order of ParGenFields::octets, because shownFields() pairs the two by index: a
// swapped name would put an octet's text in the wrong field.
inline const char* const kOctets[12] = {
    "E_EtherNetIP_Master_IP1",  "E_EtherNetIP_Master_IP2",  "E_EtherNetIP_Master_IP3",  "E_EtherNetIP_Master_IP4",
    "E_EtherNetIP_Master_SM1",  "E_EtherNetIP_Master_SM2",  "E_EtherNetIP_Master_SM3",  "E_EtherNetIP_Master_SM4",
    "E_EtherNetIP_Master_GAT1", "E_EtherNetIP_Master_GAT2", "E_EtherNetIP_Master_GAT3", "E_EtherNetIP_Master_GAT4"};

// A program folder with one open project and the built-in texts.
struct CommSettingsFixture : WindowFixture
{
    // The project must exist before attach() and parGen(), which take it from state.
    CommSettingsFixture() { createProject(); }
    // The dialog as the step opens it: over the project's settings, saving them on OK.
    void attach(CommSettingsDialog& dialog) { editProjectCommSettings(dialog, state.project, prompt); }
    QString parGen() const { return qs(state.project.paths.parGenFile()); }
    // Read from disk on every call, so the bytes before and after OK can be compared.
    QByteArray file() const { return test::readAll(parGen()); }
};

inline QString S(const char* text)
{
    return QString::fromUtf8(text);
}

inline QStringList L(std::initializer_list<const char*> texts)
{
    QStringList r;
    for (const char* t : texts)
        r << S(t);
    return r;
}

inline QLineEdit* edit(QWidget& w, const char* name)
{
    auto* e = w.findChild<QLineEdit*>(QLatin1String(name));
    // Ends the test program with the missing name, so callers can use the result without a null
    // check.
    if (!e)
        qFatal("no edit %s", name);
    return e;
}

inline void clickOk(QWidget& w)
{
    QTest::mouseClick(w.findChild<QToolButton*>(QStringLiteral("Btn_OK")), Qt::LeftButton);
}

// The fields as they stand.
inline qx::ParGenFields shownFields(QWidget& w)
{
    qx::ParGenFields f;
    for (size_t i = 0; i < f.octets.size(); ++i)
        f.octets[i] = edit(w, kOctets[i])->text().toStdString();
    f.gatewayEnabled = w.findChild<QCheckBox*>(QStringLiteral("CB_EtherNetIP_Master_GAT"))->isChecked();
    f.port = edit(w, "E_EtherNetIP_Master_Port")->text().toStdString();
    f.stationAddress = edit(w, "E_PROFIBUS_IDDevice")->text().toStdString();
    // The controls count from the device's side: In is what it gets from the master, Out what it
    // sends.
    f.fromMasterSize = edit(w, "E_PROFIBUS_NByte_In")->text().toStdString();
    f.toMasterSize = edit(w, "E_PROFIBUS_NByte_Out")->text().toStdString();
    return f;
}

inline QStringList octetTexts(QWidget& w)
{
    QStringList r;
    for (const char* n : kOctets)
        r << edit(w, n)->text();
    return r;
}

} // namespace qx::gui::test
