#include "comm/ParGenCheck.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <functional>

using namespace qx;

namespace
{

ParGenFields defaultFields()
{
    return parGenFields(std::nullopt);
}

struct CheckCase
{
    const char* name;
    std::function<void(ParGenFields&)> edit;
    std::optional<int> expected;
};

} // namespace

TEST(ParGenCheck, TheCheckReportsItsFirstFailure)
{
    const std::vector<CheckCase> cases = {
        {"defaults pass", [](ParGenFields&) {}, std::nullopt},
        {"empty address octet 1", [](ParGenFields& f) { f.octets[0] = ""; }, 450},
        {"empty address octet 4", [](ParGenFields& f) { f.octets[3] = ""; }, 453},
        {"blanks only", [](ParGenFields& f) { f.octets[1] = "   "; }, 451},
        {"empty mask octet 3", [](ParGenFields& f) { f.octets[6] = ""; }, 456},
        {"empty station address", [](ParGenFields& f) { f.stationAddress = ""; }, 537},
        {"empty input size", [](ParGenFields& f) { f.fromMasterSize = ""; }, 538},
        {"empty output size", [](ParGenFields& f) { f.toMasterSize = ""; }, 539},
        {"leading blank fails its form", [](ParGenFields& f) { f.octets[0] = " 7"; }, 1800},
        {"hex prefix passes", [](ParGenFields& f) { f.octets[0] = "0x7"; }, std::nullopt},
        {"dollar hex passes", [](ParGenFields& f) { f.stationAddress = "$7D"; }, std::nullopt},
        {"trailing blank fails", [](ParGenFields& f) { f.octets[2] = "7 "; }, 452},
        {"octet 255 passes", [](ParGenFields& f) { f.octets[4] = "255"; }, std::nullopt},
        {"octet 256 fails", [](ParGenFields& f) { f.octets[4] = "256"; }, 454},
        {"octet -1 fails", [](ParGenFields& f) { f.octets[7] = "-1"; }, 457},
        {"unchecked gateway is not judged",
         [](ParGenFields& f) {
             f.gatewayEnabled = false;
             f.octets[8] = "abc";
             f.octets[11] = "";
         },
         std::nullopt},
        {"ticked gateway abc fails first gateway step",
         [](ParGenFields& f) {
             f.gatewayEnabled = true;
             f.octets[8] = "abc";
         },
         458},
        {"ticked gateway octet 4",
         [](ParGenFields& f) {
             f.gatewayEnabled = true;
             f.octets[11] = "300";
         },
         461},
        {"ticked gateway valid passes", [](ParGenFields& f) { f.gatewayEnabled = true; }, std::nullopt},
        {"station 0 fails", [](ParGenFields& f) { f.stationAddress = "0"; }, 537},
        {"station 1 passes", [](ParGenFields& f) { f.stationAddress = "1"; }, std::nullopt},
        {"station 125 passes", [](ParGenFields& f) { f.stationAddress = "125"; }, std::nullopt},
        {"station 126 fails", [](ParGenFields& f) { f.stationAddress = "126"; }, 537},
        {"sizes 0 pass",
         [](ParGenFields& f) {
             f.fromMasterSize = "0";
             f.toMasterSize = "0";
         },
         std::nullopt},
        {"input 245 fails", [](ParGenFields& f) { f.fromMasterSize = "245"; }, 538},
        {"input -1 fails", [](ParGenFields& f) { f.fromMasterSize = "-1"; }, 538},
        {"output 245 fails", [](ParGenFields& f) { f.toMasterSize = "245"; }, 539},
        {"output -1 fails", [](ParGenFields& f) { f.toMasterSize = "-1"; }, 539},
        {"only the first failure",
         [](ParGenFields& f) {
             f.octets[0] = "300";
             f.stationAddress = "0";
             f.toMasterSize = "999";
         },
         450},
        {"mask before station",
         [](ParGenFields& f) {
             f.octets[5] = "x";
             f.stationAddress = "0";
         },
         455},
        {"station before sizes",
         [](ParGenFields& f) {
             f.stationAddress = "126";
             f.fromMasterSize = "245";
         },
         537},
        {"a wrong port text is never judged", [](ParGenFields& f) { f.port = "abc"; }, std::nullopt},
    };
    for (const auto& c : cases) {
        ParGenFields f = defaultFields();
        c.edit(f);
        const auto failure = checkCommSettings(f);
        EXPECT_EQ(failure ? std::optional(static_cast<int>(failure->entry)) : std::nullopt, c.expected) << c.name;
    }
}

