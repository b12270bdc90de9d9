#include "image/ImageDecoder.h"

#include "project/ConfigImage.h"

#include <algorithm>
#include <cstdio>

namespace qx
{

namespace
{

std::string hex(uint32_t v)
{
    char buf[16];
    std::snprintf(buf, sizeof buf, "0x%X", v);
    return buf;
}

// Reads the image with every byte outside it taken as 0, so that a short or damaged file is
// decoded as far as it goes without reading past its end.
class Reader
{
public:
    explicit Reader(std::string_view bytes) : m_bytes(bytes) {}
    size_t size() const { return m_bytes.size(); }
    uint8_t u8(size_t at) const { return at < m_bytes.size() ? static_cast<uint8_t>(m_bytes[at]) : 0; }
    uint16_t u16(size_t at) const { return static_cast<uint16_t>(u8(at) | (u8(at + 1) << 8)); }
    uint32_t u32(size_t at) const
    {
        return static_cast<uint32_t>(u8(at)) | (static_cast<uint32_t>(u8(at + 1)) << 8) |
               (static_cast<uint32_t>(u8(at + 2)) << 16) | (static_cast<uint32_t>(u8(at + 3)) << 24);
    }
    std::array<uint8_t, 4> ip(size_t at) const { return {u8(at), u8(at + 1), u8(at + 2), u8(at + 3)}; }

private:
    std::string_view m_bytes;
};

void checkZero(const Reader& r, size_t from, size_t count, std::vector<std::string>& problems)
{
    for (size_t i = from; i < from + count && i < r.size(); ++i) {
        if (r.u8(i) != 0) {
            problems.push_back("parameter block: reserved byte at offset " + hex(static_cast<uint32_t>(i)) + " is " +
                               hex(r.u8(i)) + ", not 0");
            return; // one line per reserved range is enough to find it
        }
    }
}

void checkFixed32(const Reader& r, size_t at, uint32_t expected, std::vector<std::string>& problems)
{
    if (r.u32(at) != expected)
        problems.push_back("parameter block: value at offset " + hex(static_cast<uint32_t>(at)) + " is " +
                           std::to_string(r.u32(at)) + ", not " + std::to_string(expected));
}

void checkFixed16(const Reader& r, size_t at, uint16_t expected, std::vector<std::string>& problems)
{
    if (r.u16(at) != expected)
        problems.push_back("parameter block: value at offset " + hex(static_cast<uint32_t>(at)) + " is " +
                           std::to_string(r.u16(at)) + ", not " + std::to_string(expected));
}

DecodedEntry readEntry(const Reader& r, size_t at)
{
    DecodedEntry e;
    e.ipAddress = r.ip(at);
    e.startInput = r.u16(at + 4);
    e.numInput = r.u16(at + 6);
    e.inputOffset = r.u16(at + 8);
    e.startOutput = r.u16(at + 10);
    e.numOutput = r.u16(at + 12);
    e.outputOffset = r.u16(at + 14);
    e.instanceTO = r.u16(at + 16);
    e.connectionPointTO = r.u16(at + 18);
    e.instanceOT = r.u16(at + 20);
    e.connectionPointOT = r.u16(at + 22);
    e.timePoll = r.u32(at + 24);
    e.Flags = r.u32(at + 28);
    e.electronicKeyAddress = r.u32(at + 32);
    e.dataSegmentAddress = r.u32(at + 36);
    return e;
}

// The items of the variable area: counted byte strings one after the other from the first
// byte after Empty_Item to the end of the file.
struct ItemChain
{
    std::vector<size_t> starts;
    std::vector<bool> named;
};

ItemChain readChain(const Reader& r, std::vector<std::string>& problems)
{
    ItemChain c;
    size_t pos = kFirstItemOffset;
    while (pos < r.size()) {
        if (pos + 2 > r.size()) {
            problems.push_back(std::to_string(r.size() - pos) + " trailing byte at offset " +
                               hex(static_cast<uint32_t>(pos)) + ", too short for an item");
            break;
        }
        const size_t end = pos + 2 + r.u16(pos);
        if (end > r.size()) {
            problems.push_back("item at offset " + hex(static_cast<uint32_t>(pos)) + " with length " +
                               std::to_string(r.u16(pos)) + " runs past the end of the image (" +
                               std::to_string(r.size()) + " bytes)");
            break;
        }
        c.starts.push_back(pos);
        pos = end;
    }
    c.named.assign(c.starts.size(), false);
    return c;
}

// The item an entry's address names. Items follow Empty_Item in the order of the entries, key
// before data segment; `next` is the index in the chain the next named item must have.
void readItem(const Reader& r, ItemChain& chain, uint32_t address, uint8_t type, const std::string& where, size_t& next,
              bool& valid, std::optional<DecodedItem>& item, std::vector<std::string>& problems)
{
    valid = false;
    if (address == kEmptyItemAddress) {
        valid = true;
        return;
    }
    const uint64_t offset = address >= kImageBaseAddress ? uint64_t{address} - kImageBaseAddress : UINT64_MAX;
    size_t index = chain.starts.size();
    for (size_t i = 0; i < chain.starts.size(); ++i)
        if (chain.starts[i] == offset)
            index = i;
    if (index == chain.starts.size()) {
        problems.push_back(where + ": address " + hex(address) + " names no item");
        return;
    }
    valid = true;
    if (chain.named[index])
        problems.push_back(where + ": item at offset " + hex(static_cast<uint32_t>(offset)) +
                           " is already named by an earlier entry");
    else if (index != next)
        problems.push_back(where + ": item at offset " + hex(static_cast<uint32_t>(offset)) + " is out of table order");
    chain.named[index] = true;
    next = index + 1;

    DecodedItem it;
    it.Address = address;
    it.Offset = static_cast<size_t>(offset);
    it.Length = r.u16(it.Offset);
    if (it.Length < 2) {
        problems.push_back(where + ": item at offset " + hex(static_cast<uint32_t>(it.Offset)) + " has length " +
                           std::to_string(it.Length) + ", less than its two type and size bytes");
        if (it.Length >= 1)
            it.Type = r.u8(it.Offset + 2);
    } else {
        it.Type = r.u8(it.Offset + 2);
        it.Words = r.u8(it.Offset + 3);
        const size_t n = it.Length - 2u;
        for (size_t i = 0; i < n; ++i)
            it.Data.push_back(r.u8(it.Offset + 4 + i));
        if (it.Type != type)
            problems.push_back(where + ": item type " + hex(it.Type) + ", expected " + hex(type));
        if (it.Words != static_cast<uint8_t>((n + 1) / 2))
            problems.push_back(where + ": item size " + std::to_string(it.Words) + " words does not fit its " +
                               std::to_string(n) + " data bytes");
    }
    item = std::move(it);
}

} // namespace

std::string ipText(const std::array<uint8_t, 4>& ip)
{
    return std::to_string(ip[0]) + "." + std::to_string(ip[1]) + "." + std::to_string(ip[2]) + "." +
           std::to_string(ip[3]);
}

DecodedImage decodeImage(std::string_view bytes)
{
    DecodedImage d;
    std::vector<std::string>& problems = d.Problems;
    const Reader r(bytes);
    d.imageLength = r.size();
    if (r.size() < kFirstItemOffset)
        problems.push_back("image is " + std::to_string(r.size()) + " bytes long, at least " +
                           std::to_string(kFirstItemOffset) + " expected");

    d.ipAddress = r.ip(kPbIpAddress);
    d.subnetMask = r.ip(kPbSubnetMask);
    d.Gateway = r.ip(kPbGateway);
    d.ipAddressCopy = r.ip(kPbIpAddress2);
    d.subnetMaskCopy = r.ip(kPbSubnetMask2);
    d.gatewayCopy = r.ip(kPbGateway2);
    d.totalInput = r.u32(kPbTotalInput);
    d.totalOutput = r.u32(kPbTotalOutput);
    d.profibusIdDevice = r.u8(kPbStation);
    d.connectionCount = r.u32(kPbConnCount);
    d.tableAddress = r.u32(kPbTableAddress);
    d.Checksum = r.u32(kPbChecksum);
    for (size_t i = 0; i < kPbChecksum; ++i)
        d.checksumComputed += r.u8(i);
    d.checksumValid = r.size() >= kParamBlockSize && d.Checksum == d.checksumComputed;
    if (r.size() >= kParamBlockSize && !d.checksumValid)
        problems.push_back("checksum " + std::to_string(d.Checksum) + " stored, " + std::to_string(d.checksumComputed) +
                           " computed");

    checkFixed32(r, 0x000, 250000, problems);
    checkZero(r, 0x004, 8, problems);
    checkFixed32(r, 0x00C, 9600, problems);
    checkZero(r, 0x010, 24, problems);
    checkFixed16(r, 0x034, 10000, problems);
    checkFixed16(r, 0x036, 10001, problems);
    checkFixed16(r, 0x038, 10001, problems);
    checkZero(r, 0x03A, 2, problems);
    checkFixed32(r, 0x03C, 9600, problems);
    checkZero(r, 0x040, 52, problems);
    checkZero(r, 0x07C, 5, problems);
    checkZero(r, 0x082, 174, problems);
    checkZero(r, 0x13C, 316, problems);
    checkZero(r, 0x280, 1404, problems);
    if (d.connectionCount > static_cast<uint32_t>(kConnEntryCount))
        problems.push_back("connection count " + std::to_string(d.connectionCount) + " is more than " +
                           std::to_string(kConnEntryCount));
    if (d.tableAddress != kTableAddress)
        problems.push_back("table address " + hex(d.tableAddress) + ", expected " + hex(kTableAddress));

    const uint32_t count = std::min<uint32_t>(d.connectionCount, kConnEntryCount);
    uint32_t inputSum = 0;
    uint32_t outputSum = 0;
    const bool itemsReadable = r.size() >= kFirstItemOffset;
    ItemChain chain;
    if (itemsReadable)
        chain = readChain(r, problems);
    size_t nextItem = 0;
    for (uint32_t k = 0; k < static_cast<uint32_t>(kConnEntryCount); ++k) {
        const size_t at = kConnTableOffset + kConnEntrySize * k;
        DecodedEntry& e = d.connTable[k];
        e = readEntry(r, at);
        const std::string where = "entry " + std::to_string(k);
        if (k >= count) {
            bool zero = true;
            for (size_t i = at; i < at + kConnEntrySize; ++i)
                zero = zero && r.u8(i) == 0;
            if (!zero)
                problems.push_back(where + ": beyond the connection count but not zero");
            continue;
        }
        if (e.inputOffset != static_cast<uint16_t>(inputSum))
            problems.push_back(where + ": input offset " + std::to_string(e.inputOffset) + ", expected " +
                               std::to_string(static_cast<uint16_t>(inputSum)));
        if (e.outputOffset != static_cast<uint16_t>(outputSum))
            problems.push_back(where + ": output offset " + std::to_string(e.outputOffset) + ", expected " +
                               std::to_string(static_cast<uint16_t>(outputSum)));
        inputSum += e.numInput;
        outputSum += e.numOutput;
        if ((e.Flags & ~0x13Fu) != 0)
            problems.push_back(where + ": flags " + hex(e.Flags) + " set bits that have no meaning");
        if (!itemsReadable)
            continue;
        readItem(r, chain, e.electronicKeyAddress, kElectronicKeyType, where + " electronic key", nextItem,
                 e.electronicKeyAddressValid, e.ElectronicKey, problems);
        readItem(r, chain, e.dataSegmentAddress, kDataSegmentType, where + " data segment", nextItem,
                 e.dataSegmentAddressValid, e.DataSegment, problems);
    }
    if (d.totalInput != inputSum)
        problems.push_back("total input bytes " + std::to_string(d.totalInput) + ", the entries add up to " +
                           std::to_string(inputSum));
    if (d.totalOutput != outputSum)
        problems.push_back("total output bytes " + std::to_string(d.totalOutput) + ", the entries add up to " +
                           std::to_string(outputSum));
    if (itemsReadable) {
        if (r.u8(kEmptyItemOffset) != 0 || r.u8(kEmptyItemOffset + 1) != 0)
            problems.push_back("empty item at offset " + hex(static_cast<uint32_t>(kEmptyItemOffset)) +
                               " is not two bytes 0");
        for (size_t i = 0; i < chain.starts.size(); ++i)
            if (!chain.named[i])
                problems.push_back("item at offset " + hex(static_cast<uint32_t>(chain.starts[i])) +
                                   " is named by no entry");
    }
    return d;
}

} // namespace qx
