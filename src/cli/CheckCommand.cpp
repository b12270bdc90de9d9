#include "cli/Cli.h"

#include "app/Project.h"
#include "comm/ParGen.h"
#include "comm/ParGenCheck.h"
#include "common/Errors.h"
#include "common/Path.h"
#include "eip/RulesCheck.h"
#include "eip/RulesFile.h"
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

// The checks the two editors run on OK, on the files as they stand: the communication settings
// dialog's check on the texts it would show, then the connection editor's check with the sizes
// it takes from the same file. The first failure is printed as its message box reads.
int runCheck(const CheckOptions& o, Context& ctx)
{
    if (!requireProjectFolder(o.projectDir, ctx))
        return kInputFailure;
    TextTable texts;
    texts.defaultTexts();
    const ProjectPaths paths{utf8Path(o.projectDir)};
    try {
        const std::optional<ParGenDoc> parGen = loadParGen(paths.parGenFile());
        if (const auto entry = Controllo_Dati(parGenFields(parGen))) {
            ctx.out << texts.text(*entry) << "\n";
            return kInputFailure;
        }
        RulesTable rules;
        // Only the texts are checked; the reals of the descriptions do not take part.
        Read_Rules_File(paths.rulesFile(), rules, '.');
        if (const auto failure = Controllo_dati(rules, rulesSizes(parGen))) {
            ctx.out << rulesFailureMessage(*failure, texts) << "\n";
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