// Addresses that pass every octet's range but cannot work on a network, and the field each
// failure sends the user to.
TEST(ParGenCheck, AddressesThatCannotWorkAreRefusedAtTheirField)
{
    struct AddressCase
    {
        const char* name;
        std::array<const char*, 12> octets; // IP, mask, gateway
        bool gateway;
        std::optional<ParGenFailure> expected;
    };
    using F = ParGenFailure;
    const std::vector<AddressCase> cases = {
        {"the defaults", {"192", "168", "0", "5", "255", "255", "255", "0", "192", "168", "0", "1"}, true, {}},
        {"mask 50.255.0.255",
         {"192", "168", "0", "5", "50", "255", "0", "255", "192", "168", "0", "1"},
         false,
         F{TextId::ErrorCommSubnetMaskForm, FieldMask1}},
        {"mask with a hole in octet 4",
         {"10", "1", "2", "3", "255", "255", "0", "255", "0", "0", "0", "0"},
         false,
         F{TextId::ErrorCommSubnetMaskForm, FieldMask4}},
        {"mask 255.255.254.128",
         {"10", "1", "2", "3", "255", "255", "254", "128", "0", "0", "0", "0"},
         false,
         F{TextId::ErrorCommSubnetMaskForm, FieldMask4}},
        {"mask 255.0.255.0",
         {"10", "1", "2", "3", "255", "0", "255", "0", "0", "0", "0", "0"},
         false,
         F{TextId::ErrorCommSubnetMaskForm, FieldMask3}},
        {"mask 0.0.0.0 is contiguous", {"10", "1", "2", "3", "0", "0", "0", "0", "0", "0", "0", "0"}, false, {}},
        {"mask 255.255.252.0", {"10", "1", "2", "3", "255", "255", "252", "0", "0", "0", "0", "0"}, false, {}},
        {"network address /24",
         {"192", "168", "0", "0", "255", "255", "255", "0", "192", "168", "0", "1"},
         false,
         F{TextId::ErrorCommIpIsNetwork, FieldIp4}},
        {"broadcast address /24",
         {"192", "168", "0", "255", "255", "255", "255", "0", "192", "168", "0", "1"},
         false,
         F{TextId::ErrorCommIpIsBroadcast, FieldIp4}},
        {"network address /20",
         {"10", "1", "16", "0", "255", "255", "240", "0", "0", "0", "0", "0"},
         false,
         F{TextId::ErrorCommIpIsNetwork, FieldIp4}},
        {"broadcast address /20",
         {"10", "1", "31", "255", "255", "255", "240", "0", "0", "0", "0", "0"},
         false,
         F{TextId::ErrorCommIpIsBroadcast, FieldIp4}},
        {"x.x.x.0 inside a /20 is a host",
         {"10", "1", "17", "0", "255", "255", "240", "0", "0", "0", "0", "0"},
         false,
         {}},
        {"/30 network",
         {"10", "0", "0", "4", "255", "255", "255", "252", "0", "0", "0", "0"},
         false,
         F{TextId::ErrorCommIpIsNetwork, FieldIp4}},
        {"/31 has no network or broadcast address",
         {"10", "0", "0", "4", "255", "255", "255", "254", "10", "0", "0", "5"},
         true,
         {}},
        {"/32", {"10", "0", "0", "4", "255", "255", "255", "255", "10", "0", "0", "4"}, true, {}},
        {"gateway outside the subnet, third octet",
         {"192", "168", "0", "5", "255", "255", "255", "0", "192", "168", "1", "1"},
         true,
         F{TextId::ErrorCommGatewayOutsideSubnet, FieldGateway3}},
        {"gateway outside the subnet, first octet",
         {"192", "168", "0", "5", "255", "255", "255", "0", "10", "168", "0", "1"},
         true,
         F{TextId::ErrorCommGatewayOutsideSubnet, FieldGateway1}},
        {"a gateway that is off is not judged",
         {"192", "168", "0", "5", "255", "255", "255", "0", "10", "0", "0", "1"},
         false,
         {}},
        {"gateway inside a /16", {"172", "16", "3", "5", "255", "255", "0", "0", "172", "16", "200", "1"}, true, {}},
        {"the mask is judged before the address",
         {"192", "168", "0", "0", "255", "0", "255", "0", "192", "168", "0", "1"},
         false,
         F{TextId::ErrorCommSubnetMaskForm, FieldMask3}},
    };
    for (const auto& c : cases) {
        ParGenFields f = defaultFields();
        for (size_t i = 0; i < 12; ++i)
            f.octets[i] = c.octets[i];
        f.gatewayEnabled = c.gateway;
        EXPECT_EQ(checkCommSettings(f), c.expected) << c.name;
    }
}

