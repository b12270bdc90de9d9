#include "map/IoMap.h"

#include "comm/GsdWriter.h"
#include "common/Strings.h"
#include "eip/RulesFile.h"
#include "project/ConfigImage.h"
#include "text/TextTable.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <random>

using namespace qx;

namespace
{

// A project folder written from the two data sizes (nothing: no ParGen.xml) and rules rows.
struct MapProject
{
    test::TempDir dir;
    MapProject(std::optional<std::pair<std::string, std::string>> sizes, const std::string& rows)
    {
        if (sizes) {
            ParGenValues v;
            for (size_t i = 0; i < v.size(); ++i)
                v[i] = kParGenDialogDefaults[i];
            v[15] = sizes->first;  // PROFINET_NB_IN: what the master sends
            v[16] = sizes->second; // PROFINET_NB_OUT: what the master receives
            saveParGen(dir.file("ParGen.xml"), v);
        }
        test::writeFile(dir.file("EtherNetIP_Master_Rules.xml"),
                        "<EtherNetIP_Master_Access>" + rows + "</EtherNetIP_Master_Access>");
    }
    Project project() const { return openProject(dir.path(), '.'); }
};

std::string row(const std::string& enable, const std::string& ip, const std::string& startIn, const std::string& numIn,
                const std::string& startOut, const std::string& numOut)
{
    return "<row Enable=\"" + enable + "\" IP_Address=\"" + ip + "\" Start_Input=\"" + startIn + "\" Num_Input=\"" +
           numIn + "\" Start_Output=\"" + startOut + "\" Num_Output=\"" + numOut + "\"/>";
}

// A line as "direction offset+length m<module>@<module offset> r<row> <address> a<adapter>".
std::string show(const IoMapLine& l)
{
    return std::string(ioDirectionName(l.direction)) + " " + std::to_string(l.offset) + "+" + std::to_string(l.length) +
           " m" + std::to_string(l.module) + "@" + std::to_string(l.moduleOffset) + " r" + std::to_string(l.row) + " " +
           l.address + " a" + std::to_string(l.adapterOffset);
}

std::vector<std::string> shownLines(const IoMap& map)
{
    std::vector<std::string> out;
    for (const IoMapLine& l : map.lines())
        out.push_back(show(l));
    return out;
}

std::vector<std::string> shownFindings(const IoMap& map)
{
    TextTable texts;
    texts.defaultTexts();
    std::vector<std::string> out;
    for (const IoFinding& f : map.findings)
        out.push_back(ioFindingMessage(f, texts));
    return out;
}

} // namespace

TEST(IoMap, LinesAndFindingsOfATableOfProjects)
{
    using Strings = std::vector<std::string>;
    struct Case
    {
        const char* name;
        std::optional<std::pair<std::string, std::string>> sizes; // NB_IN, NB_OUT
        std::string rows;
        Strings lines;
        Strings findings;
    };
    const Case cases[] = {
        {"three connections, one past the output area's end, modules shared",
         std::pair{"40", "100"},
         row("Y", "192.168.0.10", "2", "30", "0", "16") + row("Y", "192.168.0.11", "0", "40", "4", "8") +
             row("Y", "192.168.0.12", "10", "20", "0", "20"),
         {"to_master 0+30 m1@0 r1 192.168.0.10 a2", "to_master 30+34 m1@30 r2 192.168.0.11 a0",
          "to_master 64+6 m2@0 r2 192.168.0.11 a34", "to_master 70+20 m2@6 r3 192.168.0.12 a10",
          "to_master 90+10 m2@26 r0  a0", "from_master 0+16 m3@0 r1 192.168.0.10 a0",
          "from_master 16+8 m3@16 r2 192.168.0.11 a4", "from_master 24+16 m3@24 r3 192.168.0.12 a0",
          "from_master 40+4 m0@0 r3 192.168.0.12 a16"},
         {"Adapters \u2192 PROFIBUS master: GSD module 1 holds bytes of rows 1, 2 (their data may not be consistent)",
          "Adapters \u2192 PROFIBUS master: GSD module 2 holds bytes of rows 2, 3 (their data may not be consistent)",
          "PROFIBUS master \u2192 adapters: row 3 (192.168.0.12) runs past the end of the area: bytes 40 to 43, the "
          "area holds 40 bytes",
          "PROFIBUS master \u2192 adapters: GSD module 3 holds bytes of rows 1, 2, 3 (their data may not be "
          "consistent)"}},
        {"disabled rows take no bytes; an unused area; a row with no bytes in a direction",
         std::pair{"8", "70"},
         row("N", "10.0.0.1", "0", "50", "0", "50") + row(" y ", "10.0.0.2", "0x10", "70", "0", "0"),
         {"to_master 0+64 m1@0 r2 10.0.0.2 a16", "to_master 64+6 m2@0 r2 10.0.0.2 a80", "from_master 0+8 m3@0 r0  a0"},
         {"PROFIBUS master \u2192 adapters: no connection uses the 8 bytes of the area"}},
        {"no ParGen.xml: the editor's 244 bytes each, and no GSD modules (the generator writes no file)",
         std::nullopt,
         row("Y", "", "0", "4", "0", "0"),
         {"to_master 0+4 m0@0 r1  a0", "to_master 4+240 m0@0 r0  a0", "from_master 0+244 m0@0 r0  a0"},
         {"PROFIBUS master \u2192 adapters: no connection uses the 244 bytes of the area"}},
        {"an area of 0 bytes is not unused; a whole connection past the end",
         std::pair{"0", "4"},
         row("Y", "1.1.1.1", "0", "4", "0", "0") + row("Y", "1.1.1.2", "0", "2", "0", "0"),
         {"to_master 0+4 m1@0 r1 1.1.1.1 a0", "to_master 4+2 m0@0 r2 1.1.1.2 a0"},
         {"Adapters \u2192 PROFIBUS master: row 2 (1.1.1.2) runs past the end of the area: bytes 4 to 5, the area "
          "holds 4 bytes"}},
    };
    for (const Case& c : cases) {
        MapProject p(c.sizes, c.rows);
        const IoMap map = buildIoMap(p.project());
        EXPECT_EQ(shownLines(map), c.lines) << c.name;
        EXPECT_EQ(shownFindings(map), c.findings) << c.name;
        // The lines cover each area without gap or overlap, and each lies in one module.
        for (IoDirection d : {IoDirection::ToMaster, IoDirection::FromMaster}) {
            int64_t at = 0;
            for (const IoMapLine& l : map.lines()) {
                if (l.direction != d)
                    continue;
                EXPECT_EQ(l.offset, at) << c.name;
                at = l.offset + l.length;
                if (const IoModule* m = map.area(d).moduleAt(l.offset)) {
                    EXPECT_LE(l.offset + l.length, m->end()) << c.name;
                }
            }
            EXPECT_GE(at, map.area(d).size) << c.name;
        }
    }
}

