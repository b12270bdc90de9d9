#include "comm/ParGen.h"

#include "common/AtomicSave.h"
#include "common/Errors.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

using namespace qx;

namespace
{
ParGenValues defaults()
{
    ParGenValues v;
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = kParGenDialogDefaults[i];
    return v;
}
} // namespace

TEST(ParGen, WritesTheSeventeenKeysAndTheComment)
{
    EXPECT_EQ(parGenXml(defaults()),
              "<Par_Gen><EtherNetIP_Master_IP1>192</EtherNetIP_Master_IP1><EtherNetIP_Master_IP2>168"
              "</EtherNetIP_Master_IP2><EtherNetIP_Master_IP3>0</EtherNetIP_Master_IP3><EtherNetIP_Master_IP4>5"
              "</EtherNetIP_Master_IP4><EtherNetIP_Master_SM1>255</EtherNetIP_Master_SM1><EtherNetIP_Master_SM2>255"
              "</EtherNetIP_Master_SM2><EtherNetIP_Master_SM3>255</EtherNetIP_Master_SM3><EtherNetIP_Master_SM4>0"
              "</EtherNetIP_Master_SM4><EtherNetIP_Master_GAT1>192</EtherNetIP_Master_GAT1><EtherNetIP_Master_GAT2>168"
              "</EtherNetIP_Master_GAT2><EtherNetIP_Master_GAT3>0</EtherNetIP_Master_GAT3><EtherNetIP_Master_GAT4>1"
              "</EtherNetIP_Master_GAT4><EtherNetIP_Master_EN_GAT>0</EtherNetIP_Master_EN_GAT><EtherNetIP_Master_Port>"
              "44818</EtherNetIP_Master_Port><PROFIBUS_ID_Device>10</PROFIBUS_ID_Device><PROFINET_NB_IN>244"
              "</PROFINET_NB_IN><PROFINET_NB_OUT>244</PROFINET_NB_OUT></Par_Gen><!--SW_VERSION = 1.003-->");
}

TEST(ParGen, ReadingRules)
{
    test::TempDir dir;
    const std::string path = dir.file("ParGen.xml");
    EXPECT_FALSE(readCommSettings(path).has_value());

    test::writeFile(path, "<Other>\n  <PROFINET_NB_IN>  12</PROFINET_NB_IN>\n <PROFINET_NB_OUT>0x0A</PROFINET_NB_OUT>"
                          "<PROFIBUS_ID_Device/><EtherNetIP_Master_EN_GAT> 1</EtherNetIP_Master_EN_GAT>"
                          "<PROFINET_NB_IN>99</PROFINET_NB_IN><profinet_nb_out>1</profinet_nb_out></Other>");
    const auto doc = readCommSettings(path);
    ASSERT_TRUE(doc.has_value());
    EXPECT_EQ(doc->number(CommKey::FromMasterBytes, 0), 12); // the first of two counts
    EXPECT_EQ(doc->number(CommKey::ToMasterBytes, 0), 10);   // names are case-sensitive
    EXPECT_EQ(doc->text(CommKey::StationAddress), std::optional<std::string>(""));
    EXPECT_EQ(doc->number(CommKey::StationAddress, 10), 10);
    EXPECT_FALSE(doc->text(CommKey::Ip1).has_value());
    EXPECT_FALSE(doc->gatewayEnabled());
}

TEST(ParGen, KeysAreReadFromTheRootElementBehindADeclarationOrComment)
{
    test::TempDir dir;
    const std::string path = dir.file("ParGen.xml");
    for (const char* prolog : {"<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n", "<!-- edited -->", ""}) {
        test::writeFile(path, std::string(prolog) + "<Par_Gen><PROFINET_NB_IN>10</PROFINET_NB_IN>"
                                                    "<EtherNetIP_Master_EN_GAT>1</EtherNetIP_Master_EN_GAT></Par_Gen>");
        const auto doc = readCommSettings(path);
        ASSERT_TRUE(doc.has_value());
        EXPECT_EQ(doc->number(CommKey::FromMasterBytes, 0), 10) << prolog;
        EXPECT_TRUE(doc->gatewayEnabled()) << prolog;
    }
}

TEST(ParGen, MalformedThrowsAndSaveDropsForeignElements)
{
    test::TempDir dir;
    const std::string path = dir.file("ParGen.xml");
    test::writeFile(path, "<Par_Gen><PROFINET_NB_IN>1</Par_Gen>");
    EXPECT_THROW(readCommSettings(path), XmlError);

    ParGenValues v = defaults();
    v[0] = " 7";
    saveParGen(path, v);
    const auto doc = readCommSettings(path);
    ASSERT_TRUE(doc);
    EXPECT_EQ(doc->text(CommKey::Ip1), std::optional<std::string>(" 7"));
    EXPECT_EQ(test::readFile(path), parGenXml(v));
}

TEST(ParGen, FailedSaveKeepsTheOldFile)
{
    test::TempDir dir;
    const std::string path = dir.file("ParGen.xml");
    ParGenValues v = defaults();
    saveParGen(path, v);
    const std::string before = test::readFile(path);
    v[14] = "99";
    {
        ScopedSaveFault fault([] { throw std::runtime_error("No space left on device"); });
        EXPECT_THROW(saveParGen(path, v), FileError);
    }
    EXPECT_EQ(test::readFile(path), before);
    // A missing folder fails with the system's message.
    try {
        saveParGen(dir.file("missing/ParGen.xml"), v);
        FAIL();
    } catch (const FileError& e) {
        EXPECT_NE(std::string(e.what()).find("No such file or directory"), std::string::npos);
    }
}
