#pragma once

#include "Version.h"
#include <atomic>
#include <cstddef>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

namespace qx
{

// The configurator's own version, as the version service writes it.
inline constexpr const char* kOwnVersion = kProgramVersion;

// How long the version query may take before it counts as failed.
inline constexpr long kVersionQueryTimeoutMs = 10000;

// The most of a reply the query reads; a version reply is about ten bytes.
inline constexpr std::size_t kMaxVersionReply = 4096;

// The number of a version text "WORD d.ddd" (1.003 gives 1003), or -1. The part
// after the first blank is trimmed; its 1st, 3rd, 4th and 5th characters must form a decimal
// integer with an optional sign.
int versionNumber(std::string_view text);

// The decision of the version check on a reply of the version service: true only when the reply
// names a version above our own. An empty reply and "VER. 0.000" (any letter case, any blanks or
// line ends around it) mean no newer version; so does every reply that is not a version text.
bool replyOffersNewerVersion(std::string_view reply);

// The version query: HTTP/1.0 GET of /home/download/GetversionSW.asp?nomesw=<swCode> on the
// maker's server at baseUrl (scheme and host). Returns the first line of the response body (with
// its line end; empty for an empty body), or nothing on every failure (no connection, time-out,
// error status, read error, no line end within kMaxVersionReply bytes, cancelled). The rest of
// the reply is not read. When cancel is given and becomes true, the query gives up within about a
// second.
std::optional<std::string> queryVersionReply(const std::string& baseUrl, const std::string& swCode,
                                             long timeoutMs = kVersionQueryTimeoutMs,
                                             const std::atomic<bool>* cancel = nullptr);

// What the version check found out. A service that answered with no version, or with a text
// that is none, has no newer version; only a service that could not be asked is Unreachable.
enum class VersionAnswer { Newer, NoNewer, Unreachable };
VersionAnswer versionAnswer(const std::optional<std::string>& reply);

// The version check: the query and the decision together.
VersionAnswer checkVersion(const std::string& baseUrl, const std::string& swCode,
                           long timeoutMs = kVersionQueryTimeoutMs, const std::atomic<bool>* cancel = nullptr);

// The check against the maker's server of this build (QX_MAKER_URL) as the windows run it, off
// their thread: given up once *cancel becomes true.
std::function<VersionAnswer()> makerVersionQuery(std::string swCode, std::shared_ptr<const std::atomic<bool>> cancel);

} // namespace qx
