#pragma once

#include <exception>
#include <iosfwd>
#include <string>

namespace CLI
{
class App;
}

namespace qx::cli
{

// Exit statuses of the tool.
inline constexpr int kOk = 0;
inline constexpr int kInputFailure = 1;
inline constexpr int kUsage = 2;

// Where a command writes, and the status it leaves.
struct Context
{
    std::ostream& out;
    std::ostream& err;
    int status = kOk;
};

// The line the tool prints for an error it caught: a core failure's message from the built-in
// English texts, a lack of memory and the system's reasons in words, never an exception's name.
std::string errorText(const std::exception& error);

// False, with the error line written, when path is not a folder: every command on a project
// needs one.
bool requireProjectFolder(const std::string& path, Context& ctx);

// Runs the tool in-process: parses argv, runs the command, returns the exit status.
int run(int argc, const char* const* argv, std::ostream& out, std::ostream& err);

// Each command adds itself to the application.
void addTextsCommand(CLI::App& app, Context& ctx);
void addEdsCommand(CLI::App& app, Context& ctx);
void addCompileCommand(CLI::App& app, Context& ctx);
void addDumpCommand(CLI::App& app, Context& ctx);
void addGsdCommand(CLI::App& app, Context& ctx);
void addCheckCommand(CLI::App& app, Context& ctx);
void addMapCommand(CLI::App& app, Context& ctx);
void addScanCommand(CLI::App& app, Context& ctx);
void addVerifyCommand(CLI::App& app, Context& ctx);
void addDriveCommand(CLI::App& app, Context& ctx);

} // namespace qx::cli
