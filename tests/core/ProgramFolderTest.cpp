#include "app/ProgramFolder.h"
#include "app/ProgramLayout.h"

#include "TestUtil.h"
#include "Version.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <unistd.h>

using namespace qx;
namespace fs = std::filesystem;

// An installed tree as cmake --install lays it out: bin/ and the shipped data folder beside it.
TEST(ProgramFolder, InstalledProgramUsesTheDataFolderAndOffersTheShippedLanguages)
{
    test::TempDir prefix;
    const std::string bin = prefix.file("bin");
    fs::create_directories(bin);
    const fs::path shipped = (fs::path(bin) / kShippedDataFromProgram).lexically_normal();
    fs::create_directories(shipped / "LANGUAGE");
    const std::string data = prefix.file("home/.local/share/qx40917-configurator");

    // The bin folder can be written here (as by the super-user): an installed program still keeps
    // nothing beside its program file.
    ASSERT_TRUE(folderWritable(bin));
    EXPECT_TRUE(isInstalledProgram(bin));
    const ProgramFolders f = chooseProgramFolders(bin, data);
    EXPECT_EQ(f.programFolder, data);
    EXPECT_FALSE(f.besideProgram);
    EXPECT_EQ(f.shippedLanguageFolder, (shipped / "LANGUAGE").string());
}

TEST(ProgramFolder, PortableRunKeepsEverythingBesideTheProgram)
{
    test::TempDir dir;
    const std::string run = dir.file("build-run/run");
    fs::create_directories(run);
    const ProgramFolders f = chooseProgramFolders(run, dir.file("data"));
    EXPECT_FALSE(isInstalledProgram(run));
    EXPECT_EQ(f.programFolder, run);
    EXPECT_TRUE(f.besideProgram);
    EXPECT_TRUE(f.shippedLanguageFolder.empty());
}

TEST(ProgramFolder, FolderThatCannotBeWrittenSendsEverythingToTheDataFolder)
{
    test::TempDir dir;
    const std::string locked = dir.file("locked");
    fs::create_directories(locked);
    fs::permissions(locked, fs::perms::owner_read | fs::perms::owner_exec | fs::perms::group_read |
                                fs::perms::group_exec | fs::perms::others_read | fs::perms::others_exec);
    const bool writable = ::access(locked.c_str(), W_OK) == 0;
    const ProgramFolders f = chooseProgramFolders(locked, dir.file("data"));
    fs::permissions(locked, fs::perms::owner_all);
    if (writable)
        GTEST_SKIP() << "the super-user may write a read-only folder";
    EXPECT_EQ(f.programFolder, dir.file("data"));
    EXPECT_FALSE(f.besideProgram);
    EXPECT_TRUE(f.shippedLanguageFolder.empty());
    EXPECT_FALSE(folderWritable(dir.file("missing")));
}

TEST(ProgramFolder, TheLayoutNamesEveryEntryOfTheProgramFolder)
{
    // The names the updater, the installed program's shipped data and a copied program folder
    // rely on, byte for byte.
    const qx::ProgramLayout layout{"/opt/qx"};
    const std::pair<std::filesystem::path, const char*> cases[] = {
        {layout.masterFolder(), "/opt/qx/MASTER"},
        {layout.projectsFolder(), "/opt/qx/PROJECTS"},
        {layout.languageFolder(), "/opt/qx/LANGUAGE"},
        {layout.settingsFile(), "/opt/qx/Atelier.xml"},
        {layout.updaterProgram(), "/opt/qx/Ethernet_Update.exe"},
        {layout.updaterParamsFile(), "/opt/qx/Ethernet_Update.xml"},
    };
    for (const auto& [path, expected] : cases)
        EXPECT_EQ(path.string(), expected);
}
