#include "text/IpAddress.h"

#include "common/Strings.h"

namespace qx
{

namespace
{

// Decimal digits with an optional sign; anything else counts as 1000 (out of range).
int signedDecimal(std::string_view part)
{
    size_t i = 0;
    bool neg = false;
    if (i < part.size() && (part[i] == '+' || part[i] == '-')) {
        neg = part[i] == '-';
        ++i;
    }
    if (i >= part.size())
        return 1000;
    long v = 0;
    for (; i < part.size(); ++i) {
        if (part[i] < '0' || part[i] > '9')
            return 1000;
        v = v * 10 + (part[i] - '0');
        if (v > 100000)
            return 1000;
    }
    return static_cast<int>(neg ? -v : v);
}

// One to three decimal digits, nothing else; -1 otherwise.
int shortDecimal(std::string_view part)
{
    if (part.empty() || part.size() > 3)
        return -1;
    int v = 0;
    for (char c : part) {
        if (c < '0' || c > '9')
            return -1;
        v = v * 10 + (c - '0');
    }
    return v;
}

int partValue(std::string_view part, Ipv4Form form)
{
    switch (form) {
    case Ipv4Form::Split:
        return signedDecimal(part);
    case Ipv4Form::Strict:
        return shortDecimal(part);
    }
    return -1;
}

} // namespace

Ipv4Text readIpv4(std::string_view text, Ipv4Form form)
{
    const bool trimmed = form == Ipv4Form::Split;
    Ipv4Text r;
    std::string rest = trimmed ? trim(text) : std::string(text);
    for (size_t k = 0; k < 3; ++k) {
        const size_t dot = rest.find('.');
        if (dot == std::string::npos)
            return r;
        const std::string_view before = std::string_view(rest).substr(0, dot);
        r.parts[k] = trimmed ? trim(before) : std::string(before);
        rest = trimmed ? trim(std::string_view(rest).substr(dot + 1)) : rest.substr(dot + 1);
    }
    r.parts[3] = std::move(rest);
    r.valid = true;
    for (size_t k = 0; k < 4; ++k) {
        const int v = partValue(r.parts[k], form);
        if (v >= 0 && v <= 255)
            r.bytes[k] = static_cast<uint8_t>(v);
        else
            r.valid = false;
    }
    return r;
}

SplitIpResult splitIpAddress(std::string_view text)
{
    Ipv4Text read = readIpv4(text, Ipv4Form::Split);
    return {read.valid, std::move(read.parts)};
}

} // namespace qx
