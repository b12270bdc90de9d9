#include "cip/Scan.h"
#include "CipTestUtil.h"

#include <gtest/gtest.h>

using namespace qx;
using namespace qx::cip;
using qx::cip::test::simAt;

namespace
{

const std::filesystem::path kEdsFolder = QX_TEST_FIXTURES "/eds-scan";

} // namespace

TEST(Scan, TargetsExpandToTheirDeviceAddresses)
{
    EXPECT_EQ(expandTargets({"127.0.0.5"}), (std::vector<uint32_t>{0x7F000005}));
    // A range leaves out its network and broadcast addresses: a request to the broadcast address
    // would be a broadcast.
    EXPECT_EQ(expandTargets({"127.0.0.9/30"}), (std::vector<uint32_t>{0x7F000009, 0x7F00000A}));
    EXPECT_EQ(expandTargets({"127.0.0.9/31"}), (std::vector<uint32_t>{0x7F000008, 0x7F000009}));
    EXPECT_EQ(expandTargets({"127.0.0.5", "127.0.0.4/30", "127.0.0.6/32"}),
              (std::vector<uint32_t>{0x7F000005, 0x7F000006}));
    EXPECT_EQ(expandTargets({"10.0.0.0/22"}).size(), 1022u);
    for (const char* bad : {"10.0.0.0/21", "10.0.0.0/", "10.0.0.0/33", "10.0.0.0/x", "10.0.0", "10.0.0.0.0",
                            "host.example", "255.255.255.255", "224.0.0.1", "0.0.0.0", "1.2.3.4 "})
        EXPECT_THROW(expandTargets({bad}), TargetError) << bad;
    // Ranges that add up past the limit.
    EXPECT_THROW(expandTargets({"10.0.0.0/22", "10.0.4.0/22"}), TargetError);
}

TEST(Scan, TheDeviceAnswersWithItsIdentityAndItsNewestEdsFile)
{
    sim::AdapterSimulator device(simAt("127.0.0.101"));
    ScanRequest r;
    r.targets = {"127.0.0.101"};
    r.port = device.port();
    r.edsFolder = kEdsFolder;
    std::vector<std::string> progress;
    const ScanResult result = scan(r, [&](const ScannedDevice& d) { progress.push_back(d.address); });
    ASSERT_EQ(result.devices.size(), 1u);
    const ScannedDevice& d = result.devices.front();
    EXPECT_EQ(d.address, "127.0.0.101");
    EXPECT_EQ(d.identity, device.config().identity);
    ASSERT_TRUE(d.eds);
    // Same vendor, type, product and major revision; of minor 1 and 5 the newer.
    EXPECT_EQ(d.eds->filename(), "adapter_2_5.eds");
    EXPECT_EQ(progress, (std::vector<std::string>{"127.0.0.101"}));
    EXPECT_EQ(result.requestsSent, 1u);
    // The request asked for the shortest reply delay.
    EXPECT_EQ(device.stats().lastListIdentityDelayAsked, kListIdentityMaxDelayMs);
    EXPECT_EQ(device.stats().listIdentityUdp, 1u);
}

TEST(Scan, ARangeFindsTheOneDeviceInIt)
{
    sim::AdapterSimulator device(simAt("127.0.0.110"));
    ScanRequest r;
    r.targets = {"127.0.0.104/29"}; // .105 to .110
    r.port = device.port();
    r.timeout = std::chrono::milliseconds(1000);
    const ScanResult result = scan(r);
    EXPECT_EQ(result.requestsSent, 6u);
    ASSERT_EQ(result.devices.size(), 1u);
    EXPECT_EQ(result.devices.front().address, "127.0.0.110");
    EXPECT_FALSE(result.devices.front().eds);
    EXPECT_EQ(device.stats().listIdentityUdp, 1u);
}

TEST(Scan, EdsFilesAreMatchedOnEveryIdentityField)
{
    DeviceIdentity id;
    id.vendorId = 291;
    id.deviceType = 12;
    id.productCode = 1110;
    id.majorRevision = 3;
    EXPECT_EQ(findEdsFor(kEdsFolder, id)->filename(), "adapter_3_9.eds");
    id.productCode = 1111;
    id.majorRevision = 2;
    EXPECT_EQ(findEdsFor(kEdsFolder, id)->filename(), "other_2_9.eds");
    id.deviceType = 13;
    EXPECT_FALSE(findEdsFor(kEdsFolder, id));
    EXPECT_FALSE(findEdsFor(kEdsFolder / "missing", id));
}

