#include "cli/Cli.h"

#include "Version.h"
#include "common/Errors.h"
#include "common/Path.h"
#include "common/Strings.h"
#include "common/TextId.h"
#include "text/ErrorText.h"
#include "text/TextTable.h"

#include <CLI/CLI.hpp>

#include <ostream>
#include <string>

namespace qx::cli
{

namespace
{
const TextTable& englishTexts()
{
    static const TextTable texts = [] {
        TextTable t;
        t.defaultTexts();
        return t;
    }();
    return texts;
}
} // namespace

std::string errorText(const std::exception& error)
{
    return errorMessage(error, englishTexts());
}

bool requireProjectFolder(const std::string& path, Context& ctx)
{
    // Only a path that leads to nothing is no folder; one the system cannot look at (a name too
    // long, no permission on the way) is said with its reason.
    try {
        if (presentFile(utf8Path(path)) && directoryExists(utf8Path(path)))
            return true;
    } catch (const FileError& e) {
        ctx.err << "qx40917: " << errorText(e) << "\n";
        return false;
    }
    ctx.err << "qx40917: " << fillPlaces(englishTexts().text(TextId::ErrorNoProjectFolder), {path}) << "\n";
    return false;
}

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    CLI::App app{"qx40917: the QX40917 configurator's tools without windows"};
    app.require_subcommand(1);
    app.set_version_flag("--version", std::string("qx40917 ") + kProgramVersion, "Print the version and exit");
    Context ctx{out, err};
    addTextsCommand(app, ctx);
    addEdsCommand(app, ctx);
    addCompileCommand(app, ctx);
    addDumpCommand(app, ctx);
    addGsdCommand(app, ctx);
    addCheckCommand(app, ctx);
    addMapCommand(app, ctx);
    addScanCommand(app, ctx);
    addVerifyCommand(app, ctx);
    addDriveCommand(app, ctx);
    // A mistyped command would otherwise be reported as a missing one.
    if (argc > 1 && argv[1][0] != '-') {
        const std::string name = argv[1];
        if (app.get_subcommands([&name](const CLI::App* sub) { return sub->get_name() == name; }).empty()) {
            err << "qx40917: unknown command \"" << name << "\"; run qx40917 --help for the commands\n";
            return kUsage;
        }
    }
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return kOk;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return kOk;
    } catch (const CLI::CallForVersion& e) {
        out << e.what() << "\n";
        return kOk;
    } catch (const CLI::ParseError& e) {
        // A subcommand's own --help arrives here as a CallForHelp of that subcommand.
        if (e.get_exit_code() == 0) {
            for (const CLI::App* sub : app.get_subcommands())
                out << sub->help();
            return kOk;
        }
        err << "qx40917: " << e.what();
        if (argc < 2)
            err << "; run qx40917 --help for the commands";
        err << "\n";
        return kUsage;
    } catch (const std::exception& e) {
        err << "qx40917: " << errorText(e) << "\n";
        return kInputFailure;
    } catch (...) {
        err << "qx40917: " << englishTexts().text(TextId::ErrorUnexpected) << "\n";
        return kInputFailure;
    }
    // A full disk or a closed pipe behind standard output: what the command printed is lost, so
    // it did not succeed.
    if (ctx.status == kOk && !out.flush()) {
        err << "qx40917: " << englishTexts().text(TextId::ErrorCannotWriteStdout) << "\n";
        return kInputFailure;
    }
    return ctx.status;
}

} // namespace qx::cli
