#include "project/ProjectCheck.h"

#include "comm/ParGen.h"
#include "eip/RulesFile.h"
#include "map/IoMap.h"
#include "project/ConfigImage.h"

#include <gtest/gtest.h>

using namespace qx;

namespace
{

const char* const kParGen =
    "<Par_Gen><EtherNetIP_Master_IP1>127</EtherNetIP_Master_IP1><EtherNetIP_Master_IP2>0</EtherNetIP_Master_IP2>"
    "<EtherNetIP_Master_IP3>0</EtherNetIP_Master_IP3><EtherNetIP_Master_IP4>5</EtherNetIP_Master_IP4>"
    "<EtherNetIP_Master_SM1>255</EtherNetIP_Master_SM1><EtherNetIP_Master_SM2>0</EtherNetIP_Master_SM2>"
    "<EtherNetIP_Master_SM3>0</EtherNetIP_Master_SM3><EtherNetIP_Master_SM4>0</EtherNetIP_Master_SM4>"
    "<EtherNetIP_Master_EN_GAT>0</EtherNetIP_Master_EN_GAT><PROFIBUS_ID_Device>10</PROFIBUS_ID_Device>"
    "<PROFINET_NB_IN>32</PROFINET_NB_IN><PROFINET_NB_OUT>32</PROFINET_NB_OUT></Par_Gen>";

std::string row(const std::string& enable, const std::string& address, const std::string& poll = "10")
{
    return "<row Enable=\"" + enable + "\" IP_Address=\"" + address +
           "\" Start_Input=\"0\" Num_Input=\"2\" Start_Output=\"0\" Num_Output=\"2\" Time_Poll=\"" + poll +
           "\" Instance_T_O=\"1\" Connection_Point_T_O=\"100\" Instance_O_T=\"1\" Connection_Point_O_T=\"101\" "
           "Dim_Header_T_O=\"Default\" Dim_Header_O_T=\"Default\"/>";
}

Project projectOf(const std::string& rows)
{
    Project p;
    p.commSettings = parseCommSettings(kParGen);
    p.connectionRules = parseRulesRows("<EtherNetIP_Master_Access>" + rows + "</EtherNetIP_Master_Access>", '.');
    p.rulesFileFound = true;
    return p;
}

} // namespace

// The project's check reads every row the image holds, where the editor's table stops at an
// enabled rule without an address (nothing after it is written from the editor).
TEST(ProjectCheck, EveryRowTheImageHoldsIsChecked)
{
    const struct
    {
        const char* name;
        std::string rows;
        std::optional<ProjectRefusal> refusal;
    } cases[] = {
        {"two good rows", row("Y", "127.0.0.9") + row("Y", " 127.0.0.10 "), std::nullopt},
        {"an enabled row without an address before a bad one", row("Y", "") + row("Y", "127.0.0.9", "0"),
         ProjectRefusal{TextId::ErrorRuleIpAddress, 1, std::nullopt}},
        {"an enabled row without the attribute",
         "<row Enable=\"Y\" Start_Input=\"0\" Num_Input=\"2\" Start_Output=\"0\" Num_Output=\"2\" Time_Poll=\"10\" "
         "Instance_T_O=\"1\" Connection_Point_T_O=\"100\" Instance_O_T=\"1\" Connection_Point_O_T=\"101\"/>",
         ProjectRefusal{TextId::ErrorRuleIpAddress, 1, std::nullopt}},
        {"a disabled row without an address", row("N", "") + row("Y", "127.0.0.9"), std::nullopt},
        {"an enable written with blanks", row(" y ", "127.0.0.9", "0"),
         ProjectRefusal{TextId::ErrorRulePollTime, 1, std::nullopt}},
        {"a bad row past the tenth",
         std::string(10, ' ') +
             [] {
                 std::string r;
                 for (int k = 0; k < 10; ++k)
                     r += row("N", "127.0.0.9");
                 return r + row("Y", "127.0.0.9.");
             }(),
         ProjectRefusal{TextId::ErrorRuleIpAddress, 11, std::nullopt}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Project project = projectOf(c.rows);
        EXPECT_EQ(checkProject(project), c.refusal);
        // The check and the compile in one step: the same verdict, and the compiler's image.
        const ProjectImage compiled = compileProject(project);
        EXPECT_EQ(compiled.refusal, c.refusal);
        if (!c.refusal) {
            EXPECT_EQ(compiled.image, compileImage(project));
            EXPECT_TRUE(buildIoMap(project).refused.empty());
        }
    }
}

TEST(ProjectCheck, TheMapListsTheRowsTheCheckRefuses)
{
    const Project project =
        projectOf(row("Y", "127.0.0.9") + row("Y", "127.0.0.9 x") + row("N", "bad") + row("Y", "+127.000.0.09", "0"));
    const IoMap map = buildIoMap(project);
    ASSERT_EQ(map.refused.size(), 2u);
    EXPECT_EQ(map.refused[0], (CellError{TextId::ErrorRuleIpAddress, {}, 2, AttrIpAddress}));
    EXPECT_EQ(map.refused[1], (CellError{TextId::ErrorRulePollTime, {}, 4, AttrTimePoll}));
    // A refused row keeps its place, and an address that reads is shown as read.
    ASSERT_EQ(map.toMaster.connections.size(), 3u);
    EXPECT_EQ(map.toMaster.connections[1].address, "127.0.0.9 x");
    EXPECT_EQ(map.toMaster.connections[2].address, "127.0.0.9");
    EXPECT_EQ(map.toMaster.connections[2].offset, 4);
}
