#pragma once

#include "common/TextId.h"
#include "project/Project.h"

#include <array>
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace qx
{

struct ConnectionRow;

// Layout of bank.bin. The device holds the image at kImageBaseAddress, so the byte at file
// offset X lies at device address kImageBaseAddress + X.
inline constexpr uint32_t kImageBaseAddress = 0x68000;
inline constexpr size_t kParamBlockSize = 2048;
inline constexpr size_t kConnEntrySize = 40;
inline constexpr int kConnEntryCount = 10;
inline constexpr size_t kConnTableOffset = kParamBlockSize;                                     // 0x800
inline constexpr size_t kEmptyItemOffset = kConnTableOffset + kConnEntrySize * kConnEntryCount; // 0x990
inline constexpr size_t kFirstItemOffset = kEmptyItemOffset + 2;                                // 0x992
inline constexpr uint32_t kTableAddress = kImageBaseAddress + static_cast<uint32_t>(kConnTableOffset);
inline constexpr uint32_t kEmptyItemAddress = kImageBaseAddress + static_cast<uint32_t>(kEmptyItemOffset);
inline constexpr size_t kImageBufferSize = 131072;

// Places in the parameter block.
inline constexpr size_t kPbIpAddress = 0x028;
inline constexpr size_t kPbSubnetMask = 0x02C;
inline constexpr size_t kPbGateway = 0x030;
inline constexpr size_t kPbTotalInput = 0x074;
inline constexpr size_t kPbTotalOutput = 0x078;
inline constexpr size_t kPbStation = 0x081;
inline constexpr size_t kPbIpAddress2 = 0x130;
inline constexpr size_t kPbSubnetMask2 = 0x134;
inline constexpr size_t kPbGateway2 = 0x138;
inline constexpr size_t kPbConnCount = 0x278;
inline constexpr size_t kPbTableAddress = 0x27C;
inline constexpr size_t kPbChecksum = 0x7FC;

// CIP segment types of the items.
inline constexpr uint8_t kElectronicKeyType = 0x34;
inline constexpr uint8_t kDataSegmentType = 0x80;

// The most data bytes an item buffer of a record holds.
inline constexpr size_t kMaxKeyBytes = 97;
inline constexpr size_t kMaxSegmentBytes = 997;

// Text-table entries of the refusals.
inline constexpr TextId kTextTooManyConnections = TextId::ErrorImageTooManyConnections;
inline constexpr TextId kTextKeyTooLong = TextId::ErrorImageKeyTooLong;
inline constexpr TextId kTextSegmentTooLong = TextId::ErrorImageSegmentTooLong;

// A rules file the image cannot hold: more than ten enabled rows, or a key or data segment
// longer than its item buffer. The message is the English text of the entry followed by the
// number (the count of enabled rows, or the row's 1-based child number in the file); a window
// shows its own text of the entry with the number.
class CompileError : public std::runtime_error
{
public:
    CompileError(TextId entry, long number);
    TextId entry() const { return m_entry; }
    long number() const { return m_number; }

private:
    TextId m_entry;
    long m_number;
};

// The fields of one entry of the connection table, in the order of the file.
struct ConnEntryFields
{
    std::array<uint8_t, 4> ipAddress{};
    uint16_t startInput = 0;
    uint16_t numInput = 0;
    uint16_t inputOffset = 0;
    uint16_t startOutput = 0;
    uint16_t numOutput = 0;
    uint16_t outputOffset = 0;
    uint16_t instanceTO = 0;
    uint16_t connectionPointTO = 0;
    uint16_t instanceOT = 0;
    uint16_t connectionPointOT = 0;
    uint32_t timePoll = 0;
    uint32_t Flags = 0;
    uint32_t electronicKeyAddress = 0;
    uint32_t dataSegmentAddress = 0;
};

// One entry of the connection table with its two items, as the compiler builds it.
struct ConnRecord : ConnEntryFields
{
    std::array<uint8_t, 4 + kMaxKeyBytes> keyItem{};
    uint16_t keyLength = 0; // 0: no key item
    std::array<uint8_t, 4 + kMaxSegmentBytes> segmentItem{};
    uint16_t segmentLength = 0; // 0: no data segment item

    // The 40 bytes of the entry, little-endian.
    std::array<uint8_t, kConnEntrySize> entryBytes() const;
};

// The image compiler: builds bank.bin from a project's communication
// settings and connection rules, as their readers read them.
class ConfigImage
{
public:
    ConfigImage();

    // The image of the project, its parts kept for reading them one by one (compileImage gives
    // its bytes). Missing files give the defaults; CompileError for rules the image cannot hold.
    // On an error the last image stays as it was.
    void compile(const Project& project);

    const ConnRecord& record(int k) const { return m_records.at(static_cast<size_t>(k)); }
    uint32_t connectionCount() const;

    // The bytes of the last image, as saveImage writes them into the project.
    std::string bytes() const;
    uint32_t imageLength() const { return m_imageLength; }

private:
    // The steps of a compile, in their order.
    void initParamBlock();
    void clearConnRecords();
    void loadCommSettings(const std::optional<CommSettings>& settings);
    void loadRules(const std::vector<ConnectionRow>& rows, uint32_t tableAddress);
    size_t packParamBlock(size_t position);
    size_t packConnTable(size_t position);

    void putU32(size_t offset, uint32_t value);
    void putIp(size_t offset, const std::array<uint8_t, 4>& ip);
    void appendBytes(size_t& position, const uint8_t* data, size_t count);

    std::array<uint8_t, kParamBlockSize> m_paramBlock{};
    std::array<ConnRecord, kConnEntryCount> m_records{};
    std::vector<uint8_t> m_imageBuffer;
    uint32_t m_imageLength = 0;
};

// The image of a project, as Update Device and `qx40917 compile` write it to bin/bank.bin: the one
// way an image is made. CompileError for rules the image cannot hold.
std::string compileImage(const Project& project);

// A counted item: u16 length n + 2, the type, (n + 1) div 2, the n bytes.
std::vector<uint8_t> segmentItem(uint8_t type, const std::vector<uint8_t>& data);

// The byte sum of the parameter block's first 2044 bytes.
uint32_t paramBlockChecksum(const uint8_t* block);

// Little-endian readers and writers, independent of the host's byte order.
inline void storeU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}
inline void storeU32(uint8_t* p, uint32_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
    p[2] = static_cast<uint8_t>(v >> 16);
    p[3] = static_cast<uint8_t>(v >> 24);
}
inline uint16_t loadU16(const uint8_t* p)
{
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}
inline uint32_t loadU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) | (static_cast<uint32_t>(p[2]) << 16) |
           (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace qx
