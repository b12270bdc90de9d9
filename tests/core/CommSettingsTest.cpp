#include "comm/CommSettings.h"
#include "app/Settings.h"
#include "comm/GsdWriter.h"
#include "comm/ParGen.h"
#include "eip/RulesCheck.h"

#include <gtest/gtest.h>

#include <string>

namespace qx
{
namespace
{

CommSettings settingsOf(const std::string& keys)
{
    return parseCommSettings("<Par_Gen>" + keys + "</Par_Gen>");
}

TEST(CommSettings, AreasAreNamedByTheWayTheirDataTravels)
{
    // PROFINET_NB_OUT is what the converter sends to the master, PROFINET_NB_IN what it receives.
    struct Case
    {
        const char* keys;
        AreaSizes checked; // the rules' totals and the I/O map: 244 for what is missing
        GsdSizes gsd;      // the GSD file: 0 for what is missing
    };
    const Case cases[] = {
        {"<PROFINET_NB_IN>12</PROFINET_NB_IN><PROFINET_NB_OUT>30</PROFINET_NB_OUT>", {30, 12}, {30, 12}},
        {"<PROFINET_NB_OUT>0x10</PROFINET_NB_OUT>", {16, 244}, {16, 0}},
        {"<PROFINET_NB_IN>many</PROFINET_NB_IN><PROFINET_NB_OUT></PROFINET_NB_OUT>", {244, 244}, {0, 0}},
        {"", {244, 244}, {0, 0}},
    };
    for (const Case& c : cases) {
        const CommSettings s = settingsOf(c.keys);
        EXPECT_EQ(areaSizes(s), c.checked) << c.keys;
        const GsdSizes gsd = gsdSizes(s);
        EXPECT_EQ(gsd.toMaster, c.gsd.toMaster) << c.keys;
        EXPECT_EQ(gsd.fromMaster, c.gsd.fromMaster) << c.keys;
    }
    EXPECT_EQ(areaSizes(std::nullopt), (AreaSizes{244, 244}));
}

TEST(CommSettings, TheDeviceGetsTheLowBitsOfEachNumberAndTheDialogDefaultForTheRest)
{
    const CommSettings s = settingsOf("<EtherNetIP_Master_IP1>10</EtherNetIP_Master_IP1>"
                                      "<EtherNetIP_Master_IP4>0x105</EtherNetIP_Master_IP4>"
                                      "<EtherNetIP_Master_SM3>x</EtherNetIP_Master_SM3>"
                                      "<EtherNetIP_Master_GAT1>10</EtherNetIP_Master_GAT1>"
                                      "<PROFIBUS_ID_Device>300</PROFIBUS_ID_Device>");
    const DeviceSettings d = deviceSettings(s);
    EXPECT_EQ(d.address, (std::array<uint8_t, 4>{10, 168, 0, 5})); // 0x105 keeps its low byte
    EXPECT_EQ(d.subnetMask, (std::array<uint8_t, 4>{255, 255, 255, 0}));
    EXPECT_EQ(d.gateway, (std::array<uint8_t, 4>{255, 255, 255, 255})); // the gateway is off
    EXPECT_EQ(d.stationAddress, 300 % 256);

    const DeviceSettings on = deviceSettings(settingsOf("<EtherNetIP_Master_EN_GAT>1</EtherNetIP_Master_EN_GAT>"));
    EXPECT_EQ(on.gateway, (std::array<uint8_t, 4>{192, 168, 0, 1}));
    EXPECT_EQ(on.stationAddress, 10);
}

TEST(CommSettings, WithoutAFileTheDeviceKeepsItsFactoryAddress)
{
    const DeviceSettings d = deviceSettings(std::nullopt);
    EXPECT_EQ(d.address, (std::array<uint8_t, 4>{192, 168, 2, 205}));
    EXPECT_EQ(d.subnetMask, (std::array<uint8_t, 4>{255, 255, 255, 0}));
    EXPECT_EQ(d.gateway, (std::array<uint8_t, 4>{255, 255, 255, 255}));
    EXPECT_EQ(d.stationAddress, 0);
    // The address the update dialog offers first is the same one.
    EXPECT_EQ(Settings{}.lastIpAddress, "192.168.2.205");
}

TEST(CommSettings, TheDialogShowsTheFileTextsAsTheyStand)
{
    const CommSettings s = settingsOf("<EtherNetIP_Master_IP1> 7</EtherNetIP_Master_IP1><PROFIBUS_ID_Device/>");
    EXPECT_EQ(s.dialogText(CommKey::Ip1), " 7");
    EXPECT_EQ(s.dialogText(CommKey::StationAddress), "");
    EXPECT_EQ(s.dialogText(CommKey::Ip2), "168");
    EXPECT_EQ(s.number(CommKey::StationAddress), std::nullopt);
    EXPECT_EQ(s.numberOrDefault(CommKey::StationAddress), 10);
}

} // namespace
} // namespace qx
