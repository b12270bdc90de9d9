#include "common/TextDecode.h"

#include "common/Errors.h"
#include "common/Path.h"
#include "common/TextId.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <limits>
#include <new>
#include <stdexcept>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace qx
{

namespace
{

void appendUtf8(std::string& out, uint32_t cp)
{
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF))
        cp = 0xFFFD;
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

std::string fromUtf16(std::string_view bytes, bool bigEndian)
{
    std::string out;
    out.reserve(bytes.size());
    auto unit = [&](size_t i) -> uint32_t {
        const auto a = static_cast<unsigned char>(bytes[i]);
        const auto b = static_cast<unsigned char>(bytes[i + 1]);
        return bigEndian ? (a << 8 | b) : (b << 8 | a);
    };
    size_t i = 0;
    while (i + 1 < bytes.size()) {
        uint32_t u = unit(i);
        i += 2;
        if (u >= 0xD800 && u <= 0xDBFF && i + 1 < bytes.size()) {
            const uint32_t lo = unit(i);
            if (lo >= 0xDC00 && lo <= 0xDFFF) {
                i += 2;
                u = 0x10000 + ((u - 0xD800) << 10) + (lo - 0xDC00);
            }
        }
        appendUtf8(out, u);
    }
    return out;
}

// Windows-1252 bytes 0x80..0x9F; the five undefined ones map to themselves as C1 controls.
const uint16_t kCp1252High[32] = {0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021,
                                  0x02C6, 0x2030, 0x0160, 0x2039, 0x0152, 0x008D, 0x017D, 0x008F,
                                  0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022, 0x2013, 0x2014,
                                  0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

std::string fromCp1252(std::string_view bytes)
{
    std::string out;
    out.reserve(bytes.size() + bytes.size() / 8);
    for (char ch : bytes) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80)
            out += ch;
        else if (c < 0xA0)
            appendUtf8(out, kCp1252High[c - 0x80]);
        else
            appendUtf8(out, c);
    }
    return out;
}

} // namespace

size_t utf8SequenceLength(std::string_view s, size_t i)
{
    if (i >= s.size())
        return 0;
    const auto lead = static_cast<unsigned char>(s[i]);
    if (lead < 0x80)
        return 1;
    // The well-formed sequences: the second byte's range depends on the lead byte, so that
    // overlong forms, surrogates and values past U+10FFFF are refused.
    size_t n;
    unsigned char low = 0x80, high = 0xBF;
    if (lead >= 0xC2 && lead <= 0xDF) {
        n = 2;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        n = 3;
        if (lead == 0xE0)
            low = 0xA0;
        else if (lead == 0xED)
            high = 0x9F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        n = 4;
        if (lead == 0xF0)
            low = 0x90;
        else if (lead == 0xF4)
            high = 0x8F;
    } else {
        return 0;
    }
    if (s.size() - i < n)
        return 0;
    const auto second = static_cast<unsigned char>(s[i + 1]);
    if (second < low || second > high)
        return 0;
    for (size_t k = 2; k < n; ++k)
        if ((static_cast<unsigned char>(s[i + k]) & 0xC0) != 0x80)
            return 0;
    return n;
}

bool isValidUtf8(std::string_view s)
{
    size_t i = 0;
    while (i < s.size()) {
        if (static_cast<unsigned char>(s[i]) < 0x80) {
            ++i;
            // Runs of ASCII, the bulk of every file, are checked 32 bytes at a time.
            while (i + 32 <= s.size()) {
                uint64_t w[4];
                std::memcpy(w, s.data() + i, sizeof w);
                if (((w[0] | w[1] | w[2] | w[3]) & 0x8080808080808080ull) != 0)
                    break;
                i += 32;
            }
            continue;
        }
        const size_t n = utf8SequenceLength(s, i);
        if (n == 0)
            return false;
        i += n;
    }
    return true;
}

