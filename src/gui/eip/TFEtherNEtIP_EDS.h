#pragma once

#include "eip/EdsReader.h"
#include "gui/common/Translatable.h"

#include <QDialog>

#include <optional>
#include <string>

class QTableView;
class QTimer;

namespace qx::gui
{

class Prompt;
class TitleBand;
class FlatButton;
class EdsConnectionsModel;
struct Texts;

// The EDS connection chooser: lists the connections an adapter's EDS file offers and lets the
// user pick the one the connection rules editor imports.
class TFEtherNEtIP_EDS : public QDialog, public Translatable
{
    Q_OBJECT
public:
    TFEtherNEtIP_EDS(const Texts& texts, Prompt& prompt, QWidget* parent = nullptr);
    ~TFEtherNEtIP_EDS() override;

    void Set_Lang() override;

    // What the user chose on OK: the reading of the file and the connection of the selected row
    // (index into List_Conn, -1 when none was selected).
    struct Choice
    {
        qx::EdsReader eds;
        int connection = -1;
    };
    // Shows the connections of edsFile; the choice on OK, nothing when the user cancelled or the
    // file could not be read.
    std::optional<Choice> run(const std::string& edsFile);

    // The reading of the last showing: identity, List_Conn and the path buffer.
    const qx::EdsReader& eds() const { return m_eds; }
    // The connection of the selected row (index into List_Conn), -1 when none is selected.
    int selectedConnection() const;
    // A cell text of the grid as shown (row = connection index from 0).
    QString cellText(int row, int column) const;

    void ShowDatainGrid();
    void TCloseTimer();

protected:
    // A language switch (QEvent::LanguageChange): the window takes the texts of the new table.
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    void fitColumns();
    void FormShow();

    const Texts& m_state;     // the texts and the number format
    std::string EDS_FileName; // the file the showing reads
    Prompt& m_prompt;
    qx::EdsReader m_eds;
    TitleBand* m_title;
    QTableView* m_grid;
    EdsConnectionsModel* m_model;
    FlatButton* m_ok;
    FlatButton* m_cancel;
    QTimer* m_close;
};

} // namespace qx::gui
