// The address update's replacement as it was first built, kept as the slow, obvious reference that the
// one-pass replacement is compared with: per edit, in the order of the old addresses, a search of the whole
// text and two regular-expression passes over it (the old address escaped, case ignored), the first for the
// places before a quote, the second for those before "=", a blank, a tab, "<", a line end or "'".
#pragma once

#include "driver/converprj.h"
#include "foundation/textutil.h"

#include <algorithm>
#include <regex>
#include <set>
#include <string>
#include <string_view>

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

// The text with every edit applied; the old addresses of the edits that changed it on the way are added to
// `replaced`.
inline std::string ReplaceAddrReference(std::string text, const AddrEditMap& edits,
                                        std::set<std::string>& replaced) {
    const auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
    for (const auto& [oldAddr, edit] : edits) {
        if (oldAddr.empty() || edit.NewAddr.empty() || !IsValidAddrText(edit.NewAddr))
            continue;
        if (std::search(text.begin(), text.end(), oldAddr.begin(), oldAddr.end(),
                        [&](char a, char b) { return lower(a) == lower(b); }) == text.end())
            continue;
        const std::string escaped = EscapeRegexReference(oldAddr);
        constexpr auto flags = std::regex::ECMAScript | std::regex::icase;
        std::string out =
            std::regex_replace(text, std::regex("(" + escaped + ")\"", flags), edit.NewAddr + "\"");
        out = std::regex_replace(out, std::regex("(" + escaped + ")([= \t<\r\n'])", flags),
                                 edit.NewAddr + "$2");
        if (out != text)
            replaced.insert(oldAddr);
        text = std::move(out);
    }
    return text;
}

} // namespace convtest
