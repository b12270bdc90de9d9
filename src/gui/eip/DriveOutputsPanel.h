#pragma once

#include "cip/Drive.h"
#include "cip/RowConnection.h"
#include "cip/Verify.h"
#include "map/IoMap.h"

#include <QPointer>
#include <QWidget>

#include <functional>
#include <memory>
#include <vector>

class QAbstractButton;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTimer;

namespace qx::gui
{

class FlatButton;
class LiveIo;
class Prompt;
struct Texts;

// What an I/O check from the windows drove and what came back, for the report of the session.
struct DriveRecord
{
    int row = 0;
    std::string address;
    std::vector<uint8_t> driven;   // the row's O->T data as last sent in Run
    std::vector<uint8_t> answered; // the row's T->O data as last received while driven
};

// Drive Outputs on the I/O map's Live view: the bytes of the area from the master typed in
// hexadecimal, one field per GSD module, and the switch that sends them to the adapters with Run.
// Driving is a deliberate act: it asks first (No is the default), shows "Outputs driven" in the
// warning colour while it lasts, and ends (Idle, then Forward_Close) on the switch again, Live
// off, the map closing, a lost connection or a minute without input. It runs in the map's live
// session, so the area to the master shows the adapters' answer as Live does.
class DriveOutputsPanel : public QWidget
{
    Q_OBJECT
public:
    // The map's live session, its Live switch and the rows the map shows (as OK would write them).
    DriveOutputsPanel(const Texts& texts, Prompt& prompt, LiveIo& live, QAbstractButton& liveSwitch,
                      std::function<std::vector<qx::cip::RowConnection>()> rows, QWidget* parent = nullptr);
    ~DriveOutputsPanel() override;

    void retranslate();
    // The map the fields follow (a module per field) and the live session's options.
    void setMap(const IoMap& map);
    void setOptions(const qx::cip::VerifyOptions& options) { m_options = options; }
    // The time without input after which driving stops (a minute; tests shorten it).
    void setIdleLimit(int ms);

    bool isDriving() const { return m_driving; }
    // While the live session is handed over to the drive (or back), its end is not Live's end.
    bool isSwitching() const { return m_switching; }
    // The area from the master as typed.
    const std::vector<uint8_t>& fromMaster() const { return m_fromMaster; }
    // What the last drive sent and what came back, row by row (empty before one ended).
    const std::vector<DriveRecord>& records() const { return m_records; }

    // The map is going: nothing is started again once the live session ends.
    void windowClosing();

signals:
    // A drive ended: Idle was sent and every connection closed.
    void driveEnded(const std::vector<qx::gui::DriveRecord>& records);

public slots:
    // Stops driving (Idle, then close); Live goes on listening when it is still on.
    void stopDriving();

private slots:
    void toggleDrive();
    void fieldEdited();
    void liveEnded();
    void liveLost(int row);
    void idleTooLong();

private:
    void startDrive();
    void startListening();
    void setDriving(bool on);
    void pushOutputs();
    void keepRecords();
    std::vector<qx::cip::DrivePlacement> placements() const;

    const Texts& m_texts;
    Prompt& m_prompt;
    LiveIo& m_live;
    QAbstractButton& m_liveSwitch;
    std::function<std::vector<qx::cip::RowConnection>()> m_rowsOf;
    IoMap m_map;
    qx::cip::VerifyOptions m_options;
    std::vector<qx::cip::RowConnection> m_rows;
    std::vector<uint8_t> m_fromMaster;
    std::shared_ptr<qx::cip::OutputDemand> m_demand;

    QLabel* m_heading = nullptr;
    QGridLayout* m_fieldsLayout = nullptr;
    std::vector<QLabel*> m_labels;
    std::vector<QLineEdit*> m_fields;
    std::vector<IoModule> m_modules;
    FlatButton* m_drive = nullptr;
    QLabel* m_band = nullptr;
    QLabel* m_state = nullptr;
    QTimer* m_idle = nullptr;

    bool m_driving = false;
    bool m_switching = false;
    // What follows the end of the current session: drive, or listen again.
    enum class Next { Nothing, Drive, Listen } m_next = Next::Nothing;
    TextId m_endText = TextId::DriveEnded;
    int m_lostRow = 0;
    std::vector<DriveRecord> m_records;
};

} // namespace qx::gui
