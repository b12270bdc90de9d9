#include "common/AtomicSave.h"

#include "common/Errors.h"
#include "common/Path.h"
#include "common/TextId.h"

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <random>
#include <string_view>

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx
{

namespace
{
thread_local std::function<void()> t_saveFault;
} // namespace

ScopedSaveFault::ScopedSaveFault(std::function<void()> fault)
{
    t_saveFault = std::move(fault);
}

ScopedSaveFault::~ScopedSaveFault()
{
    t_saveFault = nullptr;
}

namespace
{

// Longest file name the folder takes; 255 bytes on every file system we write to.
size_t maxNameLength(const std::filesystem::path& folder)
{
    const long n = ::pathconf(folder.c_str(), _PC_NAME_MAX);
    return n > 0 ? static_cast<size_t>(n) : 255;
}

// The temporary files of a target are "<name>.<8 hex digits>.tmp"; the name is cut so that the
// temporary name fits wherever the target's name fits.
constexpr size_t kTmpSuffixLength = 13; // ".%08x.tmp"

std::string tmpPrefix(const std::string& name, size_t maxName)
{
    const size_t keep = maxName > kTmpSuffixLength ? maxName - kTmpSuffixLength : 1;
    return name.size() > keep ? name.substr(0, keep) : name;
}

bool isTmpNameOf(const std::string& candidate, const std::string& prefix)
{
    if (candidate.size() != prefix.size() + kTmpSuffixLength || candidate.compare(0, prefix.size(), prefix) != 0)
        return false;
    const std::string_view rest = std::string_view(candidate).substr(prefix.size());
    if (rest[0] != '.' || rest.substr(9) != ".tmp")
        return false;
    return rest.substr(1, 8).find_first_not_of("0123456789abcdef") == std::string_view::npos;
}

bool sameFile(int fd, const std::string& path)
{
    struct stat a
    {
    }, b{};
    return ::fstat(fd, &a) == 0 && ::lstat(path.c_str(), &b) == 0 && a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

// Removes the temporary files that killed saves of this target left behind. A save holds a lock
// on its temporary file until it has renamed it, so a file whose lock can be taken belongs to no
// running save.
void removeLeftovers(const std::filesystem::path& folder, const std::string& prefix)
{
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string name = it->path().filename().string();
        if (!isTmpNameOf(name, prefix))
            continue;
        const std::string path = it->path().string();
        const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat st
        {
        };
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && ::flock(fd, LOCK_EX | LOCK_NB) == 0 && sameFile(fd, path))
            ::unlink(path.c_str());
        ::close(fd);
    }
}

// The file a save replaces: the target itself, or the file its chain of symbolic links ends at, so
// that the link stays a link (to a TFTP or a shared folder) and the file it names gets the bytes.
// A chain that loops or ends nowhere is refused: writing it would make a file the user did not
// name, or replace the link.
std::filesystem::path saveDestination(const std::filesystem::path& target, const std::string& shown)
{
    namespace fs = std::filesystem;
    constexpr int kMaxLinks = 40; // the system's own limit of links in a path
    fs::path at = target;
    for (int links = 0;; ++links) {
        struct stat st
        {
        };
        if (::lstat(at.c_str(), &st) != 0) {
            const int err = errno;
            if (err == ENOENT && links == 0)
                return at; // a new file
            if (err == ENOENT)
                throw FileError(TextId::ErrorWriteLinkToNothing, {shown, pathToUtf8(at)});
            throw FileError(TextId::ErrorCannotWriteFile, {shown}, err);
        }
        if (!S_ISLNK(st.st_mode))
            return at;
        if (links == kMaxLinks)
            throw FileError(TextId::ErrorWriteLinkLoop, {shown});
        std::error_code ec;
        const fs::path next = fs::read_symlink(at, ec);
        if (ec)
            throw FileError(TextId::ErrorCannotWriteFile, {shown}, ec.value());
        at = next.is_absolute() ? next : at.parent_path() / next;
    }
}

// A file size limit (ulimit -f) must end a save with its error, not the program: the signal it
// sends is ignored, so that the short write reports EFBIG.
void ignoreFileSizeSignal()
{
    static const bool ignored = [] {
        struct sigaction current = {};
        if (::sigaction(SIGXFSZ, nullptr, &current) == 0 && current.sa_handler == SIG_DFL) {
            struct sigaction ignore = {};
            ignore.sa_handler = SIG_IGN;
            sigemptyset(&ignore.sa_mask);
            ::sigaction(SIGXFSZ, &ignore, nullptr);
        }
        return true;
    }();
    (void)ignored;
}

} // namespace