TEST(ParGenCheck, AnOctetIsWrittenWithOneToThreeDigitsWithoutBlanks)
{
    for (const char* good : {"0", "7", "07", "192", "007", "0x7", "0xFF", "$ff", "x1A"})
        EXPECT_TRUE(isOctetText(good)) << good;
    for (const char* bad : {"", " 7", "7 ", "1 2", "0001", "0192", "0x", "0x0FFF", "$", "1a", "+7", "-0", "\t7"})
        EXPECT_FALSE(isOctetText(bad)) << bad;

    // Each octet's own entry; the range comes first, so 1234 stays "between 0 and 255".
    const std::vector<CheckCase> cases = {
        {"0001 in IP1", [](ParGenFields& f) { f.octets[0] = "0001"; }, 1800},
        {" 255 in SM2", [](ParGenFields& f) { f.octets[5] = " 255"; }, 1805},
        {"gateway off: a blank is kept", [](ParGenFields& f) { f.octets[9] = " 1"; }, std::nullopt},
        {"gateway on: 0000 in GAT4",
         [](ParGenFields& f) {
             f.gatewayEnabled = true;
             f.octets[11] = "0001";
         },
         1811},
        {"1234 is out of range first", [](ParGenFields& f) { f.octets[2] = "1234"; }, 452},
    };
    for (const auto& c : cases) {
        ParGenFields f = defaultFields();
        c.edit(f);
        const auto failure = checkCommSettings(f);
        EXPECT_EQ(failure ? std::optional(static_cast<int>(failure->entry)) : std::nullopt, c.expected) << c.name;
    }
    ParGenFields f = defaultFields();
    f.octets[6] = "0255";
    EXPECT_EQ(checkCommSettings(f), (ParGenFailure{TextId::ErrorCommSubnetOctet3Form, FieldMask3}));
    f = defaultFields();
    f.stationAddress = "0";
    EXPECT_EQ(checkCommSettings(f), (ParGenFailure{TextId::ErrorCommIdDevice, FieldStationAddress}));
    f = defaultFields();
    f.toMasterSize = "300";
    EXPECT_EQ(checkCommSettings(f), (ParGenFailure{TextId::ErrorCommBytesOut, FieldToMasterSize}));
}

TEST(ParGenCheck, FieldsFromTheDefaultsAndFromAFile)
{
    const ParGenFields d = defaultFields();
    const std::array<std::string, 12> defaultOctets = {"192", "168", "0",   "5",   "255", "255",
                                                       "255", "0",   "192", "168", "0",   "1"};
    EXPECT_EQ(d.octets, defaultOctets);
    EXPECT_FALSE(d.gatewayEnabled);
    EXPECT_EQ(d.port, "44818");
    EXPECT_EQ(d.stationAddress, "10");
    EXPECT_EQ(d.fromMasterSize, "244");
    EXPECT_EQ(d.toMasterSize, "244");

    test::TempDir dir;
    const std::string path = dir.file("ParGen.xml");
    test::writeFile(path, "<Par_Gen><EtherNetIP_Master_IP1> 7</EtherNetIP_Master_IP1>"
                          "<EtherNetIP_Master_GAT2>abc</EtherNetIP_Master_GAT2>"
                          "<EtherNetIP_Master_EN_GAT>1</EtherNetIP_Master_EN_GAT>"
                          "<EtherNetIP_Master_Port>80</EtherNetIP_Master_Port>"
                          "<PROFIBUS_ID_Device/><PROFINET_NB_OUT>0x10</PROFINET_NB_OUT></Par_Gen>");
    const ParGenFields f = parGenFields(readCommSettings(path));
    EXPECT_EQ(f.octets[0], " 7");
    EXPECT_EQ(f.octets[1], "168"); // missing key: the dialog's default
    EXPECT_EQ(f.octets[9], "abc");
    EXPECT_TRUE(f.gatewayEnabled);
    EXPECT_EQ(f.port, "44818");      // the stored port is never used
    EXPECT_EQ(f.stationAddress, ""); // present but empty stays empty
    EXPECT_EQ(f.fromMasterSize, "244");
    EXPECT_EQ(f.toMasterSize, "0x10");

    for (const char* flag : {"true", " 1", "01", "0", ""}) {
        test::writeFile(path, std::string("<Par_Gen><EtherNetIP_Master_EN_GAT>") + flag +
                                  "</EtherNetIP_Master_EN_GAT></Par_Gen>");
        EXPECT_FALSE(parGenFields(readCommSettings(path)).gatewayEnabled) << '"' << flag << '"';
    }
}

TEST(ParGenCheck, ValuesKeepTheTextsAsTypedAndFixThePort)
{
    ParGenFields f = defaultFields();
    EXPECT_EQ(parGenXml(parGenValues(f)), parGenXml([] {
                  ParGenValues v;
                  for (size_t i = 0; i < v.size(); ++i)
                      v[i] = kParGenDialogDefaults[i];
                  return v;
              }()));

    f.octets[0] = " 7";
    f.octets[3] = "0x7";
    f.octets[10] = "abc";
    f.gatewayEnabled = true;
    f.port = "80";
    f.stationAddress = "$0A";
    const ParGenValues v = parGenValues(f);
    EXPECT_EQ(v[0], " 7");
    EXPECT_EQ(v[3], "0x7");
    EXPECT_EQ(v[10], "abc");
    EXPECT_EQ(v[12], "1");
    EXPECT_EQ(v[13], "44818");
    EXPECT_EQ(v[14], "$0A");
}
