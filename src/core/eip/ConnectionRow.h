#pragma once

#include "common/TextId.h"
#include "eip/ConnectionRule.h"

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx
{

struct RulesFileRow;

// An IPv4 address as four octets in the order written.
struct Ipv4Address
{
    std::array<uint8_t, 4> octets{};

    // The address as a number in host order (the first octet in the high byte).
    uint32_t value() const;
    // Dotted decimal without leading zeros ("127.0.0.9").
    std::string text() const;
    static Ipv4Address fromValue(uint32_t value);
    bool operator==(const Ipv4Address&) const = default;
};

// The readers of the cells of a rules row, one per kind of cell. Every user of a row (the rules
// file reader, the editor, the check, the image, the I/O map, the report and the network client)
// reads its cells through these, so that a text means the same value to all of them.

// An address: blanks around the text and around each of its four dot-separated parts are
// dropped; each part is decimal digits with an optional sign and lies in 0..255 ("+127.000.0.09"
// is 127.0.0.9). Nothing for any other text: no hexadecimal, no missing or extra parts, no
// trailing dot, no digits other than 0-9.
std::optional<Ipv4Address> readAddressCell(std::string_view text);

// An integer: the integer text rule (leading blanks, an optional sign, decimal digits, or
// hexadecimal digits after "$", "x" or "0x"; nothing after the digits), in low..high.
std::optional<int64_t> readIntegerCell(std::string_view text, int64_t low, int64_t high);

// A real-time header code: "Default" in any letter case with blanks around it stands for
// defaultCode; otherwise an integer 0..7.
std::optional<int> readHeaderCodeCell(std::string_view text, int defaultCode);

// A byte list: values separated by ",", each trimmed and read by the integer text rule, 0..255.
// A text that is blank gives no bytes; nothing when any piece is not a byte (an empty piece
// between two commas included).
std::optional<std::vector<uint8_t>> readByteListCell(std::string_view text);

// A yes/no cell (Enable, EnableElectronicKey, EnableDataSegment): "Y" in any letter case with
// blanks around it is yes; any other text is no. (ResetData, which only the image reads, keeps its
// untrimmed reading.)
bool readYesNoCell(std::string_view text);

// What the image has always taken for a text the readers refuse (a compile without the check):
// - an address: the text split at its first three dots without trimming, each part by the integer
//   text rule, 0 for a part that is not a number 0..255 (and for the parts a missing dot leaves
//   empty): "10.1.2" gives 10.1.0.2;
// - a byte list: the pieces that are bytes 0..255, the others skipped.
std::array<uint8_t, 4> lenientAddressBytes(std::string_view text);
std::vector<uint8_t> lenientByteList(std::string_view text);

// Why a cell of a row does not read: the entry of the check that refuses it and its arguments,
// the row (1-based) and the cell.
struct CellError
{
    TextId entry{};
    std::vector<std::string> args;
    int row = 0;
    RuleAttr attr = AttrEnable;
    bool operator==(const CellError&) const = default;
};

// One connection rule as its values: what every step of a project reads from a row. A cell that
// does not read carries its error in `errors` (in column order) and its field holds the value
// the image compiler takes for such a text, so that a compile without the check still builds the
// image the converter has always been given; every step that judges a row refuses it on an error.
struct ConnectionRow
{
    int row = 0; // 1-based: the rule's number in the table, the child's number in the file
    bool enabled = false;

    // The adapter's address; nothing when the cell is blank or missing or does not read.
    std::optional<Ipv4Address> address;
    bool addressBlank = false; // the cell is blank or missing: the row has no address
    // The four bytes the image holds for the address (the address when there is one).
    std::array<uint8_t, 4> imageAddress{};

    uint16_t startInput = 0;
    uint16_t numInput = 0;
    uint16_t startOutput = 0;
    uint16_t numOutput = 0;
    uint32_t pollTimeMs = 1000;
    uint16_t instanceTO = 1;
    uint16_t connectionPointTO = 100;
    uint16_t instanceOT = 1;
    uint16_t connectionPointOT = 101;
    int headerCodeTO = 0; // 0..7
    int headerCodeOT = 4; // 0..7

    // The key and the data segment as the image and the network send them: set when the cell's
    // Enable is yes and its text is not empty, holding the bytes.
    std::optional<std::vector<uint8_t>> electronicKey;
    std::optional<std::vector<uint8_t>> dataSegment;
    bool resetData = false;
    std::string mnemonic;

    std::vector<CellError> errors;

    bool readable() const { return errors.empty(); }
    const CellError* error(RuleAttr attr) const;
    const CellError* firstError() const { return errors.empty() ? nullptr : &errors.front(); }
    // The flags word of the image's entry: the two header codes and the reset bit.
    uint32_t imageFlags() const;
};

// A rule of the editor's table (row is its number, 1..10).
ConnectionRow readConnectionRow(const ConnectionRule& rule, int row);
// A child of the rules file (row is its 1-based number). A missing attribute reads as the
// editor's reader fills it in (so a missing number does not read), with the image compiler's
// value for it in the field: 255.255.255.255 for a missing address, poll time 1000, instances
// 1/100/1/101, the header codes' defaults.
ConnectionRow readConnectionRow(const RulesFileRow& row, int number);

std::vector<ConnectionRow> readConnectionRows(const RulesTable& table);
std::vector<ConnectionRow> readConnectionRows(const std::vector<RulesFileRow>& rows);

} // namespace qx
