#pragma once

#include "cip/Verdict.h"
#include "gui/eip/NetworkAccess.h"
#include "project/Project.h"

#include <QObject>

#include <vector>

class QCheckBox;
class QDateTime;
class QWidget;

namespace qx::gui
{

class BackgroundVerify;
class DriveOutputsPanel;
class FlatButton;
class LiveIo;
class Prompt;
struct Texts;

// The commissioning report of the project as saved, from the I/O map. With the tick "with the
// network test" every enabled row is tried first, in the background (the button stops it), and
// the report gets the section "Tested on the network", with what Drive Outputs drove in this map
// and what came back. Without the tick the report is the one qx40917-report writes.
class ProjectReport : public QObject
{
    Q_OBJECT
public:
    ProjectReport(const Texts& texts, Prompt& prompt, const qx::ProjectPaths& paths, const LiveIo& live,
                  const DriveOutputsPanel& drive, FlatButton& button, QCheckBox& tick, QWidget* window);
    ~ProjectReport() override;

    void retranslate();
    void setNetworkAccess(const NetworkAccess& network) { m_network = network; }
    bool isTesting() const;
    // Stops a test and waits for its connections to close (the window is going).
    void stopAndWait();

private slots:
    void clicked();

private:
    // With verdicts, the section of the network test, tested at testedAt.
    void write(const qx::Project& project, const QString& path, const std::vector<qx::cip::RowVerdict>* verdicts,
               const QDateTime& testedAt);

    const Texts& m_texts;
    Prompt& m_prompt;
    qx::ProjectPaths m_paths;
    const LiveIo& m_live;
    const DriveOutputsPanel& m_drive;
    FlatButton& m_button;
    QCheckBox& m_tick;
    QWidget* m_window;
    NetworkAccess m_network;
    BackgroundVerify* m_verify = nullptr;
    bool m_stopped = false;
};

} // namespace qx::gui
