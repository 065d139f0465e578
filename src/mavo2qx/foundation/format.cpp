/*
 * Carries the slow and failing paths of FormatWString, its quick path for templates made only of
 * "%s" (JoinTexts), and a scanner of printf conversions. A template that fmt::sprintf rejects goes
 * to Fallback. Fallback logs it at most once through the shared, mutex-guarded set g_reported and
 * returns the text with its arguments appended by WithArguments.
 */
#include "foundation/format.h"

#include "foundation/log.h"

#include <mutex>
#include <set>

namespace format_detail {

namespace {
// Templates already reported. A bad language text is used for every part of a conversion; one report
// of it is enough. Bounded so that a flood of distinct texts cannot grow it without end.
constexpr std::size_t kMaxRemembered = 256;
std::mutex g_reportedMutex;
std::set<std::string, std::less<>> g_reported;

bool FirstReport(std::string_view text) {
    std::lock_guard lock(g_reportedMutex);
    if (g_reported.find(text) != g_reported.end()) {
        return false;
    }
    // Once 256 texts are remembered, new ones are no longer stored, so each of them is reported
    // again on every use.
    if (g_reported.size() < kMaxRemembered) {
        g_reported.emplace(text);
    }
    return true;
}
} // namespace

std::string Fallback(std::string_view text, std::string_view reason,
                     std::initializer_list<std::string> args) {
    if (FirstReport(text)) {
        MAVO_LOG_WARN("text template does not fit its " << args.size() << " argument(s) (" << reason
                                                        << "): " << text);
    }
    return WithArguments(text, args);
}

std::string WithArguments(std::string_view text, std::initializer_list<std::string> args) {
    // WithArguments("a %d", {"1", "2"}) gives "a %d (1, 2)"; without arguments the text comes back
    // alone.
    std::string out(text);
    if (args.size() > 0) {
        out += " (";
        bool first = true;
        for (const std::string& arg : args) {
            if (!first) {
                out += ", ";
            }
            out += arg;
            first = false;
        }
        out += ')';
    }
    return out;
}

} // namespace format_detail

bool ListPrintfConversions(std::string_view text, std::vector<std::string>& conversions) {
    conversions.clear();
    const std::string_view flags = "-+ #0";
    const std::string_view lengths = "hlLjzt";
    const std::string_view types = "diouxXeEfFgGaAcs";
    std::size_t i = 0;
    while (i < text.size()) {
        if (text[i++] != '%') {
            continue;
        }
        if (i < text.size() && text[i] == '%') {
            ++i;
            continue;
        }
        while (i < text.size() && flags.find(text[i]) != std::string_view::npos) {
            ++i;
        }
        // A "*" takes an argument of its own and so gets an entry, while digits take none:
        // "%-*.3f" lists "*" and "f".
        auto widthOrPrecision = [&] {
            if (i < text.size() && text[i] == '*') {
                conversions.emplace_back("*");
                ++i;
                return;
            }
            while (i < text.size() && text[i] >= '0' && text[i] <= '9') {
                ++i;
            }
        };
        widthOrPrecision();
        if (i < text.size() && text[i] == '.') {
            ++i;
            widthOrPrecision();
        }
        while (i < text.size() && lengths.find(text[i]) != std::string_view::npos) {
            ++i;
        }
        if (i >= text.size() || types.find(text[i]) == std::string_view::npos) {
            return false; // a lone '%', "%n" or a conversion nobody formats
        }
        conversions.emplace_back(1, text[i++]);
    }
    return true;
}

bool JoinTexts(std::string_view text, std::initializer_list<std::string_view> args, std::string& out) {
    // Reserves the template's length plus the length of every text, which is a little more than
    // the result needs, since each "%s" drops out.
    std::size_t size = text.size();
    for (const std::string_view arg : args)
        size += arg.size();
    out.clear();
    out.reserve(size);
    auto arg = args.begin();
    std::size_t from = 0;
    for (std::size_t at = text.find('%'); at != std::string_view::npos; at = text.find('%', from)) {
        // Any '%' that is not followed by 's' ("%%", "%d", a trailing '%'), or a "%s" with no text
        // left for it, returns false so the caller falls back to fmt::sprintf.
        if (text.substr(at, 2) != "%s" || arg == args.end())
            return false;
        out.append(text.substr(from, at - from)).append(*arg++);
        from = at + 2;
    }
    // Texts left over also refuse the join: "%s" with {"a", "b"} is not joined.
    if (arg != args.end())
        return false;
    out.append(text.substr(from));
    return true;
}
