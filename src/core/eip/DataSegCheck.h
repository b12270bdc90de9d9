#pragma once

#include "common/TextId.h"
#include "eip/ConnectionRule.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx
{

class TextTable;

// The first value of the data segment editor that failed its check.
struct DataSegFailure
{
    TextId entry{};      // ErrorDataSegInteger, ErrorDataSegReal or DataSegErrorBitRange (too wide for its bits)
    int member = 0;      // member number, from 1
    std::string message; // the entry's text with the member number and the limits filled in
};

// The message texts: "%d" a decimal integer, "%n" a real with thousands separators and two
// decimals in the given number format (the thousands separator is the other of "," and "."),
// "%%" a percent sign; the arguments are taken in order.
struct FormatArg
{
    bool real = false;
    int64_t integer = 0;
    double number = 0;
};
std::string formatMessage(std::string_view format, const std::vector<FormatArg>& args, char decimalSeparator);

// A real with thousands separators and two decimals: 1234.5 -> 1,234.50 (or 1.234,50).
std::string formatThousands(double value, char decimalSeparator);

// The forms of the check's messages, as a text table holds them.
struct DataSegMessages
{
    std::string integerRange; // ErrorDataSegInteger
    std::string realRange;    // ErrorDataSegReal
    std::string bitRange;     // DataSegErrorBitRange; the built-in text when empty
};
DataSegMessages dataSegMessages(const TextTable& texts);

// checkDataSegValues over the texts of the value column (one per member, in order): the check pass of
// every member, then, when all passed, the store pass into tc. Enumerated members are neither
// checked nor stored (their value comes from the drop-down). decimalSeparator is the one the
// system reports. An integer member of fewer than 8 bits must also fit its bits (bitRange): 0 to
// 2^bits - 1, or -2^(bits - 1) to 2^(bits - 1) - 1 for the signed types.
std::optional<DataSegFailure> checkDataSegValues(ConfigDescription& tc, const std::vector<std::string>& valueTexts,
                                                 char decimalSeparator, const DataSegMessages& messages);

// The check of one member's value text, as checkDataSegValues makes it (member number from 1): the
// editor tints a value that would fail while it is typed. Enumerated members always pass.
std::optional<DataSegFailure> checkMemberValue(const ConfigMember& m, int number, const std::string& value,
                                               char decimalSeparator, const DataSegMessages& messages);

// The name of a CIP elementary data type code (0xC7 "UINT", 0xCA "REAL", ...); the code in
// decimal for any other.
std::string dataTypeName(int32_t code);

// The values a member of fewer than 8 bits can hold; nullopt for wider members and for reals.
struct BitRange
{
    int bits = 0;
    int64_t min = 0;
    int64_t max = 0;
};
std::optional<BitRange> bitRange(const ConfigMember& m);

} // namespace qx
