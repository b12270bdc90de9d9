#include "common/TextDecode.h"
#include "app/Settings.h"
#include "comm/ParGen.h"
#include "common/Errors.h"
#include "eip/EdsReader.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <functional>
#include <string>

#include <fcntl.h>
#include <unistd.h>

using namespace qx;

namespace
{

// Holds a write lease on a file: while it stands, every other open of the file waits until the
// lease is given up or the system breaks it (after /proc/sys/fs/lease-break-time, 45 s), unless it
// is opened with O_NONBLOCK. The break is announced with SIGIO, which is ignored meanwhile.
class WriteLease
{
public:
    explicit WriteLease(const std::string& path)
    {
        m_oldSigio = std::signal(SIGIO, SIG_IGN);
        m_fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC);
        if (m_fd >= 0 && ::fcntl(m_fd, F_SETLEASE, F_WRLCK) != 0) {
            ::close(m_fd);
            m_fd = -1;
        }
    }
    ~WriteLease()
    {
        if (m_fd >= 0) {
            ::fcntl(m_fd, F_SETLEASE, F_UNLCK);
            ::close(m_fd);
        }
        std::signal(SIGIO, m_oldSigio);
    }
    bool held() const { return m_fd >= 0; }

private:
    int m_fd = -1;
    void (*m_oldSigio)(int) = nullptr;
};

} // namespace

// Every reader of the program's files opens them without waiting: a file another program holds
// (here by a lease) is an error at once, naming the file, never a reader that hangs. (The same
// way of reading refuses a file of the kernel's that waits for data, such as /proc/kmsg for root.)
TEST(RegularFileReader, NoReaderWaitsForAFileThatIsHeld)
{
    const struct
    {
        const char* name;
        const char* content;
        std::function<void(const std::string&)> read;
    } readers[] = {
        {"bytes", "abc", [](const std::string& p) { readFileBytes(p); }},
        {"ParGen.xml", "<Par_Gen/>", [](const std::string& p) { readCommSettings(p); }},
        {"Atelier.xml", "<Conf_Settings/>", [](const std::string& p) { readSettingsFile(p); }},
        {"adapter.eds", "[File]\n[Device]\n", [](const std::string& p) { EdsReader().readEdsFile(p); }},
    };
    for (const auto& r : readers) {
        SCOPED_TRACE(r.name);
        test::TempDir dir;
        const std::string path = dir.file(r.name);
        test::writeFile(path, r.content);
        {
            const WriteLease lease(path);
            if (!lease.held())
                GTEST_SKIP() << "no lease on a file of the test's own: " << std::strerror(errno);
            try {
                r.read(path);
                ADD_FAILURE() << "read while held";
            } catch (const FileError& e) {
                EXPECT_NE(std::string(e.what()).find(path), std::string::npos) << e.what();
            }
        }
        EXPECT_NO_THROW(r.read(path)); // given up, the file reads as ever
    }
}

TEST(RegularFileReader, ReadsRegularFilesAndRefusesTheRest)
{
    test::TempDir dir;
    test::writeFile(dir.file("plain"), std::string(100000, 'x'));
    EXPECT_EQ(readFileBytes(dir.file("plain")).size(), 100000u);
    ASSERT_EQ(::mkfifo(dir.file("pipe").c_str(), 0600), 0);
    for (const std::string& special : {dir.file("pipe"), dir.path(), std::string("/dev/zero")}) {
        try {
            readFileBytes(special);
            ADD_FAILURE() << special << " was read";
        } catch (const FileError& e) {
            EXPECT_NE(std::string(e.what()).find("not a regular file"), std::string::npos) << e.what();
        }
    }
}
