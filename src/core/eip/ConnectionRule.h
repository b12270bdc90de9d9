#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qx
{

// One entry of a member's enumeration.
struct EnumEntry
{
    int32_t Value = 0;
    std::string Description;

    bool operator==(const EnumEntry&) const = default;
};

// One member of a configuration assembly, with its limits and current value.
struct ConfigMember
{
    std::string BitSize;
    std::string ParamName;
    bool Empty = false; // padding member; never stored in the rules file
    std::string Name;
    int32_t DataSizeByte = 0;
    int32_t DataType = 0; // 202 REAL and 203 LREAL are the real types
    int64_t Min = 0;
    int64_t Max = 0;
    int64_t Default = 0;
    int64_t Value = 0;
    double MinReal = 0;
    double MaxReal = 0;
    double DefaultReal = 0;
    double ValueReal = 0;
    bool Enum = false;
    std::vector<EnumEntry> ListEnum;
    std::vector<std::string> EnumString;
    // The name of the nested assembly the member comes from; empty for a member of the
    // connection's own assembly.
    std::string Group;
    // The parameter's units from the EDS ("ms", "%"); empty when it names none.
    std::string Units;

    bool isReal() const { return DataType == 202 || DataType == 203; }
    bool operator==(const ConfigMember&) const = default;

    // enumDescription: the description of the first entry whose value is Value; empty when none is.
    std::string enumDescription() const
    {
        for (const EnumEntry& e : ListEnum)
            if (static_cast<int64_t>(e.Value) == Value)
                return e.Description;
        return {};
    }

    // valueOfEnumDescription: the value of the first entry described exactly by text; Default when no
    // entry is. The member itself is not changed.
    int64_t valueOfEnumDescription(const std::string& text) const
    {
        for (const EnumEntry& e : ListEnum)
            if (e.Description == text)
                return e.Value;
        return Default;
    }
};

// A data segment carries at most 510 bytes, so no description needs more members than 4080 of
// one bit each, and no enumeration more than 4096 entries. The EDS import and the rules file
// reader refuse larger ones.
inline constexpr size_t kMaxDescriptionMembers = 4080;
inline constexpr size_t kMaxEnumEntries = 4096;
// The table holds 10 rules; a rules file edited by other means may hold more rows, which the image
// compiler counts, but not without end: every row costs memory however short it is in the file.
inline constexpr size_t kMaxRulesRows = 4096;

// The configuration description of an EDS connection, owned by its rule.
struct ConfigDescription
{
    std::string FileName;
    std::string Size;
    std::string Format;
    std::string aoName;
    std::string aoSizeBit;
    std::vector<ConfigMember> ListParamObject;

    bool operator==(const ConfigDescription&) const = default;
};

// The 19 attributes of a rule, in the order of the file and of the editor's grid columns 1..19.
enum RuleAttr {
    AttrEnable,
    AttrIpAddress,
    AttrStartInput,
    AttrNumInput,
    AttrStartOutput,
    AttrNumOutput,
    AttrTimePoll,
    AttrInstanceTO,
    AttrConnectionPointTO,
    AttrInstanceOT,
    AttrConnectionPointOT,
    AttrDimHeaderTO,
    AttrDimHeaderOT,
    AttrEnableElectronicKey,
    AttrElectronicKey,
    AttrEnableDataSegment,
    AttrDataSegment,
    AttrResetData,
    AttrMnemonic,
    RuleAttrCount
};

inline constexpr std::array<const char*, RuleAttrCount> kRuleAttrNames = {"Enable",
                                                                          "IP_Address",
                                                                          "Start_Input",
                                                                          "Num_Input",
                                                                          "Start_Output",
                                                                          "Num_Output",
                                                                          "Time_Poll",
                                                                          "Instance_T_O",
                                                                          "Connection_Point_T_O",
                                                                          "Instance_O_T",
                                                                          "Connection_Point_O_T",
                                                                          "Dim_Header_T_O",
                                                                          "Dim_Header_O_T",
                                                                          "EnableElectronicKey",
                                                                          "ElectronicKey",
                                                                          "EnableDataSegment",
                                                                          "DataSegment",
                                                                          "ResetData",
                                                                          "Mnemonic"};

// What the editor's reader puts in for a missing attribute.
// The optional attributes of a row, after the 19.
inline constexpr const char* kEdsSizeTOAttr = "EDS_Size_T_O";
inline constexpr const char* kEdsSizeOTAttr = "EDS_Size_O_T";

inline constexpr std::array<const char*, RuleAttrCount> kRuleAttrDefaults = {
    "N", "", "", "", "", "", "", "", "", "", "", "Default", "Default", "N", "", "N", "", "N", ""};

// One connection rule: its 19 texts exactly as typed or imported, and optionally the
// configuration description it was imported with.
struct ConnectionRule
{
    std::array<std::string, RuleAttrCount> texts;
    std::optional<ConfigDescription> config;
    // The connection's data sizes in bytes as the EDS file it was imported from declares them
    // (attributes EDS_Size_T_O and EDS_Size_O_T of its row, written only when known): what the
    // adapter produces and consumes, beside the bytes the row keeps and writes.
    std::string edsSizeTO;
    std::string edsSizeOT;

    ConnectionRule() { texts[AttrEnable] = "Y"; }
    const std::string& text(RuleAttr a) const { return texts[a]; }
    bool operator==(const ConnectionRule&) const = default;
};

inline constexpr int kRuleCount = 10;
using RulesTable = std::array<ConnectionRule, kRuleCount>;

} // namespace qx
