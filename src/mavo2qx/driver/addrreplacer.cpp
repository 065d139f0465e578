#include "driver/addrreplacer.h"

#include "foundation/log.h"
#include "foundation/textutil.h"

#include <algorithm>
#include <array>
#include <climits>

namespace {

// What an old address that is replaced stands before: the quote ends an attribute's value, the others end
// a word of a text or a tag's name.
constexpr std::string_view kQuote = "\"";
constexpr std::string_view kOtherDelimiters = "= \t<\r\n'";
constexpr std::string_view kDelimiters = "\"= \t<\r\n'";

constexpr std::array<bool, UCHAR_MAX + 1> DelimiterTable() {
    std::array<bool, UCHAR_MAX + 1> table{};
    for (const char c : kDelimiters)
        table[static_cast<unsigned char>(c)] = true;
    return table;
}
constexpr std::array<bool, UCHAR_MAX + 1> kIsDelimiter = DelimiterTable();

unsigned char Lower(char c) {
    return static_cast<unsigned char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c);
}

bool EqualNoCase(std::string_view a, std::string_view b) {
    return a.size() == b.size() &&
           std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) { return Lower(x) == Lower(y); });
}

// Every place where `oldAddr` stands directly before one of `followers`, from the left, each place taken
// behind the follower of the one before: the old address becomes `newAddr`, the follower stays.
std::string ReplaceBefore(std::string_view text, std::string_view oldAddr, std::string_view newAddr,
                          std::string_view followers) {
    std::string out;
    std::size_t copied = 0;
    const std::size_t n = oldAddr.size();
    for (std::size_t at = 0; at + n < text.size();) {
        if (followers.find(text[at + n]) != std::string_view::npos &&
            EqualNoCase(text.substr(at, n), oldAddr)) {
            out.append(text.substr(copied, at - copied)).append(newAddr).push_back(text[at + n]);
            at += n + 1;
            copied = at;
        } else {
            ++at;
        }
    }
    out.append(text.substr(copied));
    return out;
}

const std::pair<unsigned char, std::uint32_t>*
FindChild(const std::vector<std::pair<unsigned char, std::uint32_t>>& children, unsigned char c) {
    for (const auto& child : children)
        if (child.first == c)
            return &child;
    return nullptr;
}

} // namespace

CAddrReplacer::CAddrReplacer(const AddrEditMap& edits) {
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
        m_edits.push_back({oldAddr, edit.NewAddr});
    }
    // An old address without delimiters ends a run of text between two delimiters, and a new address has
    // none either: the runs stay the same runs through all such edits, and each run can take them all on
    // its own. An old address with a delimiter can stand across runs.
    const auto count = static_cast<std::uint32_t>(m_edits.size());
    std::uint32_t first = 0;
    for (std::uint32_t i = 0; i < count; ++i) {
        if (m_edits[i].oldAddr.find_first_of(kDelimiters) == std::string::npos)
            continue;
        if (first < i)
            AddStage(first, i);
        m_stages.push_back({i, i + 1, {}});
        first = i + 1;
    }
    if (first < count)
        AddStage(first, count);
}

void CAddrReplacer::AddStage(std::uint32_t first, std::uint32_t end) {
    Stage stage{first, end, std::vector<Node>(1)};
    for (std::uint32_t i = first; i < end; ++i) {
        std::uint32_t node = 0;
        const std::string& oldAddr = m_edits[i].oldAddr;
        for (auto c = oldAddr.rbegin(); c != oldAddr.rend(); ++c) {
            const unsigned char letter = Lower(*c);
            if (const auto* child = FindChild(stage.tree[node].children, letter)) {
                node = child->second;
                continue;
            }
            const auto added = static_cast<std::uint32_t>(stage.tree.size());
            stage.tree.emplace_back();
            stage.tree[node].children.emplace_back(letter, added);
            node = added;
        }
        // Two old addresses may differ in case only: both end here, in their order.
        stage.tree[node].edits.push_back(i);
    }
    m_stages.push_back(std::move(stage));
}

