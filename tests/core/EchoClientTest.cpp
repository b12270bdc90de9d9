#include "image/EchoClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <fcntl.h>
#include <net/if.h>
#include <netinet/in.h>
#include <sched.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

using namespace qx;

TEST(EchoClient, DottedIpv4Addresses)
{
    struct Case
    {
        const char* text;
        const char* address; // nullptr: not an address
    };
    const Case cases[] = {
        {"127.0.0.1", "127.0.0.1"},      {"192.168.2.205", "192.168.2.205"},
        {"010.000.1.255", "10.0.1.255"}, // decimal, never octal
        {"0.0.0.0", "0.0.0.0"},          {"", nullptr},
        {"localhost", nullptr}, // never resolved
        {"192.168.2", nullptr},          {"1.2.3.4.5", nullptr},
        {"1.2.3.256", nullptr},          {"1.2.3.0255", nullptr},
        {" 127.0.0.1", nullptr},         {"127.0.0.1 ", nullptr},
        {"127. 0.0.1", nullptr},         {"0x7f.0.0.1", nullptr},
        {"127..0.1", nullptr},           {"1.2.3.-4", nullptr},
        {"1.2.3.4.", nullptr},
    };
    for (const Case& c : cases) {
        const auto a = parseDottedIpv4(c.text);
        if (!c.address) {
            EXPECT_FALSE(a) << c.text;
            continue;
        }
        ASSERT_TRUE(a) << c.text;
        char text[INET_ADDRSTRLEN];
        in_addr in{};
        in.s_addr = *a;
        EXPECT_STREQ(inet_ntop(AF_INET, &in, text, sizeof text), c.address);
    }
}

TEST(EchoClient, TextThatIsNoAddressIsNotSent)
{
    SocketEchoClient client;
    for (const char* text : {"", "localhost", "0.0.0", "1.2.3.999", "127.0.0.1 "})
        EXPECT_THROW(client.echo(text, kEchoData, kEchoReplyTimeoutMs), EchoError) << text;
    EXPECT_EQ(client.openedKind(), SocketEchoClient::SocketKind::Any); // no socket was needed
}

// The real client against the loopback address only, with each kind of socket the system
// permits (the datagram socket needs the group in net.ipv4.ping_group_range, the raw socket
// needs privileges).
class LoopbackEcho : public ::testing::TestWithParam<SocketEchoClient::SocketKind>
{
};

TEST_P(LoopbackEcho, LoopbackAnswersWithTheDataSent)
{
    SocketEchoClient client(GetParam());
    EchoReply reply;
    try {
        reply = client.echo("127.0.0.1", kEchoData, kEchoReplyTimeoutMs);
    } catch (const EchoError& e) {
        GTEST_SKIP() << "this system permits no such ICMP socket: " << e.what();
    }
    EXPECT_TRUE(reply.replied);
    EXPECT_EQ(reply.data, kEchoData);
    if (GetParam() != SocketEchoClient::SocketKind::Any) {
        EXPECT_EQ(client.openedKind(), GetParam());
    }
    // Further requests on the same socket are matched to their own replies.
    for (int i = 0; i < 3; ++i) {
        const std::string data = "request " + std::to_string(i);
        reply = client.echo("127.0.0.1", data, kEchoReplyTimeoutMs);
        EXPECT_TRUE(reply.replied);
        EXPECT_EQ(reply.data, data);
    }
}

INSTANTIATE_TEST_SUITE_P(Sockets, LoopbackEcho,
                         ::testing::Values(SocketEchoClient::SocketKind::Any, SocketEchoClient::SocketKind::Datagram,
                                           SocketEchoClient::SocketKind::Raw),
                         [](const auto& info) {
                             switch (info.param) {
                             case SocketEchoClient::SocketKind::Datagram:
                                 return std::string("Datagram");
                             case SocketEchoClient::SocketKind::Raw:
                                 return std::string("Raw");
                             default:
                                 return std::string("Any");
                             }
                         });

