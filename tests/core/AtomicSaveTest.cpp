#include "common/AtomicSave.h"
#include "common/Errors.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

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

namespace qx
{
namespace
{

// A target that is a symbolic link (a link to a TFTP or a shared folder): the file it ends at
// gets the bytes, in its own folder, and the link stays as it was; a chain of links, absolute
// or relative, alike.
TEST(AtomicSave, FollowsLinksToTheFileTheyName)
{
    test::TempDir dir;
    fs::create_directories(dir.file("tftp"));
    fs::create_directories(dir.file("project/bin"));
    const std::string file = dir.file("tftp/bank.bin");
    test::writeFile(file, "old");
    const struct
    {
        const char* name;
        std::vector<std::pair<std::string, std::string>> links; // link, what it points to
    } cases[] = {
        {"absolute", {{"project/bin/bank.bin", file}}},
        {"relative", {{"project/bin/bank.bin", "../../tftp/bank.bin"}}},
        {"chain", {{"project/bin/bank.bin", "../hop"}, {"project/hop", file}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        for (const auto& [link, to] : c.links) {
            fs::remove(dir.file(link));
            fs::create_symlink(to, dir.file(link));
        }
        saveFileAtomic(dir.file("project/bin/bank.bin"), std::string("new ") + c.name);
        EXPECT_EQ(test::readFile(file), std::string("new ") + c.name);
        for (const auto& [link, to] : c.links) {
            EXPECT_TRUE(fs::is_symlink(dir.file(link)));
            EXPECT_EQ(fs::read_symlink(dir.file(link)), fs::path(to));
        }
        EXPECT_EQ(tmpFilesIn(dir.file("tftp")), 0u);
        EXPECT_EQ(tmpFilesIn(dir.file("project/bin")), 0u);
    }
}

// A link that loops or names nothing is refused in one line; nothing is made, the links stay.
TEST(AtomicSave, RefusesLoopsAndDanglingLinks)
{
    test::TempDir dir;
    fs::create_symlink(dir.file("self"), dir.file("self"));
    fs::create_symlink("b", dir.file("a"));
    fs::create_symlink("a", dir.file("b"));
    fs::create_symlink(dir.file("nowhere/file"), dir.file("dangling"));
    fs::create_symlink("gone", dir.file("dangling-relative"));
    const struct
    {
        const char* name;
        const char* says;
    } cases[] = {
        {"self", "loop"}, {"a", "loop"}, {"dangling", "does not exist"}, {"dangling-relative", "does not exist"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        try {
            saveFileAtomic(dir.file(c.name), "new");
            ADD_FAILURE() << "written";
        } catch (const FileError& e) {
            const std::string what = e.what();
            EXPECT_NE(what.find(c.says), std::string::npos) << what;
            EXPECT_NE(what.find(dir.file(c.name)), std::string::npos) << what;
            EXPECT_EQ(what.find('\n'), std::string::npos) << what;
        }
        EXPECT_TRUE(fs::is_symlink(dir.file(c.name)));
    }
    EXPECT_FALSE(fs::exists(dir.file("gone")));
    EXPECT_FALSE(fs::exists(dir.file("nowhere")));
    EXPECT_EQ(tmpFilesIn(dir.path()), 0u);
}

// The file written keeps the mode of the one it replaces, and, when the saver may give them (root
// may), its owner and group: a save by root leaves a user's file the user's.
TEST(AtomicSave, KeepsOwnerGroupAndModeOfTheFileItReplaces)
{
    test::TempDir dir;
    const std::string path = dir.file("ParGen.xml");
    test::writeFile(path, "old");
    ASSERT_EQ(::chmod(path.c_str(), 0640), 0);
    const bool root = ::geteuid() == 0;
    const uid_t user = root ? 4321 : ::getuid();
    const gid_t group = root ? 4322 : ::getgid();
    if (root) {
        ASSERT_EQ(::chown(path.c_str(), user, group), 0);
    }
    saveFileAtomic(path, "new");
    struct stat st
    {
    };
    ASSERT_EQ(::stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 07777, 0640u);
    EXPECT_EQ(st.st_uid, user);
    EXPECT_EQ(st.st_gid, group);
    EXPECT_EQ(test::readFile(path), "new");
    if (!root) {
        GTEST_SKIP() << "the owner of another user's file is kept only by root; the mode was checked";
    }
}

} // namespace
} // namespace qx