void saveFileAtomic(const std::filesystem::path& given, std::string_view bytes)
{
    namespace fs = std::filesystem;
    ignoreFileSizeSignal();
    const std::string path = pathToUtf8(given); // as messages show it
    const fs::path target = saveDestination(given, path);
    fs::path folder = target.parent_path();
    if (folder.empty())
        folder = ".";

    // Only a regular file is replaced: a device, a pipe or a folder of that name would otherwise
    // be swapped for a plain file.
    struct stat targetStat
    {
    };
    const bool exists = ::stat(target.c_str(), &targetStat) == 0;
    if (exists && !S_ISREG(targetStat.st_mode))
        throw FileError(TextId::ErrorWriteNotRegular, {path});

    // A write-protected file stays protected, as it would when written in place.
    if (exists && ::access(target.c_str(), W_OK) != 0) {
        const int err = errno;
        throw FileError(TextId::ErrorCannotWriteFile, {path}, err);
    }

    const std::string prefix = tmpPrefix(target.filename().string(), maxNameLength(folder));
    removeLeftovers(folder, prefix);

    std::random_device rd;
    std::string tmp;
    int fd = -1;
    for (int attempt = 0; attempt < 16 && fd < 0; ++attempt) {
        char suffix[32];
        std::snprintf(suffix, sizeof suffix, ".%08x.tmp", static_cast<unsigned>(rd()));
        tmp = (folder / (prefix + suffix)).string();
        fd = ::open(tmp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno != EEXIST)
            break;
        if (fd < 0)
            continue;
        // Locked for as long as the save runs; another save's clean-up may have taken the file
        // between its creation and the lock, then this name is given up for a new one.
        if (::flock(fd, LOCK_EX) != 0 || !sameFile(fd, tmp)) {
            ::close(fd);
            fd = -1;
            errno = EEXIST;
        }
    }
    if (fd < 0) {
        const int err = errno;
        throw FileError(TextId::ErrorCannotCreateFile, {path}, err);
    }

    auto fail = [&](int err) {
        ::unlink(tmp.c_str());
        ::close(fd);
        throw FileError(TextId::ErrorCannotWriteFile, {path}, err);
    };

    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        const ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR)
                continue;
            fail(errno);
        }
        p += n;
        left -= static_cast<size_t>(n);
    }
    if (::fsync(fd) != 0)
        fail(errno);
    if (t_saveFault) {
        try {
            t_saveFault();
        } catch (const std::exception& e) {
            ::unlink(tmp.c_str());
            ::close(fd);
            throw FileError(TextId::ErrorCannotWriteFile, {path, e.what()});
        }
    }
    // The new file takes the owner, group and mode of the one it replaces, where the saver may
    // give them (root may; another user keeps his own group when he is in it, else his own): a
    // save by root must not turn a user's file into root's. The owner goes first, as a change of
    // owner clears the set-user bits.
    if (exists) {
        if (::fchown(fd, targetStat.st_uid, targetStat.st_gid) != 0 &&
            ::fchown(fd, static_cast<uid_t>(-1), targetStat.st_gid) != 0) {
            // Neither may be kept: the new file is the saver's, as any file he makes.
        }
        if (::fchmod(fd, targetStat.st_mode & 07777) != 0)
            fail(errno);
    }
    if (std::rename(tmp.c_str(), target.c_str()) != 0) {
        const int err = errno;
        ::unlink(tmp.c_str());
        ::close(fd);
        throw FileError(TextId::ErrorCannotWriteFile, {path}, err);
    }
    // The lock goes with the descriptor, after the rename (the bytes are on disk already).
    ::close(fd);
}

} // namespace qx
