#include "cli/Cli.h"

#include "common/Path.h"
#include "common/TextDecode.h"
#include "image/ImageDecoder.h"
#include "project/ConfigImage.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <ostream>

namespace qx::cli
{

namespace
{

// The problems listed in full; the rest are counted.
constexpr size_t kListedProblems = 100;

struct DumpOptions
{
    std::string file;
    bool json = false;
};

std::string hex(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

std::string byteText(const std::vector<uint8_t>& bytes)
{
    std::string s;
    for (uint8_t b : bytes) {
        char buf[4];
        std::snprintf(buf, sizeof buf, "%02X", b);
        s += (s.empty() ? "" : " ") + std::string(buf);
    }
    return s;
}

bool entryIsZero(const DecodedEntry& e)
{
    return e.IP_Address == std::array<uint8_t, 4>{} && e.Start_Input == 0 && e.Num_Input == 0 && e.Input_Offset == 0 &&
           e.Start_Output == 0 && e.Num_Output == 0 && e.Output_Offset == 0 && e.Instance_T_O == 0 &&
           e.Connection_Point_T_O == 0 && e.Instance_O_T == 0 && e.Connection_Point_O_T == 0 && e.Time_Poll == 0 &&
           e.Flags == 0 && e.ElectronicKey_Address == 0 && e.DataSegment_Address == 0;
}

nlohmann::ordered_json itemJson(const std::optional<DecodedItem>& item)
{
    if (!item)
        return nullptr;
    nlohmann::ordered_json j;
    j["Offset"] = item->Offset;
    j["Length"] = item->Length;
    j["Type"] = item->Type;
    j["Words"] = item->Words;
    j["Data"] = item->Data;
    return j;
}

nlohmann::ordered_json imageJson(const DecodedImage& d)
{
    nlohmann::ordered_json j;
    j["Image_Length"] = d.Image_Length;
    nlohmann::ordered_json& pb = j["Param_Block"];
    pb["IP_Address"] = ipText(d.IP_Address);
    pb["Subnet_Mask"] = ipText(d.Subnet_Mask);
    pb["Gateway"] = ipText(d.Gateway);
    pb["IP_Address_Copy"] = ipText(d.IP_Address_Copy);
    pb["Subnet_Mask_Copy"] = ipText(d.Subnet_Mask_Copy);
    pb["Gateway_Copy"] = ipText(d.Gateway_Copy);
    pb["Total_Input"] = d.Total_Input;
    pb["Total_Output"] = d.Total_Output;
    pb["PROFIBUS_ID_Device"] = d.PROFIBUS_ID_Device;
    pb["Connection_Count"] = d.Connection_Count;
    pb["Table_Address"] = d.Table_Address;
    pb["Checksum"] = d.Checksum;
    pb["Checksum_Computed"] = d.Checksum_Computed;
    pb["Checksum_Valid"] = d.Checksum_Valid;
    nlohmann::ordered_json table = nlohmann::ordered_json::array();
    for (const DecodedEntry& e : d.Conn_Table) {
        nlohmann::ordered_json x;
        x["IP_Address"] = ipText(e.IP_Address);
        x["Start_Input"] = e.Start_Input;
        x["Num_Input"] = e.Num_Input;
        x["Input_Offset"] = e.Input_Offset;
        x["Start_Output"] = e.Start_Output;
        x["Num_Output"] = e.Num_Output;
        x["Output_Offset"] = e.Output_Offset;
        x["Instance_T_O"] = e.Instance_T_O;
        x["Connection_Point_T_O"] = e.Connection_Point_T_O;
        x["Instance_O_T"] = e.Instance_O_T;
        x["Connection_Point_O_T"] = e.Connection_Point_O_T;
        x["Time_Poll"] = e.Time_Poll;
        x["Flags"] = e.Flags;
        x["Dim_Header_T_O"] = e.Dim_Header_T_O();
        x["Dim_Header_O_T"] = e.Dim_Header_O_T();
        x["ResetData"] = e.ResetData();
        x["ElectronicKey_Address"] = e.ElectronicKey_Address;
        x["ElectronicKey_Address_Valid"] = e.ElectronicKey_Address_Valid;
        x["ElectronicKey"] = itemJson(e.ElectronicKey);
        x["DataSegment_Address"] = e.DataSegment_Address;
        x["DataSegment_Address_Valid"] = e.DataSegment_Address_Valid;
        x["DataSegment"] = itemJson(e.DataSegment);
        table.push_back(std::move(x));
    }
    j["Conn_Table"] = std::move(table);
    const size_t listed = std::min(d.Problems.size(), kListedProblems);
    j["Problems"] = std::vector<std::string>(d.Problems.begin(), d.Problems.begin() + static_cast<long>(listed));
    if (d.Problems.size() > listed)
        j["Problems_Not_Listed"] = d.Problems.size() - listed;
    j["Valid"] = d.valid();
    return j;
}

void printAddress(std::ostream& out, const char* name, uint32_t address, bool valid,
                  const std::optional<DecodedItem>& item)
{
    out << "    " << name << ": " << hex(address);
    if (address == kEmptyItemAddress)
        out << " (Empty_Item)";
    else if (!valid)
        out << " (names no item)";
    else if (item)
        out << " (item at offset " << item->Offset << ": length " << item->Length << ", type " << hex(item->Type)
            << ", " << static_cast<int>(item->Words) << " words, data " << byteText(item->Data) << ")";
    out << (valid ? "" : " INVALID") << "\n";
}

void printImage(std::ostream& out, const DecodedImage& d)
{
    out << "Image_Length: " << d.Image_Length << "\n";
    out << "Param_Block\n";
    out << "  IP_Address: " << ipText(d.IP_Address) << " (copy " << ipText(d.IP_Address_Copy) << ")\n";
    out << "  Subnet_Mask: " << ipText(d.Subnet_Mask) << " (copy " << ipText(d.Subnet_Mask_Copy) << ")\n";
    out << "  Gateway: " << ipText(d.Gateway) << " (copy " << ipText(d.Gateway_Copy) << ")\n";
    out << "  Total_Input: " << d.Total_Input << "\n";
    out << "  Total_Output: " << d.Total_Output << "\n";
    out << "  PROFIBUS_ID_Device: " << static_cast<int>(d.PROFIBUS_ID_Device) << "\n";
    out << "  Connection_Count: " << d.Connection_Count << "\n";
    out << "  Table_Address: " << hex(d.Table_Address) << "\n";
    out << "  Checksum: " << d.Checksum << (d.Checksum_Valid ? " (valid)" : " (INVALID, computed ")
        << (d.Checksum_Valid ? "" : std::to_string(d.Checksum_Computed) + ")") << "\n";
    out << "Conn_Table\n";
    for (size_t k = 0; k < d.Conn_Table.size(); ++k) {
        const DecodedEntry& e = d.Conn_Table[k];
        // Entries past the count are zero in a sound image; show them only when they are not.
        if (k >= d.Connection_Count && entryIsZero(e))
            continue;
        out << "  Conn_Entry " << k << "\n";
        out << "    IP_Address: " << ipText(e.IP_Address) << "\n";
        out << "    Start_Input: " << e.Start_Input << "\n";
        out << "    Num_Input: " << e.Num_Input << "\n";
        out << "    Input_Offset: " << e.Input_Offset << "\n";
        out << "    Start_Output: " << e.Start_Output << "\n";
        out << "    Num_Output: " << e.Num_Output << "\n";
        out << "    Output_Offset: " << e.Output_Offset << "\n";
        out << "    Instance_T_O: " << e.Instance_T_O << "\n";
        out << "    Connection_Point_T_O: " << e.Connection_Point_T_O << "\n";
        out << "    Instance_O_T: " << e.Instance_O_T << "\n";
        out << "    Connection_Point_O_T: " << e.Connection_Point_O_T << "\n";
        out << "    Time_Poll: " << e.Time_Poll << "\n";
        out << "    Flags: " << hex(e.Flags) << " (Dim_Header_T_O " << e.Dim_Header_T_O() << ", Dim_Header_O_T "
            << e.Dim_Header_O_T() << ", ResetData " << (e.ResetData() ? "Y" : "N") << ")\n";
        printAddress(out, "ElectronicKey_Address", e.ElectronicKey_Address, e.ElectronicKey_Address_Valid,
                     e.ElectronicKey);
        printAddress(out, "DataSegment_Address", e.DataSegment_Address, e.DataSegment_Address_Valid, e.DataSegment);
    }
    if (d.valid()) {
        out << "Problems: none\n";
    } else {
        out << "Problems: " << d.Problems.size() << "\n";
        const size_t listed = std::min(d.Problems.size(), kListedProblems);
        for (size_t i = 0; i < listed; ++i)
            out << "  " << d.Problems[i] << "\n";
        if (d.Problems.size() > listed)
            out << "  ... and " << d.Problems.size() - listed << " more\n";
    }
}

int runDump(const DumpOptions& o, Context& ctx)
{
    std::string bytes;
    try {
        // No image is larger than the device's buffer: a larger file is not one, and reading it
        // whole (or reading a device or pipe) would only spend memory.
        bytes = readFileBytes(utf8Path(o.file), kImageBufferSize);
    } catch (const std::exception& e) {
        ctx.err << "qx40917: " << e.what() << "\n";
        return kInputFailure;
    }
    const DecodedImage d = decodeImage(bytes);
    if (o.json)
        ctx.out << imageJson(d).dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    else
        printImage(ctx.out, d);
    if (!d.valid()) {
        ctx.err << "qx40917: \"" << o.file << "\" does not fit the image format (" << d.Problems.size()
                << (d.Problems.size() == 1 ? " problem" : " problems") << ")\n";
        return kInputFailure;
    }
    return kOk;
}

} // namespace

void addDumpCommand(CLI::App& app, Context& ctx)
{
    auto opts = std::make_shared<DumpOptions>();
    CLI::App* cmd = app.add_subcommand("dump", "Decode a configuration image (bank.bin) field by field");
    cmd->add_option("file", opts->file, "image file")->required();
    cmd->add_flag("--json", opts->json, "print the decoded image as JSON");
    cmd->callback([opts, &ctx] { ctx.status = runDump(*opts, ctx); });
}

} // namespace qx::cli
