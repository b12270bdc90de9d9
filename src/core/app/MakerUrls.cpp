#include "app/MakerUrls.h"

namespace qx
{

namespace
{
std::string trimmedBase(std::string_view base)
{
    std::string b(base);
    while (!b.empty() && b.back() == '/')
        b.pop_back();
    return b;
}
} // namespace

std::string homePageUrl(std::string_view base)
{
    return trimmedBase(base) + "/HOME/default.asp?frompg=QX40917";
}

std::string downloadPageUrl(std::string_view base)
{
    return trimmedBase(base) + "/Home/download/download.asp#QH40917";
}

std::string versionQueryUrl(std::string_view base, std::string_view swCode)
{
    return trimmedBase(base) + "/home/download/GetversionSW.asp?nomesw=" + std::string(swCode);
}

std::string webAddressText(std::string_view base)
{
    std::string b = trimmedBase(base);
    if (const size_t p = b.find("://"); p != std::string::npos)
        b.erase(0, p + 3);
    return b;
}

} // namespace qx
