#include "app/VersionCheck.h"

#include "app/MakerUrls.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <mutex>
#include <string>
#include <thread>

using namespace qx;

TEST(VersionCheck, ConvVersion)
{
    const std::pair<const char*, int> cases[] = {
        {"VER. 1.003", 1003},
        {"VER. 1.004", 1004},
        {"VER. 2.000", 2000},
        {"VER.   1.004  ", 1004}, // the part after the first blank is trimmed
        {"1.003", 1003},          // no blank: the whole text
        {"VER. 1.00", -1},        // too short
        {"VER. 1.0034", 1003},    // characters past the fifth are not read
        {"VER. x.003", -1},
        {"VER. 1.0a3", -1},
        {"VER. -.123", -123}, // a sign is part of the integer rule
        {"", -1},
        {"<html> <body>1.004</body></html>", -1},
        // Characters, not bytes: an accented letter in the place of the point is one character.
        {"VER. 1\xC3\xA9"
         "234",
         1234},
        {"VER. 1\xC3\xA9"
         "23",
         -1},
        // A byte that starts no well-formed sequence is one character, the bytes after it too:
        // an overlong form here is three characters, so the digits are not where they belong.
        {"VER. 1\xE0\x80\x80"
         "234",
         -1},
        {"VER. 1\xE0\x80"
         "234",
         -1},
    };
    for (const auto& [text, expected] : cases)
        EXPECT_EQ(versionNumber(text), expected) << text;
}

TEST(VersionCheck, ReplyRules)
{
    const std::pair<const char*, bool> cases[] = {
        {"", false},
        {"   \r\n", false},
        {"VER. 0.000", false},
        {"ver. 0.000", false},
        {"Ver. 0.000\r\n", false},
        {"VER. 0.000\n", false},
        {"VER. 2.000", true},
        {"VER. 1.004", true},
        {"ver. 1.004\r\n", true}, // the number is read in the letter case received
        {"VER. 1.003", false},
        {"VER. 1.002", false},
        {"VER. 1.00", false}, // too short
        {"<!DOCTYPE html><html><head><title>Not found</title></head></html>", false},
        {"VER. 9.99x", false},
    };
    for (const auto& [reply, expected] : cases)
        EXPECT_EQ(replyOffersNewerVersion(reply), expected) << reply;
}

TEST(VersionCheck, OwnVersionIsTheProgramsVersionAndReadsAsANumber)
{
    EXPECT_STREQ(kOwnVersion, kProgramVersion);
    // A version the check cannot read would make every reply "no newer version".
    const int own = versionNumber(std::string("VER. ") + kOwnVersion);
    ASSERT_GT(own, 0) << kOwnVersion;
    EXPECT_FALSE(replyOffersNewerVersion(std::string("VER. ") + kOwnVersion));
    const std::string next = std::to_string(own + 1);
    EXPECT_TRUE(replyOffersNewerVersion("VER. " + next.substr(0, 1) + "." + next.substr(1)));
}

TEST(VersionCheck, PageAddresses)
{
    EXPECT_EQ(versionQueryUrl("http://www.trelmo.example/", "QX40917"),
              "http://www.trelmo.example/home/download/GetversionSW.asp?nomesw=QX40917");
    EXPECT_EQ(downloadPageUrl("http://www.trelmo.example"),
              "http://www.trelmo.example/Home/download/download.asp#QH40917");
    EXPECT_EQ(homePageUrl("http://www.trelmo.example"), "http://www.trelmo.example/HOME/default.asp?frompg=QX40917");
}

