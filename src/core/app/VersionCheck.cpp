#include "app/VersionCheck.h"

#include "app/MakerUrls.h"
#include "common/LoadedLibrary.h"
#include "common/Strings.h"
#include "common/TextDecode.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <vector>

namespace qx
{

namespace
{

// Splits UTF-8 text into characters, so that "the 3rd character" means the same as it does for
// the user; a byte that does not start a valid sequence counts as one character.
std::vector<std::string_view> utf8Characters(std::string_view text)
{
    std::vector<std::string_view> chars;
    std::size_t i = 0;
    while (i < text.size()) {
        const std::size_t len = std::max<std::size_t>(1, utf8SequenceLength(text, i));
        chars.push_back(text.substr(i, len));
        i += len;
    }
    return chars;
}

// Decimal digits with an optional sign, nothing else; -1 otherwise.
int decimalOrMinusOne(const std::string& text)
{
    std::size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) {
        negative = text[i] == '-';
        ++i;
    }
    if (i == text.size())
        return -1;
    int value = 0;
    for (; i < text.size(); ++i) {
        if (text[i] < '0' || text[i] > '9')
            return -1;
        value = value * 10 + (text[i] - '0'); // at most four characters: no overflow
    }
    return negative ? -value : value;
}

// The reply as far as it is read: up to its first line end, at most kMaxVersionReply bytes.
struct Reply
{
    std::string body;
    bool complete = false; // the first line has arrived, or the reply is too long to be one
};

std::size_t appendBody(char* data, std::size_t size, std::size_t count, void* userData)
{
    auto& reply = *static_cast<Reply*>(userData);
    const std::string_view chunk(data, size * count);
    const std::size_t lineEnd = chunk.find('\n');
    const std::size_t room = kMaxVersionReply - reply.body.size();
    reply.body.append(
        chunk.substr(0, std::min({room, lineEnd == std::string_view::npos ? chunk.size() : lineEnd + 1})));
    if (lineEnd != std::string_view::npos || reply.body.size() >= kMaxVersionReply) {
        reply.complete = true;
        return 0; // stops the transfer: nothing after the first line is needed
    }
    return size * count;
}

int progress(void* userData, curl_off_t, curl_off_t, curl_off_t, curl_off_t)
{
    const auto* cancel = static_cast<const std::atomic<bool>*>(userData);
    return cancel && cancel->load() ? 1 : 0;
}

// The functions of libcurl the query calls. libcurl, and the TLS, Kerberos and LDAP libraries it
// brings along, serve this query alone, which runs a minute after start-up at the earliest or when
// the user asks for it: outside Windows the library is loaded when the first query needs it, so
// that the programs start without it (loading it took some 40 % of a bare Qt window's start-up).
struct Curl
{
    decltype(&curl_global_init) globalInit = nullptr;
    decltype(&curl_easy_init) easyInit = nullptr;
    decltype(&curl_easy_cleanup) easyCleanup = nullptr;
    decltype(&curl_easy_escape) easyEscape = nullptr;
    decltype(&curl_free) free = nullptr;
    decltype(&curl_slist_append) slistAppend = nullptr;
    decltype(&curl_slist_free_all) slistFreeAll = nullptr;
    decltype(&curl_easy_setopt) easySetopt = nullptr;
    decltype(&curl_easy_perform) easyPerform = nullptr;
    decltype(&curl_easy_getinfo) easyGetinfo = nullptr;
};

Curl loadCurl()
{
    Curl c;
#ifdef _WIN32
    c = Curl{&curl_global_init,  &curl_easy_init,      &curl_easy_cleanup, &curl_easy_escape,  &curl_free,
             &curl_slist_append, &curl_slist_free_all, &curl_easy_setopt,  &curl_easy_perform, &curl_easy_getinfo};
#else
    // The library of the ABI the header describes.
    LoadedLibrary library(QX_CURL_LIBRARY);
    if (!(library.resolve("curl_global_init", c.globalInit) && library.resolve("curl_easy_init", c.easyInit) &&
          library.resolve("curl_easy_cleanup", c.easyCleanup) && library.resolve("curl_easy_escape", c.easyEscape) &&
          library.resolve("curl_free", c.free) && library.resolve("curl_slist_append", c.slistAppend) &&
          library.resolve("curl_slist_free_all", c.slistFreeAll) && library.resolve("curl_easy_setopt", c.easySetopt) &&
          library.resolve("curl_easy_perform", c.easyPerform) && library.resolve("curl_easy_getinfo", c.easyGetinfo)))
        return {};
#endif
    c.globalInit(CURL_GLOBAL_DEFAULT);
    return c;
}

// libcurl, loaded and initialised once; nullptr when it cannot be loaded (the query then fails
// as an unreachable server does). curl_global_init is not thread-safe and the query may run on a
// worker thread: a static's initialisation runs once, whichever thread comes first.
const Curl* curlLibrary()
{
    static const Curl curl = loadCurl();
    return curl.easyInit ? &curl : nullptr;
}

struct CurlDeleter
{
    const Curl* lib;
    void operator()(CURL* curl) const { lib->easyCleanup(curl); }
};
struct SlistDeleter
{
    const Curl* lib;
    void operator()(curl_slist* list) const { lib->slistFreeAll(list); }
};

} // namespace

