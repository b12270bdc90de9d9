#pragma once

#include "comm/ParGenCheck.h"
#include "gui/common/Retranslating.h"

#include <QDialog>

#include <array>
#include <functional>
#include <optional>

class QCheckBox;
class QComboBox;
class QGridLayout;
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

// The communication settings: the PROFIBUS station address and data sizes, and the address, mask
// and gateway of the EtherNet/IP side. The caller gives the values to edit and a commit function;
// OK with values that pass the check hands them to it, and the dialog closes only when it succeeded.
class CommSettingsDialog : public Retranslating<QDialog>
{
    Q_OBJECT
public:
    // What OK hands back: the values of the settings file, as typed.
    using Result = ParGenValues;
    // Saves the values and tells the user why when it cannot (false: the dialog stays open with
    // the user's input).
    using Commit = std::function<bool(const Result&)>;

    CommSettingsDialog(const Texts& texts, Prompt& prompt, QWidget* parent = nullptr);
    void retranslate() override;

    // The values to edit: the fields take them at once.
    void setValues(const ParGenFields& values);
    void setCommit(Commit commit);
    // Shows the dialog until it is closed: the values committed by OK, nothing after Cancel.
    std::optional<Result> run();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;
    void changeEvent(QEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private slots:
    void acceptIfValid();

private:
    // The size it opens with; the width grows when the texts need more.
    static constexpr int kClientWidth = 460;
    static constexpr int kClientHeight = 700;

    void createControls();
    void prepareShowing();
    ParGenFields typedValues() const;
    bool valuesAreValid();
    QLineEdit* fieldEdit(ParGenField field) const;
    bool moveOnAtDot(QLineEdit* edit, const QString& typed);
    bool scrollGroupByWheel(QWheelEvent* event);
    void setTabOrderOfPanels();
    void fitLabelColumnAndWidth();

    const Texts& m_texts;
    Prompt& m_prompt;
    Commit m_commit;
    std::optional<Result> m_committed;

    TitleBand* m_title = nullptr;
    ButtonBand* m_buttons = nullptr;
    FlatButton* m_ok = nullptr;
    FlatButton* m_cancel = nullptr;
    CategoryPanelGroup* m_group = nullptr;
    CategoryPanel* m_profibus = nullptr;
    CategoryPanel* m_ethernet = nullptr;
    QGridLayout* m_profibusGrid = nullptr;
    QGridLayout* m_ethernetGrid = nullptr;

    QLabel* m_stationLabel = nullptr;
    QLineEdit* m_station = nullptr;
    QLabel* m_baudrateLabel = nullptr;
    QComboBox* m_baudrate = nullptr;
    QLabel* m_inputSizeLabel = nullptr;
    QLineEdit* m_inputSize = nullptr;
    QLabel* m_outputSizeLabel = nullptr;
    QLineEdit* m_outputSize = nullptr;

    QLabel* m_ipLabel = nullptr;
    QLabel* m_maskLabel = nullptr;
    QCheckBox* m_gateway = nullptr;
    QLabel* m_portLabel = nullptr;
    QLineEdit* m_port = nullptr;
    // IP1..IP4, SM1..SM4, GAT1..GAT4: the chain "." moves along.
    std::array<QLineEdit*, 12> m_octets = {};
    bool m_selectFirstField = false; // a showing has begun: the first field's text is to be selected
};

} // namespace qx::gui
