#include "driver/addrreplacer.h"

#include "foundation/log.h"
#include "foundation/textutil.h"

#include <algorithm>
#include <array>
#include <climits>

namespace {

// What an old address that is replaced stands before: the quote ends an attribute's value, the others end
// a word of a text or a tag's name.
constexpr std::string_view kDelimiters = "\"= \t<\r\n'";

constexpr std::array<bool, UCHAR_MAX + 1> DelimiterTable() {
    std::array<bool, UCHAR_MAX + 1> table{};
    for (const char c : kDelimiters)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}
constexpr std::array<bool, UCHAR_MAX + 1> kIsDelimiter = DelimiterTable();

bool IsDelimiter(char c) {
    return kIsDelimiter[static_cast<unsigned char>(c)];
}

unsigned char Lower(char c) {
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

const std::pair<unsigned char, std::uint32_t>*
FindChild(const std::vector<std::pair<unsigned char, std::uint32_t>>& children, unsigned char c) {
    for (const auto& child : children)
        if (child.first == c)
            return &child;
    return nullptr;
}

} // namespace

CAddrReplacer::CAddrReplacer(const AddrEditMap& edits) : m_tree(1) {
    for (const auto& [oldAddr, edit] : edits) {
        // An empty old address would stand before every delimiter of every file.
        if (oldAddr.empty())
            continue;
        // The new address goes into the project's XML as it stands: one that breaks the address rules (a
        // pasted path, a quote, a "<") is never written, whatever let it into the list.
        if (edit.NewAddr.empty() || !IsValidAddrText(edit.NewAddr)) {
            MAVO_LOG_ERROR("新地址不符合地址规则, 未替换: " << oldAddr << " -> " << edit.NewAddr);
            continue;
        }
        m_edits.push_back(
            {oldAddr, edit.NewAddr, std::min(oldAddr.find_first_of(kDelimiters), oldAddr.size())});
    }
    for (std::uint32_t i = 0; i < m_edits.size(); ++i) {
        const std::string& oldAddr = m_edits[i].oldAddr;
        std::uint32_t node = 0;
        for (std::size_t at = m_edits[i].head; at > 0; --at) {
            const unsigned char letter = Lower(oldAddr[at - 1]);
            if (const auto* child = FindChild(m_tree[node].children, letter)) {
                node = child->second;
                continue;
            }
            const auto added = static_cast<std::uint32_t>(m_tree.size());
            m_tree.emplace_back();
            m_tree[node].children.emplace_back(letter, added);
            node = added;
        }
        m_tree[node].edits.push_back(i);
    }
    // Old addresses with the same head differ in what follows it (only a damaged source names such), or
    // in case only: the longer one first, then the first in ascending order.
    for (Node& node : m_tree)
        std::stable_sort(node.edits.begin(), node.edits.end(), [&](std::uint32_t a, std::uint32_t b) {
            return m_edits[a].oldAddr.size() > m_edits[b].oldAddr.size();
        });
}

std::optional<CAddrReplacer::Place> CAddrReplacer::FirstPlace(std::string_view text, std::size_t from,
                                                              std::size_t runEnd,
                                                              std::vector<std::uint32_t>& path) const {
    // path[d]: the node of the run's last d letters, which begin at runEnd - d.
    path.assign(1, 0);
    for (std::size_t at = runEnd; at > from; --at) {
        const auto* child = FindChild(m_tree[path.back()].children, Lower(text[at - 1]));
        if (child == nullptr)
            break;
        path.push_back(child->second);
    }
    for (std::size_t depth = path.size(); depth-- > 0;) {
        const std::size_t start = runEnd - depth;
        for (const std::uint32_t edit : m_tree[path[depth]].edits) {
            const std::string& oldAddr = m_edits[edit].oldAddr;
            const std::size_t end = start + oldAddr.size();
            if (end < text.size() && IsDelimiter(text[end]) &&
                EqualNoCase(text.substr(runEnd, end - runEnd), std::string_view(oldAddr).substr(depth)))
                return Place{start, end, edit};
        }
    }
    return std::nullopt;
}

std::optional<std::string> CAddrReplacer::Apply(std::string_view text,
                                                std::set<std::string>& replaced) const {
    std::vector<bool> changedBy(m_edits.size());
    std::vector<std::uint32_t> path;
    std::string out;
    bool changed = false;
    std::size_t copied = 0; // the text before it is in `out` (once the text has changed)
    // Each place is read once: after an old address the search goes on behind the delimiter that ends it.
    for (std::size_t from = 0; from < text.size();) {
        std::size_t runEnd = from;
        while (runEnd < text.size() && !IsDelimiter(text[runEnd]))
            ++runEnd;
        const std::optional<Place> place = FirstPlace(text, from, runEnd, path);
        if (!place) {
            from = runEnd + 1;
            continue;
        }
        const std::string& newAddr = m_edits[place->edit].newAddr;
        if (text.substr(place->start, place->end - place->start) != newAddr) {
            if (!changed) {
                out.reserve(text.size() + text.size() / 8);
                changed = true;
            }
            out.append(text.substr(copied, place->start - copied)).append(newAddr);
            copied = place->end;
            changedBy[place->edit] = true;
        }
        from = place->end + 1;
    }
    // What an edit wrote differs from what stood there, and the delimiters around it stay (an old address
    // with one in it leaves fewer): a text with a place written is never the text as it was.
    if (!changed)
        return std::nullopt;
    out.append(text.substr(copied));
    for (std::size_t i = 0; i < m_edits.size(); ++i)
        if (changedBy[i])
            replaced.insert(m_edits[i].oldAddr);
    return out;
}

void CAddrReplacer::AddAll(std::set<std::string>& addresses) const {
    for (const Edit& edit : m_edits)
        addresses.insert(edit.oldAddr);
}
