#pragma once

#include "cli/Cli.h"

#include <sstream>
#include <string>
#include <vector>

namespace qx::cli::test
{

// What one run of the tool gave.
struct Result
{
    int status;
    std::string out;
    std::string err;
};

// Runs `qx40917 args...` in-process.
inline Result runTool(std::vector<std::string> args)
{
    args.insert(args.begin(), "qx40917");
    std::vector<const char*> argv;
    for (const std::string& a : args)
        argv.push_back(a.c_str());
    std::ostringstream out, err;
    const int status = run(static_cast<int>(argv.size()), argv.data(), out, err);
    return {status, out.str(), err.str()};
}

} // namespace qx::cli::test
