#include "cip/RowConnection.h"

#include "cip/Ipv4.h"
#include "cip/Requests.h"
#include "common/Strings.h"
#include "eip/ConnectionRow.h"

#include <algorithm>

namespace qx::cip
{

namespace
{

// A device has a unicast address: not 0.x.x.x, not multicast or above, not the limited broadcast.
bool unicast(uint32_t a)
{
    return (a >> 24) != 0 && (a >> 24) < 224;
}

void appendSegmentItem(std::vector<uint8_t>& path, uint8_t type, const std::vector<uint8_t>& data)
{
    path.push_back(type);
    path.push_back(static_cast<uint8_t>((data.size() + 1) / 2));
    path.insert(path.end(), data.begin(), data.end());
    if (data.size() % 2)
        path.push_back(0);
}

} // namespace

RealTimeFormat realTimeFormat(int code)
{
    if (code & 4)
        return RealTimeFormat::RunIdleHeader;
    if (code & 2)
        return RealTimeFormat::Heartbeat;
    if (code & 1)
        return RealTimeFormat::ZeroLength;
    return RealTimeFormat::Modeless;
}

RowConnection rowConnection(const ConnectionRow& r)
{
    RowConnection c;
    c.row = r.row;
    if (r.address) {
        c.address = r.address->text();
        if (unicast(r.address->value()))
            c.ipv4 = r.address->value();
    }
    c.startInput = r.startInput;
    c.numInput = r.numInput;
    c.startOutput = r.startOutput;
    c.numOutput = r.numOutput;
    c.rpiMs = r.pollTimeMs;
    c.instanceTO = r.instanceTO;
    c.connectionPointTO = r.connectionPointTO;
    c.instanceOT = r.instanceOT;
    c.connectionPointOT = r.connectionPointOT;
    c.headerCodeTO = r.headerCodeTO;
    c.headerCodeOT = r.headerCodeOT;
    c.formatTO = realTimeFormat(c.headerCodeTO);
    c.formatOT = realTimeFormat(c.headerCodeOT);
    // The converter sends a key or data segment exactly when the image holds one.
    c.electronicKey = r.electronicKey;
    c.dataSegment = r.dataSegment;
    return c;
}

RowConnection rowConnection(const RulesFileRow& row, int number)
{
    RowConnection c = rowConnection(readConnectionRow(row, number));
    // The address cell's own text where it reads as no address, for the message that says so.
    if (!c.ipv4 && c.address.empty())
        c.address = trim(row.attrs[AttrIpAddress].value_or(""));
    return c;
}

std::vector<RowConnection> rowConnections(const std::vector<RulesFileRow>& rows, std::optional<int> only)
{
    std::vector<RowConnection> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        if (!(only ? *only == number : readYesNoCell(rows[i].attrs[AttrEnable].value_or(""))))
            continue;
        // The reading every step shares: a row whose cells do not read is refused by the check,
        // and so not tried.
        const ConnectionRow typed = readConnectionRow(rows[i], number);
        RowConnection c = rowConnection(rows[i], number);
        if (const CellError* e = typed.firstError())
            c.checkFault = e->entry;
        out.push_back(std::move(c));
    }
    return out;
}

std::vector<RowConnection> rowConnections(const RulesTable& table, std::optional<int> only)
{
    std::vector<RulesFileRow> rows;
    for (const ConnectionRule& rule : table) {
        RulesFileRow row;
        for (int a = 0; a < RuleAttrCount; ++a)
            row.attrs[a] = rule.texts[a];
        rows.push_back(std::move(row));
    }
    return rowConnections(rows, only);
}

std::optional<ElectronicKey> decodeKeyBytes(const std::vector<uint8_t>& b)
{
    if (b.size() != 8)
        return std::nullopt;
    ElectronicKey k;
    k.vendorId = static_cast<uint16_t>(b[0] | (b[1] << 8));
    k.deviceType = static_cast<uint16_t>(b[2] | (b[3] << 8));
    k.productCode = static_cast<uint16_t>(b[4] | (b[5] << 8));
    k.majorRevision = b[6] & 0x7F;
    k.compatibility = (b[6] & 0x80) != 0;
    k.minorRevision = b[7];
    return k;
}

std::vector<uint8_t> connectionPath(const RowConnection& c)
{
    std::vector<uint8_t> path;
    if (c.electronicKey)
        appendSegmentItem(path, 0x34, *c.electronicKey);
    appendClassSegment(path, kClassAssembly);
    appendInstanceSegment(path, c.instanceOT);
    appendConnectionPointSegment(path, c.connectionPointOT);
    if (c.instanceTO != c.instanceOT)
        appendInstanceSegment(path, c.instanceTO);
    appendConnectionPointSegment(path, c.connectionPointTO);
    if (c.dataSegment)
        appendSegmentItem(path, 0x80, *c.dataSegment);
    return path;
}

uint16_t wireSizeTO(const RowConnection& c, uint16_t dataBytes)
{
    return static_cast<uint16_t>(dataBytes + kSequenceCountBytes + headerBytes(c.formatTO));
}
uint16_t wireSizeOT(const RowConnection& c, uint16_t dataBytes)
{
    return static_cast<uint16_t>(dataBytes + kSequenceCountBytes + headerBytes(c.formatOT));
}
uint16_t dataSizeTO(const RowConnection& c, uint16_t wireBytes)
{
    const uint16_t overhead = kSequenceCountBytes + headerBytes(c.formatTO);
    return wireBytes > overhead ? static_cast<uint16_t>(wireBytes - overhead) : 0;
}
uint16_t dataSizeOT(const RowConnection& c, uint16_t wireBytes)
{
    const uint16_t overhead = kSequenceCountBytes + headerBytes(c.formatOT);
    return wireBytes > overhead ? static_cast<uint16_t>(wireBytes - overhead) : 0;
}

} // namespace qx::cip
