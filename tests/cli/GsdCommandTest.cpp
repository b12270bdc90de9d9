#include "cli/Cli.h"

#include "comm/GsdWriter.h"

#include "../core/TestUtil.h"

#include "CliTestUtil.h"

#include <gtest/gtest.h>

#include <sstream>
#include <vector>

using namespace qx;

using qx::cli::test::Result;
using qx::cli::test::runTool;

namespace
{

} // namespace

TEST(GsdCommand, WritesTheProjectsSizesToExactlyTheGivenFile)
{
    test::TempDir dir;
    test::writeFile(dir.file("ParGen.xml"),
                    "<Par_Gen><PROFINET_NB_IN>65</PROFINET_NB_IN>"
                    "<PROFINET_NB_OUT>100</PROFINET_NB_OUT></Par_Gen><!--SW_VERSION = 1.003-->");
    // No suffix is added, whatever the name.
    for (const std::string name : {"out.txt", "noext", "conv.GSD"}) {
        const Result r = runTool({"gsd", dir.path(), dir.file(name)});
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        EXPECT_EQ(test::readFile(dir.file(name)), gsdText(100, 65)) << name;
        EXPECT_FALSE(fileExists(dir.file(name) + ".gsd"));
    }

    // An existing file is replaced without a question.
    test::writeFile(dir.file("ParGen.xml"), "<Par_Gen><PROFINET_NB_OUT>244</PROFINET_NB_OUT></Par_Gen>");
    ASSERT_EQ(runTool({"gsd", dir.path(), dir.file("out.txt")}).status, 0);
    EXPECT_EQ(test::readFile(dir.file("out.txt")), gsdText(244, 0));
}

TEST(GsdCommand, InputFailures)
{
    test::TempDir dir;
    Result r = runTool({"gsd", dir.path(), dir.file("x.gsd")});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.err, "qx40917: Error! Please set the Set Communication Parameter before to create the GSD file\n");
    EXPECT_FALSE(fileExists(dir.file("x.gsd")));

    test::writeFile(dir.file("ParGen.xml"), "<Par_Gen><PROFINET_NB_IN>1</Par_Gen>");
    test::writeFile(dir.file("x.gsd"), "old");
    r = runTool({"gsd", dir.path(), dir.file("x.gsd")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("ParGen.xml"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("line 1"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1);
    EXPECT_EQ(test::readFile(dir.file("x.gsd")), "old");

    // A mistyped project folder is named as such, not taken for a project without settings.
    r = runTool({"gsd", dir.file("no-such-project"), dir.file("y.gsd")});
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("no project folder"), std::string::npos) << r.err;
    EXPECT_FALSE(fileExists(dir.file("y.gsd")));

    test::writeFile(dir.file("ParGen.xml"), "<Par_Gen/>");
    r = runTool({"gsd", dir.path(), dir.file("missing-folder/x.gsd")});
    EXPECT_EQ(r.status, 1);
    EXPECT_FALSE(r.err.empty());
}

TEST(GsdCommand, Usage)
{
    EXPECT_EQ(runTool({"gsd"}).status, 2);
    EXPECT_EQ(runTool({"gsd", "only-one"}).status, 2);
    const Result help = runTool({"gsd", "--help"});
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("PROJECT_DIR"), std::string::npos) << help.out;
}
