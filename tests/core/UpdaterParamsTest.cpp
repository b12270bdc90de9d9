#include "image/UpdaterParams.h"

#include "TestUtil.h"
#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "common/Path.h"

#include <gtest/gtest.h>

using namespace qx;

namespace
{

const std::string S(1, pathSeparator());

const std::string kHead = "<Ethernet_Update><Version>1000</Version><Title>Trelmo - QX40917 Ethernet Update</Title>"
                          "<IP_Address_Dev>10.0.0.7</IP_Address_Dev><Application_Port>10000</Application_Port>"
                          "<Boot_Port>2008</Boot_Port><Boot_Port_Sec>2007</Boot_Port_Sec>"
                          "<Address_Protection>0x78000</Address_Protection>"
                          "<Protections><Protection>0x1FD</Protection></Protections><Operations>";
const std::string kTail = "</Operations></Ethernet_Update>";

std::string firmware(const char* readBack, const char* goToAppAfter)
{
    return "<Operation><Ope_Protection_Enabled/><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before>"
           "<Ope_GoToApp_Before>0</Ope_GoToApp_Before><Ope_IP_Address/><Ope_Port>2008</Ope_Port>"
           "<Ope_Port_Sec>2007</Ope_Port_Sec><Ope_Erase_Memory>0</Ope_Erase_Memory><Ope_FileName>" +
           std::string("/prog") + S + "MASTER" + S +
           "Sim40917.sim</Ope_FileName><Ope_Start_Address>0x8000</Ope_Start_Address>"
           "<Ope_Memory_Type>0</Ope_Memory_Type><Ope_Bank_Type>1</Ope_Bank_Type><Ope_Read_Back>" +
           readBack +
           "</Ope_Read_Back><Ope_Write_CSS>1</Ope_Write_CSS><Ope_Address_CSS>0x78100</Ope_Address_CSS>"
           "<Ope_Command_CSS>0x0B</Ope_Command_CSS><Ope_GoToApp_After>" +
           goToAppAfter + "</Ope_GoToApp_After></Operation>";
}

std::string configuration(const char* readBack)
{
    return "<Operation><Ope_Protection_Enabled/><Ope_GoToBoot_Before>0</Ope_GoToBoot_Before>"
           "<Ope_GoToApp_Before>0</Ope_GoToApp_Before><Ope_IP_Address/><Ope_Port>2008</Ope_Port>"
           "<Ope_Port_Sec>2007</Ope_Port_Sec><Ope_Erase_Memory>0</Ope_Erase_Memory><Ope_FileName>" +
           std::string("/prog") + S + "PROJECTS" + S + "Line &amp; 1" + S + "bin" + S +
           "bank.bin</Ope_FileName><Ope_Start_Address>0x68000</Ope_Start_Address>"
           "<Ope_Memory_Type>0</Ope_Memory_Type><Ope_Bank_Type>2</Ope_Bank_Type><Ope_Read_Back>" +
           readBack +
           "</Ope_Read_Back><Ope_Write_CSS>0</Ope_Write_CSS><Ope_Address_CSS>0x50100</Ope_Address_CSS>"
           "<Ope_Command_CSS>0x0B</Ope_Command_CSS><Ope_Write_Internal_Data>0</Ope_Write_Internal_Data>"
           "<Ope_WID_Address>0x78200</Ope_WID_Address><Ope_WID_Command>0x0B</Ope_WID_Command>"
           "<Ope_WID_Data>0x00, 0x00, 0x00, 0x01</Ope_WID_Data><Ope_GoToApp_After>1</Ope_GoToApp_After></Operation>";
}

UpdaterParams params(int option, bool readBack)
{
    UpdaterParams p;
    p.deviceAddress = "10.0.0.7";
    p.updateOption = option;
    p.readBack = readBack;
    p.masterFolder = "/prog" + S + "MASTER";
    p.projectFolder = "/prog" + S + "PROJECTS" + S + "Line & 1";
    return p;
}

} // namespace

TEST(UpdaterParams, WholeDocumentForEveryOptionAndReadBack)
{
    // The project path is written as it is; the XML writer escapes its "&".
    struct Case
    {
        int option;
        bool readBack;
        std::string operations;
    };
    const Case cases[] = {
        {0, true, firmware("1", "0") + configuration("1")},
        {0, false, firmware("0", "0") + configuration("0")},
        {1, true, firmware("1", "1")},
        {1, false, firmware("0", "1")},
        {2, true, configuration("1")},
        {2, false, configuration("0")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(updaterParamsXml(params(c.option, c.readBack)), kHead + c.operations + kTail)
            << "option " << c.option << " read back " << c.readBack;
}

TEST(UpdaterParams, AddressIsWrittenAsTyped)
{
    UpdaterParams p = params(1, true);
    p.deviceAddress = " 192.168.002.1";
    const std::string xml = updaterParamsXml(p);
    EXPECT_NE(xml.find("<IP_Address_Dev> 192.168.002.1</IP_Address_Dev>"), std::string::npos) << xml;
    p.deviceAddress.clear();
    EXPECT_NE(updaterParamsXml(p).find("<IP_Address_Dev/>"), std::string::npos);
}

TEST(UpdaterParams, CompileReplacesTheFileInTheProgramFolder)
{
    test::TempDir dir;
    const std::string file = dir.file("Ethernet_Update.xml");
    test::writeFile(file, "<old>a longer earlier document than the new one, much longer indeed ..........</old>");
    EXPECT_EQ(writeUpdaterParams(ProgramLayout{dir.path()}, params(2, false)), std::filesystem::path(file));
    EXPECT_EQ(test::readFile(file), updaterParamsXml(params(2, false)));
}

TEST(UpdaterParams, FailedWriteKeepsTheOldFile)
{
    test::TempDir dir;
    const std::string file = dir.file("Ethernet_Update.xml");
    test::writeFile(file, "<old/>");
    {
        ScopedSaveFault fault([] { throw FileError("disk full"); });
        EXPECT_THROW(writeUpdaterParams(ProgramLayout{dir.path()}, params(0, true)), FileError);
    }
    EXPECT_EQ(test::readFile(file), "<old/>");
}
