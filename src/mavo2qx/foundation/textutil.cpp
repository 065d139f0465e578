/*
 * Cuts UTF-8 text at the matches of a wide regular expression and checks address texts. ToWide
 * decodes each code point into one wchar_t, the wide regex splits that, and ToUtf8 encodes each
 * piece back to UTF-8.
 */
#include "foundation/textutil.h"

#include "foundation/log.h"
#include "foundation/strconv.h"

#include <regex>

namespace {

// wchar_t is UTF-32 here, so std::wregex sees whole characters.
std::wstring ToWide(std::string_view utf8) {
    std::wstring out;
    out.reserve(utf8.size());
    const char* p = utf8.data();
    const char* end = p + utf8.size();
    while (p < end) {
        char32_t cp = 0;
        if (DecodeUtf8Char(p, cp, end) != kUtf8Ok) {
            // An undecodable byte becomes U+FFFD and is stepped over alone, so the loop always
            // advances.
            cp = 0xFFFD;
            ++p;
        }
        out += static_cast<wchar_t>(cp);
    }
    return out;
}

std::string ToUtf8(std::wstring_view wide) {
    std::string out;
    out.reserve(wide.size());
    for (const wchar_t c : wide) {
        AppendUtf8(out, static_cast<char32_t>(c));
    }
    return out;
}

} // namespace

int SplitByRegex(std::string_view text, std::string_view pattern, std::vector<std::string>& pieces) {
    // Cleared first, so that a pattern that does not compile leaves no pieces.
    pieces.clear();
    std::wregex re;
    try {
        re.assign(ToWide(pattern), std::regex::ECMAScript);
    } catch (const std::regex_error& e) {
        MAVO_LOG_ERROR("invalid regular expression \"" << pattern << "\": " << e.what());
        return -1;
    }
    // Checked only after compiling, so an invalid pattern gives -1 even for an empty text.
    if (text.empty()) {
        return 0;
    }
    const std::wstring wide = ToWide(text);
    // A token iteration with sub-match -1: the pieces between the matches, the last one only when not empty.
    for (std::wsregex_token_iterator it(wide.begin(), wide.end(), re, -1), end; it != end; ++it) {
        pieces.push_back(ToUtf8(it->str()));
    }
    return static_cast<int>(pieces.size());
}

bool IsValidAddrText(std::string_view text) {
    // Any byte of a multibyte sequence lies outside every range and fails.
    for (const char c : text) {
        const bool ok =
            (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.';
        if (!ok) {
            return false;
        }
    }
    return true;
}
