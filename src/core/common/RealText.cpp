#include "common/RealText.h"

#include "common/Strings.h"

#include <charconv>
#include <cmath>
#include <system_error>

namespace qx
{

std::string formatReal(double value, char decimalSeparator)
{
    if (std::isnan(value))
        return "NAN";
    if (std::isinf(value))
        return value > 0 ? "INF" : "-INF";
    if (value == 0)
        return "0";
    // std::to_chars never looks at the C library's locale: the text always has "." here.
    char buf[64];
    const auto written = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::general, 15);
    std::string s(buf, written.ptr);
    // "1e+20" -> "1E20", "1.5e-07" -> "1.5E-7"
    const size_t e = s.find('e');
    std::string mantissa = s.substr(0, e);
    std::string exponent;
    if (e != std::string::npos) {
        std::string ex = s.substr(e + 1);
        bool neg = false;
        if (!ex.empty() && (ex[0] == '+' || ex[0] == '-')) {
            neg = ex[0] == '-';
            ex.erase(0, 1);
        }
        ex.erase(0, std::min(ex.find_first_not_of('0'), ex.size() - 1));
        exponent = std::string("E") + (neg ? "-" : "") + ex;
    }
    for (char& c : mantissa)
        if (c == '.')
            c = decimalSeparator;
    return mantissa + exponent;
}

std::optional<double> parseReal(std::string_view text, char decimalSeparator)
{
    size_t i = 0;
    bool negative = false;
    std::string canonical; // the number with "." and "e", without a sign: what std::from_chars reads
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        negative = text[i++] == '-';
    size_t digits = 0;
    // The power of ten of the first digit that is not zero, to tell an underflow from an overflow.
    std::optional<long> leading;
    long power = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        canonical += text[i++];
        ++digits;
    }
    for (size_t k = 0; k < digits; ++k)
        if (!leading && canonical[k] != '0')
            leading = static_cast<long>(digits - 1 - k);
    if (i < text.size() && text[i] == decimalSeparator) {
        canonical += '.';
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            --power;
            if (!leading && text[i] != '0')
                leading = power;
            canonical += text[i++];
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    long exponent = 0;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        canonical += 'e';
        ++i;
        bool negativeExponent = false;
        if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
            negativeExponent = text[i] == '-';
            canonical += text[i++];
        }
        size_t expDigits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            if (exponent < 100000)
                exponent = exponent * 10 + (text[i] - '0');
            canonical += text[i++];
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
        if (negativeExponent)
            exponent = -exponent;
    }
    if (i != text.size())
        return std::nullopt;
    // std::from_chars reads "." whatever the C library's locale says.
    double v = 0;
    const auto [end, error] = std::from_chars(canonical.data(), canonical.data() + canonical.size(), v);
    if (end != canonical.data() + canonical.size())
        return std::nullopt;
    if (error == std::errc::result_out_of_range) {
        // Too small for a double reads as zero; too large is not a number.
        if (!leading || *leading + exponent >= 0)
            return std::nullopt;
        v = 0;
    } else if (error != std::errc()) {
        return std::nullopt;
    }
    if (!std::isfinite(v))
        return std::nullopt;
    return negative ? -v : v;
}

char systemDecimalSeparator(char reported)
{
    return (reported == ',' || reported == '.') ? reported : ',';
}

std::string normalizeDecimalSeparator(std::string_view text, char separator)
{
    std::string r(text);
    for (char& c : r) {
        if (separator == '.' && c == ',')
            c = '.';
        else if (separator != '.' && c == '.')
            c = ',';
    }
    return r;
}

double readRealText(std::string_view text, char separator, double fallback)
{
    return parseReal(trim(normalizeDecimalSeparator(text, separator)), separator).value_or(fallback);
}

} // namespace qx
