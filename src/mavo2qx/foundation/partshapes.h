// The nodes and attribute names of a part in the order the screen file writes them. The parts of one type
// carry the same nodes with the same attributes in the same order, part after part: once one such part has
// been read and sorted the long way, the next is recognised by comparing its names word by word, and its
// values go straight to the places the first one's sort found, without sorting, looking names up or
// building node keys again.
//
// Remembered in a fixed table indexed by a hash of the part type; a part that differs from what its slot
// holds is read the long way and then takes the slot. Whatever a file holds, a part costs at most one
// failed comparison more than it would without the table.
#pragma once

#include "foundation/attrtext.h"
#include "foundation/textwords.h"

#include <array>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class CPartShapes {
public:
    static constexpr std::size_t kMaxNameBytes = 31;       // with its NUL, four words
    static constexpr std::size_t kMaxNodes = 32;           // of one part: file positions fit a byte
    static constexpr std::size_t kMaxNodeAttributes = 64;  // of one node: file positions fit a byte
    static constexpr std::size_t kMaxPartAttributes = 256; // of all the nodes of one part

    // An element or attribute name, as words to compare with.
    struct Name {
        std::array<std::uint64_t, 4> words{}; // the name and its NUL, zero after
        std::array<std::uint64_t, 4> masks{}; // the bytes of each word that belong to the name and its NUL
        bool geometry = false;                // an attribute whose value scaling rewrites in a General node
        AttrText text;                        // the shared copy of an attribute name
    };
    struct Node {
        Name element;
        std::string key;                     // its key among the part's nodes ("General", "Label001", ...)
        bool general = false;                // the key is "General"
        std::size_t firstValue = 0;          // the position of its first attribute among the part's
        std::vector<Name> names;             // its attributes, in file order
        std::vector<std::uint8_t> nameOrder; // the file positions of its attributes in name order
    };
    struct Shape {
        std::vector<Node> nodes;             // in file order; none when nothing is remembered
        std::vector<std::uint8_t> nodeOrder; // the file positions of the nodes in key order
        std::size_t attributes = 0;
        int labelsEnd = 1;   // the label counter after the part
        int channelsEnd = 1; // the channel counter after the part
    };

    // The shape remembered for parts of this type, or an empty one. The caller may overwrite it.
    Shape& Slot(std::string_view partType) {
        if (!m_slots) {
            m_slots = std::make_unique<Shape[]>(kSlots);
        }
        // Eight bytes at a time; the last piece is read byte by byte, never past the text.
        std::uint64_t hash = partType.size();
        std::size_t at = 0;
        for (; at + 8 <= partType.size(); at += 8) {
            hash = (hash ^ textwords::Load(partType.data() + at)) * 0x9E3779B97F4A7C15u;
        }
        std::uint64_t last = 0;
        for (std::size_t i = at; i < partType.size(); ++i) {
            last |= std::uint64_t{static_cast<unsigned char>(partType[i])} << (8 * (i - at));
        }
        hash = (hash ^ last) * 0x9E3779B97F4A7C15u;
        return m_slots[hash >> (64 - kSlotBits)];
    }

    // The name `text`, which must not be longer than kMaxNameBytes.
    static Name NameOf(std::string_view text) {
        Name name;
        MakeName(text, name);
        return name;
    }

    // The words of `text`; false for a name longer than kMaxNameBytes.
    static bool MakeName(std::string_view text, Name& name) {
        if (text.size() > kMaxNameBytes) {
            return false;
        }
        name = Name();
        std::memcpy(name.words.data(), text.data(), text.size()); // the rest, NUL included, stays zero
        for (std::size_t i = 0, left = text.size() + 1; i < name.masks.size() && left > 0; ++i) {
            const auto bytes = static_cast<unsigned>(left < 8 ? left : 8);
            name.masks[i] = textwords::FirstBytes(~std::uint64_t{0}, bytes);
            left -= bytes;
        }
        return true;
    }

    // True when the NUL-terminated `text` is `name`; kMaxNameBytes + 1 bytes from `text` must be readable.
    static bool Matches(const Name& name, const char* text) {
        using textwords::Load;
        std::uint64_t differ = ((Load(text) & name.masks[0]) ^ name.words[0]) |
                               ((Load(text + 8) & name.masks[1]) ^ name.words[1]);
        if (name.masks[2] != 0) {
            differ |= ((Load(text + 16) & name.masks[2]) ^ name.words[2]) |
                      ((Load(text + 24) & name.masks[3]) ^ name.words[3]);
        }
        return differ == 0;
    }
    static_assert(kMaxNameBytes + 1 <= textwords::ReadableRange::kFastBytes);

    // Forgets every shape (and the table's memory).
    void Clear() { m_slots.reset(); }

private:
    static constexpr unsigned kSlotBits = 8;
    static constexpr std::size_t kSlots = std::size_t{1} << kSlotBits;
    std::unique_ptr<Shape[]> m_slots;
};
