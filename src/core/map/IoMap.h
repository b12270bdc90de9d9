#pragma once

#include "eip/ConnectionRow.h"
#include "project/DrivePlacement.h"
#include "project/Project.h"

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace qx
{

class TextTable;

// The map's two areas are the two PROFIBUS areas (common/Converter.h).
using IoDirection = ProfibusArea;

// "to_master" / "from_master", the names of the exported map.
const char* ioDirectionName(IoDirection direction);

// One enabled connection's bytes in one area.
struct IoConnection
{
    int row = 0;         // 1-based row of the rules table
    std::string address; // the address as read ("127.0.0.9"); as typed, trimmed, when it does not read
    std::string mnemonic;
    int64_t offset = 0; // in the area: the lengths of the enabled rows before it, as the image holds it
    int64_t length = 0;
    int64_t adapterStart = 0; // Start_Input or Start_Output: the adapter byte the first byte comes from or goes to

    int64_t end() const { return offset + length; }
};

// One module of the GSD file, with its place in its area.
struct IoModule
{
    int number = 0; // as numbered in the GSD file, across both directions
    int64_t offset = 0;
    int64_t length = 0;

    int64_t end() const { return offset + length; }
};

struct IoRange
{
    int64_t offset = 0;
    int64_t length = 0;
    bool operator==(const IoRange&) const = default;
};

struct IoArea
{
    IoDirection direction = IoDirection::ToMaster;
    int64_t size = 0;                      // the area's size, as the rules editor reads it from ParGen.xml
    std::vector<IoConnection> connections; // the enabled rows in table order, also those without bytes here
    std::vector<IoModule> modules;         // as the GSD generator lays them out
    std::vector<IoRange> freeRanges;       // bytes of the area that no connection uses

    int64_t total() const;
    // The module holding byte `offset`, or nothing.
    const IoModule* moduleAt(int64_t offset) const;
    // The connection whose range holds byte `offset`, or nothing.
    const IoConnection* connectionAt(int64_t offset) const;
    // The connection of a rules row (1-based), or nothing.
    const IoConnection* connectionOfRow(int row) const;
};

// What is worth knowing about a map. PastAreaEnd and AreaUnused are mistakes the rules editor's
// totals check does not see; SharedModule only matters for data consistency.
enum class IoFindingKind {
    PastAreaEnd,  // a connection's range runs past the area's size
    AreaUnused,   // no connection has bytes in an area whose size is not 0
    SharedModule, // a GSD module holds bytes of more than one connection
    RowsNotSaved  // the editor's table: a rule without an address ends the file before rules with data
};

struct IoFinding
{
    IoFindingKind kind = IoFindingKind::PastAreaEnd;
    IoDirection direction = IoDirection::ToMaster;
    std::vector<int> rows; // the connection (PastAreaEnd) or the connections (SharedModule)
    std::string address;   // PastAreaEnd: the connection's address
    int module = 0;        // SharedModule: the module's number
    int64_t offset = 0;    // PastAreaEnd: the first byte past the end; SharedModule: the module's
    int64_t length = 0;    // PastAreaEnd: the bytes past the end; SharedModule: the module's
    int64_t areaSize = 0;
    bool operator==(const IoFinding&) const = default;
};

// One line of the exported map: a piece of a connection's range (or of the free bytes) that lies
// in one module.
struct IoMapLine
{
    IoDirection direction = IoDirection::ToMaster;
    int64_t offset = 0;
    int64_t length = 0;
    int module = 0; // 0: no module holds these bytes (past the modules of the GSD file)
    int64_t moduleOffset = 0;
    int row = 0; // 0: free bytes
    std::string address;
    int64_t adapterOffset = 0; // the adapter byte of the line's first byte; 0 for free bytes
    bool operator==(const IoMapLine&) const = default;
};

struct IoMap
{
    IoArea toMaster{IoDirection::ToMaster, 0, {}, {}, {}};
    IoArea fromMaster{IoDirection::FromMaster, 0, {}, {}, {}};
    std::vector<IoFinding> findings;
    // The enabled rows with a cell the check refuses, each with its first such cell: the map shows
    // them where the image would put them, but no image is made of a project that holds one.
    std::vector<CellError> refused;

    const IoArea& area(IoDirection direction) const
    {
        return direction == IoDirection::ToMaster ? toMaster : fromMaster;
    }
    // All ToMaster lines first, each direction by offset.
    std::vector<IoMapLine> lines() const;
};

// The map of the communication settings and the rules file's rows (as their readers read them).
IoMap buildIoMap(const std::optional<CommSettings>& commSettings, const std::vector<RulesFileRow>& rules);
IoMap buildIoMap(const Project& project);

// The rows the rules editor's OK would write for the table (up to the first rule without an
// address), so that a map of the grid being edited shows the image that OK leads to.
std::vector<RulesFileRow> rulesRowsAsWritten(const RulesTable& rules);

// The map of the editor's table as OK would write it, with a RowsNotSaved finding first (rows:
// the rule without an address) when rules after that one hold data the map cannot show.
IoMap buildIoMapOfTable(const std::optional<CommSettings>& commSettings, const RulesTable& rules);

// Where the map places each given row's bytes, in the order of `rows` (a row the map does not
// hold has no bytes in either area).
std::vector<DrivePlacement> drivePlacements(const IoMap& map, const std::vector<int>& rows);

// A finding in words, from the text table.
std::string ioFindingMessage(const IoFinding& finding, const TextTable& texts);
// A refused row in words.
std::string ioRefusedRowMessage(const CellError& refused, const TextTable& texts);

// The exported map: CSV with the header line, and JSON {"lines": [...], "findings": [...],
// "refused": [...]}.
std::string ioMapCsv(const IoMap& map);
std::string ioMapJson(const IoMap& map, const TextTable& texts);

} // namespace qx
