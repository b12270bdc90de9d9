#pragma once

#include "app/ProgramLayout.h"

#include <filesystem>
#include <string>

namespace qx
{

// What the updater is asked to write, by index of the dialog's option list.
enum class UpdateOption { FirmwareAndConfiguration = 0, Firmware = 1, Configuration = 2 };

struct UpdaterParams
{
    std::string deviceAddress; // the device address as typed
    int updateOption = 0;      // UpdateOption; other values write no operation
    bool readBack = true;
    std::filesystem::path masterFolder;  // holds the firmware file Sim40917.sim
    std::filesystem::path projectFolder; // holds bin/bank.bin
};

// The updater parameter document (Ethernet_Update.xml), built from scratch.
std::string updaterParamsXml(const UpdaterParams& params);

// writeUpdaterParams: writes the document to the program folder's Ethernet_Update.xml,
// replacing any earlier file (atomically; FileError on failure). Returns the file's path.
std::filesystem::path writeUpdaterParams(const ProgramLayout& program, const UpdaterParams& params);

inline constexpr const char* kFirmwareFile = "Sim40917.sim";

} // namespace qx
