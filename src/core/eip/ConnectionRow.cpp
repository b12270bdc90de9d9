/*
 * Turns the texts of connection rules into typed values, noting an error for each cell that does
 * not read instead of giving up on the row. Both forms of readConnectionRow collect pointers to
 * the cell texts and hand them to readCells, which fills the row. There the strict readers decide
 * whether a cell is good. When one refuses a text, a lenient reading or a default still gives the
 * field a value, so a row with errors is filled in too and callers have to look at its errors
 * before relying on it.
 */
#include "eip/ConnectionRow.h"

#include "common/IntText.h"
#include "common/Strings.h"
#include "eip/RulesFile.h"

#include <algorithm>

namespace qx
{

uint32_t Ipv4Address::value() const
{
    return (uint32_t(octets[0]) << 24) | (uint32_t(octets[1]) << 16) | (uint32_t(octets[2]) << 8) | octets[3];
}

std::string Ipv4Address::text() const
{
    return std::to_string(octets[0]) + "." + std::to_string(octets[1]) + "." + std::to_string(octets[2]) + "." +
           std::to_string(octets[3]);
}

Ipv4Address Ipv4Address::fromValue(uint32_t value)
{
    // Each cast keeps only the low 8 bits of the shifted value, so no masks are needed; 0x7F000009
    // gives back 127, 0, 0, 9.
    return Ipv4Address{{static_cast<uint8_t>(value >> 24), static_cast<uint8_t>(value >> 16),
                        static_cast<uint8_t>(value >> 8), static_cast<uint8_t>(value)}};
}

namespace
{

// One part of an address: decimal digits with an optional sign, 0..255.
std::optional<uint8_t> addressPart(std::string_view part)
{
    size_t i = 0;
    bool negative = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) {
        negative = part[i] == '-';
        ++i;
    }
    // Refuses an empty part and one that is only a sign.
    if (i >= part.size())
        return std::nullopt;
    int value = 0;
    for (; i < part.size(); ++i) {
        if (part[i] < '0' || part[i] > '9')
            return std::nullopt;
        value = value * 10 + (part[i] - '0');
        // Tested at every digit, so value is at most 2559 here (255 * 10 + 9) and a long run of
        // digits cannot overflow. Leading zeros are accepted in any number.
        if (value > 255)
            return std::nullopt;
    }
    // "-0" still reads as 0; any other negative part is refused.
    if (negative && value != 0)
        return std::nullopt;
    return static_cast<uint8_t>(value);
}

} // namespace

std::array<uint8_t, 4> lenientAddressBytes(std::string_view text)
{
    std::array<uint8_t, 4> bytes{};
    std::string_view rest = text;
    for (size_t k = 0; k < 4; ++k) {
        std::string_view part = rest;
        if (k < 3) {
            const size_t dot = rest.find('.');
            if (dot == std::string_view::npos) {
                // With no dot left, this part is empty and rest stays whole for the last round.
                // For "10.1.2" the third part is therefore 0 and the "2" becomes the fourth byte.
                part = {};
            } else {
                part = rest.substr(0, dot);
                rest.remove_prefix(dot + 1);
            }
        }
        const auto v = intText(part);
        bytes[k] = v && *v >= 0 && *v <= 255 ? static_cast<uint8_t>(*v) : 0;
    }
    return bytes;
}

// Dropping a piece moves the later ones up: "1,300,2" gives the two bytes 1 and 2.
std::vector<uint8_t> lenientByteList(std::string_view text)
{
    std::vector<uint8_t> out;
    forEachListPiece(text, [&](std::string_view piece) {
        const auto v = intText(piece);
        if (v && *v >= 0 && *v <= 255)
            out.push_back(static_cast<uint8_t>(*v));
        return true;
    });
    return out;
}