std::optional<size_t> utf8TextOffset(std::string_view bytes)
{
    if (bytes.size() >= 3 && static_cast<unsigned char>(bytes[0]) == 0xEF &&
        static_cast<unsigned char>(bytes[1]) == 0xBB && static_cast<unsigned char>(bytes[2]) == 0xBF)
        return 3;
    // A UTF-16 byte-order mark (FF FE or FE FF) is never valid UTF-8, so such files are decoded.
    if (isValidUtf8(bytes))
        return 0;
    return std::nullopt;
}

std::string decodeTextFile(std::string_view bytes)
{
    if (const auto offset = utf8TextOffset(bytes))
        return std::string(bytes.substr(*offset));
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFF &&
        static_cast<unsigned char>(bytes[1]) == 0xFE)
        return fromUtf16(bytes.substr(2), false);
    if (bytes.size() >= 2 && static_cast<unsigned char>(bytes[0]) == 0xFE &&
        static_cast<unsigned char>(bytes[1]) == 0xFF)
        return fromUtf16(bytes.substr(2), true);
    return fromCp1252(bytes);
}

std::string readFileBytes(const std::filesystem::path& path)
{
    return readFileBytes(path, std::numeric_limits<size_t>::max());
}

RegularFileReader::RegularFileReader(const std::filesystem::path& path, size_t maxBytes) : m_shown(pathToUtf8(path))
{
    m_fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (m_fd < 0) {
        const int err = errno;
        throw FileError(TextId::ErrorCannotOpenFile, {m_shown}, err);
    }
    try {
        struct stat st
        {
        };
        if (::fstat(m_fd, &st) != 0)
            fail(errno);
        if (!S_ISREG(st.st_mode))
            fail(TextId::ErrorNotRegularFile);
        m_size = static_cast<unsigned long long>(st.st_size);
        if (m_size > maxBytes)
            tooLarge(maxBytes);
    } catch (...) {
        ::close(m_fd); // no destructor runs for an object that was never made
        throw;
    }
}

RegularFileReader::~RegularFileReader()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

void RegularFileReader::fail(int err) const
{
    throw FileError(TextId::ErrorCannotReadFile, {m_shown}, err);
}

void RegularFileReader::fail(TextId entry) const
{
    throw FileError(entry, {m_shown});
}

void RegularFileReader::tooLarge(size_t maxBytes) const
{
    throw FileError(TextId::ErrorFileTooLarge, {m_shown, std::to_string(maxBytes)});
}

size_t RegularFileReader::read(char* into, size_t count)
{
    for (;;) {
        const ssize_t n = ::read(m_fd, into, count);
        if (n >= 0) {
            fileWork.bytesRead += static_cast<std::uint64_t>(n);
            return static_cast<size_t>(n);
        }
        if (errno == EINTR)
            continue;
        // O_NONBLOCK stays on: a plain file never says EAGAIN, one that would wait for data is no
        // file of ours.
        if (errno == EAGAIN || errno == EWOULDBLOCK)
            fail(TextId::ErrorFileWaitsForData);
        fail(errno);
    }
}

std::string readFileBytes(const std::filesystem::path& path, size_t maxBytes)
{
    RegularFileReader file(path, maxBytes);
    const std::string shown = pathToUtf8(path);
    const auto tooLarge = [&] { throw FileError(TextId::ErrorFileTooLarge, {shown, std::to_string(maxBytes)}); };
    try {
        // Sized from the file's length; a file that grows meanwhile is read on up to the limit.
        std::string bytes;
        bytes.resize(static_cast<size_t>(file.size()) + 1);
        size_t have = 0;
        for (;;) {
            if (have == bytes.size()) {
                if (have > maxBytes)
                    tooLarge();
                bytes.resize(std::min(maxBytes, have) + std::min<size_t>(have, 1 << 20) + 1);
            }
            const size_t n = file.read(bytes.data() + have, bytes.size() - have);
            if (n == 0)
                break;
            have += n;
        }
        if (have > maxBytes)
            tooLarge();
        bytes.resize(have);
        return bytes;
    } catch (const std::bad_alloc&) {
        throw FileError(TextId::ErrorNoMemoryToRead, {shown});
    } catch (const std::length_error&) {
        throw FileError(TextId::ErrorNoMemoryToRead, {shown});
    }
}

} // namespace qx
