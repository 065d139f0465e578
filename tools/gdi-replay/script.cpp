/*
 * Turns replay script text into a Script: parse_script splits the text into lines and makes a
 * Lexer for each line, which yields each token as an int64 number or as a string. The first line
 * that holds a token must be the canvas line; it sets the size and fill value and is not kept as a
 * call. Every later line becomes a Call that keeps its line number, its name and its arguments.
 * The first bad token or bad canvas line stops parsing, and the error names that line.
 */
#include "script.h"

#include "gdi/replayscript.h"

#include <cctype>
#include <charconv>

namespace gdireplay {

namespace {

// Reads one line left to right; pos_ only moves forward, so each next() call consumes one token
// and the caller stops at the first nullopt.
class Lexer {
public:
    explicit Lexer(std::string_view line) : s_(line) {}

    // The next token as an argument; nullopt at the end of the line (or at a comment). Sets error_.
    std::optional<Arg> next() {
        // Carriage returns count as blanks, so lines from CRLF text parse the same as LF lines.
        while (pos_ < s_.size() && (s_[pos_] == ' ' || s_[pos_] == '\t' || s_[pos_] == '\r')) {
            ++pos_;
        }
        if (pos_ >= s_.size() || s_[pos_] == '#') {
            return std::nullopt;
        }
        // Only a quote at the start of a token opens a string; a quote inside a bare word stays
        // part of that word.
        if (s_[pos_] == '"') {
            return string();
        }
        const size_t start = pos_;
        // A '#' ends a bare word as well as the line, so 'foo#x' gives the word foo and then
        // nothing more.
        while (pos_ < s_.size() && s_[pos_] != ' ' && s_[pos_] != '\t' && s_[pos_] != '\r' &&
               s_[pos_] != '#') {
            ++pos_;
        }
        const std::string_view word = s_.substr(start, pos_ - start);
        // A word that does not parse as a number is kept as a string, e.g. Ellipse, a lone '-' or
        // 0x with no digits after it.
        if (auto n = number(word)) {
            return *n;
        }
        return std::string(word);
    }

    // next() returns nullopt both at the end of the line and on a bad string, so a caller tells
    // the two apart by whether this is empty.
    const std::string& error() const { return error_; }

private:
    // Accepts one sign, then decimal or 0x-hex digits that must fill the whole word: '+7' gives 7
    // and '-0x10' gives -16, while '--5' fails because from_chars into an unsigned value takes no
    // sign.
    static std::optional<int64_t> number(std::string_view w) {
        bool negative = false;
        if (!w.empty() && (w[0] == '-' || w[0] == '+')) {
            negative = w[0] == '-';
            w.remove_prefix(1);
        }
        int base = 10;
        if (w.size() > 2 && w[0] == '0' && (w[1] == 'x' || w[1] == 'X')) {
            base = 16;
            w.remove_prefix(2);
        }
        if (w.empty()) {
            return std::nullopt;
        }
        uint64_t v = 0;
        auto [end, ec] = std::from_chars(w.data(), w.data() + w.size(), v, base);
        // Magnitudes above 2^40 are refused, so the word stays a string; the cap also keeps the
        // negation below inside int64 range.
        if (ec != std::errc{} || end != w.data() + w.size() || v > (uint64_t{1} << 40)) {
            return std::nullopt;
        }
        return negative ? -static_cast<int64_t>(v) : static_cast<int64_t>(v);
    }

    // Called with pos_ on the opening quote; returns the unescaped bytes and leaves pos_ just
    // after the closing quote.
    std::optional<Arg> string() {
        ++pos_; // opening quote
        std::string out;
        while (pos_ < s_.size() && s_[pos_] != '"') {
            char c = s_[pos_++];
            if (c != '\\') {
                out += c;
                continue;
            }
            // A backslash as the last character of the line ends the loop with pos_ at the end,
            // which the check after the loop reports as an unterminated string.
            if (pos_ >= s_.size()) {
                break;
            }
            c = s_[pos_++];
            switch (c) {
            case 'n':
                out += '\n';
                break;
            case 'r':
                out += '\r';
                break;
            case 't':
                out += '\t';
                break;
            case 'a':
                out += '\a';
                break;
            case 'b':
                out += '\b';
                break;
            case 'f':
                out += '\f';
                break;
            case 'v':
                out += '\v';
                break;
            case '0':
            case '1':
            case '2':
            case '3':
            case '4':
            case '5':
            case '6':
            case '7': {
                // Takes up to three octal digits in all and keeps the value to one byte: \101
                // gives 'A' (65), and \777 gives 511 & 0xFF = 255.
                int v = c - '0';
                for (int k = 0; k < 2 && pos_ < s_.size() && s_[pos_] >= '0' && s_[pos_] <= '7'; ++k) {
                    v = v * 8 + (s_[pos_++] - '0');
                }
                out += static_cast<char>(v & 0xFF);
                break;
            }
            case 'x': {
                int v = 0;
                int digits = 0;
                while (digits < 2 && pos_ < s_.size() &&
                       std::isxdigit(static_cast<unsigned char>(s_[pos_]))) {
                    const char h = s_[pos_++];
                    // OR-ing 0x20 lower-cases A-F, so 'B' and 'b' both give 11; at most two digits
                    // are read, so \x414 gives 'A' followed by '4'.
                    v = v * 16 + (h <= '9' ? h - '0' : (h | 0x20) - 'a' + 10);
                    ++digits;
                }
                if (digits == 0) {
                    error_ = "\\x without hex digits";
                    return std::nullopt;
                }
                out += static_cast<char>(v);
                break;
            }
            default:
                out += c; // \\, \", \' and \?
            }
        }
        if (pos_ >= s_.size()) {
            error_ = "unterminated string";
            return std::nullopt;
        }
        ++pos_; // closing quote
        return out;
    }

