#include "project/Project.h"

#include "common/AtomicSave.h"
#include "common/Errors.h"
#include "eip/RulesFile.h"
#include "project/ConfigImage.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace qx;
namespace fs = std::filesystem;

namespace
{

const char* const kRules =
    "<EtherNetIP_Master_Access>"
    "<row Enable=\"Y\" IP_Address=\"10.0.0.1\" Num_Input=\"4\"><TargetCong FileName=\"a.eds\"/></row>"
    "<row Enable=\"Y\" Num_Input=\"2\"/>" // no IP_Address at all
    "<row Enable=\"N\" IP_Address=\"\"/>"
    "<row/><row/><row/><row/><row/><row/><row/>"
    "<row Enable=\"Y\" IP_Address=\"10.0.0.11\"/>" // the eleventh: not in the editor's table
    "</EtherNetIP_Master_Access><!--SW_VERSION = 1.003-->";

} // namespace

TEST(Project, PathsAreComposedInOnePlace)
{
    const ProjectPaths p{fs::path("PROJECTS") / "Plant A"};
    EXPECT_EQ(p.parGenFile(), fs::path("PROJECTS") / "Plant A" / "ParGen.xml");
    EXPECT_EQ(p.rulesFile(), fs::path("PROJECTS") / "Plant A" / "EtherNetIP_Master_Rules.xml");
    EXPECT_EQ(p.bankFile(), fs::path("PROJECTS") / "Plant A" / "bin" / "bank.bin");
    EXPECT_EQ(projectFolder("PROJECTS", "Plant A"), fs::path("PROJECTS") / "Plant A");
    // A name never leaves the projects folder by being absolute.
    EXPECT_EQ(*projectFolder("PROJECTS", "/etc").begin(), fs::path("PROJECTS"));
    // The text forms the tools and tests use are the same paths.
}

TEST(Project, OpenReadsBothFilesWithTheirReaders)
{
    test::TempDir dir;
    {
        const Project empty = openProject(dir.path(), '.');
        EXPECT_FALSE(empty.commSettings);
        EXPECT_TRUE(empty.connectionRules.empty());
        // A new project's editor table: ten enabled, empty rules.
        EXPECT_EQ(empty.rulesTable()[0].text(AttrEnable), "Y");
    }
    ParGenValues v;
    for (size_t i = 0; i < v.size(); ++i)
        v[i] = kParGenDialogDefaults[i];
    v[16] = "100";
    saveCommSettings(ProjectPaths{dir.path()}, v);
    test::writeFile(dir.file("EtherNetIP_Master_Rules.xml"), kRules);

    const Project p = openProject(dir.path(), '.');
    ASSERT_TRUE(p.commSettings);
    EXPECT_EQ(p.commSettings->number(CommKey::ToMasterBytes, 0), 100);
    // The file as it stands: all eleven rows, a missing attribute told apart from an empty one.
    ASSERT_EQ(p.connectionRules.size(), 11u);
    EXPECT_FALSE(p.connectionRules[1].attrs[AttrIpAddress]);
    EXPECT_EQ(p.connectionRules[2].attrs[AttrIpAddress], "");
    EXPECT_EQ(p.connectionRules[0].config->FileName, "a.eds");
    // The editor's view is exactly what readRulesFile gives.
    RulesTable expected;
    readRulesFile(dir.file("EtherNetIP_Master_Rules.xml"), expected, '.');
    const RulesTable table = p.rulesTable();
    for (size_t k = 0; k < table.size(); ++k) {
        EXPECT_EQ(table[k].texts, expected[k].texts) << k;
        EXPECT_EQ(table[k].config.has_value(), expected[k].config.has_value()) << k;
    }
    // The image compiled from the project: the missing address is 255.255.255.255, and the
    // eleventh row takes the third entry.
    const std::string img = compileImage(p);
    EXPECT_EQ(loadU32(reinterpret_cast<const uint8_t*>(img.data()) + kPbConnCount), 3u);
    EXPECT_EQ(static_cast<uint8_t>(img[kConnTableOffset + kConnEntrySize]), 255);
    EXPECT_EQ(static_cast<uint8_t>(img[kConnTableOffset + 2 * kConnEntrySize + 3]), 11);
}

TEST(Project, OpenRefusesWhatIsNoProject)
{
    test::TempDir dir;
    EXPECT_THROW(openProject(dir.file("absent"), '.'), FileError);
    test::writeFile(dir.file("file"), "x");
    EXPECT_THROW(openProject(dir.file("file"), '.'), FileError);
    test::writeFile(dir.file("ParGen.xml"), "<Par_Gen><a></Par_Gen>");
    EXPECT_THROW(openProject(dir.path(), '.'), XmlError);
}

TEST(Project, SaveImageMakesTheBinFolder)
{
    test::TempDir dir;
    const ProjectPaths p{dir.path()};
    saveImage(p, "image");
    EXPECT_EQ(test::readFile(pathToUtf8(p.bankFile())), "image");
    // A bin that is a file cannot become a folder: the write fails and says so.
    test::TempDir other;
    test::writeFile(other.file("bin"), "");
    EXPECT_THROW(saveImage(ProjectPaths{other.path()}, "image"), FileError);
}

TEST(Project, SaveImageKeepsTheOldImageWhenTheWriteFails)
{
    test::TempDir dir;
    const ProjectPaths p{dir.path()};
    const std::string image = compileImage(Project{});
    saveImage(p, image);
    EXPECT_EQ(test::readFile(pathToUtf8(p.bankFile())), image);
    {
        ScopedSaveFault fault([] { throw std::runtime_error("disk full"); });
        EXPECT_THROW(saveImage(p, "new image"), FileError);
    }
    EXPECT_EQ(test::readFile(pathToUtf8(p.bankFile())), image);
    // A project folder removed meanwhile is not made anew.
    const ProjectPaths gone{dir.file("gone")};
    EXPECT_THROW(saveImage(gone, image), ProjectGoneError);
    EXPECT_FALSE(fs::exists(gone.folder));
}
