#include "map/IoMap.h"

#include "comm/GsdWriter.h"
#include "common/Strings.h"
#include "eip/ConnectionRow.h"
#include "eip/RulesCheck.h"
#include "eip/RulesTableOps.h"
#include "text/TextTable.h"

#include <algorithm>
#include <set>
#include <stdexcept>

namespace qx
{

namespace
{

void addFreeRanges(IoArea& area)
{
    std::vector<IoRange> used;
    for (const IoConnection& c : area.connections)
        if (c.length > 0)
            used.push_back({c.offset, c.length});
    std::sort(used.begin(), used.end(), [](const IoRange& a, const IoRange& b) { return a.offset < b.offset; });
    int64_t at = 0;
    for (const IoRange& u : used) {
        if (u.offset >= area.size)
            break;
        if (u.offset > at)
            area.freeRanges.push_back({at, u.offset - at});
        at = std::max(at, u.offset + u.length);
    }
    if (at < area.size)
        area.freeRanges.push_back({at, area.size - at});
}

void addFindings(const IoArea& area, std::vector<IoFinding>& findings)
{
    for (const IoConnection& c : area.connections) {
        if (c.length > 0 && c.end() > area.size) {
            const int64_t from = std::max(c.offset, area.size);
            findings.push_back(
                {IoFindingKind::PastAreaEnd, area.direction, {c.row}, c.address, 0, from, c.end() - from, area.size});
        }
    }
    if (area.total() == 0 && area.size > 0)
        findings.push_back({IoFindingKind::AreaUnused, area.direction, {}, {}, 0, 0, 0, area.size});
    for (const IoModule& m : area.modules) {
        std::vector<int> rows;
        for (const IoConnection& c : area.connections)
            if (c.length > 0 && c.offset < m.end() && m.offset < c.end())
                rows.push_back(c.row);
        if (rows.size() > 1)
            findings.push_back(
                {IoFindingKind::SharedModule, area.direction, rows, {}, m.number, m.offset, m.length, area.size});
    }
}

std::string jsonString(std::string_view s)
{
    std::string out = "\"";
    for (unsigned char c : s) {
        switch (c) {
        case '"':
            out += "\\\"";
            break;
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\r':
            out += "\\r";
            break;
        case '\t':
            out += "\\t";
            break;
        default:
            if (c < 0x20) {
                static const char hex[] = "0123456789abcdef";
                out += "\\u00";
                out += hex[c >> 4];
                out += hex[c & 15];
            } else {
                out += static_cast<char>(c);
            }
        }
    }
    return out + "\"";
}

std::string csvField(const std::string& s)
{
    if (s.find_first_of(",\"\r\n") == std::string::npos)
        return s;
    std::string out = "\"";
    for (char c : s)
        out += c == '"' ? std::string("\"\"") : std::string(1, c);
    return out + "\"";
}

const char* kindName(IoFindingKind k)
{
    switch (k) {
    case IoFindingKind::PastAreaEnd:
        return "past_area_end";
    case IoFindingKind::AreaUnused:
        return "area_unused";
    case IoFindingKind::SharedModule:
        return "shared_module";
    case IoFindingKind::RowsNotSaved:
        return "rows_not_saved";
    }
    return "";
}

} // namespace

const char* ioDirectionName(IoDirection direction)
{
    return direction == IoDirection::ToMaster ? "to_master" : "from_master";
}

int64_t IoArea::total() const
{
    int64_t sum = 0;
    for (const IoConnection& c : connections)
        sum += c.length;
    return sum;
}

const IoModule* IoArea::moduleAt(int64_t offset) const
{
    for (const IoModule& m : modules)
        if (offset >= m.offset && offset < m.end())
            return &m;
    return nullptr;
}

const IoConnection* IoArea::connectionAt(int64_t offset) const
{
    for (const IoConnection& c : connections)
        if (offset >= c.offset && offset < c.end())
            return &c;
    return nullptr;
}

const IoConnection* IoArea::connectionOfRow(int row) const
{
    for (const IoConnection& c : connections)
        if (c.row == row)
            return &c;
    return nullptr;
}

std::vector<DrivePlacement> drivePlacements(const IoMap& map, const std::vector<int>& rows)
{
    std::vector<DrivePlacement> out;
    out.reserve(rows.size());
    for (const int row : rows) {
        DrivePlacement p;
        p.row = row;
        if (const IoConnection* c = map.fromMaster.connectionOfRow(row)) {
            p.fromMasterOffset = size_t(c->offset);
            p.fromMasterLength = size_t(c->length);
            p.outputStart = static_cast<uint16_t>(c->adapterStart);
        }
        if (const IoConnection* c = map.toMaster.connectionOfRow(row)) {
            p.toMasterOffset = size_t(c->offset);
            p.toMasterLength = size_t(c->length);
            p.inputStart = static_cast<uint16_t>(c->adapterStart);
        }
        out.push_back(p);
    }
    return out;
}

IoMap buildIoMap(const std::optional<CommSettings>& commSettings, const std::vector<RulesFileRow>& rules)
{
    IoMap map;
    // The sizes as the rules editor checks the totals against them.
    const AreaSizes sizes = areaSizes(commSettings);
    map.toMaster.size = std::max<int64_t>(0, sizes.toMaster);
    map.fromMaster.size = std::max<int64_t>(0, sizes.fromMaster);

    // The modules as the GSD generator lays them out; without ParGen.xml it writes no file, and
    // sizes that need more modules than a GSD file can number give none either.
    if (commSettings) {
        const GsdSizes gsd = gsdSizes(*commSettings);
        std::vector<GsdModule> modules;
        try {
            modules = gsdModules(gsd.toMaster, gsd.fromMaster);
        } catch (const GsdSizeError&) {
        }
        int64_t in = 0, out = 0;
        for (const GsdModule& m : modules) {
            int64_t& at = m.toMaster ? in : out;
            (m.toMaster ? map.toMaster : map.fromMaster).modules.push_back({m.number, at, m.length});
            at += m.length;
        }
    }

    // The offsets as the image compiler computes them: the enabled rows in file order, each
    // after the bytes of those before it, kept to the 16 bits of the table's fields.
    uint32_t inputSum = 0, outputSum = 0;
    for (const ConnectionRow& row : readConnectionRows(rules)) {
        if (!row.enabled)
            continue;
        IoConnection c;
        c.row = row.row;
        const auto& typed = rules[static_cast<size_t>(row.row - 1)].attrs[AttrIpAddress];
        c.address = row.address ? row.address->text() : trim(typed.value_or(""));
        c.mnemonic = row.mnemonic;
        if (const CellError* e = row.firstError())
            map.refused.push_back(*e);
        IoConnection in = c, out = c;
        in.offset = static_cast<uint16_t>(inputSum);
        in.length = row.numInput;
        in.adapterStart = row.startInput;
        inputSum += row.numInput;
        out.offset = static_cast<uint16_t>(outputSum);
        out.length = row.numOutput;
        out.adapterStart = row.startOutput;
        outputSum += row.numOutput;
        map.toMaster.connections.push_back(in);
        map.fromMaster.connections.push_back(out);
    }
    for (IoArea* a : {&map.toMaster, &map.fromMaster}) {
        addFreeRanges(*a);
        addFindings(*a, map.findings);
    }
    return map;
}

IoMap buildIoMap(const Project& project)
{
    return buildIoMap(project.commSettings, project.connectionRules);
}

std::vector<RulesFileRow> rulesRowsAsWritten(const RulesTable& rules)
{
    return rulesFileRows(rules);
}

IoMap buildIoMapOfTable(const std::optional<CommSettings>& commSettings, const RulesTable& rules)
{
    IoMap map = buildIoMap(commSettings, rulesRowsAsWritten(rules));
    if (const std::optional<int> row = rowEndingTheWrite(rules)) {
        IoFinding f;
        f.kind = IoFindingKind::RowsNotSaved;
        f.rows = {*row};
        map.findings.insert(map.findings.begin(), f);
    }
    return map;
}

std::vector<IoMapLine> IoMap::lines() const
{
    std::vector<IoMapLine> out;
    for (const IoArea* a : {&toMaster, &fromMaster}) {
        std::vector<IoMapLine> pieces;
        for (const IoConnection& c : a->connections)
            if (c.length > 0)
                pieces.push_back({a->direction, c.offset, c.length, 0, 0, c.row, c.address, c.adapterStart});
        for (const IoRange& r : a->freeRanges)
            pieces.push_back({a->direction, r.offset, r.length, 0, 0, 0, {}, 0});
        std::stable_sort(pieces.begin(), pieces.end(),
                         [](const IoMapLine& x, const IoMapLine& y) { return x.offset < y.offset; });
        std::set<int64_t> cuts;
        for (const IoModule& m : a->modules) {
            cuts.insert(m.offset);
            cuts.insert(m.end());
        }
        for (const IoMapLine& p : pieces) {
            // Cut at every module boundary inside the piece, so that each line lies in one module.
            int64_t at = p.offset;
            const int64_t end = p.offset + p.length;
            while (at < end) {
                auto next = cuts.upper_bound(at);
                const int64_t stop = next == cuts.end() ? end : std::min(end, *next);
                IoMapLine line = p;
                line.offset = at;
                line.length = stop - at;
                if (p.row != 0)
                    line.adapterOffset = p.adapterOffset + (at - p.offset);
                if (const IoModule* m = a->moduleAt(at)) {
                    line.module = m->number;
                    line.moduleOffset = at - m->offset;
                }
                out.push_back(line);
                at = stop;
            }
        }
    }
    return out;
}

std::string ioFindingMessage(const IoFinding& f, const TextTable& texts)
{
    const std::string& area =
        texts.text(f.direction == IoDirection::ToMaster ? TextId::IoMapAreaToMaster : TextId::IoMapAreaFromMaster);
    switch (f.kind) {
    case IoFindingKind::PastAreaEnd:
        return fillPlaces(texts.text(TextId::IoMapFindingPastEnd),
                          {area, std::to_string(f.rows.empty() ? 0 : f.rows.front()),
                           f.address.empty() ? texts.text(TextId::IoMapNoAddress) : f.address, std::to_string(f.offset),
                           std::to_string(f.offset + f.length - 1), std::to_string(f.areaSize)});
    case IoFindingKind::AreaUnused:
        return fillPlaces(texts.text(TextId::IoMapFindingUnused), {area, std::to_string(f.areaSize)});
    case IoFindingKind::SharedModule: {
        std::vector<std::string> rows;
        for (int r : f.rows)
            rows.push_back(std::to_string(r));
        return fillPlaces(texts.text(TextId::IoMapFindingSharedModule),
                          {area, std::to_string(f.module), join(rows, ", ")});
    }
    case IoFindingKind::RowsNotSaved:
        return fillPlaces(texts.text(TextId::IoMapFindingRowsNotSaved),
                          {std::to_string(f.rows.empty() ? 0 : f.rows.front())});
    }
    return {};
}

std::string ioRefusedRowMessage(const CellError& refused, const TextTable& texts)
{
    return fillPlaces(texts.text(TextId::IoMapRowRefused), {std::to_string(refused.row), texts.text(refused.entry)});
}

std::string ioMapCsv(const IoMap& map)
{
    std::string out = "direction,offset,length,module,module_offset,row,address,adapter_offset\n";
    for (const IoMapLine& l : map.lines()) {
        out += std::string(ioDirectionName(l.direction)) + "," + std::to_string(l.offset) + "," +
               std::to_string(l.length) + "," + std::to_string(l.module) + "," + std::to_string(l.moduleOffset) + "," +
               std::to_string(l.row) + "," + csvField(l.address) + "," + std::to_string(l.adapterOffset) + "\n";
    }
    return out;
}

std::string ioMapJson(const IoMap& map, const TextTable& texts)
{
    std::string out = "{\"lines\": [";
    bool first = true;
    for (const IoMapLine& l : map.lines()) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += "{\"direction\": " + jsonString(ioDirectionName(l.direction)) +
               ", \"offset\": " + std::to_string(l.offset) + ", \"length\": " + std::to_string(l.length) +
               ", \"module\": " + std::to_string(l.module) + ", \"module_offset\": " + std::to_string(l.moduleOffset) +
               ", \"row\": " + std::to_string(l.row) + ", \"address\": " + jsonString(l.address) +
               ", \"adapter_offset\": " + std::to_string(l.adapterOffset) + "}";
    }
    out += first ? "], \"findings\": [" : "\n], \"findings\": [";
    first = true;
    for (const IoFinding& f : map.findings) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        std::string rows;
        for (size_t i = 0; i < f.rows.size(); ++i)
            rows += (i ? ", " : "") + std::to_string(f.rows[i]);
        out += "{\"kind\": " + jsonString(kindName(f.kind)) +
               ", \"direction\": " + jsonString(ioDirectionName(f.direction)) + ", \"rows\": [" + rows + "]" +
               ", \"address\": " + jsonString(f.address) + ", \"module\": " + std::to_string(f.module) +
               ", \"offset\": " + std::to_string(f.offset) + ", \"length\": " + std::to_string(f.length) +
               ", \"area_size\": " + std::to_string(f.areaSize) +
               ", \"message\": " + jsonString(ioFindingMessage(f, texts)) + "}";
    }
    out += first ? "], \"refused\": [" : "\n], \"refused\": [";
    first = true;
    for (const CellError& e : map.refused) {
        out += first ? "\n  " : ",\n  ";
        first = false;
        out += "{\"row\": " + std::to_string(e.row) + ", \"column\": " + jsonString(kRuleAttrNames[e.attr]) +
               ", \"entry\": " + std::to_string(static_cast<int>(e.entry)) +
               ", \"message\": " + jsonString(ioRefusedRowMessage(e, texts)) + "}";
    }
    out += first ? "]}\n" : "\n]}\n";
    return out;
}

} // namespace qx
