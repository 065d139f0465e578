#include "foundation/strconv.h"

#include "foundation/systemreason.h"
#include "memory/allocationrecord.h"

#include <cerrno>
#include <cstdint>
#include <cstring>
#include <iconv.h>
#include <mutex>
#include <new>
#include <system_error>

int DecodeUtf8Char(const char*& cursor, char32_t& codePoint, const char* end) {
    if (cursor >= end) {
        return kUtf8Truncated;
    }
    const auto* p = reinterpret_cast<const unsigned char*>(cursor);
    const auto* e = reinterpret_cast<const unsigned char*>(end);
    const unsigned lead = p[0];
    if (lead < 0x80) {
        codePoint = lead;
        ++cursor;
        return kUtf8Ok;
    }
    int length = 0;
    char32_t value = 0;
    if ((lead & 0xE0) == 0xC0) {
        length = 2;
        value = lead & 0x1F;
    } else if ((lead & 0xF0) == 0xE0) {
        length = 3;
        value = lead & 0x0F;
    } else if ((lead & 0xF8) == 0xF0) {
        length = 4;
        value = lead & 0x07;
    } else {
        return kUtf8BadLead;
    }
    for (int i = 1; i < length; ++i) {
        if (p + i >= e) {
            return kUtf8Truncated;
        }
        if ((p[i] & 0xC0) != 0x80) {
            return kUtf8BadContinuation;
        }
        value = (value << 6) | (p[i] & 0x3F);
    }
    if (value > 0x10FFFF || (value >= 0xD800 && value <= 0xDFFF)) {
        return kUtf8OutOfRange;
    }
    const int shortest = value < 0x80 ? 1 : value < 0x800 ? 2 : value <= 0xFFFF ? 3 : 4;
    if (length != shortest) {
        return kUtf8Overlong;
    }
    codePoint = value;
    cursor += length;
    return kUtf8Ok;
}

bool IsValidUtf8(std::string_view text) {
    const char* p = text.data();
    const char* end = p + text.size();
    char32_t cp = 0;
    constexpr std::uint64_t kHighBits = 0x8080808080808080u;
    const auto word = [](const char* at) {
        std::uint64_t w;
        std::memcpy(&w, at, sizeof w);
        return w;
    };
    while (p < end) {
        const auto lead = static_cast<unsigned char>(p[0]);
        if (lead < 0x80) {
            // Project files are mostly ASCII: 64 or 8 bytes without a high bit are passed at once.
            if (end - p >= 64 && ((word(p) | word(p + 8) | word(p + 16) | word(p + 24) | word(p + 32) |
                                   word(p + 40) | word(p + 48) | word(p + 56)) &
                                  kHighBits) == 0) {
                p += 64;
            } else if (end - p >= 8 && (word(p) & kHighBits) == 0) {
                p += 8;
            } else {
                ++p;
            }
            continue;
        }
        // The texts of the language files and of Chinese projects are mostly characters of three bytes: a
        // lead byte that can start neither an overlong form nor a surrogate, and two continuation bytes.
        if (lead >= 0xE1 && lead <= 0xEF && lead != 0xED && end - p >= 3 &&
            (static_cast<unsigned char>(p[1]) & 0xC0) == 0x80 &&
            (static_cast<unsigned char>(p[2]) & 0xC0) == 0x80) {
            p += 3;
            continue;
        }
        if (DecodeUtf8Char(p, cp, end) != kUtf8Ok) {
            return false;
        }
    }
    return true;
}