namespace
{

// A one-connection HTTP server on 127.0.0.1 with an ephemeral port. It records the request head
// and answers with `response`, or, with silent set, holds the connection without answering.
// With `repeat`, the response is followed by that text over and over until the client leaves.
class LocalHttpServer
{
public:
    LocalHttpServer(std::string response, bool silent = false, std::string repeat = {},
                    std::chrono::milliseconds answerDelay = {})
        : m_response(std::move(response)), m_silent(silent), m_repeat(std::move(repeat)), m_answerDelay(answerDelay)
    {
        m_listen = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        addr.sin_port = 0;
        if (::bind(m_listen, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0 || ::listen(m_listen, 4) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        socklen_t len = sizeof addr;
        ::getsockname(m_listen, reinterpret_cast<sockaddr*>(&addr), &len);
        m_port = ntohs(addr.sin_port);
        m_thread = std::thread([this] { serve(); });
    }
    ~LocalHttpServer()
    {
        m_stop = true;
        ::shutdown(m_listen, SHUT_RDWR);
        ::close(m_listen);
        m_thread.join();
    }
    std::string baseUrl() const { return "http://127.0.0.1:" + std::to_string(m_port); }
    std::string request() const
    {
        std::lock_guard lock(m_mutex);
        return m_request;
    }

private:
    void serve()
    {
        const int client = ::accept(m_listen, nullptr, nullptr);
        if (client < 0)
            return;
        std::string head;
        char buffer[1024];
        while (head.find("\r\n\r\n") == std::string::npos) {
            const ssize_t n = ::recv(client, buffer, sizeof buffer, 0);
            if (n <= 0)
                break;
            head.append(buffer, static_cast<std::size_t>(n));
        }
        {
            std::lock_guard lock(m_mutex);
            m_request = head;
        }
        if (m_silent) {
            // Hold the connection open until the client gives up (it closes its end).
            while (!m_stop && ::recv(client, buffer, sizeof buffer, 0) > 0) {
            }
            m_clientGaveUp = !m_stop;
        } else {
            std::this_thread::sleep_for(m_answerDelay);
            ssize_t sent = ::send(client, m_response.data(), m_response.size(), MSG_NOSIGNAL);
            while (!m_repeat.empty() && !m_stop && sent > 0) {
                sent = ::send(client, m_repeat.data(), m_repeat.size(), MSG_NOSIGNAL);
                m_repeated += sent > 0 ? static_cast<std::size_t>(sent) : 0;
            }
        }
        ::close(client);
    }

    std::string m_response;
    bool m_silent;
    std::string m_repeat;
    std::chrono::milliseconds m_answerDelay;

public:
    std::atomic<std::size_t> m_repeated{0};
    // Whether the client closed the connection the server held silent; the server sees the close
    // a moment after the client has returned, so it is waited for (a bounded wait, a hang guard).
    bool clientGaveUp() const
    {
        for (int k = 0; k < 1000 && !m_clientGaveUp; ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return m_clientGaveUp;
    }

private:
    std::atomic<bool> m_clientGaveUp{false};

    int m_listen = -1;
    int m_port = 0;
    std::atomic<bool> m_stop{false};
    mutable std::mutex m_mutex;
    std::string m_request;
    std::thread m_thread;
};

std::string okResponse(const std::string& body)
{
    return "HTTP/1.0 200 OK\r\nContent-Type: text/html\r\nContent-Length: " + std::to_string(body.size()) + "\r\n\r\n" +
           body;
}

// Runs query on a thread of its own and gives its result once it has ended by itself. The wait
// of a minute only guards the run against a hang (every query here has a far shorter limit, or
// is cancelled); how long the query took is never the verdict.
template <typename Query> auto endsByItself(Query query) -> decltype(query())
{
    auto done = std::async(std::launch::async, std::move(query));
    if (done.wait_for(std::chrono::minutes(1)) != std::future_status::ready) {
        ADD_FAILURE() << "the query did not end within a minute";
        std::fflush(nullptr);
        std::_Exit(1);
    }
    return done.get();
}

} // namespace

TEST(VersionCheck, QueryShapeAndReply)
{
    LocalHttpServer server(okResponse("VER. 1.004\r\n"));
    EXPECT_EQ(queryVersionReply(server.baseUrl(), "QX40917", 5000), "VER. 1.004\r\n");
    const std::string request = server.request();
    EXPECT_EQ(request.substr(0, request.find("\r\n")), "GET /home/download/GetversionSW.asp?nomesw=QX40917 HTTP/1.0");
    EXPECT_NE(request.find("\r\nAccept: text/html,application/xhtml+xml,application/xml;q=0.9,*/*;q=0.8\r\n"),
              std::string::npos)
        << request;
    EXPECT_NE(request.find("\r\nUser-Agent: Mozilla/3.0 (compatible; Indy Library)\r\n"), std::string::npos) << request;
    EXPECT_EQ(request.find("Cookie:"), std::string::npos) << request;
}

TEST(VersionCheck, CheckVersionAgainstServer)
{
    {
        LocalHttpServer server(okResponse("VER. 1.004"));
        EXPECT_EQ(checkVersion(server.baseUrl(), "QX40917", 5000), VersionAnswer::Newer);
    }
    {
        LocalHttpServer server(okResponse("VER. 1.003"));
        EXPECT_EQ(checkVersion(server.baseUrl(), "QX40917", 5000), VersionAnswer::NoNewer);
    }
    {
        // A service that answers, but with no version or with a page, has no newer version.
        LocalHttpServer server(okResponse(""));
        EXPECT_EQ(queryVersionReply(server.baseUrl(), "QX40917", 5000), std::optional<std::string>(""));
    }
    {
        LocalHttpServer server(okResponse(""));
        EXPECT_EQ(checkVersion(server.baseUrl(), "QX40917", 5000), VersionAnswer::NoNewer);
    }
    {
        LocalHttpServer server(okResponse("<html><body>Welcome</body></html>\n"));
        EXPECT_EQ(checkVersion(server.baseUrl(), "QX40917", 5000), VersionAnswer::NoNewer);
    }
}

// A service that cannot be asked is told apart from one that offers nothing newer.
TEST(VersionCheck, FailuresGiveNoReplyAndCountAsUnreachable)
{
    {
        // An error status carries no version even when it has a body that looks like one.
        LocalHttpServer server("HTTP/1.0 404 Not Found\r\nContent-Length: 10\r\n\r\nVER. 9.000");
        EXPECT_EQ(queryVersionReply(server.baseUrl(), "QX40917", 5000), std::nullopt);
    }
    {
        LocalHttpServer server("HTTP/1.0 500 Internal Server Error\r\nContent-Length: 10\r\n\r\nVER. 9.000");
        EXPECT_EQ(checkVersion(server.baseUrl(), "QX40917", 5000), VersionAnswer::Unreachable);
    }
    {
        // The connection drops before the announced body has arrived.
        LocalHttpServer server("HTTP/1.0 200 OK\r\nContent-Length: 100\r\n\r\nVER. 9.000");
        EXPECT_EQ(queryVersionReply(server.baseUrl(), "QX40917", 5000), std::nullopt);
    }
    {
        // No server at all: the port of a server that is gone refuses the connection.
        std::string base;
        {
            LocalHttpServer gone(okResponse("x"), false);
            base = gone.baseUrl();
        }
        EXPECT_EQ(queryVersionReply(base, "QX40917", 5000), std::nullopt);
        EXPECT_EQ(checkVersion(base, "QX40917", 5000), VersionAnswer::Unreachable);
    }
}

TEST(VersionCheck, SilentServerGivesUpWithinTheTimeLimit)
{
    // The query ends by itself, and it is the query that gave up: the server kept silent and
    // left the connection open.
    LocalHttpServer server("", true);
    EXPECT_EQ(endsByItself([&] { return queryVersionReply(server.baseUrl(), "QX40917", 1500); }), std::nullopt);
    EXPECT_TRUE(server.clientGaveUp());
    EXPECT_NE(server.request().find("GET "), std::string::npos);

    // Not before the limit: an answer a second late, well within a limit of a minute, is taken.
    LocalHttpServer late(okResponse("VER. 1.004\r\n"), false, {}, std::chrono::milliseconds(1000));
    EXPECT_EQ(endsByItself([&] { return queryVersionReply(late.baseUrl(), "QX40917", 60000); }), "VER. 1.004\r\n");
}

// A reply is read only up to its first line end and never past a few KB, however much the server
// sends; a query still running gives up when it is cancelled.
TEST(VersionCheck, ReadsAtMostAFewKilobytesAndCanBeCancelled)
{
    const std::string endless(64 * 1024, 'x');
    struct Case
    {
        const char* what;
        std::string response, repeat;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {"10 MB after the first line", okResponse("VER. 1.004\r\n" + std::string(10 << 20, 'x')), "", "VER. 1.004\r\n"},
        {"an endless reply after the first line", "HTTP/1.0 200 OK\r\n\r\nVER. 1.004\n", endless, "VER. 1.004\n"},
        {"an endless reply without a line end", "HTTP/1.0 200 OK\r\n\r\nVER. 1.004", endless, std::nullopt},
    };
    for (const Case& c : cases) {
        // What the server could send before the query stopped reading, not how long it took:
        // a query that read on would take in all of an endless reply until its time limit.
        LocalHttpServer server(c.response, false, c.repeat);
        EXPECT_EQ(queryVersionReply(server.baseUrl(), "QX40917", 8000), c.expected) << c.what;
        EXPECT_LT(server.m_repeated.load(), std::size_t{64} << 20) << c.what;
    }

    // Cancelled once the server holds the request, with a limit of an hour: only the cancel can
    // end the query.
    LocalHttpServer silent("", true);
    std::atomic<bool> cancel{false};
    std::thread closer([&] {
        for (int k = 0; k < 6000 && silent.request().empty(); ++k)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        cancel = true;
    });
    EXPECT_EQ(endsByItself([&] { return checkVersion(silent.baseUrl(), "QX40917", 3600000, &cancel); }),
              VersionAnswer::Unreachable);
    closer.join();
    EXPECT_TRUE(silent.clientGaveUp());
}
