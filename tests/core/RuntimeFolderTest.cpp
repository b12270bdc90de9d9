#include "app/RuntimeFolder.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>

#include <sys/stat.h>
#include <unistd.h>

using namespace qx;

namespace
{

// Sets an environment variable for the time of a test and puts the old value back.
class ScopedEnv
{
public:
    ScopedEnv(const char* name, const char* value) : m_name(name)
    {
        if (const char* old = std::getenv(name))
            m_old = old;
        value ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

mode_t modeOf(const std::string& path)
{
    struct stat st
    {
    };
    return ::lstat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 0;
}

} // namespace

TEST(RuntimeFolder, ASessionWithoutOneGetsAPrivateFolder)
{
    test::TempDir tmp;
    ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
    ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
    const std::string expected = tmp.path() + "/qx40917-runtime-" + std::to_string(::getuid());
    EXPECT_EQ(ensureRuntimeFolder(), expected);
    EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), expected);
    EXPECT_EQ(modeOf(expected), 0700u);

    // The next start finds it; one left readable by others is made private again.
    ::unsetenv("XDG_RUNTIME_DIR");
    ASSERT_EQ(::chmod(expected.c_str(), 0755), 0);
    EXPECT_EQ(ensureRuntimeFolder(), expected);
    EXPECT_EQ(modeOf(expected), 0700u);
}

TEST(RuntimeFolder, AFolderAlreadyNamedIsLeftAlone)
{
    ScopedEnv runtime("XDG_RUNTIME_DIR", "/run/user/4711");
    EXPECT_EQ(ensureRuntimeFolder(), "/run/user/4711");
    EXPECT_EQ(std::string(std::getenv("XDG_RUNTIME_DIR")), "/run/user/4711");
}

// Something else at the name, put there first by someone else in a shared folder, is not used.
TEST(RuntimeFolder, ALinkOrAFileAtTheNameIsNotUsed)
{
    test::TempDir tmp;
    ScopedEnv tmpdir("TMPDIR", tmp.path().c_str());
    const std::string name = tmp.path() + "/qx40917-runtime-" + std::to_string(::getuid());
    const std::string elsewhere = tmp.path() + "/elsewhere";
    ASSERT_TRUE(std::filesystem::create_directory(elsewhere));
    std::filesystem::create_directory_symlink(elsewhere, name);
    {
        ScopedEnv runtime("XDG_RUNTIME_DIR", nullptr);
        EXPECT_EQ(ensureRuntimeFolder(), "");
        EXPECT_EQ(std::getenv("XDG_RUNTIME_DIR"), nullptr);
    }
    std::filesystem::remove(name);
    test::writeFile(name, "x");
    ScopedEnv runtime("XDG_RUNTIME_DIR", "");
    EXPECT_EQ(ensureRuntimeFolder(), "");
}
