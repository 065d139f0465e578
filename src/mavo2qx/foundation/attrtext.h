// Texts of a loaded source project. A project holds hundreds of thousands of short attribute texts that are
// read once and never changed: they are copied back to back into a text arena owned by the source project
// reader, and the part records hold AttrText handles to them.
//
// An AttrText is a pointer to a NUL-terminated text that someone else keeps alive (the reader's arena, or a
// string literal); it converts to std::string_view and std::string where those are wanted.
#pragma once

#include "foundation/textwords.h"

#include <compare>
#include <cstring>
#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

class AttrText {
public:
    constexpr AttrText() = default;
    // `text` must stay alive and unchanged as long as the handle is used.
    constexpr AttrText(const char* text) : m_text(text != nullptr ? text : "") {}

    const char* c_str() const { return m_text; }
    std::string_view view() const { return m_text; }
    std::string str() const { return m_text; }
    std::size_t size() const { return std::strlen(m_text); }
    bool empty() const { return *m_text == '\0'; }

    operator std::string_view() const { return m_text; }
    operator std::string() const { return m_text; }

    friend bool operator==(AttrText a, AttrText b) { return std::strcmp(a.m_text, b.m_text) == 0; }
    friend bool operator==(AttrText a, std::string_view b) { return a.view() == b; }
    friend std::strong_ordering operator<=>(AttrText a, AttrText b) {
        const int c = std::strcmp(a.m_text, b.m_text);
        return c < 0   ? std::strong_ordering::less
               : c > 0 ? std::strong_ordering::greater
                       : std::strong_ordering::equal;
    }
    friend std::strong_ordering operator<=>(AttrText a, std::string_view b) { return a.view() <=> b; }
    friend std::ostream& operator<<(std::ostream& out, AttrText text) { return out << text.m_text; }

private:
    const char* m_text = "";
};

// Texts copied back to back into large blocks; nothing is freed before the arena goes.
class CTextArena {
public:
    CTextArena() = default;
    CTextArena(const CTextArena&) = delete;
    CTextArena& operator=(const CTextArena&) = delete;

    // A copy of `text` with a terminating NUL, alive as long as the arena.
    AttrText Add(std::string_view text) {
        const std::size_t need = text.size() + 1;
        char* out = nullptr;
        if (need > kBlockBytes / 4) {
            // A long text gets a block of its own; the current block stays in use.
            out = m_blocks.emplace_back(std::make_unique_for_overwrite<char[]>(need)).get();
        } else {
            if (need > m_left) {
                m_next = m_blocks.emplace_back(std::make_unique_for_overwrite<char[]>(kBlockBytes)).get();
                m_left = kBlockBytes;
            }
            out = m_next;
            m_next += need;
            m_left -= need;
        }
        std::memcpy(out, text.data(), text.size());
        out[text.size()] = '\0';
        return AttrText(out);
    }

    // A copy of the NUL-terminated `text`, of which `readable` bytes may be read (0 when that is not known).
    // A short text in a readable buffer is copied word by word, its end found on the way; the bytes copied
    // after its NUL land in the unused part of the block.
    AttrText AddText(const char* text, std::size_t readable) {
        if (m_left >= kWordCopyBytes) {
            char* const out = m_next;
            for (std::size_t n = 0; n + 8 <= readable && n < kWordCopyBytes; n += 8) {
                const std::uint64_t word = textwords::Load(text + n);
                textwords::Store(out + n, word);
                if (const std::uint64_t zero = textwords::ZeroBytes(word)) {
                    const std::size_t need = n + textwords::FirstZero(zero) + 1;
                    m_next += need;
                    m_left -= need;
                    return AttrText(out);
                }
            }
        }
        return Add(text);
    }

private:
    static constexpr std::size_t kBlockBytes = 1 << 20;
    static constexpr std::size_t kWordCopyBytes = 64; // longer texts take Add()
    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_next = nullptr;
    std::size_t m_left = 0;
};
