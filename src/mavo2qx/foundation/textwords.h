// NUL-terminated texts read eight bytes at a time. The source project reader copies hundreds of thousands
// of short attribute texts; finding each one's length first and then copying it costs two library calls
// per text, where one or two word loads do both. Words are read only within a range the caller knows to be
// readable (a buffer it owns), never past it.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>
#include <string_view>

static_assert(std::endian::native == std::endian::little, "the byte order of a loaded word is assumed");

namespace textwords {

inline std::uint64_t Load(const char* p) {
    std::uint64_t w;
    std::memcpy(&w, p, sizeof w);
    return w;
}

inline void Store(char* p, std::uint64_t w) {
    std::memcpy(p, &w, sizeof w);
}

// Nonzero when a byte of `w` is zero; its lowest set bit is the high bit of the first zero byte (a
// borrow can mark bytes after it, never before).
inline std::uint64_t ZeroBytes(std::uint64_t w) {
    return (w - 0x0101010101010101u) & ~w & 0x8080808080808080u;
}

// The position (0 to 7) of the first zero byte of a word whose ZeroBytes() is `zeroBytes`.
inline unsigned FirstZero(std::uint64_t zeroBytes) {
    return static_cast<unsigned>(std::countr_zero(zeroBytes)) / 8;
}

// The first `n` bytes of `w` (n from 0 to 8), the others zero.
inline std::uint64_t FirstBytes(std::uint64_t w, unsigned n) {
    return n == 0 ? 0 : w & (~std::uint64_t{0} >> (64 - 8 * n));
}

// Whether two texts are equal. Names of attributes are compared this way for every attribute of every
// part: a text of 4 to 16 bytes is compared as two words (that may overlap) rather than by a library call.
inline bool Equal(std::string_view a, std::string_view b) {
    const std::size_t n = a.size();
    if (n != b.size())
        return false;
    if (n >= 8 && n <= 16)
        return Load(a.data()) == Load(b.data()) && Load(a.data() + n - 8) == Load(b.data() + n - 8);
    if (n >= 4 && n < 8) {
        const auto load4 = [](const char* p) {
            std::uint32_t w;
            std::memcpy(&w, p, sizeof w);
            return w;
        };
        return load4(a.data()) == load4(b.data()) && load4(a.data() + n - 4) == load4(b.data() + n - 4);
    }
    return a == b;
}

} // namespace textwords

namespace textwords {

// A buffer that may be read whole, with the NUL after its end (such as a std::string's), and the texts that
// lie in it.
class ReadableRange {
public:
    // Bytes a word-wise read of a short text may take from its start.
    static constexpr std::size_t kFastBytes = 64;

    ReadableRange() = default;
    // `size` bytes from `begin`, then a NUL.
    ReadableRange(const char* begin, std::size_t size)
        : m_begin(reinterpret_cast<std::uintptr_t>(begin)), m_readable(size + 1),
          m_fastEnd(size + 1 >= kFastBytes ? size + 1 - kFastBytes + 1 : 0) {}

    // How many bytes from `text` may be read: 0 when it lies outside.
    std::size_t From(const char* text) const {
        // As addresses, not pointers: `text` may lie in another object.
        const std::uintptr_t offset = reinterpret_cast<std::uintptr_t>(text) - m_begin;
        return offset < m_readable ? m_readable - offset : 0;
    }
    // True when at least kFastBytes from `text` may be read.
    bool Fast(const char* text) const { return reinterpret_cast<std::uintptr_t>(text) - m_begin < m_fastEnd; }

private:
    std::uintptr_t m_begin = 0;
    std::size_t m_readable = 0; // bytes from m_begin
    std::size_t m_fastEnd = 0;  // offsets below it have kFastBytes readable
};

} // namespace textwords
