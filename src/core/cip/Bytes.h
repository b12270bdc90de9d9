#pragma once

// Little-endian reading and writing of protocol bytes. The reader never reads past its span: every
// read says whether it could.

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace qx::cip
{

class ByteReader
{
public:
    explicit ByteReader(std::span<const uint8_t> bytes) : m_bytes(bytes) {}

    size_t remaining() const { return m_bytes.size() - m_pos; }
    size_t position() const { return m_pos; }
    bool atEnd() const { return m_pos == m_bytes.size(); }

    bool u8(uint8_t& v)
    {
        if (remaining() < 1)
            return false;
        v = m_bytes[m_pos++];
        return true;
    }
    bool u16(uint16_t& v)
    {
        if (remaining() < 2)
            return false;
        v = static_cast<uint16_t>(m_bytes[m_pos] | (m_bytes[m_pos + 1] << 8));
        m_pos += 2;
        return true;
    }
    bool u32(uint32_t& v)
    {
        if (remaining() < 4)
            return false;
        v = static_cast<uint32_t>(m_bytes[m_pos]) | (static_cast<uint32_t>(m_bytes[m_pos + 1]) << 8) |
            (static_cast<uint32_t>(m_bytes[m_pos + 2]) << 16) | (static_cast<uint32_t>(m_bytes[m_pos + 3]) << 24);
        m_pos += 4;
        return true;
    }
    // Big-endian, as socket addresses carry them.
    bool be16(uint16_t& v)
    {
        if (remaining() < 2)
            return false;
        v = static_cast<uint16_t>((m_bytes[m_pos] << 8) | m_bytes[m_pos + 1]);
        m_pos += 2;
        return true;
    }
    bool be32(uint32_t& v)
    {
        if (remaining() < 4)
            return false;
        v = (static_cast<uint32_t>(m_bytes[m_pos]) << 24) | (static_cast<uint32_t>(m_bytes[m_pos + 1]) << 16) |
            (static_cast<uint32_t>(m_bytes[m_pos + 2]) << 8) | static_cast<uint32_t>(m_bytes[m_pos + 3]);
        m_pos += 4;
        return true;
    }
    bool bytes(size_t n, std::span<const uint8_t>& out)
    {
        if (remaining() < n)
            return false;
        out = m_bytes.subspan(m_pos, n);
        m_pos += n;
        return true;
    }
    bool skip(size_t n)
    {
        if (remaining() < n)
            return false;
        m_pos += n;
        return true;
    }
    std::span<const uint8_t> rest() const { return m_bytes.subspan(m_pos); }

private:
    std::span<const uint8_t> m_bytes;
    size_t m_pos = 0;
};

class ByteWriter
{
public:
    std::vector<uint8_t>& bytes() { return m_bytes; }
    const std::vector<uint8_t>& bytes() const { return m_bytes; }
    size_t size() const { return m_bytes.size(); }

    ByteWriter& u8(uint8_t v)
    {
        m_bytes.push_back(v);
        return *this;
    }
    ByteWriter& u16(uint16_t v)
    {
        m_bytes.push_back(static_cast<uint8_t>(v));
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
        return *this;
    }
    ByteWriter& u32(uint32_t v)
    {
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    ByteWriter& be16(uint16_t v)
    {
        m_bytes.push_back(static_cast<uint8_t>(v >> 8));
        m_bytes.push_back(static_cast<uint8_t>(v));
        return *this;
    }
    ByteWriter& be32(uint32_t v)
    {
        for (int i = 3; i >= 0; --i)
            m_bytes.push_back(static_cast<uint8_t>(v >> (8 * i)));
        return *this;
    }
    ByteWriter& append(std::span<const uint8_t> b)
    {
        m_bytes.insert(m_bytes.end(), b.begin(), b.end());
        return *this;
    }
    ByteWriter& zeros(size_t n)
    {
        m_bytes.insert(m_bytes.end(), n, 0);
        return *this;
    }

private:
    std::vector<uint8_t> m_bytes;
};

} // namespace qx::cip
