#include "cli/Cli.h"

#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "common/Path.h"
#include "project/ConfigImage.h"
#include "project/Project.h"
#include "project/ProjectCheck.h"
#include "text/TextTable.h"

#include <CLI/CLI.hpp>

#include <filesystem>
#include <memory>
#include <ostream>

namespace qx::cli
{

namespace
{

struct CompileOptions
{
    std::string projectDir;
    std::string output;
};

int runCompile(const CompileOptions& o, Context& ctx)
{
    if (!requireProjectFolder(o.projectDir, ctx))
        return kInputFailure;
    const ProjectPaths paths{utf8Path(o.projectDir)};
    const std::filesystem::path target = o.output.empty() ? paths.bankFile() : utf8Path(o.output);
    try {
        // The same two steps as "Update Device UDP", bin made where a copied project lacks it.
        // Unlike the window, the tool reports a failed write: a script must not take a missing
        // image for a written one.
        // The checks of `check` first: an image of a project they refuse (settings out of range,
        // files missing) would reach the device unchecked.
        const ProjectImage compiled = compileProject(openProject(paths.folder, '.'));
        if (compiled.refusal) {
            TextTable texts;
            texts.defaultTexts();
            ctx.err << "qx40917: " << projectRefusalMessage(*compiled.refusal, texts) << "\n";
            return kInputFailure;
        }
        const std::string& image = compiled.image;
        if (o.output == "-") {
            // The image alone goes to standard output, for a pipe.
            ctx.out << image << std::flush;
            if (!ctx.out)
                throw FileError("Cannot write the image to standard output");
        } else {
            if (o.output.empty())
                saveImage(paths, image);
            else
                saveFileAtomic(target, image);
            ctx.out << "wrote " << pathToUtf8(target) << " (" << image.size() << " bytes)\n";
        }
    } catch (const std::exception& e) {
        ctx.err << "qx40917: " << e.what() << "\n";
        return kInputFailure;
    }
    return kOk;
}

} // namespace

void addCompileCommand(CLI::App& app, Context& ctx)
{
    auto opts = std::make_shared<CompileOptions>();
    CLI::App* cmd = app.add_subcommand(
        "compile", "Compile a project's ParGen.xml and EtherNetIP_Master_Rules.xml into its bin/bank.bin");
    cmd->add_option("project", opts->projectDir, "the project folder")->required();
    cmd->add_option(
        "-o,--output", opts->output,
        "write the image to this file (a regular file; - for standard output) instead of the project's bin/bank.bin");
    cmd->callback([opts, &ctx] { ctx.status = runCompile(*opts, ctx); });
}

} // namespace qx::cli
