#include "cli/Cli.h"

#include "../core/TestUtil.h"

#include "CliTestUtil.h"

#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <sstream>
#include <vector>

using namespace qx;

using qx::cli::test::Result;
using qx::cli::test::runTool;

namespace
{

std::string parGen(const std::string& station, const std::string& nbIn, const std::string& nbOut)
{
    return "<Par_Gen><EtherNetIP_Master_IP1>192</EtherNetIP_Master_IP1><EtherNetIP_Master_IP2>168</"
           "EtherNetIP_Master_IP2>"
           "<EtherNetIP_Master_IP3>0</EtherNetIP_Master_IP3><EtherNetIP_Master_IP4>5</EtherNetIP_Master_IP4>"
           "<PROFIBUS_ID_Device>" +
           station + "</PROFIBUS_ID_Device><PROFINET_NB_IN>" + nbIn + "</PROFINET_NB_IN><PROFINET_NB_OUT>" + nbOut +
           "</PROFINET_NB_OUT></Par_Gen><!--SW_VERSION = 1.003-->";
}

// A settings file that names no PROFIBUS data sizes.
std::string parGenWithoutSizes()
{
    std::string text = parGen("10", "0", "0");
    for (const char* key : {"<PROFINET_NB_IN>0</PROFINET_NB_IN>", "<PROFINET_NB_OUT>0</PROFINET_NB_OUT>"})
        text.erase(text.find(key), std::string(key).size());
    return text;
}

std::string row(const std::string& ip, const std::string& startIn, const std::string& numIn, const std::string& numOut,
                const std::string& enable = "Y")
{
    return "<row Enable=\"" + enable + "\" IP_Address=\"" + ip + "\" Start_Input=\"" + startIn + "\" Num_Input=\"" +
           numIn + "\" Start_Output=\"0\" Num_Output=\"" + numOut +
           "\" Time_Poll=\"10\" Instance_T_O=\"1\" Connection_Point_T_O=\"100\" Instance_O_T=\"1\" "
           "Connection_Point_O_T=\"101\" Dim_Header_T_O=\"Default\" Dim_Header_O_T=\"default\"/>";
}

std::string rules(const std::string& rows)
{
    return "<EtherNetIP_Master_Access>" + rows + "</EtherNetIP_Master_Access><!--SW_VERSION = 1.003-->";
}

// One enabled row more than the image holds; the editor's table sees only the first ten.
std::string elevenRows()
{
    std::string r;
    for (int i = 0; i < 11; ++i)
        r += row("10.0.0." + std::to_string(i + 1), "0", "1", "1");
    return r;
}

} // namespace

TEST(CheckCommand, ReportsTheFirstFailureAsItsBoxReads)
{
    struct Case
    {
        const char* name;
        const char* parGen; // nullptr: no ParGen.xml
        std::string parGenText;
        const char* rules; // nullptr: no rules file
        std::string rulesText;
        int status;
        std::string out;
    };
    const Case cases[] = {
        {"a folder without project files",
         nullptr,
         {},
         nullptr,
         {},
         1,
         "Error!! Not a project: the folder holds neither ParGen.xml nor EtherNetIP_Master_Rules.xml\n"},
        {"a project without ParGen.xml",
         nullptr,
         {},
         "",
         rules(row("10.0.0.1", "0", "1", "1")),
         1,
         "Error!! No communication settings saved yet: do the communication settings first (Step 2, Set "
         "Communication)\n"},
        {"a project without rules",
         "",
         parGen("10", "16", "32"),
         nullptr,
         {},
         1,
         "Error!! No EtherNet/IP connections saved yet: do the connections first (Step 3, EtherNet/IP Access)\n"},
        {"more than ten enabled rows", "", parGen("10", "16", "32"), "", rules(elevenRows()), 1,
         "Error!! The configuration image holds at most 10 enabled connections. Rows enabled: 11\n"},
        {"both pass", "", parGen("10", "16", "32"), "", rules(row("10.0.0.1", "0", "32", "16")), 0, "OK\n"},
        {"settings fail first", "", parGen("0", "16", "32"), "", rules(row("10.0.0.1", "x", "0", "0")), 1,
         "Error PROFIBUS!! ID Device must be between 1 and 125\n"},
        {"a row fails", "", parGen("10", "16", "32"), "",
         rules(row("10.0.0.1", "0", "1", "1") + row("10.0.0.2", "5 ", "1", "1")), 1,
         "Error row 2!! Start Input must be major or equal to 0\n"},
        {"input sum against PROFINET_NB_OUT", "", parGen("10", "200", "32"), "",
         rules(row("10.0.0.1", "0", "20", "1") + row("10.0.0.2", "0", "13", "1")), 1,
         "Error!! The Total Number of Input Bytes must be between 0 and 32\n"},
        {"output sum against PROFINET_NB_IN", "", parGen("10", "16", "200"), "",
         rules(row("10.0.0.1", "0", "20", "10") + row("10.0.0.2", "0", "13", "7")), 1,
         "Error!! The Total Number of Output Bytes must be between 0 and 16\n"},
        {"no sizes in the settings file: 244 each", "", parGenWithoutSizes(), "",
         rules(row("10.0.0.1", "0", "200", "0") + row("10.0.0.2", "0", "45", "0")), 1,
         "Error!! The Total Number of Input Bytes must be between 0 and 244\n"},
        {"a disabled row is not checked", "", parGen("10", "16", "32"), "",
         rules(row("10.0.0.1", "bad", "0", "0", "N")), 0, "OK\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        test::TempDir dir;
        if (c.parGen)
            test::writeFile(dir.file("ParGen.xml"), c.parGenText);
        if (c.rules)
            test::writeFile(dir.file("EtherNetIP_Master_Rules.xml"), c.rulesText);
        const Result r = runTool({"check", dir.path()});
        EXPECT_EQ(r.status, c.status);
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.err, "");
    }
}