void AppendUtf8(std::string& out, char32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        cp = 0xFFFD;
    }
    if (cp < 0x80) {
        out += static_cast<char>(cp);
    } else if (cp < 0x800) {
        out += static_cast<char>(0xC0 | (cp >> 6));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else if (cp < 0x10000) {
        out += static_cast<char>(0xE0 | (cp >> 12));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (cp >> 18));
        out += static_cast<char>(0x80 | ((cp >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((cp >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (cp & 0x3F));
    }
}

namespace {

// Length of the UTF-8 sequence at `p`, or 1 for a byte that does not start a valid one.
std::size_t Utf8SequenceLength(const char* p, const char* end) {
    const char* q = p;
    char32_t cp = 0;
    return DecodeUtf8Char(q, cp, end) == kUtf8Ok ? static_cast<std::size_t>(q - p) : 1;
}

} // namespace

std::size_t CountCodePoints(std::string_view text) {
    std::size_t count = 0;
    const char* end = text.data() + text.size();
    for (const char* p = text.data(); p < end; p += Utf8SequenceLength(p, end)) {
        ++count;
    }
    return count;
}

std::string_view TruncateCodePoints(std::string_view text, std::size_t maxCodePoints) {
    // Every code point takes at least one byte: a text of no more bytes than the limit stays whole.
    if (text.size() <= maxCodePoints) {
        return text;
    }
    const char* end = text.data() + text.size();
    const char* p = text.data();
    for (std::size_t n = 0; n < maxCodePoints && p < end; ++n) {
        p += Utf8SequenceLength(p, end);
    }
    return text.substr(0, static_cast<std::size_t>(p - text.data()));
}

namespace {

enum class Encoding { Utf8, Cp936, Utf16Le };

const char* IconvName(Encoding e) {
    switch (e) {
    case Encoding::Utf8:
        return "UTF-8";
    case Encoding::Cp936:
        return "CP936";
    case Encoding::Utf16Le:
        return "UTF-16LE";
    }
    return "UTF-8";
}

std::string_view Replacement(Encoding target) {
    switch (target) {
    case Encoding::Utf8:
        return "\xEF\xBF\xBD";
    case Encoding::Cp936:
        return "?";
    case Encoding::Utf16Le:
        return std::string_view("\xFD\xFF", 2);
    }
    return "?";
}

// How many input bytes one undecodable or unmappable character occupies at `p`: iconv stops in front of
// it, and we step over it and write the replacement.
std::size_t BadInputLength(Encoding source, const char* p, const char* end) {
    switch (source) {
    case Encoding::Utf8:
        return Utf8SequenceLength(p, end);
    case Encoding::Cp936:
        return 1;
    case Encoding::Utf16Le:
        return end - p >= 2 ? 2 : 1;
    }
    return 1;
}

// The directions the program converts in, each with its converter of the process.
enum Direction { kCp936ToUtf8, kUtf8ToCp936, kUtf16LeToUtf8, kUtf8ToUtf16Le, kDirections };
constexpr Encoding kFrom[kDirections] = {Encoding::Cp936, Encoding::Utf8, Encoding::Utf16Le, Encoding::Utf8};
constexpr Encoding kTo[kDirections] = {Encoding::Utf8, Encoding::Cp936, Encoding::Utf8, Encoding::Utf16Le};

// "CP936 → UTF-8".
std::string ConverterName(Direction direction) {
    return std::string(IconvName(kFrom[direction])) + " \xE2\x86\x92 " + IconvName(kTo[direction]);
}

// The C library's converter of one direction, opened once and kept for the process: opening one is costly
// (the C library may load its module each time), and the conversions of a run are many. An iconv descriptor
// keeps state, so one thread at a time uses it. Not one per thread: a thread_local with a destructor is
// registered with the C library at its first use in every thread, and that registration ends the process
// when it finds no memory. A converter that could not be opened is never kept: the next use tries again.
class CConverter {
public:
    CConverter() = default;
    ~CConverter() {
        if (IsOpen())
            iconv_close(m_cd);
    }
    CConverter(const CConverter&) = delete;
    CConverter& operator=(const CConverter&) = delete;

    // Opens the converter unless it is open, with the lock held: see OpenTextConverters.
    std::error_code Open(Direction direction) {
        if (IsOpen())
            return {};
        const mavo::memory::CAllocationWatch watch;
        m_cd = iconv_open(IconvName(kTo[direction]), IconvName(kFrom[direction]));
        if (IsOpen())
            return {};
        const int error = errno;
        watch.ThrowIfFailed();
        return {error, std::generic_category()};
    }

    std::mutex& Lock() { return m_mutex; }
    iconv_t Get() const { return m_cd; }

private:
    bool IsOpen() const { return m_cd != reinterpret_cast<iconv_t>(-1); }

    std::mutex m_mutex;
    iconv_t m_cd = reinterpret_cast<iconv_t>(-1);
};

CConverter& ConverterOf(Direction direction) {
    static CConverter converters[kDirections];
    return converters[direction];
}

std::string Convert(std::string_view input, Direction direction) {
    std::string out;
    if (input.empty()) {
        return out;
    }
    CConverter& converter = ConverterOf(direction);
    const std::lock_guard<std::mutex> lock(converter.Lock());
    if (const std::error_code failed = converter.Open(direction))
        throw std::system_error(failed, ConverterName(direction));
    const iconv_t cd = converter.Get();
    iconv(cd, nullptr, nullptr, nullptr, nullptr); // the initial shift state, whatever the last use left
    const Encoding from = kFrom[direction];
    const std::string_view replacement = Replacement(kTo[direction]);
    out.resize(input.size() * 2 + 16);
    std::size_t used = 0;
    char* in = const_cast<char*>(input.data()); // iconv's interface is not const-correct; it only reads
    std::size_t inLeft = input.size();
    const char* inEnd = input.data() + input.size();
    while (inLeft > 0) {
        char* outPtr = out.data() + used;
        std::size_t outLeft = out.size() - used;
        const std::size_t rc = iconv(cd, &in, &inLeft, &outPtr, &outLeft);
        used = static_cast<std::size_t>(outPtr - out.data());
        if (rc != static_cast<std::size_t>(-1)) {
            break;
        }
        if (errno == E2BIG) {
            out.resize(out.size() * 2);
            continue;
        }
        // EILSEQ (undecodable or unmappable) or EINVAL (incomplete at the end): replace and step over it.
        const std::size_t skip = errno == EINVAL ? inLeft : BadInputLength(from, in, inEnd);
        if (out.size() - used < replacement.size()) {
            out.resize(out.size() * 2 + replacement.size());
        }
        out.replace(used, replacement.size(), replacement);
        used += replacement.size();
        in += skip;
        inLeft -= skip;
        iconv(cd, nullptr, nullptr, nullptr, nullptr); // back to the initial shift state
    }
    out.resize(used);
    return out;
}

} // namespace

std::string AnsiToUtf8(std::string_view cp936) {
    return Convert(cp936, kCp936ToUtf8);
}

std::string MixedToUtf8(std::string_view text) {
    if (IsValidUtf8(text)) {
        return std::string(text);
    }
    // Decided piece by piece between the bytes below 0x40 ("/", blanks, ".", ":", digits...), which never
    // belong to a CP936 character: a name from the disk is one such piece, and some CP936 pairs are valid
    // UTF-8 on their own, so a piece that is not UTF-8 as a whole is read as CP936 as a whole.
    std::string out;
    out.reserve(text.size() + text.size() / 2);
    while (!text.empty()) {
        std::size_t length = 0;
        while (length < text.size() && static_cast<unsigned char>(text[length]) >= 0x40) {
            ++length;
        }
        const std::string_view piece = text.substr(0, length);
        if (IsValidUtf8(piece)) {
            out += piece;
        } else {
            out += AnsiToUtf8(piece);
        }
        const std::size_t separators = std::min(text.size(), length + 1);
        out += text.substr(length, separators - length);
        text.remove_prefix(separators);
    }
    return out;
}

std::string Utf8ToAnsi(std::string_view utf8) {
    return Convert(utf8, kUtf8ToCp936);
}

std::string Utf16LeToUtf8(std::string_view bytes) {
    std::size_t length = 0;
    while (length + 1 < bytes.size() && (bytes[length] != '\0' || bytes[length + 1] != '\0')) {
        length += 2;
    }
    if (length + 1 >= bytes.size()) {
        length = bytes.size(); // no zero unit: everything, an odd last byte included
    }
    return Convert(bytes.substr(0, length), kUtf16LeToUtf8);
}

std::string Utf8ToUtf16Le(std::string_view utf8) {
    return Convert(utf8, kUtf8ToUtf16Le);
}

std::string OpenTextConverters() {
    for (int d = 0; d < kDirections; ++d) {
        const auto direction = static_cast<Direction>(d);
        CConverter& converter = ConverterOf(direction);
        const std::lock_guard<std::mutex> lock(converter.Lock());
        if (const std::error_code failed = converter.Open(direction))
            return ConverterName(direction) + ": " + SystemReason(failed);
    }
    return {};
}
