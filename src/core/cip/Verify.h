#pragma once

// The verify use case (the command, Test Connections and the live session): the rows tried as the
// converter runs them. Every row of one device is opened together over one session and kept open
// until all of that device's rows are tried (and, when asked, listened to); then all are closed.

#include "cip/Cancel.h"
#include "cip/CipTexts.h"
#include "cip/CipTypes.h"
#include "cip/RowConnection.h"
#include "cip/Verdict.h"
#include "eip/RulesFile.h"
#include "text/TextTable.h"

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qx::cip
{

inline constexpr std::chrono::milliseconds kListenUntilStopped = std::chrono::milliseconds::max();

// After a Forward_Open is accepted, the first T->O packet is awaited this many RPIs, and at least
// kFirstDataLeast.
inline constexpr int kFirstDataRpis = 4;
inline constexpr std::chrono::milliseconds kFirstDataLeast{100};

struct VerifyOptions
{
    uint16_t port = kEncapsulationPort; // the devices' encapsulation port
    // Every single wait (connecting, each reply) ends after this long.
    std::chrono::milliseconds timeout{2000};
    // Keep the accepted connections open this long and receive their T->O data (0: close once the
    // first data came or its wait ended; kListenUntilStopped: until the session is stopped). A
    // connection lost meanwhile is opened again, as a scanner does.
    std::chrono::milliseconds listen{0};
    // At most this many devices are worked on side by side.
    size_t maxParallelDevices = 10;
    // Where the I/O socket listens (0: an ephemeral port, announced to the device in the
    // Forward_Open so that it sends there).
    uint16_t ioPort = 0;
    // The deadlines: all steps of one row (its sizes, its Forward_Opens, its first data) end within
    // rowSteps waits of `timeout` from the row's start; the whole run (listening aside) ends
    // within runLimit (0: 30 s). A row whose turn comes after the run's limit is not tried.
    int rowSteps = 4;
    std::chrono::milliseconds runLimit{0};
    // A lost connection is opened again this often while listening.
    std::chrono::milliseconds reopenInterval{1000};
    // Where EDS files are looked for (empty: none): the EDS of a device names its connection
    // points, the fix of a row whose connection point the device refuses.
    std::filesystem::path edsFolder;
};

// Called from a worker thread as each row starts and ends; and for each T->O packet while a
// connection is open (row, the data after the sequence count and any run/idle header, the
// sequence count).
struct VerifyCallbacks
{
    std::function<void(int row)> rowStarted;
    // While listening: once the Forward_Open is accepted, before the data comes (the verdict as it
    // stands then).
    std::function<void(const RowVerdict&)> rowOpened;
    std::function<void(const RowVerdict&)> rowDone;
    std::function<void(int row, std::span<const uint8_t> data, uint16_t sequence)> ioData;
    // While listening: the connection of the row was lost (no T->O data within its time-out; it
    // is being reopened) or is open again.
    std::function<void(int row, bool lost)> linkChanged;
    // Once, at the very end, with every connection closed: the verdicts in the order of the rows.
    std::function<void(const std::vector<RowVerdict>&)> ended;
};

// Tries every given row against its device, side by side per device, and returns the verdicts in
// the order of rows. Every connection that is opened is closed again (Forward_Close) before its
// row's verdict is given. The texts give the messages. A cancel ends every wait at once; the
// closing steps still run, each wait capped at 2 s; rows not tried then are unreachable with a
// cancelled message.
std::vector<RowVerdict> verifyRows(const std::vector<RowConnection>& rows, const VerifyOptions& options,
                                   const TextTable& texts, const VerifyCallbacks& callbacks = {},
                                   CancelToken* cancel = nullptr);

// The same in the background: the verify of the rows runs on threads of its own until every row
// is done (listen time included) or stop() is called, which ends it early and waits for every
// connection to be closed. The destructor stops.
class VerifySession
{
public:
    // The texts are copied; the callbacks are called from the session's threads.
    VerifySession(std::vector<RowConnection> rows, VerifyOptions options, const TextTable& texts,
                  VerifyCallbacks callbacks);
    ~VerifySession();
    VerifySession(const VerifySession&) = delete;
    VerifySession& operator=(const VerifySession&) = delete;

    // Ends the waits and closes what is open; returns once everything is closed. From one of
    // the session's callbacks it only asks for the end (as requestStop does).
    void stop();
    // Asks for the end without waiting for it (the ended callback, finished() and wait() tell
    // when it has come).
    void requestStop();
    bool finished() const;
    // Waits for the end (at most timeout; false when it has not ended).
    bool wait(std::chrono::milliseconds timeout);
    // The verdicts, once finished; before that, empty.
    std::vector<RowVerdict> results() const;

private:
    struct State;
    std::shared_ptr<State> m_state;
};

} // namespace qx::cip