TEST(IoMap, OffsetsAndModulesMatchTheImageAndTheGsdFileForRandomProjects)
{
    std::mt19937 rng(17);
    auto pick = [&rng](std::vector<std::string> from) {
        return from[std::uniform_int_distribution<size_t>(0, from.size() - 1)(rng)];
    };
    auto number = [&rng](int max) { return std::to_string(std::uniform_int_distribution<int>(0, max)(rng)); };
    for (int round = 0; round < 200; ++round) {
        std::string rows;
        const int n = std::uniform_int_distribution<int>(0, 12)(rng);
        for (int k = 0; k < n; ++k)
            rows += row(pick({"Y", "N", " y", ""}), "10.0.0." + number(254), pick({number(300), "0x10", "x", ""}),
                        pick({number(90), number(70000), "$20", "-1", "", "abc"}), number(70000),
                        pick({number(90), "0x8", " 7", "7 "}));
        const std::optional<std::pair<std::string, std::string>> sizes =
            round % 10 == 0 ? std::nullopt : std::optional{std::pair{number(244), number(244)}};
        MapProject p(sizes, rows);
        const Project project = p.project();
        const IoMap map = buildIoMap(project);

        // Against the image: entry k is the k-th enabled connection of the map.
        ConfigImage image;
        try {
            image.compile(project);
        } catch (const CompileError&) {
            continue; // more than ten enabled rows: no image to compare with
        }
        ASSERT_EQ(image.connectionCount(), map.toMaster.connections.size());
        ASSERT_EQ(map.toMaster.connections.size(), map.fromMaster.connections.size());
        for (uint32_t k = 0; k < image.connectionCount(); ++k) {
            const ConnRecord& r = image.record(static_cast<int>(k));
            const IoConnection& in = map.toMaster.connections[k];
            const IoConnection& out = map.fromMaster.connections[k];
            EXPECT_EQ(in.offset, r.inputOffset) << round << " " << k;
            EXPECT_EQ(in.length, r.numInput) << round << " " << k;
            EXPECT_EQ(in.adapterStart, r.startInput) << round << " " << k;
            EXPECT_EQ(out.offset, r.outputOffset) << round << " " << k;
            EXPECT_EQ(out.length, r.numOutput) << round << " " << k;
            EXPECT_EQ(out.adapterStart, r.startOutput) << round << " " << k;
        }

        // Against the GSD file of the same project: its module lines, in order.
        std::vector<std::string> gsdModuleLines;
        if (project.commSettings) {
            const GsdSizes s = gsdSizes(*project.commSettings);
            for (const std::string& l : splitLines(gsdText(s.toMaster, s.fromMaster)))
                if (startsWith(l, "Module=\""))
                    gsdModuleLines.push_back(l);
        }
        std::vector<std::string> mapModuleLines;
        for (const IoArea* a : {&map.toMaster, &map.fromMaster}) {
            int64_t at = 0;
            for (const IoModule& m : a->modules) {
                EXPECT_EQ(m.offset, at);
                at = m.end();
                char hex[32];
                std::snprintf(hex, sizeof hex, "0x%02X,0x00,0x%02X", static_cast<unsigned>(m.length - 1),
                              static_cast<unsigned>(m.number));
                const bool in = a->direction == IoDirection::ToMaster;
                mapModuleLines.push_back(std::string("Module=\"") + (in ? "DI" : "DO") + "  (PORT" +
                                         std::to_string(m.number) + ")    \" " + (in ? "0x42," : "0x82,") + hex);
            }
        }
        EXPECT_EQ(mapModuleLines, gsdModuleLines) << round;
    }
}

