#pragma once

#include "cip/CipTypes.h"
#include "eip/ConnectionRow.h"
#include "eip/RulesFile.h"
#include "text/TextId.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qx::cip
{

// The real-time format of one direction, from a row's header code (the bits of an EDS
// connection's parameters: 0 modeless, 1 zero-length data, 2 heartbeat, 4 the 32-bit run/idle
// header; other codes are read by their header bit).
enum class RealTimeFormat { Modeless, ZeroLength, Heartbeat, RunIdleHeader };

RealTimeFormat realTimeFormat(int headerCode);
// The bytes a format adds in front of the data (4 for the run/idle header).
inline uint16_t headerBytes(RealTimeFormat f)
{
    return f == RealTimeFormat::RunIdleHeader ? 4 : 0;
}
// A class 1 packet's data starts with a 2-byte sequence count.
inline constexpr uint16_t kSequenceCountBytes = 2;

// One connection as a row of the rules file describes it, read through the typed row every step
// shares (the converter opens the same connection from the same row).
struct RowConnection
{
    int row = 0;                  // the row's 1-based number in the file
    std::string address;          // the row's IP_Address text, trimmed
    std::optional<uint32_t> ipv4; // nothing when the text is no IPv4 address

    uint16_t startInput = 0, numInput = 0, startOutput = 0, numOutput = 0;
    uint32_t rpiMs = 1000;
    uint16_t instanceTO = 1, connectionPointTO = 100, instanceOT = 1, connectionPointOT = 101;
    int headerCodeTO = 0, headerCodeOT = 4;
    RealTimeFormat formatTO = RealTimeFormat::Modeless;
    RealTimeFormat formatOT = RealTimeFormat::RunIdleHeader;

    std::optional<std::vector<uint8_t>> electronicKey; // the 8 bytes, when EnableElectronicKey is "Y"
    std::optional<std::vector<uint8_t>> dataSegment;   // when EnableDataSegment is "Y"

    // The first cell of the row the project's check refuses (its entry): such a row is not tried.
    std::optional<TextId> checkFault;

    // The bytes the row keeps and writes: Start + Num of each direction.
    uint32_t rowInputEnd() const { return uint32_t(startInput) + numInput; }
    uint32_t rowOutputEnd() const { return uint32_t(startOutput) + numOutput; }
};

// The enabled rows of a rules file (with their 1-based numbers), or only row `only` when given
// (also when that row is not enabled: the user asked for it). Each carries the first fault the
// project's check finds in it.
std::vector<RowConnection> rowConnections(const std::vector<RulesFileRow>& rows, std::optional<int> only = {});
RowConnection rowConnection(const RulesFileRow& row, int number);
// The connection of a typed row (its values; its errors are the caller's to judge).
RowConnection rowConnection(const ConnectionRow& row);
// The same from the editor's table (rows 1 to 10 as they stand, saved or not).
std::vector<RowConnection> rowConnections(const RulesTable& table, std::optional<int> only = {});

// The key the row's 8 bytes stand for, or nothing without a key of 8 bytes.
std::optional<ElectronicKey> decodeKeyBytes(const std::vector<uint8_t>& bytes);

// The connection path of the Forward_Open: the electronic key segment (when the row sends one),
// the Assembly class, the configuration instance (Instance_O_T), the O->T connection point, the
// T->O instance when it differs from Instance_O_T, the T->O connection point, and the simple data
// segment (when the row sends one; padded to whole words). Always an even number of bytes.
std::vector<uint8_t> connectionPath(const RowConnection& c);

// The sizes a Forward_Open asks for: data bytes plus the 2-byte sequence count, plus the 4-byte
// run/idle header where the format has one.
uint16_t wireSizeTO(const RowConnection& c, uint16_t dataBytes);
uint16_t wireSizeOT(const RowConnection& c, uint16_t dataBytes);
// The data bytes of a wire size (0 when the wire size is smaller than its overhead).
uint16_t dataSizeTO(const RowConnection& c, uint16_t wireBytes);
uint16_t dataSizeOT(const RowConnection& c, uint16_t wireBytes);

} // namespace qx::cip
