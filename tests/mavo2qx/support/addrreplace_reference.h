// The address update's replacement as one regular expression, kept as the slow, obvious reference that the
// replacement is compared with: every old address escaped, the longer ones first, as the alternatives of one
// pattern that ignores case and ends with the delimiter behind the address ("=", a quote, a blank, a tab,
// "<", a line end or "'"); one search from left to right over the text as it was, each match taking the new
// address of the edit whose old address it is (of those alike but for case, the first in ascending order).
#pragma once

#include "driver/converprj.h"
#include "foundation/textutil.h"

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

namespace convtest {

inline std::string EscapeRegexReference(std::string_view text) {
    std::string out;
    for (char c : text) {
        const unsigned char u = static_cast<unsigned char>(c);
        if (u < 0x80 && u > ' ' && !(c >= '0' && c <= '9') && !(c >= 'a' && c <= 'z') &&
            !(c >= 'A' && c <= 'Z'))
            out += '\\';
        out += c;
    }
    return out;
}

// The text with every edit applied; the old addresses of the edits that wrote something else than stood
// there are added to `replaced`.
inline std::string ReplaceAddrReference(const std::string& text, const AddrEditMap& edits,
                                        std::set<std::string>& replaced) {
    std::vector<std::pair<std::string, std::string>> applied; // old, new; in ascending order of the old
    for (const auto& [oldAddr, edit] : edits)
        if (!oldAddr.empty() && !edit.NewAddr.empty() && IsValidAddrText(edit.NewAddr))
            applied.emplace_back(oldAddr, edit.NewAddr);
    if (applied.empty())
        return text;
    std::stable_sort(applied.begin(), applied.end(),
                     [](const auto& a, const auto& b) { return a.first.size() > b.first.size(); });
    std::string alternatives;
    for (const auto& [oldAddr, newAddr] : applied)
        alternatives += (alternatives.empty() ? "" : "|") + EscapeRegexReference(oldAddr);
    const std::regex pattern("(" + alternatives + ")[\"= \t<\r\n']",
                             std::regex::ECMAScript | std::regex::icase);
    const auto lower = [](std::string s) {
        for (char& c : s)
            c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        return s;
    };
    std::string out;
    auto copied = text.begin();
    for (auto it = std::sregex_iterator(text.begin(), text.end(), pattern); it != std::sregex_iterator();
         ++it) {
        const std::string found = (*it)[1].str();
        // The alternative that matched: the first, in the pattern's order, that the found text spells.
        const auto edit = std::find_if(applied.begin(), applied.end(),
                                       [&](const auto& e) { return lower(e.first) == lower(found); });
        out.append(copied, (*it)[1].first).append(edit->second);
        copied = (*it)[1].second;
        if (found != edit->second)
            replaced.insert(edit->first);
    }
    out.append(copied, text.end());
    return out;
}

} // namespace convtest