TEST(IoMap, TheGridBeingEditedMapsAsOkWouldWriteIt)
{
    RulesTable table;
    table[0].texts[AttrIpAddress] = "10.0.0.1";
    table[0].texts[AttrNumInput] = "8";
    table[1].texts[AttrIpAddress] = " ";
    table[2].texts[AttrIpAddress] = "10.0.0.3"; // after a row without address: OK does not write it
    table[2].texts[AttrNumInput] = "8";
    const std::vector<RulesFileRow> rows = rulesRowsAsWritten(table);
    ASSERT_EQ(rows.size(), 1u);
    const IoMap map = buildIoMap(std::nullopt, rows);
    ASSERT_EQ(map.toMaster.connections.size(), 1u);
    EXPECT_EQ(map.toMaster.connections[0].address, "10.0.0.1");
    EXPECT_EQ(map.toMaster.freeRanges, (std::vector<IoRange>{{8, 236}}));

    // The map of the table says first why row 3 is missing.
    const IoMap ofTable = buildIoMapOfTable(std::nullopt, table);
    EXPECT_EQ(ofTable.toMaster.connections.size(), 1u);
    ASSERT_FALSE(ofTable.findings.empty());
    EXPECT_EQ(ofTable.findings.front().kind, IoFindingKind::RowsNotSaved);
    EXPECT_EQ(ofTable.findings.front().rows, std::vector<int>{2});
    TextTable texts;
    texts.defaultTexts();
    EXPECT_EQ(ioFindingMessage(ofTable.findings.front(), texts),
              "Row 2 has no IP Address: the rows after it are not saved, so this map leaves them out");
    EXPECT_NE(ioMapJson(ofTable, texts).find("\"kind\": \"rows_not_saved\""), std::string::npos);
    table[1].texts[AttrIpAddress] = "10.0.0.2";
    for (const IoFinding& f : buildIoMapOfTable(std::nullopt, table).findings)
        EXPECT_NE(f.kind, IoFindingKind::RowsNotSaved);
}

TEST(IoMap, DrivePlacementsAreWhereTheMapPutsEachRow)
{
    // Row 2 is disabled: the map holds no connection of it, so the drive places none of its bytes.
    const MapProject p(std::pair{"40", "100"}, row("Y", "127.0.0.10", "2", "30", "5", "16") +
                                                   row("N", "127.0.0.11", "1", "8", "1", "8") +
                                                   row("Y", "127.0.0.12", "10", "20", "0", "0"));
    const std::vector<DrivePlacement> placements = drivePlacements(buildIoMap(p.project()), {3, 2, 1});
    ASSERT_EQ(placements.size(), 3u);
    const auto show = [](const DrivePlacement& d) {
        return std::to_string(d.row) + " from " + std::to_string(d.fromMasterOffset) + "+" +
               std::to_string(d.fromMasterLength) + " a" + std::to_string(d.outputStart) + " to " +
               std::to_string(d.toMasterOffset) + "+" + std::to_string(d.toMasterLength) + " a" +
               std::to_string(d.inputStart);
    };
    EXPECT_EQ(show(placements[0]), "3 from 16+0 a0 to 30+20 a10");
    EXPECT_EQ(show(placements[1]), "2 from 0+0 a0 to 0+0 a0");
    EXPECT_EQ(show(placements[2]), "1 from 0+16 a5 to 0+30 a2");
}

TEST(IoMap, ExportQuotesWhatNeedsIt)
{
    IoMap map;
    map.toMaster.size = 2;
    map.toMaster.connections.push_back({1, "a,\"b\"", "m", 0, 2, 5});
    TextTable texts;
    texts.defaultTexts();
    EXPECT_EQ(ioMapCsv(map), "direction,offset,length,module,module_offset,row,address,adapter_offset\n"
                             "to_master,0,2,0,0,1,\"a,\"\"b\"\"\",5\n");
    EXPECT_EQ(ioMapJson(map, texts), "{\"lines\": [\n  {\"direction\": \"to_master\", \"offset\": 0, \"length\": 2, "
                                     "\"module\": 0, \"module_offset\": 0, \"row\": 1, \"address\": \"a,\\\"b\\\"\", "
                                     "\"adapter_offset\": 5}\n], \"findings\": [], \"refused\": []}\n");
}
