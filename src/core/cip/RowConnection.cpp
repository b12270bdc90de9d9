#include "cip/RowConnection.h"

#include "cip/Ipv4.h"
#include "cip/Requests.h"
#include "common/IntText.h"
#include "common/Strings.h"
#include "eip/RulesCheck.h"
#include "image/ConfigImage.h"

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

int headerCode(const std::optional<std::string>& text, int fallback)
{
    const std::string t = text.value_or("Default");
    if (upperAscii(t) == "DEFAULT")
        return fallback;
    return intTextOr(t, fallback) & 7;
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

RowConnection rowConnection(const RulesFileRow& row, int number)
{
    const auto attr = [&row](RuleAttr a) -> const std::optional<std::string>& { return row.attrs[a]; };
    RowConnection c;
    c.row = number;
    c.address = trim(attr(Attr_IP_Address).value_or(""));
    if (const auto ip = parseIpv4(c.address); ip && unicast(*ip))
        c.ipv4 = ip;
    ConnEntryFields numbers;
    readRowNumbers(row, numbers);
    c.startInput = numbers.Start_Input;
    c.numInput = numbers.Num_Input;
    c.startOutput = numbers.Start_Output;
    c.numOutput = numbers.Num_Output;
    c.rpiMs = numbers.Time_Poll;
    c.instanceTO = numbers.Instance_T_O;
    c.connectionPointTO = numbers.Connection_Point_T_O;
    c.instanceOT = numbers.Instance_O_T;
    c.connectionPointOT = numbers.Connection_Point_O_T;
    c.headerCodeTO = headerCode(attr(Attr_Dim_Header_T_O), 0);
    c.headerCodeOT = headerCode(attr(Attr_Dim_Header_O_T), 4);
    c.formatTO = realTimeFormat(c.headerCodeTO);
    c.formatOT = realTimeFormat(c.headerCodeOT);
    // The same test as the image compiler: the converter sends a key or data segment exactly when
    // the image holds one.
    if (row.yes(Attr_EnableElectronicKey) && attr(Attr_ElectronicKey) && !attr(Attr_ElectronicKey)->empty())
        c.electronicKey = parseByteList(*attr(Attr_ElectronicKey));
    if (row.yes(Attr_EnableDataSegment) && attr(Attr_DataSegment) && !attr(Attr_DataSegment)->empty())
        c.dataSegment = parseByteList(*attr(Attr_DataSegment));
    return c;
}

std::vector<RowConnection> rowConnections(const std::vector<RulesFileRow>& rows, std::optional<int> only)
{
    // The same reading of every cell as the check's: a row it refuses is not tried.
    RulesTable table;
    fillRulesTable(rows, table);
    const std::vector<RulesCellFault> faults = rulesCellFaults(table);
    std::vector<RowConnection> out;
    for (size_t i = 0; i < rows.size(); ++i) {
        const int number = static_cast<int>(i) + 1;
        if (!(only ? *only == number : rows[i].yes(Attr_Enable)))
            continue;
        RowConnection c = rowConnection(rows[i], number);
        const auto fault =
            std::find_if(faults.begin(), faults.end(), [number](const RulesCellFault& f) { return f.row == number; });
        if (fault != faults.end())
            c.checkFault = fault->entry;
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
