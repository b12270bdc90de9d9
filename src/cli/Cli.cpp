#include "cli/Cli.h"

#include <CLI/CLI.hpp>

#include <ostream>

namespace qx::cli
{

int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err)
{
    CLI::App app{"qx40917: the QX40917 configurator's tools without windows"};
    app.require_subcommand(1);
    Context ctx{out, err};
    addTextsCommand(app, ctx);
    addEdsCommand(app, ctx);
    addCompileCommand(app, ctx);
    addDumpCommand(app, ctx);
    addGsdCommand(app, ctx);
    addCheckCommand(app, ctx);
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        out << app.help();
        return kOk;
    } catch (const CLI::CallForAllHelp&) {
        out << app.help("", CLI::AppFormatMode::All);
        return kOk;
    } catch (const CLI::ParseError& e) {
        // A subcommand's own --help arrives here as a CallForHelp of that subcommand.
        if (e.get_exit_code() == 0) {
            for (const CLI::App* sub : app.get_subcommands())
                out << sub->help();
            return kOk;
        }
        err << "qx40917: " << e.what() << "\n";
        return kUsage;
    } catch (const std::exception& e) {
        err << "qx40917: " << e.what() << "\n";
        return kInputFailure;
    }
    return ctx.status;
}

} // namespace qx::cli
