#include "common/AtomicSave.h"
#include "common/Errors.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx
{
namespace
{

namespace fs = std::filesystem;

size_t tmpFilesIn(const std::string& folder)
{
    size_t n = 0;
    for (const auto& e : fs::directory_iterator(folder))
        n += e.path().extension() == ".tmp";
    return n;
}

TEST(AtomicSave, ReplacesOnlyRegularFiles)
{
    test::TempDir dir;
    const std::string fifo = dir.file("pipe");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0644), 0);
    fs::create_directory(dir.file("folder"));
    fs::create_symlink(fifo, dir.file("link-to-pipe"));
    test::writeFile(dir.file("plain"), "old");
    fs::create_symlink(dir.file("plain"), dir.file("link-to-plain"));

    for (const char* name : {"pipe", "folder", "link-to-pipe"}) {
        try {
            saveFileAtomic(dir.file(name), "new");
            ADD_FAILURE() << name << " was replaced";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
    }
    EXPECT_TRUE(fs::is_fifo(fifo));
    EXPECT_TRUE(fs::is_directory(dir.file("folder")));
    EXPECT_TRUE(fs::is_symlink(dir.file("link-to-pipe")));
    EXPECT_EQ(tmpFilesIn(dir.path()), 0u);

    saveFileAtomic(dir.file("link-to-plain"), "new");
    EXPECT_EQ(readFileBytes(dir.file("link-to-plain")), "new");
}

TEST(AtomicSave, RemovesLeftoversOfKilledSavesButNotOfARunningOne)
{
    test::TempDir dir;
    const std::string target = dir.file("ParGen.xml");
    // Two leftovers of killed saves, one file of another target and one of a save that runs now
    // (it holds the lock on its temporary file).
    test::writeFile(target + ".0badc0de.tmp", "killed");
    test::writeFile(target + ".12345678.tmp", "killed");
    test::writeFile(dir.file("Other.xml.0badc0de.tmp"), "other");
    test::writeFile(dir.file("ParGen.xml.notmine.tmp"), "user's");
    const std::string running = target + ".aaaaaaaa.tmp";
    const int fd = ::open(running.c_str(), O_WRONLY | O_CREAT, 0644);
    ASSERT_GE(fd, 0);
    ASSERT_EQ(::flock(fd, LOCK_EX), 0);

    saveFileAtomic(target, "new");
    EXPECT_EQ(readFileBytes(target), "new");
    EXPECT_FALSE(fs::exists(target + ".0badc0de.tmp"));
    EXPECT_FALSE(fs::exists(target + ".12345678.tmp"));
    EXPECT_TRUE(fs::exists(dir.file("Other.xml.0badc0de.tmp")));
    EXPECT_TRUE(fs::exists(dir.file("ParGen.xml.notmine.tmp")));
    EXPECT_TRUE(fs::exists(running));
    ::close(fd);
}

TEST(AtomicSave, WritesTargetsUpToTheLongestName)
{
    test::TempDir dir;
    for (size_t length : {230u, 242u, 243u, 250u, 255u}) {
        const std::string name(length, 'n');
        const std::string target = dir.file(name);
        saveFileAtomic(target, "v1");
        test::writeFile(dir.file(name.substr(0, 242) + ".0badc0de.tmp"), "killed");
        saveFileAtomic(target, "v2");
        EXPECT_EQ(readFileBytes(target), "v2") << length;
        fs::remove(target);
    }
    EXPECT_EQ(tmpFilesIn(dir.path()), 0u);
}

} // namespace
} // namespace qx
