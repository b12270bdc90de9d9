#include "common/AtomicSave.h"

#include "common/Errors.h"
#include "common/Path.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>

#include <fcntl.h>
#include <unistd.h>

namespace qx
{

namespace
{
thread_local std::function<void()> t_saveFault;

std::string systemMessage(int err)
{
    return std::strerror(err);
}
} // namespace

ScopedSaveFault::ScopedSaveFault(std::function<void()> fault)
{
    t_saveFault = std::move(fault);
}

ScopedSaveFault::~ScopedSaveFault()
{
    t_saveFault = nullptr;
}

void saveFileAtomic(const std::string& path, std::string_view bytes)
{
    namespace fs = std::filesystem;
    const fs::path target = utf8Path(path);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    // A write-protected file stays protected, as it would when written in place.
    if (::access(target.c_str(), F_OK) == 0 && ::access(target.c_str(), W_OK) != 0)
        throw FileError("Cannot write file \"" + path + "\": " + systemMessage(errno));

    std::random_device rd;
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(rd()));
        tmp = (folder / (target.filename().string() + suffix)).string();
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
    }
    if (fd < 0)
        throw FileError("Cannot create file \"" + path + "\": " + systemMessage(errno));

    auto fail = [&](const std::string& what, int err) {
        ::close(fd);
        ::unlink(tmp.c_str());
        throw FileError(what + " \"" + path + "\": " + systemMessage(err));
    };

    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail("Cannot write file", errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0)
        fail("Cannot write file", errno);
    if (t_saveFault) {
        try {
            t_saveFault();
        } catch (const std::exception& e) {
            ::close(fd);
            ::unlink(tmp.c_str());
            throw FileError(std::string("Cannot write file \"") + path + "\": " + e.what());
        }
    }
    if (::close(fd) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw FileError("Cannot write file \"" + path + "\": " + systemMessage(err));
    }
    // Keep the permissions of an existing file.
    std::error_code ec;
    const auto st = fs::status(target, ec);
    if (!ec && fs::exists(st))
        fs::permissions(tmp, st.permissions(), ec);
    if (std::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        throw FileError("Cannot write file \"" + path + "\": " + systemMessage(err));
    }
}

} // namespace qx
