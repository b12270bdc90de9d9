#include "common/RealText.h"

#include "common/Strings.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <locale>
#include <sstream>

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
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    std::string s = buf;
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
    std::string canonical;
    if (i < text.size() && (text[i] == '+' || text[i] == '-'))
        canonical += text[i++];
    size_t digits = 0;
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
        canonical += text[i++];
        ++digits;
    }
    if (i < text.size() && text[i] == decimalSeparator) {
        canonical += '.';
        ++i;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            canonical += text[i++];
            ++digits;
        }
    }
    if (digits == 0)
        return std::nullopt;
    if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
        canonical += 'e';
        ++i;
        if (i < text.size() && (text[i] == '+' || text[i] == '-'))
            canonical += text[i++];
        size_t expDigits = 0;
        while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
            canonical += text[i++];
            ++expDigits;
        }
        if (expDigits == 0)
            return std::nullopt;
    }
    if (i != text.size())
        return std::nullopt;
    // The canonical text uses "." whatever the process locale: read it with the classic locale.
    std::istringstream in(canonical);
    in.imbue(std::locale::classic());
    double v = 0;
    in >> v;
    if (in.fail())
        return std::nullopt;
    if (!std::isfinite(v))
        return std::nullopt;
    return v;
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