TEST(Scan, CancelEndsTheWait)
{
    sim::SimConfig c = simAt("127.0.0.111");
    sim::AdapterSimulator device(c);
    CancelToken cancel;
    cancel.cancel();
    ScanRequest r;
    r.targets = {"127.0.0.112"};
    r.port = device.port();
    r.timeout = std::chrono::milliseconds(60000);
    // A wait of a minute would fail the test's time-out long before; cancelled, nothing is waited.
    const ScanResult result = scan(r, {}, &cancel);
    EXPECT_TRUE(result.devices.empty());
    EXPECT_EQ(result.requestsSent, 0u);
}

TEST(Scan, EndsAsSoonAsEveryAddressNamedHasAnswered)
{
    sim::AdapterSimulator a(simAt("127.0.0.113"));
    ScanRequest r;
    r.targets = {"127.0.0.113"};
    r.port = a.port();
    // Waiting out a minute would run into the test's time-out: the answer ends the scan.
    r.timeout = std::chrono::milliseconds(60000);
    EXPECT_EQ(scan(r).devices.size(), 1u);
}

// The loopback network's own broadcast address: a directed broadcast that stays on this machine.
TEST(Scan, ADirectedBroadcastIsAnsweredByTheDevicesThatHearIt)
{
    sim::SimConfig c = simAt("127.0.0.114");
    c.broadcastAddress = "127.255.255.255";
    std::unique_ptr<sim::AdapterSimulator> device;
    try {
        device = std::make_unique<sim::AdapterSimulator>(c);
    } catch (const std::system_error& e) {
        GTEST_SKIP() << "127.255.255.255 cannot be bound here: " << e.what();
    }
    ScanRequest r;
    r.broadcasts = {"127.255.255.255"};
    r.port = device->port();
    r.timeout = std::chrono::milliseconds(1000);
    const ScanResult result = scan(r);
    if (result.requestsSent == 0)
        GTEST_SKIP() << "broadcasts cannot be sent on this machine's loopback";
    ASSERT_EQ(result.devices.size(), 1u);
    EXPECT_EQ(result.devices.front().address, "127.0.0.114");
    EXPECT_EQ(device->stats().listIdentityUdp, 1u);
}

// A range whose prefix length does not parse is no range at all, whatever follows the digits.
TEST(Scan, ARangeThatDoesNotParseSaysSo)
{
    for (const char* bad : {"1.2.3.4/3x", "1.2.3.4/2 ", "1.2.3.4/+8", "1.2.3.4/-1"}) {
        try {
            expandTargets({bad});
            ADD_FAILURE() << bad << " was taken";
        } catch (const TargetError& e) {
            EXPECT_EQ(std::string(e.what()), "not an IPv4 address or range: \"" + std::string(bad) + "\"");
        }
    }
}

TEST(Scan, ADirectedBroadcastStandsForItsSubnet)
{
    // Documentation and benchmark addresses, which no interface of a test machine has: the
    // widest subnet with that broadcast.
    const std::pair<uint32_t, uint32_t> cases[] = {
        {0xC63364FF, 0xFFFFFF00}, // 198.51.100.255: /24
        {0xC612FFFF, 0xFFFF0000}, // 198.18.255.255: /16
        {0xCB00717F, 0xFFFFFF80}, // 203.0.113.127: /25
        {0xC63365FF, 0xFFFFFE00}, // 198.51.101.255: /23 at the widest
        {0xFFFFFFFF, 0x00000000}, // the limited broadcast names no subnet
    };
    for (const auto& [broadcast, mask] : cases)
        EXPECT_EQ(broadcastMask(broadcast), mask) << std::hex << broadcast;
}

// A reply from another port than the one asked is not the device's.
TEST(Scan, RepliesFromAnotherPortAreNotTaken)
{
    sim::SimConfig c = simAt("127.0.0.115");
    c.listIdentityFromOtherPort = true;
    sim::AdapterSimulator device(c);
    ScanRequest r;
    r.targets = {"127.0.0.115"};
    r.port = device.port();
    r.timeout = std::chrono::milliseconds(300);
    const ScanResult result = scan(r);
    EXPECT_TRUE(result.devices.empty());
    EXPECT_EQ(device.stats().listIdentityUdp, 1u);
    EXPECT_EQ(result.repliesIgnored, 1u);
}
