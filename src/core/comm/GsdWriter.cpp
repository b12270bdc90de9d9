#include "comm/GsdWriter.h"

#include "common/AtomicSave.h"
#include "common/Strings.h"
#include "common/TextId.h"

#include <cstdio>
#include <stdexcept>

namespace qx
{

namespace
{

// The masters' tools take this keyword text as it stands; it describes the converter's fixed
// identity, baud rates, timings, DP services and parameter definitions.
constexpr const char* kProfileLines[] = {
    "#Profibus_DP",
    "",
    "",
    ";====================================================================================",
    ";==== Prm-Text-Def-List =============================================================",
    ";====================================================================================",
    "",
    "PrmText=1",
    "Text(0)=\"disable\"",
    "Text(1)=\"enable\"",
    "EndPrmText",
    "",
    "PrmText  = 2",
    "Text(0)  = \"clock up\"",
    "Text(1)  = \"clock down\"",
    "EndPrmText",
    "",
    "PrmText  = 3",
    "Text(1)  = \"10\"",
    "Text(2)  = \"20\"",
    "Text(3)  = \"30\"",
    "Text(4)  = \"40\"",
    "Text(5)  = \"50\"",
    "EndPrmText",
    "",
    "",
    ";=====================================================================================",
    ";==== Ext-User-Prm-Data-Def-List =====================================================",
    ";=====================================================================================",
    "",
    "ExtUserPrmData=1 \"[SlotNumber]\"",
    "Unsigned8 0 0-32",
    "EndExtUserPrmData",
    "",
    "ExtUserPrmData=2 \"Diagnostic Alarm\"",
    "Bit(0) 0 0-1",
    "Prm_Text_Ref=1",
    "EndExtUserPrmData",
    "",
    "ExtUserPrmData=3 \"Process Alarm\"",
    "Bit(1) 0 0-1",
    "Prm_Text_Ref=1",
    "EndExtUserPrmData",
    "",
    "ExtUserPrmData=4 \"Counter mode\"",
    "Unsigned8 0 0-1",
    "Prm_Text_Ref=2",
    "EndExtUserPrmData",
    "",
    "ExtUserPrmData=5 \"Counter timebase (ms)\"",
    "Unsigned8 1 1-5",
    "Prm_Text_Ref=3",
    "EndExtUserPrmData",
    "",
    "ExtUserPrmData=6 \"Counter high-limit\"",
    "Unsigned16 65535 0-65535",
    "EndExtUserPrmData",
    "",
    "ExtUserPrmData=7 \"Counter low-limit\"",
    "Unsigned16 0 0-65535",
    "EndExtUserPrmData",
    "",
    "",
    ";=====================================================================================",
    ";==== General DP Keywords ============================================================",
    ";=====================================================================================",
    "",
    "GSD_Revision = 5",
    "Vendor_Name = \"Trelmo\"",
    "Model_Name = \"QH40917\"",
    "Revision = \"1.00\"",
    "Ident_Number = 0x5D2C",
    "Protocol_Ident = 0",
    "Station_Type = 0",
    "FMS_supp = 0",
    "Hardware_Release = \"V1.00\"",
    "Software_Release = \"V1.00\"",
    "Redundancy = 0",
    "Repeater_Ctrl_Sig = 2",
    "24V_Pins = 0",
    "",
    "",
    ";==============================================================================",
    ";==== Supported baudrates =====================================================",
    ";==============================================================================",
    "",
    "9.6_supp = 1",
    "19.2_supp = 1",
    "45.45_supp = 1",
    "93.75_supp = 1",
    "187.5_supp = 1",
    "500_supp = 1",
    "1.5M_supp = 1",
    "3M_supp = 1",
    "6M_supp = 1",
    "12M_supp = 1",
    "",
    "MaxTsdr_9.6=15",
    "MaxTsdr_19.2=15",
    "MaxTsdr_45.45=15",
    "MaxTsdr_93.75=15",
    "MaxTsdr_187.5=15",
    "MaxTsdr_500=15",
    "MaxTsdr_1.5M=20",
    "MaxTsdr_3M=35",
    "MaxTsdr_6M=50",
    "MaxTsdr_12M=95",
    "",
    "",
    ";==============================================================================",
    ";==== Slave specific values ===================================================",
    ";==============================================================================",
    "",
    "OrderNumber=\"QH40917\"",
    "Slave_Family = 9@Trelmo@QH40917",
    "Implementation_Type = \"VPC3+\"",
    "Info_Text=\"Trelmo: EtherNet/IP Master / PROFIBUS Slave - Converter\"",
    "Bitmap_Device = \"DPV0_1N\"",
    "Bitmap_SF=\"DPV0_1S\"",
    "",
    "Freeze_Mode_supp=1",
    "Sync_Mode_supp=1",
    "Fail_Safe=1",
    "Auto_Baud_supp=1",
    "Set_Slave_Add_supp=0",
    "",
    "Min_Slave_Intervall=6",
    "",
    "Modular_Station=1",
};

constexpr const char* kDiagnosticLines[] = {
    "Max_Diag_Data_Len=15",
    "",
    "WD_Base_1ms_supp = 1",
    "Publisher_supp = 1",
    "",
    ";==============================================================================",
    ";==== User-Prm-Data ===========================================================",
    ";==============================================================================",
    "",
    "Max_User_Prm_Data_Len = 12",
    "Ext_User_Prm_Data_Const(0)= 0x00,0x00,0x00",
    "",
    ";==============================================================================",
    ";==== Modulstatus =============================================================",
    ";==============================================================================",
    "",
    "Unit_Diag_Area = 24 - 25",
    "Value(1)= \"Slot 1: Module error\"",
    "Value(2)= \"Slot 1: Wrong module\"",
    "Value(3)= \"Slot 1: No module\"",
    "Unit_Diag_Area_End",
    "Unit_Diag_Area = 26 - 27",
    "Value(1)= \"Slot 2: Module error\"",
    "Value(2)= \"Slot 2: Wrong module\"",
    "Value(3)= \"Slot 2: No module\"",
    "Unit_Diag_Area_End",
    "",
    "",
    ";==============================================================================",
    ";==== Module-Definition-List ==================================================",
    ";==============================================================================",
    "",
};

// The vendor's contact lines of the comment box, each starting under the vendor's name.
constexpr const char* kContactLines[] = {
    "           Via dei Telai 14",        "           25098 Castelvetro Alto (BS)",
    "           Lombardia - ITALY",       "           Phone:  +39 0365 000117",
    "           Fax:    +39 0365 000118", "           E-mail: support@trelmo.example",
};

constexpr size_t kBoxField = 82;
constexpr int kModuleBytes = 64;
constexpr int64_t kMaxModules = 255;

std::string boxed(const std::string& text)
{
    std::string field = text;
    field.resize(kBoxField, ' ');
    return ";*" + field + "*";
}

std::string rule()
{
    return ";* " + std::string(80, '=') + " *";
}

std::string hexByte(int value)
{
    char buf[8];
    std::snprintf(buf, sizeof buf, "0x%02X", static_cast<unsigned>(value) & 0xFFu);
    return buf;
}

void line(std::string& out, const std::string& text)
{
    out += text;
    out += "\r\n";
}

} // namespace

int64_t gsdModuleCount(int64_t size)
{
    return size <= 0 ? 0 : (size + kModuleBytes - 1) / kModuleBytes;
}

std::vector<GsdModule> gsdModules(int32_t toMasterSize, int32_t fromMasterSize)
{
    const int64_t toMasterModules = gsdModuleCount(toMasterSize);
    const int64_t fromMasterModules = gsdModuleCount(fromMasterSize);
    if (toMasterModules + fromMasterModules > kMaxModules) {
        throw GsdSizeError(TextId::ErrorGsdTooManyModules,
                           {std::to_string(toMasterSize), std::to_string(fromMasterSize),
                            std::to_string(toMasterModules + fromMasterModules), std::to_string(kMaxModules)});
    }
    std::vector<GsdModule> modules;
    int number = 1;
    auto cut = [&](int32_t size, bool input) {
        for (int64_t rest = size; rest > 0; rest -= kModuleBytes)
            modules.push_back({number++, input, static_cast<int>(rest < kModuleBytes ? rest : kModuleBytes)});
    };
    cut(toMasterSize, true);
    cut(fromMasterSize, false);
    return modules;
}

GsdSizes gsdSizes(const CommSettings& settings)
{
    const AreaSizes areas = settings.areaSizes(0);
    return {areas.toMaster, areas.fromMaster};
}

std::string gsdText(int32_t toMasterSize, int32_t fromMasterSize)
{
    const std::vector<GsdModule> modules = gsdModules(toMasterSize, fromMasterSize);
    std::string out;

    line(out, ";");
    line(out, ";" + std::string(23, '*') + " EtherNet/IP Master / PROFIBUS Slave - Converter " + std::string(12, '*'));
    line(out, rule());
    line(out, boxed(""));
    line(out, boxed(" Vendor:   Trelmo"));
    for (const char* contact : kContactLines)
        line(out, boxed(contact));
    line(out, boxed(""));
    line(out, rule());
    line(out, boxed(""));
    line(out, boxed(" Function:       EtherNet/IP Master / PROFIBUS Slave - Converter"));
    line(out, boxed(""));
    line(out, boxed(""));
    line(out, boxed(" Order Number : QH40917"));
    line(out, boxed(""));
    line(out, boxed(""));
    line(out, ";" + std::string(84, '*'));
    line(out, "");
    line(out, "");

    for (const char* text : kProfileLines)
        line(out, text);

    line(out, "Max_Module=" + std::to_string(modules.size()));
    line(out, "Modul_Offset=1");
    line(out, "Max_Input_Len=" + std::to_string(toMasterSize));
    line(out, "Max_Output_Len=" + std::to_string(fromMasterSize));
    line(out, "Max_Data_Len=" + std::to_string(int64_t(toMasterSize) + int64_t(fromMasterSize)));

    for (const char* text : kDiagnosticLines)
        line(out, text);

    for (const GsdModule& m : modules) {
        const std::string n = std::to_string(m.number);
        line(out, std::string("Module=\"") + (m.toMaster ? "DI" : "DO") + "  (PORT" + n + ")    \" " +
                      (m.toMaster ? "0x42," : "0x82,") + hexByte(m.length - 1) + ",0x00," + hexByte(m.number));
        line(out, n);
        line(out, "EndModule");
    }

    line(out, "");
    line(out, "");
    line(out, "");
    line(out, "SlotDefinition");
    for (const GsdModule& m : modules) {
        const std::string i = std::to_string(m.number);
        std::string slot = "Slot(";
        slot.append(i).append(") = \"Slot ").append(i).append("\" ").append(i).append(" ").append(i);
        line(out, slot);
    }
    line(out, "EndSlotDefinition");
    for (int k = 0; k < 4; ++k)
        line(out, "");
    return out;
}

void writeGsdFile(const std::filesystem::path& path, int32_t toMasterSize, int32_t fromMasterSize)
{
    saveFileAtomic(path, gsdText(toMasterSize, fromMasterSize));
}

std::string gsdFileName(const std::string& chosen)
{
    if (endsWith(lowerAscii(chosen), ".gsd"))
        return chosen;
    return chosen + ".gsd";
}

} // namespace qx
