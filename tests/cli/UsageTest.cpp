#include "Version.h"
#include "cli/Cli.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

namespace
{

struct Result
{
    int status;
    std::string out;
    std::string err;
};

Result runTool(std::vector<const char*> args)
{
    args.insert(args.begin(), "qx40917");
    std::ostringstream o, e;
    const int status = qx::cli::run(static_cast<int>(args.size()), args.data(), o, e);
    return {status, o.str(), e.str()};
}

} // namespace

TEST(Usage, WrongOrMissingCommandNamesTheProblemAndTheHelp)
{
    struct Case
    {
        std::vector<const char*> args;
        const char* message;
    };
    const Case cases[] = {
        {{"bogus"}, "unknown command \"bogus\""},
        {{"Compile", "x"}, "unknown command \"Compile\""},
        {{}, "A subcommand is required"},
    };
    for (const Case& c : cases) {
        const Result r = runTool(c.args);
        EXPECT_EQ(r.status, qx::cli::kUsage) << c.message;
        EXPECT_NE(r.err.find(c.message), std::string::npos) << r.err;
        EXPECT_NE(r.err.find("--help"), std::string::npos) << r.err;
        EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
        EXPECT_TRUE(r.out.empty()) << r.out;
    }
    const Result help = runTool({"--help"});
    EXPECT_EQ(help.status, qx::cli::kOk);
    for (const char* command : {"texts", "eds", "compile", "dump", "gsd", "check"})
        EXPECT_NE(help.out.find(command), std::string::npos) << command;
}

TEST(Usage, VersionPrintsTheProgramsVersionAlone)
{
    const Result r = runTool({"--version"});
    EXPECT_EQ(r.status, qx::cli::kOk);
    EXPECT_EQ(r.out, std::string("qx40917 ") + qx::kProgramVersion + "\n");
    EXPECT_TRUE(r.err.empty()) << r.err;
}
