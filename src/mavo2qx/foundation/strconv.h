// Text conversions. The program holds all text as UTF-8 (what the Windows code called "wide" text);
// the Windows ANSI code page of the source projects is CP936 (GBK), and UTF-16LE appears only in binary
// records such as the font library. The conversions never fail on their input: bytes that cannot be decoded
// become U+FFFD, characters that the target cannot hold become '?' (CP936) or U+FFFD (the Unicode forms).
// Memory that runs out, also inside the C library's converter, throws std::bad_alloc.
//
// The conversions go through the C library's converters, which it always has: each is opened once for the
// process, at its first use. One that cannot be opened was kept from it by memory that ran out (an
// allocation that failed while the C library loaded it, whatever errno it then gave: std::bad_alloc) or by a
// process or C library that cannot convert text at all (no descriptor left to load its module, the module
// missing): std::system_error. No text is ever converted to nothing or to replacement characters for it.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// Results of DecodeUtf8Char.
enum : int {
    kUtf8Ok = 0,
    kUtf8Truncated = 1,       // the sequence is cut off by the end of the range (or the range is empty)
    kUtf8BadLead = 2,         // not a lead byte
    kUtf8BadContinuation = 3, // a following byte is not 10xxxxxx
    kUtf8Overlong = 4,        // not the shortest form of its value
    kUtf8OutOfRange = 5,      // beyond U+10FFFF, or a surrogate
};

// Decodes one UTF-8 sequence at `cursor` (which must be <= end). On success stores the code point, moves
// the cursor behind the sequence and returns kUtf8Ok; on any other result the cursor stays where it was.
int DecodeUtf8Char(const char*& cursor, char32_t& codePoint, const char* end);

// True when every byte sequence of the text decodes (pure ASCII and the empty text included).
bool IsValidUtf8(std::string_view text);

// Appends the UTF-8 form of a code point; a surrogate or a value beyond U+10FFFF appends U+FFFD.
void AppendUtf8(std::string& out, char32_t codePoint);

// Number of code points in a UTF-8 text (an undecodable byte counts as one).
std::size_t CountCodePoints(std::string_view text);

// Cuts a UTF-8 text to at most `maxCodePoints` code points, never inside a sequence.
std::string_view TruncateCodePoints(std::string_view text, std::size_t maxCodePoints);

// CP936 bytes to UTF-8 text (the ANSI-to-wide conversion of the Windows code).
std::string AnsiToUtf8(std::string_view cp936);

// Text as UTF-8 whatever parts of it are CP936: a message of the program names paths, and a folder made on
// Chinese Windows and unpacked here keeps its names in CP936 bytes. The text is taken in pieces between
// the bytes below 0x40 (separators, blanks, punctuation, digits); a piece that is not UTF-8 is read as
// CP936, the rest is kept.
std::string MixedToUtf8(std::string_view text);

// UTF-8 text to CP936 bytes (the wide-to-ANSI conversion).
std::string Utf8ToAnsi(std::string_view utf8);

// UTF-16LE bytes to UTF-8, up to the first zero code unit or the end: the fixed-size name fields of
// binary records end at their first zero unit. An odd last byte becomes U+FFFD.
std::string Utf16LeToUtf8(std::string_view bytes);

// UTF-8 text to UTF-16LE bytes, without a terminator.
std::string Utf8ToUtf16Le(std::string_view utf8);

// Opens every converter the conversions above use, where it is not open yet: a program calls it at its
// start, before its work, so that no conversion of the work meets a converter that cannot be opened. Empty
// when all are open; else the first that could not be, and why ("CP936 → UTF-8: Invalid argument"). Memory
// that ran out while one was opened throws std::bad_alloc.
std::string OpenTextConverters();
