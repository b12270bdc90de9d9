#include "text/IpAddress.h"

#include "common/Strings.h"

namespace qx
{

namespace
{
// Decimal digits with an optional sign; anything else counts as 1000 (out of range).
int octetValue(const std::string& part)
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
} // namespace

SplitIpResult Split_IP_Address(std::string_view text)
{
    SplitIpResult r;
    std::string rest = trim(text);
    for (int k = 0; k < 3; ++k) {
        const size_t dot = rest.find('.');
        if (dot == std::string::npos)
            return r;
        r.parts[static_cast<size_t>(k)] = trim(std::string_view(rest).substr(0, dot));
        rest = trim(std::string_view(rest).substr(dot + 1));
    }
    r.parts[3] = rest;
    r.valid = true;
    for (const auto& p : r.parts) {
        const int v = octetValue(p);
        if (v < 0 || v > 255)
            r.valid = false;
    }
    return r;
}

} // namespace qx
