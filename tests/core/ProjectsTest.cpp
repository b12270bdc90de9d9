#include "project/Projects.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

using namespace qx;

TEST(Projects, CreateMakesTheFolderAndBin)
{
    test::TempDir dir;
    EXPECT_EQ(createProject(dir.path(), "Line 1 (Hall B)"), CreateProjectResult::Created);
    EXPECT_TRUE(directoryExists(dir.file("Line 1 (Hall B)")));
    EXPECT_TRUE(directoryExists(dir.file("Line 1 (Hall B)/bin")));
}

TEST(Projects, CreateRefusals)
{
    test::TempDir dir;
    ASSERT_EQ(createProject(dir.path(), "Plant"), CreateProjectResult::Created);
    const std::pair<const char*, CreateProjectResult> cases[] = {
        {"", CreateProjectResult::EmptyName},
        {"Plant", CreateProjectResult::AlreadyExists},
        {"PLANT", CreateProjectResult::AlreadyExists},
        {"a/b", CreateProjectResult::Character},
        {".", CreateProjectResult::CannotCreate},
        {"..", CreateProjectResult::CannotCreate},
        {"...", CreateProjectResult::CannotCreate},
        // The blanks around a name would make a folder that looks like another project's.
        {" Plant", CreateProjectResult::Blanks},
        {"Line 1 ", CreateProjectResult::Blanks},
        {" ", CreateProjectResult::Blanks},
        // Characters that no folder name holds, here or on the system the project is copied to.
        {"a\\b", CreateProjectResult::Character},
        {"Line:1", CreateProjectResult::Character},
        {"Why?", CreateProjectResult::Character},
        {"tab\there", CreateProjectResult::Character},
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ(createProject(dir.path(), name), expected) << name;
    // A folder name holds at most 255 bytes: one more is refused before the file system is asked.
    EXPECT_EQ(createProject(dir.path(), std::string(256, 'x')), CreateProjectResult::TooLong);
    EXPECT_EQ(createProject(dir.path(), std::string(255, 'x')), CreateProjectResult::Created);
    EXPECT_EQ(listProjects(dir.path()), (std::vector<std::string>{"Plant", std::string(255, 'x')}));
}

TEST(Projects, ForbiddenNameCharacterNamesTheFirstOne)
{
    EXPECT_EQ(forbiddenNameCharacter("Line 1 \u00e4\u00df"), "");
    EXPECT_EQ(forbiddenNameCharacter("a<b>c"), "<");
    EXPECT_EQ(forbiddenNameCharacter("say \"hi\""), "\"");
    EXPECT_EQ(forbiddenNameCharacter("new\nline|"), "U+000A");
    EXPECT_EQ(forbiddenNameCharacter("del\x7f"), "U+007F");
}

TEST(Projects, ListIsSortedIgnoringCaseAndSkipsFiles)
{
    test::TempDir dir;
    for (const char* n : {"beta", "Alpha", "gamma", "Delta"})
        std::filesystem::create_directory(dir.file(n));
    test::writeFile(dir.file("afile"), "x");
    const auto names = listProjects(dir.path());
    EXPECT_EQ(names, (std::vector<std::string>{"Alpha", "beta", "Delta", "gamma"}));
    EXPECT_EQ(findProjectName(names, "DELTA"), 2);
    EXPECT_EQ(findProjectName(names, "none"), -1);
    EXPECT_EQ(findProjectName({}, ""), -1);
    EXPECT_TRUE(listProjects(dir.file("missing")).empty());
}
