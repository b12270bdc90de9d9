#include "app/VersionCheck.h"

#include "app/MakerUrls.h"
#include "common/Strings.h"
#include "common/TextDecode.h"

#include <curl/curl.h>

#include <algorithm>
#include <memory>
#include <mutex>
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

void globalCurlInit()
{
    // curl_global_init is not thread-safe; the query may run on a worker thread.
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

struct CurlDeleter
{
    void operator()(CURL* curl) const { curl_easy_cleanup(curl); }
};
struct SlistDeleter
{
    void operator()(curl_slist* list) const { curl_slist_free_all(list); }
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
    globalCurlInit();
    std::unique_ptr<CURL, CurlDeleter> curl(curl_easy_init());
    if (!curl)
        return std::nullopt;
    CURL* c = curl.get();

    std::string code = swCode;
    if (char* escaped = curl_easy_escape(c, swCode.c_str(), static_cast<int>(swCode.size()))) {
        code = escaped;
        curl_free(escaped);
    }
    const std::string url = versionQueryUrl(baseUrl, code);

    std::unique_ptr<curl_slist, SlistDeleter> headers(
        curl_slist_append(nullptr, "Accept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8"));
    Reply reply;

    curl_easy_setopt(c, CURLOPT_URL, url.c_str());
    curl_easy_setopt(c, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_0));
    curl_easy_setopt(c, CURLOPT_HTTPGET, 1L);
    curl_easy_setopt(c, CURLOPT_HTTPHEADER, headers.get());
    // The request is the one the maker's web server has always been asked by the configurators in
    // the field, user agent included (that of the HTTP library they were built with): the server
    // may tell its callers apart by it, and an answer kept for that agent must reach this one too.
    curl_easy_setopt(c, CURLOPT_USERAGENT, "Mozilla/3.0 (compatible; Indy Library)");
    // An empty proxy name turns off every proxy, also one named by the environment.
    curl_easy_setopt(c, CURLOPT_PROXY, "");
    // No cookie engine is started (no CURLOPT_COOKIEFILE), so no cookie is sent or kept.
    curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(c, CURLOPT_TIMEOUT_MS, timeoutMs);
    curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
    // Signals cannot interrupt a worker thread's time-out.
    curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, appendBody);
    curl_easy_setopt(c, CURLOPT_WRITEDATA, &reply);
    if (cancel) {
        curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
        curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, progress);
        curl_easy_setopt(c, CURLOPT_XFERINFODATA, cancel);
    }

    const CURLcode result = curl_easy_perform(c);
    if (result != CURLE_OK && !(result == CURLE_WRITE_ERROR && reply.complete))
        return std::nullopt;
    long status = 0;
    curl_easy_getinfo(c, CURLINFO_RESPONSE_CODE, &status);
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