namespace
{

// Runs body in a child process with a network namespace of its own, made for the test and gone
// with the child: its loopback up and set to answer no echo request, so that a request sent
// there is never answered. The child's exit status, or 77 when no namespace can be made (it
// takes root).
int inSilentNetwork(const std::function<int()>& body)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (::unshare(CLONE_NEWNET) != 0)
            ::_exit(77);
        const int s = ::socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
        ifreq lo{};
        std::strcpy(lo.ifr_name, "lo");
        lo.ifr_flags = IFF_UP | IFF_LOOPBACK | IFF_RUNNING;
        if (s < 0 || ::ioctl(s, SIOCSIFFLAGS, &lo) != 0)
            ::_exit(78);
        ::close(s);
        // The network sysctls are the namespace's own.
        const int f = ::open("/proc/sys/net/ipv4/icmp_echo_ignore_all", O_WRONLY | O_CLOEXEC);
        if (f < 0 || ::write(f, "1", 1) != 1)
            ::_exit(79);
        ::close(f);
        ::_exit(body());
    }
    int status = 0;
    if (pid < 0 || ::waitpid(pid, &status, 0) != pid || !WIFEXITED(status))
        return -1;
    return WEXITSTATUS(status);
}

// Echo requests to 127.0.0.1 from several threads, as fast as they go, until stopped or until each
// has sent its bounded count; `sent` counts them, `exhausted` says a thread reached its count.
class IcmpFlood
{
public:
    explicit IcmpFlood(int threads, long perThread)
    {
        for (int t = 0; t < threads; ++t)
            m_threads.emplace_back([this, t, perThread] { run(static_cast<std::uint16_t>(0x4000 + t), perThread); });
    }
    ~IcmpFlood() { stop(); }
    void stop()
    {
        m_stop = true;
        for (auto& t : m_threads)
            if (t.joinable())
                t.join();
    }
    long sent() const { return m_sent; }
    bool exhausted() const { return m_exhausted; }

private:
    void run(std::uint16_t id, long count)
    {
        const int fd = ::socket(AF_INET, SOCK_RAW | SOCK_CLOEXEC, IPPROTO_ICMP);
        if (fd < 0) {
            m_exhausted = true; // nothing to wait for
            return;
        }
        unsigned char packet[16] = {8, 0, 0, 0, static_cast<unsigned char>(id >> 8), static_cast<unsigned char>(id)};
        sockaddr_in to{};
        to.sin_family = AF_INET;
        to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        constexpr int kBatch = 64;
        iovec iov{packet, sizeof packet};
        mmsghdr messages[kBatch]{};
        for (auto& m : messages) {
            m.msg_hdr.msg_name = &to;
            m.msg_hdr.msg_namelen = sizeof to;
            m.msg_hdr.msg_iov = &iov;
            m.msg_hdr.msg_iovlen = 1;
        }
        for (long n = 0; n < count && !m_stop; n += kBatch) {
            const int done = ::sendmmsg(fd, messages, kBatch, 0);
            if (done > 0)
                m_sent += done;
        }
        if (!m_stop)
            m_exhausted = true;
        ::close(fd);
    }

    std::atomic<bool> m_stop{false};
    std::atomic<bool> m_exhausted{false};
    std::atomic<long> m_sent{0};
    std::vector<std::thread> m_threads;
};

} // namespace

// A raw socket sees every ICMP packet of the host. Under a flood of other ICMP traffic an echo
// test that nobody answers still ends at its deadline, and a cancelled one at once, while the
// flood goes on (the flood's bounded count is far more than the reader could drop in the time).
TEST(EchoClient, EndsAtItsDeadlineAndOnCancelWhateverArrives)
{
    const int status = inSilentNetwork([] {
        IcmpFlood flood(6, 5'000'000);
        while (flood.sent() < 10'000 && !flood.exhausted())
            std::this_thread::yield();
        if (flood.sent() == 0)
            return 3;
        SocketEchoClient client(SocketEchoClient::SocketKind::Raw);
        int idles = 0;
        const EchoReply silent = client.echo("127.0.0.1", kEchoData, kEchoReplyTimeoutMs, [&] { ++idles; });
        if (silent.replied || flood.exhausted())
            return 1;

        std::atomic<bool> cancel{false};
        const long before = flood.sent();
        std::thread canceller([&] {
            while (flood.sent() < before + 10'000 && !flood.exhausted())
                std::this_thread::yield();
            cancel = true;
        });
        const EchoReply cancelled = client.echo("127.0.0.1", kEchoData, 3'600'000, {}, &cancel);
        const bool floodWentOn = !flood.exhausted();
        canceller.join();
        flood.stop();
        return !cancelled.replied && cancel && floodWentOn ? 0 : 2;
    });
    if (status == 77)
        GTEST_SKIP() << "no network namespace of its own (this test needs root)";
    EXPECT_EQ(status, 0) << "1: no end at the deadline, 2: no end on cancel, else the set-up failed";
}
