#include "image/EchoClient.h"

#include <gtest/gtest.h>

#include <arpa/inet.h>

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
