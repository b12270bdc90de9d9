#include "eip/DataSegCheck.h"

#include "common/IntText.h"
#include "common/RealText.h"
#include "text/TextTable.h"

#include <charconv>
#include <cmath>
#include <limits>

namespace qx
{

std::string formatThousands(double value, char decimalSeparator)
{
    const char sep = systemDecimalSeparator(decimalSeparator);
    const char thousands = sep == '.' ? ',' : '.';
    if (!std::isfinite(value))
        return formatReal(value, sep);
    // Two decimals with "." whatever the C library's locale says; the separators are set below.
    char buf[400]; // the largest double has 309 digits before the point
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::fixed, 2);
    std::string s(buf, written.ptr);
    std::string sign;
    if (!s.empty() && s[0] == '-') {
        sign = "-";
        s.erase(0, 1);
    }
    const size_t dot = s.find('.');
    const std::string whole = s.substr(0, dot);
    const std::string decimals = dot == std::string::npos ? "00" : s.substr(dot + 1);
    std::string grouped;
    for (size_t i = 0; i < whole.size(); ++i) {
        if (i > 0 && (whole.size() - i) % 3 == 0)
            grouped += thousands;
        grouped += whole[i];
    }
    return sign + grouped + sep + decimals;
}

std::string formatMessage(std::string_view format, const std::vector<FormatArg>& args, char decimalSeparator)
{
    std::string out;
    size_t next = 0;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c != '%' || i + 1 >= format.size()) {
            out += c;
            continue;
        }
        const char kind = format[i + 1];
        if (kind == '%') {
            out += '%';
            ++i;
        } else if ((kind == 'd' || kind == 'n') && next < args.size()) {
            const FormatArg& a = args[next++];
            if (kind == 'd')
                out += a.real ? std::to_string(static_cast<int64_t>(a.number)) : std::to_string(a.integer);
            else
                out += formatThousands(a.real ? a.number : static_cast<double>(a.integer), decimalSeparator);
            ++i;
        } else {
            out += c;
        }
    }
    return out;
}

std::optional<BitRange> bitRange(const ConfigMember& m)
{
    if (m.isReal() || m.Empty)
        return std::nullopt;
    const std::optional<int64_t> bits = intText64(m.BitSize);
    if (!bits || *bits < 1 || *bits > 7)
        return std::nullopt;
    const int b = static_cast<int>(*bits);
    // SINT, INT, DINT, LINT hold two's complement values.
    const bool isSigned = m.DataType >= 0xC2 && m.DataType <= 0xC5;
    if (isSigned)
        return BitRange{b, -(int64_t{1} << (b - 1)), (int64_t{1} << (b - 1)) - 1};
    return BitRange{b, 0, (int64_t{1} << b) - 1};
}

DataSegMessages dataSegMessages(const TextTable& texts)
{
    return DataSegMessages{texts.text(TextId::ErrorDataSegInteger), texts.text(TextId::ErrorDataSegReal),
                           texts.text(TextId::DataSegErrorBitRange)};
}

std::optional<DataSegFailure> checkMemberValue(const ConfigMember& m, int number, const std::string& value,
                                               char decimalSeparator, const DataSegMessages& messages)
{
    const char s = systemDecimalSeparator(decimalSeparator);
    if (m.isReal()) {
        // A text that is not a number fails like a value below the minimum (also when the
        // minimum is so large that Min - 1 is the minimum itself, as a REAL's full range is).
        const double v = readRealText(value, s, std::numeric_limits<double>::quiet_NaN());
        if (std::isnan(v) || v < m.MinReal || v > m.MaxReal) {
            FormatArg n{false, number, 0}, lo{true, 0, m.MinReal}, hi{true, 0, m.MaxReal};
            return DataSegFailure{TextId::ErrorDataSegReal, number, formatMessage(messages.realRange, {n, lo, hi}, s)};
        }
    } else if (!m.Enum) {
        // A text that is not a number fails like a value below the minimum (also when the
        // minimum is the smallest 64-bit number, where Min - 1 would wrap around).
        const std::optional<int64_t> v = intText64(value);
        if (!v || *v < m.Min || *v > m.Max) {
            FormatArg n{false, number, 0}, lo{false, m.Min, 0}, hi{false, m.Max, 0};
            return DataSegFailure{TextId::ErrorDataSegInteger, number,
                                  formatMessage(messages.integerRange, {n, lo, hi}, s)};
        }
        if (const std::optional<BitRange> r = bitRange(m); r && (*v < r->min || *v > r->max)) {
            FormatArg n{false, number, 0}, b{false, r->bits, 0}, lo{false, r->min, 0}, hi{false, r->max, 0};
            const std::string text =
                messages.bitRange.empty() ? defaultEnglishText(TextId::DataSegErrorBitRange) : messages.bitRange;
            return DataSegFailure{TextId::DataSegErrorBitRange, number, formatMessage(text, {n, b, lo, hi}, s)};
        }
    }
    return std::nullopt;
}

std::string dataTypeName(int32_t code)
{
    // The elementary data types of CIP, by their codes.
    static constexpr const char* kNames[] = {
        "BOOL",    "SINT",         "INT",   "DINT",  "LINT",    "USINT",       "UINT",          "UDINT",
        "ULINT",   "REAL",         "LREAL", "STIME", "DATE",    "TIME_OF_DAY", "DATE_AND_TIME", "STRING",
        "BYTE",    "WORD",         "DWORD", "LWORD", "STRING2", "FTIME",       "LTIME",         "ITIME",
        "STRINGN", "SHORT_STRING", "TIME",  "EPATH", "ENGUNIT", "STRINGI"};
    if (code >= 0xC1 && code < 0xC1 + static_cast<int32_t>(std::size(kNames)))
        return kNames[code - 0xC1];
    return std::to_string(code);
}

std::optional<DataSegFailure> checkDataSegValues(ConfigDescription& tc, const std::vector<std::string>& valueTexts,
                                                 char decimalSeparator, const DataSegMessages& messages)
{
    const char s = systemDecimalSeparator(decimalSeparator);
    auto textOf = [&](size_t i) -> const std::string& {
        static const std::string empty;
        return i < valueTexts.size() ? valueTexts[i] : empty;
    };
    for (size_t i = 0; i < tc.ListParamObject.size(); ++i)
        if (auto failure =
                checkMemberValue(tc.ListParamObject[i], static_cast<int>(i) + 1, textOf(i), decimalSeparator, messages))
            return failure;
    for (size_t i = 0; i < tc.ListParamObject.size(); ++i) {
        ConfigMember& m = tc.ListParamObject[i];
        if (m.Enum)
            continue;
        if (m.isReal())
            m.ValueReal = readRealText(textOf(i), s, m.MinReal);
        else
            m.Value = intText64Or(textOf(i), m.Min);
    }
    return std::nullopt;
}

} // namespace qx