std::uint32_t CAddrReplacer::FirstEnding(const Stage& stage, std::string_view run, std::uint32_t from) const {
    std::uint32_t first = UINT32_MAX;
    std::uint32_t node = 0;
    for (std::size_t i = run.size(); i > 0; --i) {
        const auto* child = FindChild(stage.tree[node].children, Lower(run[i - 1]));
        if (child == nullptr)
            break;
        node = child->second;
        const std::vector<std::uint32_t>& edits = stage.tree[node].edits;
        const auto at = std::lower_bound(edits.begin(), edits.end(), from);
        if (at != edits.end())
            first = std::min(first, *at);
    }
    return first;
}

bool CAddrReplacer::ApplyTogether(const Stage& stage, std::string_view text, std::string& out,
                                  std::vector<bool>& changedBy) const {
    bool changed = false;
    std::size_t copied = 0; // the text before it is in `out` (once the text has changed)
    std::size_t runStart = 0;
    std::string run;
    for (std::size_t at = 0; at < text.size(); ++at) {
        if (!kIsDelimiter[static_cast<unsigned char>(text[at])])
            continue;
        const std::string_view original = text.substr(runStart, at - runStart);
        runStart = at + 1;
        std::uint32_t edit = FirstEnding(stage, original, stage.first);
        if (edit == UINT32_MAX)
            continue;
        run.assign(original);
        for (; edit != UINT32_MAX; edit = FirstEnding(stage, run, edit + 1)) {
            const Edit& e = m_edits[edit];
            const std::size_t kept = run.size() - e.oldAddr.size();
            if (run.compare(kept, std::string::npos, e.newAddr) != 0) {
                changedBy[edit] = true;
                run.replace(kept, std::string::npos, e.newAddr);
            }
        }
        if (run == original)
            continue;
        if (!changed) {
            out.clear();
            out.reserve(text.size() + text.size() / 8);
            changed = true;
        }
        out.append(text.substr(copied, original.data() - text.data() - copied)).append(run);
        copied = at;
    }
    if (changed)
        out.append(text.substr(copied));
    return changed;
}

bool CAddrReplacer::ApplyAlone(const Edit& edit, std::string_view text, std::string& out) const {
    // As the two passes of the edit were first defined: the quoted places first, the others in what that
    // made.
    const std::string quoted = ReplaceBefore(text, edit.oldAddr, edit.newAddr, kQuote);
    out = ReplaceBefore(quoted, edit.oldAddr, edit.newAddr, kOtherDelimiters);
    return out != text;
}

std::optional<std::string> CAddrReplacer::Apply(std::string_view text,
                                                std::set<std::string>& replaced) const {
    std::vector<bool> changedBy(m_edits.size());
    std::string current;
    std::string next;
    bool changed = false; // `current` holds the text so far
    for (const Stage& stage : m_stages) {
        const std::string_view in = changed ? std::string_view(current) : text;
        bool stageChanged = false;
        if (stage.tree.empty()) {
            stageChanged = ApplyAlone(m_edits[stage.first], in, next);
            if (stageChanged)
                changedBy[stage.first] = true;
        } else {
            stageChanged = ApplyTogether(stage, in, next, changedBy);
        }
        if (stageChanged) {
            current.swap(next);
            changed = true;
        }
    }
    for (std::size_t i = 0; i < m_edits.size(); ++i)
        if (changedBy[i])
            replaced.insert(m_edits[i].oldAddr);
    // A later stage may have written back what an earlier one replaced.
    if (!changed || (m_stages.size() > 1 && current == text))
        return std::nullopt;
    return current;
}

void CAddrReplacer::AddAll(std::set<std::string>& addresses) const {
    for (const Edit& edit : m_edits)
        addresses.insert(edit.oldAddr);
}
