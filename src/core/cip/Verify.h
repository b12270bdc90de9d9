#pragma once

#include "cip/CipTypes.h"
#include "cip/RowConnection.h"
#include "eip/RulesFile.h"
#include "text/TextTable.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qx::cip
{

// What became of a row; the English words are text entries (verdictText).
enum class Verdict {
    Accepted,    // the device accepted the connection and the row's bytes fit
    Refused,     // the device refused the Forward_Open
    Unreachable, // no session with the device within the time-out
    DoesNotFit,  // accepted, but the row keeps or writes bytes the device does not have
};

// The row's electronic key against the identity the device reports.
enum class KeyResult { Match, Compatible, Mismatch, NotSent };

// Where the sizes of the Forward_Open came from.
enum class SizesFrom {
    Device,  // the assembly sizes the device reports (class 4, attribute 4)
    Refusal, // the size the device named when it refused a size
    Row,     // Start + Num of the row
};

// The names the JSON output uses: "accepted", "refused", "unreachable", "does_not_fit";
// "match", "compatible", "mismatch", "not_sent"; "device", "refusal", "row".
const char* verdictName(Verdict v);
const char* keyResultName(KeyResult k);
const char* sizesFromName(SizesFrom s);
// The words of the text table: "Accepted", "Refused", "Unreachable", "Does not fit".
const std::string& verdictText(Verdict v, const TextTable& texts);

// The key fields that can differ, as the JSON output names them: "vendor_id", "device_type",
// "product_code", "major_revision", "minor_revision".
enum class KeyField { VendorId, DeviceType, ProductCode, MajorRevision, MinorRevision };
const char* keyFieldName(KeyField f);

// The verdict of one row.
struct RowVerdict
{
    int row = 0;
    std::string address;
    Verdict verdict = Verdict::Unreachable;
    std::optional<DeviceIdentity> identity; // from Get_Attributes_All of the Identity object
    KeyResult key = KeyResult::NotSent;
    std::vector<KeyField> keyFields;        // the fields that differ (mismatch) or that the device exceeds (compatible)
    std::optional<uint8_t> generalStatus;   // of the Forward_Open; nothing where none was answered
    std::optional<uint16_t> extendedStatus; // nothing where the reply had none
    std::string message;                    // one line in the words of the text table
    uint16_t toSize = 0;                    // T->O data bytes the connection carries (without sequence count)
    uint16_t otSize = 0;                    // O->T data bytes (without sequence count and run/idle header)
    SizesFrom sizesFrom = SizesFrom::Row;
    bool fits = false;
    std::vector<uint8_t> data; // the T->O data last received (empty without listening)
    // What the row's test did, for the reader of the message: how long the unanswered step was
    // awaited, how many T->O packets arrived, whether O->T packets were held back.
    std::chrono::milliseconds waited{0};
    size_t packetsReceived = 0;
    bool outputsHeldBack = false; // the O->T format has data but no run/idle header: nothing was sent
};

inline constexpr std::chrono::milliseconds kListenUntilStopped = std::chrono::milliseconds::max();

struct VerifyOptions
{
    uint16_t port = kEncapsulationPort; // the devices' encapsulation port
    // Every single wait (connecting, each reply) ends after this long.
    std::chrono::milliseconds timeout{2000};
    // Keep each accepted connection open this long and receive its T->O data (0: close at once;
    // kListenUntilStopped: until the session is stopped, every accepted row of a device staying
    // open together once each has been opened in its turn).
    std::chrono::milliseconds listen{0};
    // At most this many devices are worked on side by side; the rows of one device take turns.
    size_t maxParallelDevices = 10;
    // Where the I/O socket listens (0: an ephemeral port, announced to the device in the
    // Forward_Open so that it sends there).
    uint16_t ioPort = 0;
};

// Called from a worker thread as each row starts and ends; and for each T->O packet while
// listening (row, the data after the sequence count and any run/idle header, the sequence count).
struct VerifyCallbacks
{
    std::function<void(int row)> rowStarted;
    // While listening: once the Forward_Open is accepted, before the data comes (the verdict as it
    // stands then).
    std::function<void(const RowVerdict&)> rowOpened;
    std::function<void(const RowVerdict&)> rowDone;
    std::function<void(int row, std::span<const uint8_t> data, uint16_t sequence)> ioData;
};

// Tries every given row against its device, side by side per device, and returns the verdicts in
// the order of rows. Every connection that is opened is closed again (Forward_Close) before its
// row's verdict is given. The texts give the messages. cancel, when set, ends every wait within 50
// ms; rows not tried then are unreachable with a cancelled message.
std::vector<RowVerdict> verifyRows(const std::vector<RowConnection>& rows, const VerifyOptions& options,
                                   const TextTable& texts, const VerifyCallbacks& callbacks = {},
                                   const std::atomic<bool>* cancel = nullptr);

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
    // Asks for the end without waiting for it (finished() and wait() tell when it has come).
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

// The message of a CIP status: general status text, and the extended status text of the
// Connection Manager table where there is one, prefixed "0x01/0x0109 " (general/extended in
// hexadecimal; "0x08 " without an extended status).
std::string statusMessage(uint8_t general, std::optional<uint16_t> extended, const TextTable& texts);
// The text of a general status, and of a Connection Manager extended status (the empty text for a
// code the tables lack).
const std::string& generalStatusText(uint8_t general, const TextTable& texts);
const std::string& extendedStatusText(uint16_t extended, const TextTable& texts);

} // namespace qx::cip
