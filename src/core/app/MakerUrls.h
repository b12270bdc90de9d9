#pragma once

#include <string>
#include <string_view>

namespace qx
{

// The maker's pages, formed from the web server's base address (a build setting) with the
// fixed paths, queries and fragments.
std::string homePageUrl(std::string_view base);     // /HOME/default.asp?frompg=QX40917
std::string downloadPageUrl(std::string_view base); // /Home/download/download.asp#QH40917
std::string versionQueryUrl(std::string_view base, std::string_view swCode);
// The address as the main window and the about box show it: the base without its scheme.
std::string webAddressText(std::string_view base);

} // namespace qx
