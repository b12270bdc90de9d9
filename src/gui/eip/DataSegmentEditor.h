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
class DataSegmentEditor : public Retranslating<QDialog>
{
    Q_OBJECT
public:
    DataSegmentEditor(const Texts& texts, Prompt& prompt, QWidget* parent = nullptr);
    ~DataSegmentEditor() override;

    void retranslate() override;

    // Shows the members of description; the changed copy on OK, nothing when the user cancelled.
    std::optional<qx::ConfigDescription> run(const qx::ConfigDescription& description);

protected:
    void showEvent(QShowEvent* event) override;

private slots:
    // OK: the values typed are checked; the first failure is shown and the window stays open.
    void acceptIfValid();

private:
    // Shows the first failure of the check; true when every value passed.
    bool valuesAreValid();
    void fitColumns();
    // Every showing starts from the description given to run, in the grid at its first value.
    void startShowing();

    const Texts& m_texts; // the texts and the number format
    Prompt& m_prompt;
    qx::ConfigDescription m_description; // the working copy the window shows and changes
    TitleBand* m_title;
    QTableView* m_grid;
    DataSegModel* m_model;
    FlatButton* m_ok;
    FlatButton* m_cancel;
};

} // namespace qx::gui
