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
    return e.ipAddress == std::array<uint8_t, 4>{} && e.startInput == 0 && e.numInput == 0 && e.inputOffset == 0 &&
           e.startOutput == 0 && e.numOutput == 0 && e.outputOffset == 0 && e.instanceTO == 0 &&
           e.connectionPointTO == 0 && e.instanceOT == 0 && e.connectionPointOT == 0 && e.timePoll == 0 &&
           e.Flags == 0 && e.electronicKeyAddress == 0 && e.dataSegmentAddress == 0;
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
    j["Image_Length"] = d.imageLength;
    nlohmann::ordered_json& pb = j["Param_Block"];
    pb["IP_Address"] = ipText(d.ipAddress);
    pb["Subnet_Mask"] = ipText(d.subnetMask);
    pb["Gateway"] = ipText(d.Gateway);
    pb["IP_Address_Copy"] = ipText(d.ipAddressCopy);
    pb["Subnet_Mask_Copy"] = ipText(d.subnetMaskCopy);
    pb["Gateway_Copy"] = ipText(d.gatewayCopy);
    pb["Total_Input"] = d.totalInput;
    pb["Total_Output"] = d.totalOutput;
    pb["PROFIBUS_ID_Device"] = d.profibusIdDevice;
    pb["Connection_Count"] = d.connectionCount;
    pb["Table_Address"] = d.tableAddress;
    pb["Checksum"] = d.Checksum;
    pb["Checksum_Computed"] = d.checksumComputed;
    pb["Checksum_Valid"] = d.checksumValid;
    nlohmann::ordered_json table = nlohmann::ordered_json::array();
    for (const DecodedEntry& e : d.connTable) {
        nlohmann::ordered_json x;
        x["IP_Address"] = ipText(e.ipAddress);
        x["Start_Input"] = e.startInput;
        x["Num_Input"] = e.numInput;
        x["Input_Offset"] = e.inputOffset;
        x["Start_Output"] = e.startOutput;
        x["Num_Output"] = e.numOutput;
        x["Output_Offset"] = e.outputOffset;
        x["Instance_T_O"] = e.instanceTO;
        x["Connection_Point_T_O"] = e.connectionPointTO;
        x["Instance_O_T"] = e.instanceOT;
        x["Connection_Point_O_T"] = e.connectionPointOT;
        x["Time_Poll"] = e.timePoll;
        x["Flags"] = e.Flags;
        x["Dim_Header_T_O"] = e.dimHeaderTO();
        x["Dim_Header_O_T"] = e.dimHeaderOT();
        x["ResetData"] = e.resetData();
        x["ElectronicKey_Address"] = e.electronicKeyAddress;
        x["ElectronicKey_Address_Valid"] = e.electronicKeyAddressValid;
        x["ElectronicKey"] = itemJson(e.ElectronicKey);
        x["DataSegment_Address"] = e.dataSegmentAddress;
        x["DataSegment_Address_Valid"] = e.dataSegmentAddressValid;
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
    out << "Image_Length: " << d.imageLength << "\n";
    out << "Param_Block\n";
    out << "  IP_Address: " << ipText(d.ipAddress) << " (copy " << ipText(d.ipAddressCopy) << ")\n";
    out << "  Subnet_Mask: " << ipText(d.subnetMask) << " (copy " << ipText(d.subnetMaskCopy) << ")\n";
    out << "  Gateway: " << ipText(d.Gateway) << " (copy " << ipText(d.gatewayCopy) << ")\n";
    out << "  Total_Input: " << d.totalInput << "\n";
    out << "  Total_Output: " << d.totalOutput << "\n";
    out << "  PROFIBUS_ID_Device: " << static_cast<int>(d.profibusIdDevice) << "\n";
    out << "  Connection_Count: " << d.connectionCount << "\n";
    out << "  Table_Address: " << hex(d.tableAddress) << "\n";
    out << "  Checksum: " << d.Checksum << (d.checksumValid ? " (valid)" : " (INVALID, computed ")
        << (d.checksumValid ? "" : std::to_string(d.checksumComputed) + ")") << "\n";
    out << "Conn_Table\n";
    for (size_t k = 0; k < d.connTable.size(); ++k) {
        const DecodedEntry& e = d.connTable[k];
        // Entries past the count are zero in a sound image; show them only when they are not.
        if (k >= d.connectionCount && entryIsZero(e))
            continue;
        out << "  Conn_Entry " << k << "\n";
        out << "    IP_Address: " << ipText(e.ipAddress) << "\n";
        out << "    Start_Input: " << e.startInput << "\n";
        out << "    Num_Input: " << e.numInput << "\n";
        out << "    Input_Offset: " << e.inputOffset << "\n";
        out << "    Start_Output: " << e.startOutput << "\n";
        out << "    Num_Output: " << e.numOutput << "\n";
        out << "    Output_Offset: " << e.outputOffset << "\n";
        out << "    Instance_T_O: " << e.instanceTO << "\n";
        out << "    Connection_Point_T_O: " << e.connectionPointTO << "\n";
        out << "    Instance_O_T: " << e.instanceOT << "\n";
        out << "    Connection_Point_O_T: " << e.connectionPointOT << "\n";
        out << "    Time_Poll: " << e.timePoll << "\n";
        out << "    Flags: " << hex(e.Flags) << " (Dim_Header_T_O " << e.dimHeaderTO() << ", Dim_Header_O_T "
            << e.dimHeaderOT() << ", ResetData " << (e.resetData() ? "Y" : "N") << ")\n";
        printAddress(out, "ElectronicKey_Address", e.electronicKeyAddress, e.electronicKeyAddressValid,
                     e.ElectronicKey);
        printAddress(out, "DataSegment_Address", e.dataSegmentAddress, e.dataSegmentAddressValid, e.DataSegment);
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
        ctx.err << "qx40917: " << errorText(e) << "\n";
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
