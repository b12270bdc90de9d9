#pragma once

// The drive use case (`qx40917 drive --run` and Drive Outputs of the I/O map): the PC stands in
// for the converter's Ethernet side. Every given row's connection is opened as verify opens it,
// each row's slice of the PROFIBUS area from the master is sent as its O->T data with the
// run/idle header in Run, and the adapters' T->O data is placed into the area to the master as
// the converter would place it. At every end (the time is up, a stop, a cancel, a lost
// connection, an error) the driven connections say Idle with zero data, then are closed.

#include "cip/OutputDemand.h"
#include "cip/RowConnection.h"
#include "cip/Verdict.h"
#include "cip/Verify.h"
#include "project/DrivePlacement.h"
#include "text/TextTable.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace qx::cip
{

using qx::DrivePlacement;

struct DrivePlan
{
    std::vector<RowConnection> rows;
    std::vector<DrivePlacement> placements;
    size_t fromMasterSize = 0; // PROFINET_NB_IN: what the master sends
    size_t toMasterSize = 0;   // PROFINET_NB_OUT: what the master reads
};

// The O->T data of one row for the area from the master: zeros up to its Start_Output, then its
// slice of the area.
std::vector<uint8_t> rowOutputs(const DrivePlacement& placement, const std::vector<uint8_t>& fromMaster);
// Places a row's T->O data into the area to the master.
void placeRowInputs(const DrivePlacement& placement, std::span<const uint8_t> data, std::vector<uint8_t>& toMaster);

enum class DriveVerdict {
    Driven,    // accepted, Run sent and T->O data received until the end
    NotDriven, // not accepted, silent, or a format that cannot say Idle: the verdict tells
    Lost,      // the connection was lost while driven
};
// "driven", "not_driven", "lost".
const char* driveVerdictName(DriveVerdict v);

struct RowDrive
{
    RowVerdict verify; // the row's verdict as verify gives it (the opening, the data)
    DriveVerdict verdict = DriveVerdict::NotDriven;
    std::string message; // in the words of the text table
};

// What the rows' verify verdicts make of the drive.
std::vector<RowDrive> driveResults(const std::vector<RowConnection>& rows, const std::vector<RowVerdict>& verdicts,
                                   const TextTable& texts);

struct DriveCallbacks
{
    // A row's connection is open (its verdict as it stands then), from a worker thread.
    std::function<void(const RowVerdict&)> rowOpened;
    // A T->O packet came and was placed into the area to the master, from a worker thread.
    std::function<void(int row)> ioData;
    // A connection was lost: the drive ends, from a worker thread.
    std::function<void(int row)> lost;
    // Once, with every connection closed.
    std::function<void(const std::vector<RowDrive>&)> ended;
};

// A drive on threads of its own: from the start until the options' listen time has passed (or
// until stopped, with kListenUntilStopped), a stop, the loss of a connection.
class DriveSession
{
public:
    DriveSession(DrivePlan plan, std::vector<uint8_t> fromMaster, VerifyOptions options, const TextTable& texts,
                 DriveCallbacks callbacks);
    ~DriveSession();
    DriveSession(const DriveSession&) = delete;
    DriveSession& operator=(const DriveSession&) = delete;

    // The area from the master (cut or padded with zeros to its size); the rows' O->T data follows
    // from the next packet on.
    void setFromMaster(std::vector<uint8_t> bytes);
    std::vector<uint8_t> fromMaster() const;
    // The area to the master as the adapters' last T->O data fill it (zeros elsewhere).
    std::vector<uint8_t> toMaster() const;
    // T->O packets so far, per row of the plan.
    std::vector<size_t> packets() const;

    // Idle, then Forward_Close, and returns once every connection is closed (from a callback it
    // only asks, as requestStop does).
    void stop();
    void requestStop();
    bool finished() const;
    bool wait(std::chrono::milliseconds timeout);
    // Once finished; before that, empty.
    std::vector<RowDrive> results() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
    std::unique_ptr<VerifySession> m_session;
};

} // namespace qx::cip
