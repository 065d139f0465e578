// Formatting of printf-style templates, above all the texts of the language files. The templates are
// data, so they are never handed to the C printf family: fmt::sprintf checks every conversion against
// the type of its argument. A template that does not fit its arguments (a conversion too many, a wrong
// type, "%n", a lone "%") is logged once per template and yields the template followed by the
// arguments, so that nothing the caller meant to say is lost.
//
//   FormatWString("画面 %d 的文件名不是 %d.hsc", 1005, 1005)
//
// Conversions follow printf: "%s" takes a text (std::string, std::string_view or const char*), "%d" an
// integer, "%f" a floating-point value. The result has no length limit; callers that store into a
// limited field cut it themselves (TruncateCodePoints).
#pragma once

#include <fmt/format.h>
#include <fmt/printf.h>
#include <initializer_list>
#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

namespace format_detail {
template <typename T>
std::string ArgText(const T& value) {
    if constexpr (std::is_convertible_v<const T&, const char*>) {
        const char* p = value;
        return p != nullptr ? std::string(p) : std::string("(null)");
    } else {
        return fmt::format("{}", value);
    }
}

template <typename T>
constexpr bool kIsText = std::is_same_v<T, std::string> || std::is_same_v<T, std::string_view>;

// "text (arg, arg, ...)", or the text alone without arguments.
std::string WithArguments(std::string_view text, std::initializer_list<std::string> args);
// Logs the failure (once per template) and returns WithArguments.
std::string Fallback(std::string_view text, std::string_view reason, std::initializer_list<std::string> args);
} // namespace format_detail

// A template whose every "%" is a "%s", one for each of the texts: the texts joined in place of the
// conversions, which gives what fmt::sprintf gives. False (with `out` unusable) for any other template.
// Captions of tens of thousands of parts and their findings are made this way.
bool JoinTexts(std::string_view text, std::initializer_list<std::string_view> args, std::string& out);

template <typename... Args>
std::string FormatWString(std::string_view text, const Args&... args) {
    if constexpr (sizeof...(Args) >= 1 && (format_detail::kIsText<Args> && ...)) {
        std::string out;
        if (JoinTexts(text, {std::string_view(args)...}, out))
            return out;
    }
    try {
        return fmt::sprintf(text, args...);
    } catch (const fmt::format_error& e) {
        return format_detail::Fallback(text, e.what(), {format_detail::ArgText(args)...});
    }
}

// The conversions of a printf-style template in order, one entry per argument it takes: "*" for a
// width or precision taken from the arguments, else the conversion letter ("d", "s", "f", ...); "%%"
// takes none. Returns false (with the entries found so far) for a template with a lone or unknown
// conversion, or "%n".
bool ListPrintfConversions(std::string_view text, std::vector<std::string>& conversions);
