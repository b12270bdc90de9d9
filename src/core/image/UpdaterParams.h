#pragma once

#include <string>

namespace qx
{

// What the updater is asked to write, by index of the dialog's option list.
enum class UpdateOption { FirmwareAndConfiguration = 0, Firmware = 1, Configuration = 2 };

struct UpdaterParams
{
    std::string IP_Address_Dev; // the device address as typed
    int Update_Option = 0;      // UpdateOption; other values write no operation
    bool Read_Back = true;
    std::string Master_Folder; // holds the firmware file Sim40917.sim
    std::string Project_Path;  // holds bin/bank.bin
};

// The updater parameter document (Ethernet_Update.xml), built from scratch.
std::string updaterParamsXml(const UpdaterParams& params);

// Compile_XML_Parameter: writes the document to Program_Folder/Ethernet_Update.xml, replacing
// any earlier file (atomically; FileError on failure). Returns the file's path.
std::string Compile_XML_Parameter(const std::string& programFolder, const UpdaterParams& params);

inline constexpr const char* kUpdaterParamsFile = "Ethernet_Update.xml";
inline constexpr const char* kUpdaterProgram = "Ethernet_Update.exe";
inline constexpr const char* kFirmwareFile = "Sim40917.sim";

} // namespace qx
