#pragma once

#include "comm/ParGen.h"

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

namespace qx
{

// One module of the GSD file's module list: 64-byte pieces of each area, the area to the master
// first (the GSD file's input modules), numbered from 1 across both; slot i holds module i.
struct GsdModule
{
    int number = 0;
    bool toMaster = false; // an input module of the GSD file (the master's input data)
    int length = 0;        // bytes, 1..64
};

// The number of 64-byte modules for one direction: 0 for a size of 0 or less.
int64_t gsdModuleCount(int64_t size);

// The module layout for the two sizes. A module's number is written as one byte in its
// identifier, so more than 255 modules in all cannot be described: that throws
// std::invalid_argument (only a hand-edited ParGen.xml can hold such sizes).
std::vector<GsdModule> gsdModules(int32_t toMasterSize, int32_t fromMasterSize);

// The two sizes the GSD file describes: the area to the master is its input length, the area
// from the master its output length; each 0 when missing or not a number.
struct GsdSizes
{
    int32_t toMaster = 0;
    int32_t fromMaster = 0;
};
GsdSizes gsdSizes(const CommSettings& settings);

// The complete GSD text for the two sizes: ASCII, every line ended by CR LF.
std::string gsdText(int32_t toMasterSize, int32_t fromMasterSize);

// writeGsdFile: writes gsdText to path (atomically; an existing file is replaced).
void writeGsdFile(const std::filesystem::path& path, int32_t toMasterSize, int32_t fromMasterSize);

// The name the save dialog's choice is written under: unchanged when it ends in ".gsd" in any
// case, otherwise with ".gsd" appended.
std::string gsdFileName(const std::string& chosen);

} // namespace qx
