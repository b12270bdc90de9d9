#pragma once

#include "eip/ConnectionRule.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx
{

// The first value of the data segment editor that failed its check.
struct DataSegFailure
{
    int entry = 0;       // 2415 (integer) or 2416 (real)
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

// Check_Value over the texts of the value column (one per member, in order): the check pass of
// every member, then, when all passed, the store pass into tc. Enumerated members are neither
// checked nor stored (their value comes from the drop-down). decimalSeparator is the one the
// system reports; text2415 and text2416 are the two entries of the text table.
std::optional<DataSegFailure> Check_Value(TTargetConfig& tc, const std::vector<std::string>& valueTexts,
                                          char decimalSeparator, const std::string& text2415,
                                          const std::string& text2416);

} // namespace qx