TEST(CheckCommand, BadInputAndUsage)
{
    test::TempDir dir;
    test::writeFile(dir.file("EtherNetIP_Master_Rules.xml"), "<EtherNetIP_Master_Access><row");
    Result r = runTool({"check", dir.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "");
    EXPECT_NE(r.err.find("EtherNetIP_Master_Rules.xml"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line";

    test::writeFile(dir.file("ParGen.xml"), "<Par_Gen>");
    r = runTool({"check", dir.path()});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ParGen.xml"), std::string::npos) << r.err;

    r = runTool({"check", dir.file("missing")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("missing"), std::string::npos);

    r = runTool({"check"});
    EXPECT_EQ(r.status, 2);
}

// A project file that is there but cannot be looked at is not a missing one: check, compile and
// gsd name it and fail, and no image of the defaults is written.
TEST(CheckCommand, AFileThatCannotBeOpenedIsNotAMissingOne)
{
    for (const char* broken : {"ParGen.xml", "EtherNetIP_Master_Rules.xml"}) {
        test::TempDir dir;
        std::filesystem::create_directory(dir.file("bin"));
        test::writeFile(dir.file("ParGen.xml"), parGen("5", "32", "32"));
        test::writeFile(dir.file("EtherNetIP_Master_Rules.xml"), rules(row("192.168.0.10", "0", "4", "4")));
        std::filesystem::remove(dir.file(broken));
        std::filesystem::create_symlink(dir.file(broken), dir.file(broken)); // a loop of links
        std::vector<std::vector<std::string>> runs = {
            {"check", dir.path()}, {"compile", dir.path()}, {"map", dir.path()}};
        if (std::string(broken) == "ParGen.xml")
            runs.push_back({"gsd", dir.path(), dir.file("out.gsd")});
        for (const auto& args : runs) {
            const Result r = runTool(args);
            EXPECT_EQ(r.status, 1) << args[0] << " " << broken << ": " << r.out;
            EXPECT_NE(r.err.find(broken), std::string::npos) << r.err;
            EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
            EXPECT_EQ(r.out.find("OK"), std::string::npos);
        }
        EXPECT_FALSE(std::filesystem::exists(dir.file("bin/bank.bin")));
        EXPECT_FALSE(std::filesystem::exists(dir.file("out.gsd")));
    }
}

// Addresses a device cannot work with are refused from the file as the dialog refuses them.
TEST(CheckCommand, RefusesAddressesThatCannotWork)
{
    auto settings = [](const std::array<const char*, 12>& octets, bool gateway) {
        static const char* const keys[12] = {"IP1", "IP2", "IP3",  "IP4",  "SM1",  "SM2",
                                             "SM3", "SM4", "GAT1", "GAT2", "GAT3", "GAT4"};
        std::string text = "<Par_Gen>";
        for (size_t i = 0; i < 12; ++i)
            text +=
                std::string("<EtherNetIP_Master_") + keys[i] + ">" + octets[i] + "</EtherNetIP_Master_" + keys[i] + ">";
        text += std::string("<EtherNetIP_Master_EN_GAT>") + (gateway ? "1" : "0") + "</EtherNetIP_Master_EN_GAT>";
        return text + "<PROFIBUS_ID_Device>10</PROFIBUS_ID_Device></Par_Gen><!--SW_VERSION = 1.003-->";
    };
    struct Case
    {
        std::array<const char*, 12> octets;
        bool gateway;
        std::string out;
    };
    const Case cases[] = {
        {{"192", "168", "0", "5", "50", "255", "0", "255", "192", "168", "0", "1"},
         false,
         "Error EtherNet/IP Master!! The SUBNET Mask must be a run of ones followed by zeros (Ex. 255.255.255.0)\n"},
        {{"192", "168", "0", "0", "255", "255", "255", "0", "192", "168", "0", "1"},
         false,
         "Error EtherNet/IP Master!! The IP Address is the network address of its subnet: no device can use it\n"},
        {{"192", "168", "0", "255", "255", "255", "255", "0", "192", "168", "0", "1"},
         false,
         "Error EtherNet/IP Master!! The IP Address is the broadcast address of its subnet: no device can use it\n"},
        {{"192", "168", "0", "5", "255", "255", "255", "0", "192", "168", "1", "1"},
         true,
         "Error EtherNet/IP Master!! The GATEWAY IP must be inside the subnet of the IP Address and the SUBNET "
         "Mask\n"},
        {{"192", "168", "0", "5", "255", "255", "255", "0", "192", "168", "1", "1"}, false, "OK\n"},
        {{"192", "168", "0", "0005", "255", "255", "255", "0", "192", "168", "0", "1"},
         false,
         "Error EtherNet/IP Master!! IP Address 4 must be written with one to three digits, without blanks\n"},
        {{"192", "168", " 0", "5", "255", "255", "255", "0", "192", "168", "0", "1"},
         false,
         "Error EtherNet/IP Master!! IP Address 3 must be written with one to three digits, without blanks\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.out);
        test::TempDir dir;
        test::writeFile(dir.file("ParGen.xml"), settings(c.octets, c.gateway));
        test::writeFile(dir.file("EtherNetIP_Master_Rules.xml"),
                        "<EtherNetIP_Master_Access></EtherNetIP_Master_Access><!--SW_VERSION = 1.003-->");
        const Result r = runTool({"check", dir.path()});
        EXPECT_EQ(r.out, c.out);
        EXPECT_EQ(r.status, c.out == "OK\n" ? 0 : 1);
        EXPECT_EQ(r.err, "");
    }
}
