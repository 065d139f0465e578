// The attribute names of a source project are few and repeat in every part: each is copied into the text
// arena once and then shared by every attribute that bears it.
//
// A fixed table of recently seen names indexed by a hash, without probing and without growth: a name
// whose slot holds another name is copied again and takes the slot. A file made of countless distinct or
// colliding names therefore costs one copy per name, as if there were no table, and nothing more.
#pragma once

#include "foundation/attrtext.h"
#include "foundation/textwords.h"

#include <cstdint>
#include <cstring>
#include <memory>
#include <string_view>

class CAttrNameTable {
public:
    struct Name {
        AttrText text;
        // The first eight bytes as a big-endian number, zero after the name's end: comparing two of them
        // orders the names as strcmp does as far as they reach.
        std::uint64_t prefix;
        std::size_t length;
    };

    // The shared copy of the NUL-terminated `name`, of which `readable` bytes may be read (0 when that is
    // not known).
    Name Get(const char* name, std::size_t readable, CTextArena& arena) {
        std::uint64_t first = 0; // the first eight bytes, in memory order
        std::uint64_t hash = 0;
        std::size_t length = 0;
        for (bool firstWord = true;; firstWord = false) {
            std::uint64_t word = 0;
            bool more = false;
            if (length + 8 <= readable) {
                word = textwords::Load(name + length);
                if (const std::uint64_t zero = textwords::ZeroBytes(word)) {
                    const unsigned n = textwords::FirstZero(zero);
                    word = textwords::FirstBytes(word, n);
                    length += n;
                } else {
                    length += 8;
                    more = true;
                }
            } else {
                unsigned n = 0;
                for (; n < 8 && name[length + n] != '\0'; ++n) {
                    word |= std::uint64_t{static_cast<unsigned char>(name[length + n])} << (8 * n);
                }
                length += n;
                more = n == 8;
            }
            if (firstWord) {
                first = word;
            }
            hash = (hash ^ word) * 0x9E3779B97F4A7C15u;
            if (!more) {
                break;
            }
        }

        if (!m_slots) {
            m_slots = std::make_unique<Slot[]>(kSlots);
        }
        Slot& slot = m_slots[hash >> (64 - kSlotBits)];
        if (slot.text == nullptr || slot.hash != hash || slot.length != length || slot.first != first ||
            (length > 8 && std::memcmp(slot.text + 8, name + 8, length - 8) != 0)) {
            slot = {arena.Add(std::string_view(name, length)).c_str(), hash, first, length};
        }
        return {AttrText(slot.text), __builtin_bswap64(first), length};
    }

    // Forgets every name (and the table's memory); the copies stay in the arena.
    void Clear() { m_slots.reset(); }

private:
    struct Slot {
        const char* text = nullptr;
        std::uint64_t hash = 0;
        std::uint64_t first = 0;
        std::size_t length = 0;
    };
    static constexpr unsigned kSlotBits = 10;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    std::unique_ptr<Slot[]> m_slots;
};
