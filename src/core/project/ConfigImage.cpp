/*
 * Turns a project's communication settings and connection rules into the byte image the device
 * holds. The parameter block is given defaults and then overlaid with the settings. The rules fill
 * up to ten records and write their count and byte totals back into the block, and packing then
 * writes block, table, shared empty item and items one after another. Item addresses are worked
 * out while the rules are loaded, before any item is written, so loading and packing must agree on
 * the same order and sizes. The checksum is taken as the block is packed, so every block field has
 * to be set by then.
 */
#include "project/ConfigImage.h"

#include "comm/ParGen.h"
#include "common/IntText.h"
#include "common/Path.h"
#include "common/Strings.h"
#include "eip/ConnectionRow.h"
#include "text/TextTable.h"

#include <algorithm>
#include <optional>

namespace qx
{

CompileError::CompileError(TextId entry, long number)
    : std::runtime_error(fillPlaces(defaultEnglishText(TextId::MessageWithValue),
                                    {defaultEnglishText(entry), std::to_string(number)})),
      m_entry(entry), m_number(number)
{
}

// Lays the fields out by hand instead of copying the struct, so padding and host byte order never
// reach the image. The address takes bytes 0 to 3, the ten 16-bit words bytes 4 to 23 and the four
// 32-bit values bytes 24 to 39, which fills the 40 bytes exactly. The order of both lists is the
// file format.
std::array<uint8_t, kConnEntrySize> ConnRecord::entryBytes() const
{
    std::array<uint8_t, kConnEntrySize> e{};
    std::copy(ipAddress.begin(), ipAddress.end(), e.begin());
    const uint16_t words[] = {startInput,   numInput,   inputOffset,       startOutput, numOutput,
                              outputOffset, instanceTO, connectionPointTO, instanceOT,  connectionPointOT};
    size_t at = 4;
    for (uint16_t w : words) {
        storeU16(&e[at], w);
        at += 2;
    }
    for (uint32_t d : {timePoll, Flags, electronicKeyAddress, dataSegmentAddress}) {
        storeU32(&e[at], d);
        at += 4;
    }
    return e;
}

ConfigImage::ConfigImage() : m_imageBuffer(kImageBufferSize, 0) {}

// The caller keeps offset + 4 within the 2048-byte block; nothing is checked here.
void ConfigImage::putU32(size_t offset, uint32_t value)
{
    storeU32(&m_paramBlock[offset], value);
}

void ConfigImage::putIp(size_t offset, const std::array<uint8_t, 4>& ip)
{
    std::copy(ip.begin(), ip.end(), m_paramBlock.begin() + static_cast<ptrdiff_t>(offset));
}

// Has to run before the settings and rules are loaded, because it clears the whole block.
void ConfigImage::initParamBlock()
{
    m_paramBlock.fill(0);
    putU32(0x000, 250000);
    putU32(0x00C, 9600);
    storeU16(&m_paramBlock[0x034], 10000);
    storeU16(&m_paramBlock[0x036], 10001);
    storeU16(&m_paramBlock[0x038], 10001);
    putU32(0x03C, 9600);
    // A project without communication settings gives the device's own: these, and the second
    // copy of the addresses left zero.
    const DeviceSettings factory;
    putIp(kPbIpAddress, factory.address);
    putIp(kPbSubnetMask, factory.subnetMask);
    putIp(kPbGateway, factory.gateway);
}

void ConfigImage::clearConnRecords()
{
    m_records.fill(ConnRecord{});
}

// Without settings the defaults of initParamBlock stay, with the station byte at zero.
void ConfigImage::loadCommSettings(const std::optional<CommSettings>& settings)
{
    if (!settings)
        return;
    // Each address twice, in the block's two places for it.
    const DeviceSettings device = deviceSettings(settings);
    putIp(kPbIpAddress, device.address);
    putIp(kPbIpAddress2, device.address);
    putIp(kPbSubnetMask, device.subnetMask);
    putIp(kPbSubnetMask2, device.subnetMask);
    putIp(kPbGateway, device.gateway);
    putIp(kPbGateway2, device.gateway);
    m_paramBlock[kPbStation] = device.stationAddress;
}

namespace
{

// Builds an item into a record's buffer; returns its size in bytes (n + 4).
uint16_t buildItem(uint8_t* buffer, uint8_t type, const std::vector<uint8_t>& data)
{
    const std::vector<uint8_t> item = segmentItem(type, data);
    std::copy(item.begin(), item.end(), buffer);
    return static_cast<uint16_t>(item.size());
}

} // namespace

namespace
{

// Copies only what the row states itself. The running offsets, flags and item addresses depend on
// the rows before it or on the items, so loadRules sets them.
void copyRowNumbers(const ConnectionRow& c, ConnEntryFields& r)
{
    r.startInput = c.startInput;
    r.numInput = c.numInput;
    r.startOutput = c.startOutput;
    r.numOutput = c.numOutput;
    r.timePoll = c.pollTimeMs;
    r.instanceTO = c.instanceTO;
    r.connectionPointTO = c.connectionPointTO;
    r.instanceOT = c.instanceOT;
    r.connectionPointOT = c.connectionPointOT;
}

} // namespace

void ConfigImage::loadRules(const std::vector<ConnectionRow>& rows, uint32_t tableAddress)
{
    uint32_t count = 0;
    uint32_t inputSum = 0;
    uint32_t outputSum = 0;
    // The ten 40-byte entries take 400 bytes, so with the table at 0x68800 the shared empty item
    // is at 0x68990 and the first real item at 0x68992.
    const uint32_t emptyAddress = tableAddress + 400;
    uint32_t nextAddress = tableAddress + 402;

    // The table has ten entries; a file edited by other means may enable more rows, and
    // dropping some of them silently would give the device a different configuration than the
    // file describes. Such a file is refused before anything is built.
    const long enabled = std::count_if(rows.begin(), rows.end(), [](const ConnectionRow& row) { return row.enabled; });
    // Ten enabled rows pass and eleven are refused. This also keeps the index into m_records below
    // within its ten elements.
    if (enabled > kConnEntryCount)
        throw CompileError(kTextTooManyConnections, enabled);

    for (const ConnectionRow& row : rows) {
        if (!row.enabled)
            continue;
        // Disabled rows take no record: with rows 1 and 3 enabled, row 3 fills record 1, while an
        // error still names it by its own row number.
        ConnRecord& r = m_records[count];
        r.ipAddress = row.imageAddress;
        copyRowNumbers(row, r);

        // Each connection starts where the enabled ones before it end: input lengths 8 and 16 give
        // offsets 0 and 8 and a total of 24.
        r.inputOffset = static_cast<uint16_t>(inputSum);
        inputSum += r.numInput;
        r.outputOffset = static_cast<uint16_t>(outputSum);
        outputSum += r.numOutput;

        // A key or data segment that is sent becomes an item at the next free address; otherwise
        // the entry points at the shared empty item.
        const auto placeItem = [&](const std::optional<std::vector<uint8_t>>& data, size_t maxBytes, TextId tooLong,
                                   uint8_t type, uint8_t* item, uint16_t& length) -> uint32_t {
            if (!data)
                return emptyAddress;
            // Must come before buildItem, which copies without a bound into a buffer of maxBytes +
            // 4 bytes.
            if (data->size() > maxBytes)
                throw CompileError(tooLong, row.row);
            const uint32_t address = nextAddress;
            length = buildItem(item, type, *data);
            nextAddress += length;
            return address;
        };
        // Key first, then data segment, for each record in turn: packConnTable writes the items in
        // this same order, and changing only one side would make the stored addresses point at the
        // wrong bytes.
        r.electronicKeyAddress = placeItem(row.electronicKey, kMaxKeyBytes, kTextKeyTooLong, kElectronicKeyType,
                                           r.keyItem.data(), r.keyLength);
        r.dataSegmentAddress = placeItem(row.dataSegment, kMaxSegmentBytes, kTextSegmentTooLong, kDataSegmentType,
                                         r.segmentItem.data(), r.segmentLength);
        r.Flags = row.imageFlags();
        ++count;
    }
    putU32(kPbConnCount, count);
    putU32(kPbTotalInput, inputSum);
    putU32(kPbTotalOutput, outputSum);
}

void ConfigImage::appendBytes(size_t& position, const uint8_t* data, size_t count)
{
    std::copy(data, data + count, m_imageBuffer.begin() + static_cast<ptrdiff_t>(position));
    position += count;
}

size_t ConfigImage::packParamBlock(size_t position)
{
    // The sum covers the bytes before its own field, so storing it does not change the result, but
    // a block field changed after this would leave it stale.
    putU32(kPbChecksum, paramBlockChecksum(m_paramBlock.data()));
    appendBytes(position, m_paramBlock.data(), kParamBlockSize);
    return position;
}

size_t ConfigImage::packConnTable(size_t position)
{
    const uint32_t count = connectionCount();
    for (uint32_t k = 0; k < static_cast<uint32_t>(kConnEntryCount); ++k) {
        // Entries from the count on are all zero, address fields included.
        const std::array<uint8_t, kConnEntrySize> e =
            k < count ? m_records[k].entryBytes() : std::array<uint8_t, kConnEntrySize>{};
        appendBytes(position, e.data(), e.size());
    }
    const uint8_t empty[2] = {0, 0};
    appendBytes(position, empty, 2);
    // Records past the count were cleared and have zero lengths, so they add nothing. Items follow
    // each other without padding, just as nextAddress advanced.
    for (const ConnRecord& r : m_records) {
        appendBytes(position, r.keyItem.data(), r.keyLength);
        appendBytes(position, r.segmentItem.data(), r.segmentLength);
    }
    return position;
}

uint32_t ConfigImage::connectionCount() const
{
    return loadU32(&m_paramBlock[kPbConnCount]);
}

void ConfigImage::compile(const Project& project)
{
    // Built aside and taken over only when complete, so that a refused project leaves the last
    // image as it was.
    ConfigImage fresh;
    // The block must be complete, rules included, before packParamBlock copies it out, and the
    // table follows at the position that call returns. Without any items the image is 2048 + 400 +
    // 2 = 2450 bytes long.
    fresh.initParamBlock();
    fresh.clearConnRecords();
    fresh.loadCommSettings(project.commSettings);
    fresh.putU32(kPbTableAddress, kTableAddress);
    fresh.loadRules(readConnectionRows(project.connectionRules), kTableAddress);
    fresh.m_imageLength = 0;
    fresh.m_imageLength = static_cast<uint32_t>(fresh.packParamBlock(0));
    fresh.m_imageLength = static_cast<uint32_t>(fresh.packConnTable(fresh.m_imageLength));
    *this = std::move(fresh);
}

std::string compileImage(const Project& project)
{
    ConfigImage image;
    image.compile(project);
    return image.bytes();
}

// Gives only the used part of the larger buffer; before the first successful compile that is an
// empty string.
std::string ConfigImage::bytes() const
{
    return std::string(m_imageBuffer.begin(), m_imageBuffer.begin() + m_imageLength);
}

std::vector<uint8_t> segmentItem(uint8_t type, const std::vector<uint8_t>& data)
{
    const size_t n = data.size();
    std::vector<uint8_t> item(4 + n);
    // The length counts what follows it, and the fourth byte counts the data in 16-bit words,
    // rounded up. Five data bytes give length 7, word count 3 and an item of 9 bytes; the odd byte
    // is not padded.
    storeU16(item.data(), static_cast<uint16_t>(n + 2));
    item[2] = type;
    item[3] = static_cast<uint8_t>((n + 1) / 2);
    std::copy(data.begin(), data.end(), item.begin() + 4);
    return item;
}

uint32_t paramBlockChecksum(const uint8_t* block)
{
    uint32_t sum = 0;
    for (size_t i = 0; i < kPbChecksum; ++i)
        sum += block[i];
    return sum;
}

} // namespace qx