namespace
{

// The cells of a row: the text, or nothing for an attribute the file does not have.
using RowCells = std::array<const std::string*, RuleAttrCount>;

// How one numeric column is read and where its value goes. Each entry sets exactly one of the two
// member pointers; readCells tests wideField first and otherwise uses field without a check.
struct NumberCell
{
    RuleAttr attr;
    int64_t low;
    int64_t high;
    int32_t imageDefault; // what the image takes for a missing cell or one that is not a number
    TextId entry;
    uint16_t ConnectionRow::*field = nullptr;     // the 16-bit fields
    uint32_t ConnectionRow::*wideField = nullptr; // the poll time
};

// Kept in column order, because readCells adds errors in this order and firstError returns the
// first one added.
constexpr NumberCell kNumberCells[] = {
    {AttrStartInput, 0, 65535, 0, TextId::ErrorRuleStartInput, &ConnectionRow::startInput},
    {AttrNumInput, 0, 65535, 0, TextId::ErrorRuleNumInput, &ConnectionRow::numInput},
    {AttrStartOutput, 0, 65535, 0, TextId::ErrorRuleStartOutput, &ConnectionRow::startOutput},
    {AttrNumOutput, 0, 65535, 0, TextId::ErrorRuleNumOutput, &ConnectionRow::numOutput},
    {AttrTimePoll, 1, 100000000, 1000, TextId::ErrorRulePollTime, nullptr, &ConnectionRow::pollTimeMs},
    {AttrInstanceTO, 0, 65535, 1, TextId::ErrorRuleInstanceTO, &ConnectionRow::instanceTO},
    {AttrConnectionPointTO, 0, 65535, 100, TextId::ErrorRuleConnPointTO, &ConnectionRow::connectionPointTO},
    {AttrInstanceOT, 0, 65535, 1, TextId::ErrorRuleInstanceOT, &ConnectionRow::instanceOT},
    {AttrConnectionPointOT, 0, 65535, 101, TextId::ErrorRuleConnPointOT, &ConnectionRow::connectionPointOT},
};

// Visits the cells in column order and adds at most one error for each. The cell pointers are only
// borrowed during the call; what the row keeps is copied.
ConnectionRow readCells(const RowCells& cells, int number)
{
    ConnectionRow r;
    r.row = number;
    const auto fail = [&](RuleAttr attr, TextId entry) { r.errors.push_back(CellError{entry, {}, number, attr}); };
    const auto yes = [&](RuleAttr attr) { return cells[attr] && readYesNoCell(*cells[attr]); };

    r.enabled = yes(AttrEnable);

    if (const std::string* ip = cells[AttrIpAddress]; !ip) {
        r.addressBlank = true; // all stations, as the image has it
        r.imageAddress = {255, 255, 255, 255};
    } else if (trimView(*ip).empty()) {
        r.addressBlank = true;
        r.imageAddress = lenientAddressBytes(*ip);
    } else if (const auto address = readAddressCell(*ip)) {
        r.address = address;
        // Taken from the strict reading, since that one trims the parts and the lenient one does
        // not.
        r.imageAddress = address->octets;
    } else {
        r.imageAddress = lenientAddressBytes(*ip);
        fail(AttrIpAddress, TextId::ErrorRuleIpAddress);
    }

    for (const NumberCell& n : kNumberCells) {
        const std::string* text = cells[n.attr];
        const std::optional<int64_t> read = text ? readIntegerCell(*text, n.low, n.high) : std::nullopt;
        // A good value fits in int32_t because no upper limit in the table exceeds 100000000. A
        // refused text still supplies its number if it has one: 70000 in a 16-bit field is stored
        // as 4464, along with the error.
        const int32_t value = read   ? static_cast<int32_t>(*read)
                              : text ? intTextOr(*text, n.imageDefault)
                                     : n.imageDefault;
        // Out of range, the fields keep the low bits, as the image's fields do.
        if (n.wideField)
            r.*n.wideField = static_cast<uint32_t>(value);
        else
            r.*n.field = static_cast<uint16_t>(value);
        // A missing cell lands here too: its field gets the image default and the row still gets
        // an error.
        if (!read)
            fail(n.attr, n.entry);
    }

    const auto headerCode = [&](RuleAttr attr, int defaultCode, TextId entry) {
        const std::string* text = cells[attr];
        // Unlike a missing number, a missing header code is accepted as the default without an
        // error.
        if (!text)
            return defaultCode;
        if (const auto code = readHeaderCodeCell(*text, defaultCode))
            return *code;
        fail(attr, entry);
        // The mask keeps a refused number within 0..7, so "12" is recorded as an error and stored
        // as 4.
        return upperAscii(*text) == "DEFAULT" ? defaultCode : (intTextOr(*text, defaultCode) & 7);
    };
    r.headerCodeTO = headerCode(AttrDimHeaderTO, 0, TextId::ErrorRuleDimHeaderTO);
    r.headerCodeOT = headerCode(AttrDimHeaderOT, 4, TextId::ErrorRuleDimHeaderOT);

    // What differs between the two byte lists: their columns, the accepted byte count (exactly 8
    // for the key, at most 510 for the data segment), the three error texts and the target field.
    struct ListCell
    {
        RuleAttr enable;
        RuleAttr list;
        bool (*countOk)(size_t);
        TextId empty;
        TextId wrongByte;
        TextId wrongCount;
        std::optional<std::vector<uint8_t>> ConnectionRow::*field;
    };
    static constexpr ListCell lists[] = {
        {AttrEnableElectronicKey, AttrElectronicKey, [](size_t n) { return n == 8; }, TextId::ErrorRuleKeyEmpty,
         TextId::ErrorRuleKeyByteWrong, TextId::ErrorRuleKeyByteCount, &ConnectionRow::electronicKey},
        {AttrEnableDataSegment, AttrDataSegment, [](size_t n) { return n <= 510; }, TextId::ErrorRuleSegmentEmpty,
         TextId::ErrorRuleSegmentByteWrong, TextId::ErrorRuleSegmentTooLong, &ConnectionRow::dataSegment},
    };
    for (const ListCell& l : lists) {
        // A list that is not enabled is not looked at: its field stays unset and even a malformed
        // text gives no error.
        if (!yes(l.enable))
            continue;
        const std::string* text = cells[l.list];
        // A missing list counts as an empty one, so it is reported as empty and not as a wrong
        // byte.
        const std::optional<std::vector<uint8_t>> bytes = text ? readByteListCell(*text) : std::vector<uint8_t>{};
        if (bytes && bytes->empty())
            fail(l.list, l.empty);
        else if (!bytes)
            fail(l.list, l.wrongByte);
        else if (!l.countOk(bytes->size()))
            fail(l.list, l.wrongCount);
        // Tests for an empty text, not a blank one: a list of spaces sets the field to zero bytes,
        // while "" leaves it unset. A list of the wrong length is kept as read, beside its error.
        if (text && !text->empty())
            r.*l.field = bytes ? *bytes : lenientByteList(*text);
    }

    // Only the image reads the reset flag, and it has always taken the text untrimmed.
    r.resetData = cells[AttrResetData] && upperAscii(*cells[AttrResetData]) == "Y";
    if (cells[AttrMnemonic])
        r.mnemonic = *cells[AttrMnemonic];
    return r;
}

} // namespace

