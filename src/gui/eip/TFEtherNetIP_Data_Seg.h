#pragma once

#include "eip/ConnectionRule.h"
#include "gui/common/Retranslating.h"

#include <QDialog>

#include <optional>

class QTableView;

namespace qx::gui
{

class Prompt;
class TitleBand;
class FlatButton;
class DataSegModel;
struct Texts;

// The data segment editor: the members of a rule's configuration description, one per row,
// whose values are typed or picked and checked against their limits on OK.
class TFEtherNetIP_Data_Seg : public Retranslating<QDialog>
{
    Q_OBJECT
public:
    TFEtherNetIP_Data_Seg(const Texts& texts, Prompt& prompt, QWidget* parent = nullptr);
    ~TFEtherNetIP_Data_Seg() override;

    void Set_Lang() override;

    // CopyTargetConf: TC becomes an independent copy of d (members, enumerations, Empty).
    void CopyTargetConf(const qx::ConfigDescription& d);
    // The working copy the window shows and changes.
    qx::ConfigDescription& TC() { return m_tc; }
    // Discards the working copy once the window has closed.
    void discard();
    // Shows the members of d; the changed copy on OK, nothing when the user cancelled.
    std::optional<qx::ConfigDescription> run(const qx::ConfigDescription& d);

    void Btn_OKClick();
    // checkDataSegValues through the core: the first failure is shown, true when all passed.
    bool checkDataSegValues();

    DataSegModel* model() const { return m_model; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void fitColumns();
    void Init_Table();
    void FormShow();

    const Texts& m_state; // the texts and the number format
    Prompt& m_prompt;
    qx::ConfigDescription m_tc;
    TitleBand* m_title;
    QTableView* m_grid;
    DataSegModel* m_model;
    FlatButton* m_ok;
    FlatButton* m_cancel;
};

} // namespace qx::gui
