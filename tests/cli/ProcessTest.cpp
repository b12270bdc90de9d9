// The tool as a process of its own: what the system does to it (a closed pipe, a file size
// limit) ends in one line and a status, never in a signal or a left-over temporary file.
#include "../core/TestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace qx;

namespace
{

struct Exit
{
    bool signalled = false;
    int code = -1; // the status, or the signal
    std::string err;
};

// Runs the tool with args; its standard output goes to outFd (-1: /dev/null), with the file size
// limit when given. whileRunning runs in the parent while the tool runs (it may read outFd's other
// end), then the tool is waited for.
Exit runTool(const std::vector<std::string>& args, int outFd, rlim_t fileLimit = RLIM_INFINITY,
             const std::function<void()>& whileRunning = {})
{
    int err[2];
    if (::pipe2(err, O_CLOEXEC) != 0)
        return {};
    const pid_t pid = ::fork();
    if (pid == 0) {
        if (fileLimit != RLIM_INFINITY) {
            const rlimit limit{fileLimit, fileLimit};
            ::setrlimit(RLIMIT_FSIZE, &limit);
        }
        const int out = outFd >= 0 ? outFd : ::open("/dev/null", O_WRONLY);
        ::dup2(out, 1);
        ::dup2(err[1], 2);
        // A sanitizer build's leak checker would add its list of suppressions to the error output.
        const char* lsan = std::getenv("LSAN_OPTIONS");
        ::setenv("LSAN_OPTIONS", (std::string(lsan ? lsan : "") + ":print_suppressions=0").c_str(), 1);
        std::vector<char*> argv{const_cast<char*>(QX_TOOL)};
        for (const std::string& a : args)
            argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        ::execv(QX_TOOL, argv.data());
        ::_exit(127);
    }
    ::close(err[1]);
    if (whileRunning)
        whileRunning();
    Exit e;
    char buffer[4096];
    for (ssize_t n; (n = ::read(err[0], buffer, sizeof buffer)) > 0;)
        e.err.append(buffer, static_cast<size_t>(n));
    ::close(err[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    e.signalled = WIFSIGNALED(status);
    e.code = e.signalled ? WTERMSIG(status) : WEXITSTATUS(status);
    return e;
}

size_t lines(const std::string& text)
{
    return static_cast<size_t>(std::count(text.begin(), text.end(), '\n'));
}

} // namespace

// qx40917 texts | head -c 10: the reader goes after ten bytes; the next write fails, and the tool
// says so in one line with status 1. The pipe is kept small so that the tool cannot have written
// everything before the reader goes.
TEST(Process, AClosedPipeIsStatusOneWithOneLine)
{
    int pipeFds[2];
    ASSERT_EQ(::pipe2(pipeFds, O_CLOEXEC), 0);
    ASSERT_GT(::fcntl(pipeFds[1], F_SETPIPE_SZ, 4096), 0);
    std::string head;
    const Exit e = runTool({"texts"}, pipeFds[1], RLIM_INFINITY, [&] {
        ::close(pipeFds[1]);
        char ten[10];
        size_t have = 0;
        for (ssize_t n; have < sizeof ten && (n = ::read(pipeFds[0], ten + have, sizeof ten - have)) > 0;)
            have += static_cast<size_t>(n);
        head.assign(ten, have);
        ::close(pipeFds[0]);
    });
    EXPECT_EQ(head, "STR0 = \xC2\xB6"
                    "B");
    EXPECT_FALSE(e.signalled) << "ended by signal " << e.code;
    EXPECT_EQ(e.code, 1);
    EXPECT_EQ(e.err, "qx40917: Cannot write to standard output\n");
}

// Under a file size limit (ulimit -f) the image is not written: one line naming the file and the
// system's reason, status 1, no temporary file left, the old file as it was.
TEST(Process, AFileSizeLimitIsAFailedWriteNotASignal)
{
    test::TempDir dir;
    const std::string project = dir.file("worked");
    std::filesystem::copy(std::filesystem::path(QX_TEST_FIXTURES) / "projects/worked", project);
    test::writeFile(dir.file("old.bin"), "old");
    const std::string out = dir.file("out.bin");
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"compile", project, "-o", dir.file("old.bin")},
          std::vector<std::string>{"compile", project}, std::vector<std::string>{"compile", project, "-o", "-"}}) {
        SCOPED_TRACE(args.back());
        const int fd = ::open(out.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(fd, 0);
        const Exit e = runTool(args, fd, 1000); // the image has 2469 bytes
        ::close(fd);
        EXPECT_FALSE(e.signalled) << "ended by signal " << e.code;
        EXPECT_EQ(e.code, 1);
        EXPECT_EQ(lines(e.err), 1u) << e.err;
        if (args.back() != "-") {
            EXPECT_NE(e.err.find("File too large"), std::string::npos) << e.err;
        }
    }
    EXPECT_EQ(test::readFile(dir.file("old.bin")), "old");
    EXPECT_FALSE(std::filesystem::exists(project + "/bin/bank.bin"));
    for (const auto& folder : {dir.path(), project, project + "/bin"})
        if (std::filesystem::is_directory(folder)) {
            for (const auto& entry : std::filesystem::directory_iterator(folder))
                EXPECT_NE(entry.path().extension(), ".tmp") << entry.path();
        }
}
