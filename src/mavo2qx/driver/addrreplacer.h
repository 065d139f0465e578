// The edited addresses of an address update, applied to the text of one file of a built project. The text is
// taken as text, not as XML: an old address is replaced wherever it stands directly before a quote, "=", a
// blank, a tab, "<", a line end or "'", in any ASCII case, whatever stands before it ("XHSW9"" holds HSW9).
// Every place in the text is read once, and each place takes the new address of the edit whose old address
// stands there, never that of another edit: a new address that is another edit's old one stays as it was
// written, so that edits in a chain shift registers (A to B, B to C) and two edits swap them (A to B, B to
// A). Where old addresses overlap, the one that begins first wins, then the longer one ("1#HSW5" over
// "HSW5"), then among old addresses alike but for case the first in ascending order.
#pragma once

#include "driver/converprj.h"

#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

class CAddrReplacer {
public:
    // The edits that can be applied: an edit with an empty old address, or with a new address that breaks
    // the address rules (logged), is left out.
    explicit CAddrReplacer(const AddrEditMap& edits);

    // The text with every edit applied; nullopt when that is the text as it stands. The old addresses of
    // the edits that wrote something else than stood there are added to `replaced`.
    std::optional<std::string> Apply(std::string_view text, std::set<std::string>& replaced) const;

    // Every old address the edits replace.
    void AddAll(std::set<std::string>& addresses) const;

private:
    struct Edit {
        std::string oldAddr;
        std::string newAddr;
        std::size_t head = 0; // the length of the old address before its first delimiter
    };
    // The heads of the old addresses (each up to its first delimiter) read from their last letter back, as
    // one tree: a place where an old address begins is the start of a head that ends a run of text between
    // two delimiters, and one walk back from the run's end finds every such place.
    struct Node {
        std::vector<std::pair<unsigned char, std::uint32_t>> children; // by the letter before, in lower case
        std::vector<std::uint32_t> edits; // whose head ends here: the longest old address first
    };
    struct Place {
        std::size_t start = 0;
        std::size_t end = 0; // of the old address: the delimiter behind it, which stays
        std::uint32_t edit = 0;
    };

    // The first place in the run from `from` to the delimiter at `runEnd` (or the text's end) where an old
    // address begins, and ends before a delimiter.
    std::optional<Place> FirstPlace(std::string_view text, std::size_t from, std::size_t runEnd,
                                    std::vector<std::uint32_t>& path) const;

    std::vector<Edit> m_edits;
    std::vector<Node> m_tree;
};
