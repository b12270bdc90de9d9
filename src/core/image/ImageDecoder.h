#pragma once

#include "project/ConfigImage.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace qx
{

// One counted item of the variable area, as found at an address of an entry.
struct DecodedItem
{
    uint32_t Address = 0;
    size_t Offset = 0;   // file offset of the item
    uint16_t Length = 0; // L: bytes that follow the length field
    uint8_t Type = 0;    // 0x34 key, 0x80 data segment (absent when L < 1)
    uint8_t Words = 0;   // (n + 1) div 2 (absent when L < 2)
    std::vector<uint8_t> Data;
};

// One entry of the connection table, field by field.
struct DecodedEntry : ConnEntryFields
{
    // Derived from the flags word.
    int dimHeaderTO() const { return static_cast<int>(Flags & 7u); }
    int dimHeaderOT() const { return static_cast<int>((Flags >> 3) & 7u); }
    bool resetData() const { return (Flags & 0x100u) != 0; }

    // Whether each address names Empty_Item or the start of an item; the item when it does.
    bool electronicKeyAddressValid = false;
    bool dataSegmentAddressValid = false;
    std::optional<DecodedItem> ElectronicKey;
    std::optional<DecodedItem> DataSegment;
};

// The fields of a bank.bin and everything that does not fit its format.
struct DecodedImage
{
    size_t imageLength = 0;

    std::array<uint8_t, 4> ipAddress{};
    std::array<uint8_t, 4> subnetMask{};
    std::array<uint8_t, 4> Gateway{};
    std::array<uint8_t, 4> ipAddressCopy{};
    std::array<uint8_t, 4> subnetMaskCopy{};
    std::array<uint8_t, 4> gatewayCopy{};
    uint32_t totalInput = 0;
    uint32_t totalOutput = 0;
    uint8_t profibusIdDevice = 0;
    uint32_t connectionCount = 0;
    uint32_t tableAddress = 0;
    uint32_t Checksum = 0;         // as stored
    uint32_t checksumComputed = 0; // the byte sum of the block
    bool checksumValid = false;

    std::array<DecodedEntry, 10> connTable{};

    // One line per place that does not fit the format; empty for a valid image.
    std::vector<std::string> Problems;
    bool valid() const { return Problems.empty(); }
};

// Decodes an image. Never fails: whatever does not fit the format is listed in Problems and
// the fields that lie outside the bytes given read as 0.
DecodedImage decodeImage(std::string_view bytes);

// A dotted address text of four bytes.
std::string ipText(const std::array<uint8_t, 4>& ip);

} // namespace qx