std::optional<Ipv4Address> readAddressCell(std::string_view text)
{
    Ipv4Address address;
    std::string_view rest = trimView(text);
    for (size_t k = 0; k < 4; ++k) {
        std::string_view part = rest;
        if (k < 3) {
            const size_t dot = rest.find('.');
            // Three dots are required; a fourth one stays in the last part, where addressPart
            // refuses it.
            if (dot == std::string_view::npos)
                return std::nullopt;
            part = rest.substr(0, dot);
            rest.remove_prefix(dot + 1);
        }
        const auto octet = addressPart(trimView(part));
        if (!octet)
            return std::nullopt;
        address.octets[k] = *octet;
    }
    return address;
}

// Not a number and out of range give the same empty result, so readCells reads the text again when
// it needs the refused number.
std::optional<int64_t> readIntegerCell(std::string_view text, int64_t low, int64_t high)
{
    const auto v = intText(text);
    if (!v || *v < low || *v > high)
        return std::nullopt;
    return *v;
}

std::optional<int> readHeaderCodeCell(std::string_view text, int defaultCode)
{
    if (equalsIgnoreCaseAscii(trimView(text), "Default"))
        return defaultCode;
    if (const auto v = readIntegerCell(text, 0, 7))
        return static_cast<int>(*v);
    return std::nullopt;
}

std::optional<std::vector<uint8_t>> readByteListCell(std::string_view text)
{
    std::vector<uint8_t> bytes;
    // Blank text is settled before the pieces are read, so the caller can tell an empty list from
    // one with a wrong byte.
    if (trimView(text).empty())
        return bytes;
    // Carries a refusal out of the callback, whose own return value goes to forEachListPiece.
    bool ok = true;
    forEachListPiece(text, [&](std::string_view piece) {
        const auto v = readIntegerCell(piece, 0, 255);
        if (!v) {
            ok = false;
            return false;
        }
        bytes.push_back(static_cast<uint8_t>(*v));
        return true;
    });
    if (!ok)
        return std::nullopt;
    return bytes;
}

bool readYesNoCell(std::string_view text)
{
    return equalsIgnoreCaseAscii(trimView(text), "Y");
}

// The pointer leads into errors and is valid only while that vector is unchanged and the row
// exists; null means the cell has no error.
const CellError* ConnectionRow::error(RuleAttr attr) const
{
    const auto it = std::find_if(errors.begin(), errors.end(), [attr](const CellError& e) { return e.attr == attr; });
    return it == errors.end() ? nullptr : &*it;
}

uint32_t ConnectionRow::imageFlags() const
{
    // The first code takes bits 0 to 2, the second bits 3 to 5 and the reset flag bit 8. Codes 0
    // and 4 with reset set give 0x120. The masks stop a larger code from spilling into its
    // neighbour.
    return static_cast<uint32_t>(headerCodeTO & 7) + static_cast<uint32_t>(headerCodeOT & 7) * 8u +
           (resetData ? 0x100u : 0u);
}

ConnectionRow readConnectionRow(const ConnectionRule& rule, int row)
{
    RowCells cells{};
    for (size_t a = 0; a < cells.size(); ++a)
        cells[a] = &rule.texts[a];
    return readCells(cells, row);
}

ConnectionRow readConnectionRow(const RulesFileRow& row, int number)
{
    RowCells cells{};
    for (size_t a = 0; a < cells.size(); ++a)
        cells[a] = row.attrs[a] ? &*row.attrs[a] : nullptr;
    return readCells(cells, number);
}

std::vector<ConnectionRow> readConnectionRows(const RulesTable& table)
{
    std::vector<ConnectionRow> rows;
    rows.reserve(table.size());
    for (size_t k = 0; k < table.size(); ++k)
        rows.push_back(readConnectionRow(table[k], static_cast<int>(k + 1)));
    return rows;
}

std::vector<ConnectionRow> readConnectionRows(const std::vector<RulesFileRow>& rows)
{
    std::vector<ConnectionRow> out;
    out.reserve(rows.size());
    for (size_t k = 0; k < rows.size(); ++k)
        out.push_back(readConnectionRow(rows[k], static_cast<int>(k + 1)));
    return out;
}

} // namespace qx
