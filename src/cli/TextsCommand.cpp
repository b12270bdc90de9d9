#include "cli/Cli.h"

#include "common/Errors.h"
#include "common/Path.h"
#include "text/TextTable.h"

#include <CLI/CLI.hpp>
#include <nlohmann/json.hpp>

#include <memory>
#include <ostream>

namespace qx::cli
{

namespace
{

struct TextsOptions
{
    std::string file;
    bool json = false;
};

int runTexts(const TextsOptions& o, Context& ctx)
{
    TextTable table;
    table.defaultTexts();
    if (!o.file.empty()) {
        try {
            if (!presentFile(utf8Path(o.file))) {
                ctx.err << "qx40917: no language file \"" << o.file << "\"\n";
                return kInputFailure;
            }
            table.readLngFile(utf8Path(o.file));
        } catch (const FileError& e) {
            ctx.err << "qx40917: " << errorText(e) << "\n";
            return kInputFailure;
        }
    }
    if (o.json) {
        nlohmann::ordered_json j = nlohmann::ordered_json::object();
        for (int n = 0; n < table.size(); ++n)
            j[std::to_string(n)] = table.text(n);
        ctx.out << j.dump(2, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
    } else {
        // Printed as a language file, so the output can be edited and read back.
        for (int n = 0; n < table.size(); ++n)
            ctx.out << "STR" << n << " = \xC2\xB6" << table.text(n) << "\xC2\xB6\n";
    }
    return kOk;
}

} // namespace

void addTextsCommand(CLI::App& app, Context& ctx)
{
    auto opts = std::make_shared<TextsOptions>();
    CLI::App* cmd = app.add_subcommand("texts", "Print the text table: the built-in texts, then FILE.lng if given");
    cmd->add_option("file", opts->file, "language file (.lng) applied over the built-in texts");
    cmd->add_flag("--json", opts->json, "print one JSON object mapping every entry number to its text");
    cmd->callback([opts, &ctx] { ctx.status = runTexts(*opts, ctx); });
}

} // namespace qx::cli
