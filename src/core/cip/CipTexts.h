#pragma once

// The words of the network client: the names the JSON output uses, and every message of a
// verdict built from its entries of the text table. The use cases find the facts; this unit alone
// words them.

#include "cip/RowConnection.h"
#include "cip/Verdict.h"
#include "text/TextTable.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qx::cip
{

// The names the JSON output uses: "accepted", "refused", "unreachable", "does_not_fit", "silent",
// "not_tested"; "match", "compatible", "mismatch", "not_sent"; "device", "refusal", "row".
const char* verdictName(Verdict v);
const char* keyResultName(KeyResult k);
const char* sizesFromName(SizesFrom s);
const char* keyFieldName(KeyField f);
// The words of the text table: "Accepted", "Refused", "Unreachable", "Does not fit", ...
const std::string& verdictText(Verdict v, const TextTable& texts);
const std::string& keyFieldText(KeyField f, const TextTable& texts);

// The message of a CIP status: general status text, and the extended status text of the
// Connection Manager table where there is one, prefixed "0x01/0x0109 " (general/extended in
// hexadecimal; "0x08 " without an extended status).
std::string statusMessage(uint8_t general, std::optional<uint16_t> extended, const TextTable& texts);
// The text of a general status, and of a Connection Manager extended status (the empty text for a
// code the tables lack).
const std::string& generalStatusText(uint8_t general, const TextTable& texts);
const std::string& extendedStatusText(uint16_t extended, const TextTable& texts);
// The meaning of an encapsulation status (0x0001 invalid command, 0x0064 invalid session, ...).
const std::string& encapsulationStatusText(uint32_t status, const TextTable& texts);

// Why a device could not be asked.
enum class NetFailure {
    NoAnswer,         // nothing within the time-out
    PortClosed,       // the device refuses TCP connections on the port
    NoRoute,          // the network is unreachable from here
    Closed,           // the device closed the session
    Unreadable,       // a reply that cannot be read
    SessionRefused,   // RegisterSession answered with an encapsulation status
    RequestRejected,  // a request answered with an encapsulation status
    Cancelled,        // cancelled before the row was tried
    CancelledWaiting, // cancelled while a step waited
    RunLimit,         // the run's time limit passed before the row's turn
    NoSocket,         // no UDP socket for the I/O data
};

struct NetFailureFacts
{
    NetFailure failure = NetFailure::NoAnswer;
    std::string address;
    uint16_t port = 0;
    std::chrono::milliseconds waited{0};
    uint32_t encapsulationStatus = 0;
};
std::string netFailureMessage(const NetFailureFacts& f, const TextTable& texts);

// The words that join the parts of a message.
void appendPart(std::string& message, const std::string& part);

// The message parts of an accepted connection (sizes, the fault first where the row's bytes do
// not fit, the key, the RPI, the packets): the verdict's fields say what to word.
std::string acceptedMessage(const RowVerdict& v, const RowConnection& c, bool identityKnown, const TextTable& texts);
// The parts of a refusal: the status, the key fields, the hint of what to change in the row.
std::string refusalMessage(const RowVerdict& v, const RowConnection& c, const CipStatus& status,
                           const std::optional<DeviceIdentity>& identity, uint16_t toWire, const TextTable& texts);
// "row N of this project holds this connection" for the rows given.
std::string conflictMessage(const std::vector<int>& rows, const TextTable& texts);
// The check's own message for a row it refuses.
std::string notTestedMessage(const RowConnection& c, const TextTable& texts);
// The device names an assembly size no connection can carry.
std::string sizeTooLargeMessage(uint16_t instance, uint32_t deviceBytes, uint32_t most, const TextTable& texts);
std::string forwardOpenNoReplyMessage(std::chrono::milliseconds waited, const TextTable& texts);
std::string replyNotOursMessage(const std::string& address, const TextTable& texts);
std::string pathTooLongMessage(size_t bytes, const TextTable& texts);
std::string noSuchAssemblyMessage(uint16_t instance, const TextTable& texts);
std::string noIpv4Message(const std::string& address, const TextTable& texts);
// The Forward_Close after the row went unanswered; outputs held back for a format without header.
std::string closeUnansweredMessage(const TextTable& texts);
std::string outputsHeldBackMessage(const TextTable& texts);
std::string silentMessage(std::chrono::milliseconds waited, const TextTable& texts);
std::string listenMessage(const RowVerdict& v, std::chrono::milliseconds listened, const TextTable& texts);

// The key bytes of an identity as the rules file holds them ("0x23, 0x01, ..."), with the
// compatibility bit given.
std::string keyBytesText(const DeviceIdentity& id, bool compatibility);

} // namespace qx::cip
