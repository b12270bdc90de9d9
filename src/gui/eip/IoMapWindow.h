#pragma once

#include "comm/ParGen.h"
#include "eip/ConnectionRule.h"
#include "gui/common/Retranslating.h"
#include "gui/eip/NetworkAccess.h"
#include "map/IoMap.h"
#include "project/Project.h"

#include <QDialog>

#include <optional>

class QAbstractItemModel;
class QCheckBox;
class QLabel;
class QListWidget;

namespace qx::gui
{

class ButtonBand;
class DriveOutputsPanel;
class ProjectReport;
class FlatButton;
class IoAreaBar;
class LiveIo;
class Prompt;
class TitleBand;
struct Texts;

// The I/O map: the two PROFIBUS data areas as byte bars, which connection's bytes lie where,
// the GSD modules over them, the free bytes and what is past an area's end, with the findings
// below. It follows the rules editor's grid while it is being edited, and exports the map as
// the table for the PLC program.
class IoMapWindow : public Retranslating<QDialog>
{
    Q_OBJECT
public:
    // project: the PROFIBUS sizes and modules as the editor got them, and the folder an export
    // starts in; rules: the editor's table, read again whenever model reports a change.
    IoMapWindow(const Texts& texts, const qx::Project& project, Prompt& prompt, const QAbstractItemModel* model,
                const RulesTable& rules, QWidget* parent = nullptr);

    // Opens the map of an editor (once: a second call brings the open one to the front). The map
    // closes with the editor.
    static IoMapWindow* showFor(QDialog* editor, const Texts& texts, const qx::Project& project, Prompt& prompt,
                                const QAbstractItemModel* model, const RulesTable& rules);
    // The button that opens it, next in an editor's button band.
    static FlatButton* addOpenButton(ButtonBand* band);

    void retranslate() override;

    // How the Live view reaches the adapters.
    void setNetworkAccess(const NetworkAccess& network);
    // Closing switches Live off and waits until every connection is closed.
    void done(int result) override;

private slots:
    // The map of the rules as they stand now (after every change of the editor's grid).
    void refresh();
    // Writes the map as a CSV or JSON file the user names.
    void exportMap();
    // Live: each enabled row's connection opened in listen mode, the bytes the adapters send in
    // the bars and the hover texts; off, every connection is closed.
    void setLive(bool on);

private:
    IoAreaBar* bar(IoDirection direction) const;
    // The words of a byte's tooltip.
    QString describeByte(const IoArea& area, int64_t byte) const;
    // The words of the live rows, one line each.
    QString liveStatus() const;
    QString areaHeading(const IoArea& area) const;
    void updateLive();
    // The live line of a byte of a connection (empty when the map is not live).
    QString liveLine(const IoConnection& c, int64_t byte) const;

    const Texts& m_texts;
    const qx::Project& m_project;
    Prompt& m_prompt;
    const RulesTable& m_rules;
    IoMap m_map;

    TitleBand* m_title = nullptr;
    QLabel* m_toMasterHeading = nullptr;
    QLabel* m_fromMasterHeading = nullptr;
    IoAreaBar* m_toMasterBar = nullptr;
    IoAreaBar* m_fromMasterBar = nullptr;
    QLabel* m_byteInfo = nullptr;
    // The bar whose chosen byte m_byteInfo describes.
    IoAreaBar* m_infoBar = nullptr;
    QLabel* m_findingsHeading = nullptr;
    QListWidget* m_findings = nullptr;
    FlatButton* m_export = nullptr;
    FlatButton* m_close = nullptr;

    NetworkAccess m_network;
    FlatButton* m_live = nullptr;
    QLabel* m_liveStatus = nullptr;
    LiveIo* m_liveIo = nullptr;
    DriveOutputsPanel* m_drive = nullptr;
    FlatButton* m_reportButton = nullptr;
    QCheckBox* m_reportTick = nullptr;
    ProjectReport* m_report = nullptr;
};

} // namespace qx::gui
