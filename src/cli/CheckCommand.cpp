#include "cli/Cli.h"

#include "common/Errors.h"
#include "common/Path.h"
#include "project/Project.h"
#include "project/ProjectCheck.h"
#include "text/TextTable.h"

#include <CLI/CLI.hpp>

#include <memory>
#include <ostream>

namespace qx::cli
{

namespace
{

struct CheckOptions
{
    std::string projectDir;
};

// The check in front of every image (the one compile, Update Device and the report run): the
// project files' presence, the checks the two editors run on OK, on the files as they stand, and
// what the image cannot hold. The first failure is printed as its message box reads.
int runCheck(const CheckOptions& o, Context& ctx)
{
    if (!requireProjectFolder(o.projectDir, ctx))
        return kInputFailure;
    TextTable texts;
    texts.defaultTexts();
    try {
        // Only the texts are checked; the reals of the descriptions do not take part.
        const Project project = openProject(utf8Path(o.projectDir), '.');
        if (const auto refusal = checkProject(project)) {
            ctx.out << projectRefusalMessage(*refusal, texts) << "\n";
            return kInputFailure;
        }
    } catch (const XmlError& e) {
        ctx.err << "qx40917: " << e.what() << "\n"; // the parser's message names the file
        return kInputFailure;
    } catch (const FileError& e) {
        ctx.err << "qx40917: " << e.what() << "\n";
        return kInputFailure;
    }
    ctx.out << "OK\n";
    return kOk;
}

} // namespace

void addCheckCommand(CLI::App& app, Context& ctx)
{
    auto opts = std::make_shared<CheckOptions>();
    CLI::App* cmd = app.add_subcommand(
        "check", "Run the checks of the communication settings and connection rules editors on a project's files");
    cmd->add_option("project_dir", opts->projectDir, "the project folder")->required();
    cmd->callback([opts, &ctx] { ctx.status = runCheck(*opts, ctx); });
}

} // namespace qx::cli
