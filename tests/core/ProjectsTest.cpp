#include "app/Projects.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

using namespace qx;

TEST(Projects, CreateMakesTheFolderAndBin)
{
    test::TempDir dir;
    EXPECT_EQ(createProject(dir.path(), " Line 1 "), CreateProjectResult::Created);
    EXPECT_TRUE(directoryExists(dir.file(" Line 1 ")));
    EXPECT_TRUE(directoryExists(dir.file(" Line 1 /bin")));
}

TEST(Projects, CreateRefusals)
{
    test::TempDir dir;
    ASSERT_EQ(createProject(dir.path(), "Plant"), CreateProjectResult::Created);
    const std::pair<const char*, CreateProjectResult> cases[] = {
        {"", CreateProjectResult::EmptyName},          {"Plant", CreateProjectResult::AlreadyExists},
        {"PLANT", CreateProjectResult::AlreadyExists}, {"a/b", CreateProjectResult::CannotCreate},
        {".", CreateProjectResult::CannotCreate},      {"..", CreateProjectResult::CannotCreate},
        {"...", CreateProjectResult::CannotCreate},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(createProject(dir.path(), name), expected) << name;
    EXPECT_EQ(listProjects(dir.path()), std::vector<std::string>{"Plant"});
}

TEST(Projects, ListIsSortedIgnoringCaseAndSkipsFiles)
{
    test::TempDir dir;
    for (const char* n : {"beta", "Alpha", "gamma", "Delta"})
        std::filesystem::create_directory(dir.file(n));
    test::writeFile(dir.file("afile"), "x");
    const auto names = listProjects(dir.path());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "Delta", "gamma"}));
    EXPECT_EQ(searchOpenConf(names, "DELTA"), 2);
    EXPECT_EQ(searchOpenConf(names, "none"), -1);
    EXPECT_EQ(searchOpenConf({}, ""), -1);
    EXPECT_TRUE(listProjects(dir.file("missing")).empty());
}
