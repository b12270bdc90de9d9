#pragma once

// What a verify finds out about a row: the data of its verdict. The words for it are in
// CipTexts.h.

#include "cip/CipTypes.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qx::cip
{

// What became of a row; the English words are text entries (verdictText).
enum class Verdict {
    Accepted,    // the device accepted the connection, the row's bytes fit and T->O data arrived
    Refused,     // the device refused the Forward Open
    Unreachable, // no session with the device within the time-out
    DoesNotFit,  // accepted, but the row keeps or writes bytes the device does not have
    Silent,      // accepted, but no T->O packet arrived within four RPIs (at least 100 ms)
    NotTested,   // the project's check refuses the row: it was not tried
};

// The row's electronic key against the identity the device reports.
enum class KeyResult { Match, Compatible, Mismatch, NotSent };

// Where the sizes of the Forward_Open came from.
enum class SizesFrom {
    Device,  // the assembly sizes the device reports (class 4, attribute 4)
    Refusal, // the size the device named when it refused a size
    Row,     // Start + Num of the row
};

// The key fields that can differ, as the JSON output names them: "vendor_id", "device_type",
// "product_code", "major_revision", "minor_revision".
enum class KeyField { VendorId, DeviceType, ProductCode, MajorRevision, MinorRevision };

// The value to type where the device's answer or identity tells it: the rules file attribute and
// the text as the file holds it.
struct VerdictFix
{
    std::string attribute;
    std::string value;
    bool operator==(const VerdictFix&) const = default;
};

// What a connection kept open (listening) went through.
struct ListenStats
{
    size_t packets = 0;
    size_t lost = 0;     // times no T->O packet came within the connection's time-out
    size_t reopened = 0; // times a new Forward Open was accepted after a loss
    size_t packetsAfterReopen = 0;
    // The intervals between T->O packets, in ms (nothing before two packets).
    std::optional<double> rpiMinMs, rpiMeanMs, rpiMaxMs;
};

// The verdict of one row.
struct RowVerdict
{
    int row = 0;
    std::string address;
    Verdict verdict = Verdict::Unreachable;
    std::optional<DeviceIdentity> identity; // from Get Attributes All of the Identity object
    KeyResult key = KeyResult::NotSent;
    std::vector<KeyField> keyFields;        // the fields that differ (mismatch) or that the device exceeds (compatible)
    std::optional<uint8_t> generalStatus;   // of the Forward Open; nothing where none was answered
    std::optional<uint16_t> extendedStatus; // nothing where the reply had none
    std::string message;                    // one line in the words of the text table
    uint16_t toSize = 0;                    // T->O data bytes the connection carries (without sequence count)
    uint16_t otSize = 0;                    // O->T data bytes (without sequence count and run/idle header)
    SizesFrom sizesFrom = SizesFrom::Row;
    bool fits = false;
    std::vector<uint8_t> data; // the T->O data last received
    // What the row's test did, for the reader of the message: how long the unanswered step was
    // awaited, how many T->O packets arrived, whether O->T packets were held back.
    std::chrono::milliseconds waited{0};
    size_t packetsReceived = 0;
    bool outputsHeldBack = false; // the O->T format has data but no run/idle header: nothing was sent
    uint32_t rpiMs = 0;           // the RPI the Forward Open asked for
    // The earlier rows of the project that hold the same connection of the same device.
    std::vector<int> conflictsWith;
    std::optional<VerdictFix> fix;
    std::optional<ListenStats> listen; // set where the connection was kept open to listen
    // Driving only: O->T packets sent in Run, and whether the connection was lost while driven.
    size_t runPackets = 0;
    bool lostWhileDriven = false;
};

} // namespace qx::cip
