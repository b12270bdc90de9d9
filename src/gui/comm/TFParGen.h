#pragma once

#include "comm/ParGenCheck.h"
#include "gui/common/Retranslating.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QWheelEvent;

namespace qx::gui
{

class Prompt;
class TitleBand;
class ButtonBand;
class FlatButton;
class CategoryPanel;
class CategoryPanelGroup;
struct Texts;
struct OpenProject;

// The communication settings of the project's ParGen.xml: the PROFIBUS station address and data
// sizes, and the address, mask and gateway of the EtherNet/IP side. Every showing starts from the
// file (or the defaults); only OK with values that pass the check writes it back.
class TFParGen : public Retranslating<QDialog>
{
    Q_OBJECT
public:
    static constexpr int kClientWidth = 460;
    static constexpr int kClientHeight = 700;

    TFParGen(const Texts& texts, const OpenProject& project, Prompt& prompt, QWidget* parent = nullptr);
    void retranslate() override;

    // The fields' texts as they stand, and setting them all.
    ParGenFields fields() const;
    void setFields(const ParGenFields& fields);

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void FormCreate();
    void FormShow();
    void Btn_OKClick();
    bool Controllo_Dati();
    QLineEdit* fieldEdit(ParGenField field) const;
    bool KeyPress(QLineEdit* edit, const QString& typed);
    bool FormMouseWheel(QWheelEvent* event);
    void Order_TAB_Panels();
    void Move_GroupBoxs();
    void RePosition_Objects_40917();
    void RePosition_Object_PROFIBUS();
    void RePosition_Object_EtherNetIP_Master();
    void layoutBands();

    const Texts& m_texts;
    const OpenProject& m_project;
    Prompt& m_prompt;

    TitleBand* m_title = nullptr;
    ButtonBand* m_buttons = nullptr;
    FlatButton* m_ok = nullptr;
    FlatButton* m_cancel = nullptr;
    CategoryPanelGroup* m_group = nullptr;
    CategoryPanel* m_profibus = nullptr;
    CategoryPanel* m_ethernet = nullptr;

    QLabel* m_idDeviceLabel = nullptr;
    QLineEdit* m_idDevice = nullptr;
    QLabel* m_baudrateLabel = nullptr;
    QComboBox* m_baudrate = nullptr;
    QLabel* m_nByteInLabel = nullptr;
    QLineEdit* m_nByteIn = nullptr;
    QLabel* m_nByteOutLabel = nullptr;
    QLineEdit* m_nByteOut = nullptr;

    QLabel* m_ipLabel = nullptr;
    QLabel* m_smLabel = nullptr;
    QCheckBox* m_gateway = nullptr;
    QLabel* m_portLabel = nullptr;
    QLineEdit* m_port = nullptr;
    // IP1..IP4, SM1..SM4, GAT1..GAT4: the chain "." moves along.
    std::array<QLineEdit*, 12> m_octets = {};
    bool m_selectFirstField = false; // a showing has begun: the first field's text is to be selected
};

} // namespace qx::gui
