#include "cli/Cli.h"

#include "comm/GsdWriter.h"
#include "comm/ParGen.h"
#include "common/Path.h"
#include "project/Project.h"
#include "text/TextTable.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

namespace qx::cli
{

namespace
{

struct GsdOptions
{
    std::string projectDir;
    std::string outFile;
};

int runGsd(const GsdOptions& o, Context& ctx)
{
    if (!requireProjectFolder(o.projectDir, ctx))
        return kInputFailure;
    const auto doc = readCommSettings(ProjectPaths{utf8Path(o.projectDir)}.parGenFile());
    if (!doc) {
        // The same refusal the PROFIBUS GSD step shows: the sizes come from the settings file.
        TextTable texts;
        texts.defaultTexts();
        ctx.err << "qx40917: " << texts.text(TextId::ErrorGsdNeedsCommunication) << "\n";
        return kInputFailure;
    }
    const GsdSizes sizes = gsdSizes(*doc);
    // "-" is standard output; any other name is written to exactly as given: a script asks for
    // what it wants, so no suffix is added.
    if (o.outFile == "-")
        ctx.out << gsdText(sizes.toMaster, sizes.fromMaster) << std::flush;
    else
        writeGsdFile(utf8Path(o.outFile), sizes.toMaster, sizes.fromMaster);
    return kOk;
}

} // namespace

void addGsdCommand(CLI::App& app, Context& ctx)
{
    auto opts = std::make_shared<GsdOptions>();
    CLI::App* cmd = app.add_subcommand("gsd", "Write the GSD file for the data sizes of the project's ParGen.xml");
    cmd->add_option("PROJECT_DIR", opts->projectDir, "the project folder holding ParGen.xml")->required();
    cmd->add_option("OUT_FILE", opts->outFile,
                    "the GSD file to write (a regular file, replaced when it exists; - for standard output)")
        ->required();
    cmd->callback([opts, &ctx] { ctx.status = runGsd(*opts, ctx); });
}

} // namespace qx::cli
