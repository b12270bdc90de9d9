#include "cli/Cli.h"

#include "common/Path.h"
#include "map/IoMap.h"
#include "project/Project.h"
#include "text/TextTable.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

namespace qx::cli
{

namespace
{

struct MapOptions
{
    std::string projectDir;
    bool json = false;
    bool csv = false;
};

int runMap(const MapOptions& o, Context& ctx)
{
    if (!requireProjectFolder(o.projectDir, ctx))
        return kInputFailure;
    TextTable texts;
    texts.defaultTexts();
    IoMap map;
    try {
        map = buildIoMap(openProject(utf8Path(o.projectDir), '.'));
    } catch (const std::exception& e) {
        ctx.err << "qx40917: " << e.what() << "\n";
        return kInputFailure;
    }
    if (o.json) {
        ctx.out << ioMapJson(map, texts);
        return kOk;
    }
    if (o.csv) {
        ctx.out << ioMapCsv(map);
        return kOk;
    }
    // The readable form: one line per piece, then the findings.
    for (const IoMapLine& l : map.lines()) {
        ctx.out << ioDirectionName(l.direction) << " " << l.offset << ".." << (l.offset + l.length - 1) << " ("
                << l.length << " bytes) module " << l.module << " byte " << l.moduleOffset << ": ";
        if (l.row == 0)
            ctx.out << texts.text(TextId::IoMapHoverFree) << "\n";
        else
            ctx.out << "row " << l.row << " " << l.address << " adapter byte " << l.adapterOffset << "\n";
    }
    for (const IoFinding& f : map.findings)
        ctx.out << ioFindingMessage(f, texts) << "\n";
    return kOk;
}

} // namespace

void addMapCommand(CLI::App& app, Context& ctx)
{
    auto opts = std::make_shared<MapOptions>();
    CLI::App* cmd = app.add_subcommand(
        "map", "The I/O map: which PROFIBUS byte of which GSD module carries which adapter byte, and the findings");
    cmd->add_option("PROJECT_DIR", opts->projectDir, "the project folder")->required();
    auto* json = cmd->add_flag("--json", opts->json, "as JSON: {\"lines\": [...], \"findings\": [...]}");
    auto* csv = cmd->add_flag("--csv", opts->csv, "as CSV with a header line");
    json->excludes(csv);
    cmd->callback([opts, &ctx] { ctx.status = runMap(*opts, ctx); });
}

} // namespace qx::cli
