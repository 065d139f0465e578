// Bounds-checked reading of the fields of a picture file held in memory: every read that would pass the end
// fails instead, and the reader stays failed, so a decoder checks once after a group of fields.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace mavo2qx::imaging {

class ByteReader {
public:
    explicit ByteReader(std::span<const std::uint8_t> bytes, std::size_t pos = 0)
        : m_bytes(bytes), m_pos(pos) {
        if (pos > bytes.size())
            m_failed = true;
    }

    bool Ok() const { return !m_failed; }
    std::size_t Pos() const { return m_pos; }
    std::size_t Left() const { return m_failed ? 0 : m_bytes.size() - m_pos; }

    std::uint8_t U8() {
        if (!Take(1))
            return 0;
        return m_bytes[m_pos - 1];
    }
    std::uint16_t U16Le() {
        if (!Take(2))
            return 0;
        return static_cast<std::uint16_t>(m_bytes[m_pos - 2] | m_bytes[m_pos - 1] << 8);
    }
    std::uint16_t U16Be() {
        if (!Take(2))
            return 0;
        return static_cast<std::uint16_t>(m_bytes[m_pos - 2] << 8 | m_bytes[m_pos - 1]);
    }
    std::uint32_t U32Le() {
        if (!Take(4))
            return 0;
        const std::uint8_t* p = &m_bytes[m_pos - 4];
        return std::uint32_t{p[0]} | std::uint32_t{p[1]} << 8 | std::uint32_t{p[2]} << 16 |
               std::uint32_t{p[3]} << 24;
    }
    std::uint32_t U32Be() {
        if (!Take(4))
            return 0;
        const std::uint8_t* p = &m_bytes[m_pos - 4];
        return std::uint32_t{p[0]} << 24 | std::uint32_t{p[1]} << 16 | std::uint32_t{p[2]} << 8 |
               std::uint32_t{p[3]};
    }
    std::int32_t I32Le() { return static_cast<std::int32_t>(U32Le()); }
    // The next `n` bytes; an empty span (and a failed reader) when fewer are left.
    std::span<const std::uint8_t> Bytes(std::size_t n) {
        if (!Take(n))
            return {};
        return m_bytes.subspan(m_pos - n, n);
    }
    void Skip(std::size_t n) { Take(n); }
    void Seek(std::size_t pos) {
        if (pos > m_bytes.size())
            m_failed = true;
        else if (!m_failed)
            m_pos = pos;
    }

private:
    bool Take(std::size_t n) {
        if (m_failed || m_bytes.size() - m_pos < n) {
            m_failed = true;
            return false;
        }
        m_pos += n;
        return true;
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos = 0;
    bool m_failed = false;
};

} // namespace mavo2qx::imaging