    std::string_view s_;
    size_t pos_ = 0;
    std::string error_;
};

} // namespace

// Lines are split on '\n' only; line_no counts every line, blank and comment lines included, so an
// error names the line as an editor shows it.
ParseResult parse_script(std::string_view text) {
    Script script;
    bool have_canvas = false;
    int line_no = 0;
    while (!text.empty()) {
        const size_t eol = text.find('\n');
        const std::string_view line = text.substr(0, eol);
        // Without a final newline, the last line runs to the end of the text and the loop stops
        // after it.
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);
        ++line_no;
        Lexer lex(line);
        auto first = lex.next();
        // A line with no token (blank, or a comment only) is skipped unless the lexer failed on
        // it.
        if (!first) {
            if (!lex.error().empty()) {
                return {std::nullopt, "line " + std::to_string(line_no) + ": " + lex.error()};
            }
            continue;
        }
        // A quoted first token is also a std::string, so it is accepted as a call name.
        if (!std::holds_alternative<std::string>(*first)) {
            return {std::nullopt, "line " + std::to_string(line_no) + ": a call name is expected"};
        }
        Call call{line_no, std::get<std::string>(*first), {}};
        // Collects arguments until the lexer stops; an error mid-line ends the loop the same way,
        // hence the error check below.
        while (auto arg = lex.next()) {
            call.args.push_back(std::move(*arg));
        }
        if (!lex.error().empty()) {
            return {std::nullopt, "line " + std::to_string(line_no) + ": " + lex.error()};
        }
        if (!have_canvas) {
            // Any argument that is missing or is not a number reads as -1, which the range tests
            // below reject.
            const auto n = [&](size_t i) -> int64_t {
                return i < call.args.size() && std::holds_alternative<int64_t>(call.args[i])
                           ? std::get<int64_t>(call.args[i])
                           : -1;
            };
            namespace replayscript = mavo::gdi::replayscript;
            // Requires exactly three arguments with the first two numeric; a string third argument
            // reads as -1 and fails the n(2) < 0 test.
            const bool sized = call.args.size() == 3 && std::holds_alternative<int64_t>(call.args[0]) &&
                               std::holds_alternative<int64_t>(call.args[1]);
            if (call.name != replayscript::kCanvas || !sized || n(2) < 0 || n(2) > 0xFFFFFFFF) {
                return {std::nullopt, "line " + std::to_string(line_no) +
                                          ": the script must start with 'canvas W H 0xAARRGGBB' (1.." +
                                          std::to_string(replayscript::kMaxCanvasSide) + ")"};
            }
            if (!replayscript::FitsCanvas(n(0), n(1))) {
                return {std::nullopt,
                        "line " + std::to_string(line_no) + ": " + replayscript::CanvasRefusal(n(0), n(1))};
            }
            script.width = static_cast<int>(n(0));
            script.height = static_cast<int>(n(1));
            // n(2) was checked to lie in 0..0xFFFFFFFF, so the cast keeps its value.
            script.canvas = static_cast<uint32_t>(n(2));
            have_canvas = true;
            // The canvas line only fills the Script's fields and is never added to calls.
            continue;
        }
        script.calls.push_back(std::move(call));
    }
    // Reached when the text is empty or holds only blank and comment lines.
    if (!have_canvas) {
        return {std::nullopt, "empty script: 'canvas W H 0xAARRGGBB' expected"};
    }
    return {std::move(script), {}};
}

} // namespace gdireplay