int versionNumber(std::string_view text)
{
    const std::size_t blank = text.find(' ');
    const std::string v = trim(blank == std::string_view::npos ? text : text.substr(blank + 1));
    const auto chars = utf8Characters(v);
    if (chars.size() < 5)
        return -1;
    std::string digits;
    for (std::size_t k : {0u, 2u, 3u, 4u})
        digits += chars[k];
    return decimalOrMinusOne(digits);
}

bool replyOffersNewerVersion(std::string_view reply)
{
    const std::string r = trim(upperAscii(reply));
    if (r.empty() || r == "VER. 0.000")
        return false;
    const int own = versionNumber(kOwnVersion);
    const int offered = versionNumber(trim(reply));
    return own != -1 && offered != -1 && offered > own;
}

std::optional<std::string> queryVersionReply(const std::string& baseUrl, const std::string& swCode, long timeoutMs,
                                             const std::atomic<bool>* cancel)
{
    const Curl* lib = curlLibrary();
    if (!lib)
        return std::nullopt;
    std::unique_ptr<CURL, CurlDeleter> curl(lib->easyInit(), CurlDeleter{lib});
    if (!curl)
        return std::nullopt;
    CURL* c = curl.get();

    std::string code = swCode;
    if (char* escaped = lib->easyEscape(c, swCode.c_str(), static_cast<int>(swCode.size()))) {
        code = escaped;
        lib->free(escaped);
    }
    const std::string url = versionQueryUrl(baseUrl, code);

    std::unique_ptr<curl_slist, SlistDeleter> headers(
        lib->slistAppend(nullptr, "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"),
        SlistDeleter{lib});
    Reply reply;

    lib->easySetopt(c, CURLOPT_URL, url.c_str());
    lib->easySetopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    lib->easySetopt(c, CURLOPT_HTTPGET, 1L);
    lib->easySetopt(c, CURLOPT_HTTPHEADER, headers.get());
    // The request is the one the maker's web server has always been asked by the configurators in
    // the field, user agent included (that of the HTTP library they were built with): the server
    // may tell its callers apart by it, and an answer kept for that agent must reach this one too.
    lib->easySetopt(c, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
    // An empty proxy name turns off every proxy, also one named by the environment.
    lib->easySetopt(c, CURLOPT_PROXY, "");
    // No cookie engine is started (no CURLOPT_COOKIEFILE), so no cookie is sent or kept.
    lib->easySetopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    lib->easySetopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    lib->easySetopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // Signals cannot interrupt a worker thread's time-out.
    lib->easySetopt(c, CURLOPT_NOSIGNAL, 1L);
    lib->easySetopt(c, CURLOPT_WRITEFUNCTION, appendBody);
    lib->easySetopt(c, CURLOPT_WRITEDATA, &reply);
    if (cancel) {
        lib->easySetopt(c, CURLOPT_NOPROGRESS, 0L);
        lib->easySetopt(c, CURLOPT_XFERINFOFUNCTION, progress);
        lib->easySetopt(c, CURLOPT_XFERINFODATA, cancel);
    }

    const CURLcode result = lib->easyPerform(c);
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && reply.complete))
        return std::nullopt;
    long status = 0;
    lib->easyGetinfo(c, CURLINFO_RESPONSE_CODE, &status);
    // Only a successful answer carries a version; redirects and errors are failures.
    if (status < 200 || status > 299)
        return std::nullopt;
    // A reply that fills the whole limit without a line end is no version.
    if (reply.body.size() >= kMaxVersionReply && reply.body.back() != '\n')
        return std::nullopt;
    return reply.body;
}

VersionAnswer versionAnswer(const std::optional<std::string>& reply)
{
    if (!reply)
        return VersionAnswer::Unreachable;
    return replyOffersNewerVersion(*reply) ? VersionAnswer::Newer : VersionAnswer::NoNewer;
}

VersionAnswer checkVersion(const std::string& baseUrl, const std::string& swCode, long timeoutMs,
                           const std::atomic<bool>* cancel)
{
    return versionAnswer(queryVersionReply(baseUrl, swCode, timeoutMs, cancel));
}

std::function<VersionAnswer()> makerVersionQuery(std::string swCode, std::shared_ptr<const std::atomic<bool>> cancel)
{
    return [code = std::move(swCode), cancel = std::move(cancel)] {
        return checkVersion(QX_MAKER_URL, code, kVersionQueryTimeoutMs, cancel.get());
    };
}

} // namespace qx
