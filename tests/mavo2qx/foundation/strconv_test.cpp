#include "foundation/strconv.h"

#include <gtest/gtest.h>
#include <string>

using namespace std::string_literals;

namespace {

TEST(IsValidUtf8Test, FindsABadSequenceWhereverItStandsInLongAsciiRuns) {
    const std::string ascii(16, 'a');
    struct Case {
        std::string text;
        bool valid;
    };
    const Case cases[] = {
        {ascii, true},
        {ascii + "\xE4\xB8\xAD" + ascii, true},
        {"abcdefg\xE4\xB8\xAD" + ascii, true}, // a character across an eight-byte boundary
        {ascii + "\xC0\xAF" + ascii, false},
        {"abcdefgh\x80", false},
        {ascii + "\xE4\xB8", false}, // cut off at the end
        {"abcdefg\xFF" + ascii, false},
        // Three-byte characters one after the other, and the three-byte forms that are not characters.
        {"\xE4\xB8\xAD\xEF\xBF\xBD\xE1\x80\x80\xEE\x80\x80", true},
        {"\xE4\xB8\xAD\xED\xA0\x80", false}, // a surrogate
        {"\xE4\xB8\xAD\xE0\x80\xAF", false}, // overlong
        {"\xE4\xB8\xAD\xE4\x41\x41", false},
        {"\xE4\xB8\xAD\xEF\xBF", false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsValidUtf8(c.text), c.valid) << ::testing::PrintToString(c.text);
    }
}

TEST(DecodeUtf8CharTest, DecodesOneSequenceOrLeavesTheCursor) {
    struct Case {
        std::string bytes;
        int result;
        char32_t codePoint; // when the result is kUtf8Ok
        std::size_t length; // bytes consumed when the result is kUtf8Ok
    };
    const Case cases[] = {
        {"A", kUtf8Ok, U'A', 1},
        {"\xC3\xA9x", kUtf8Ok, U'\u00E9', 2},
        {"\xE4\xB8\xAD", kUtf8Ok, U'\u4E2D', 3},
        {"\xF0\x9F\x98\x80", kUtf8Ok, U'\U0001F600', 4},
        {"\xF4\x8F\xBF\xBF", kUtf8Ok, U'\U0010FFFF', 4},
        {"\x80", kUtf8BadLead, 0, 0},
        {"\xFF", kUtf8BadLead, 0, 0},
        {"\xE4\xB8", kUtf8Truncated, 0, 0},
        {"", kUtf8Truncated, 0, 0},
        {"\xE4\x41\x41", kUtf8BadContinuation, 0, 0},
        {"\xC0\xAF", kUtf8Overlong, 0, 0},
        {"\xE0\x80\xAF", kUtf8Overlong, 0, 0},
        {"\xF4\x90\x80\x80", kUtf8OutOfRange, 0, 0},
        {"\xED\xA0\x80", kUtf8OutOfRange, 0, 0},
    };
    for (const Case& c : cases) {
        const char* begin = c.bytes.data();
        const char* cursor = begin;
        char32_t cp = 0xDEAD;
        EXPECT_EQ(DecodeUtf8Char(cursor, cp, begin + c.bytes.size()), c.result)
            << ::testing::PrintToString(c.bytes);
        if (c.result == kUtf8Ok) {
            EXPECT_EQ(cp, c.codePoint);
            EXPECT_EQ(static_cast<std::size_t>(cursor - begin), c.length);
        } else {
            EXPECT_EQ(cursor, begin);
        }
    }
}

TEST(StrConvTest, AnsiToUtf8DecodesCp936) {
    // Bytes as iconv -f CP936 gives them: 中文, the euro sign at 0x80, ASCII unchanged.
    EXPECT_EQ(AnsiToUtf8("\xD6\xD0\xCE\xC4"), "中文");
    EXPECT_EQ(AnsiToUtf8("a\x80z"), "a€z");
    EXPECT_EQ(AnsiToUtf8(""), "");
    EXPECT_EQ(AnsiToUtf8("abc\0def"s), "abc\0def"s);
}

TEST(StrConvTest, AnsiToUtf8ReplacesUndecodableBytes) {
    EXPECT_EQ(AnsiToUtf8("a\xFFz"), "a\uFFFDz");
    // A lead byte followed by a byte that cannot trail it, and a lead byte cut off at the end.
    EXPECT_EQ(AnsiToUtf8("\xD6 x"), "\uFFFD x");
    EXPECT_EQ(AnsiToUtf8("x\xD6"), "x\uFFFD");
}

// Messages that name paths of a folder from Chinese Windows: the UTF-8 parts stay, the CP936 names are read
// as CP936 (灌装 is B9 E0 D7 B0, whose D7 B0 alone would pass for UTF-8; 中 is E4 B8 AD in UTF-8), and what
// is neither becomes U+FFFD.
TEST(StrConvTest, MixedToUtf8ReadsWhatIsNotUtf8AsCp936) {
    struct Case {
        std::string text;
        std::string expected;
    };
    const Case cases[] = {
        {"plain", "plain"},
        {"中文", "中文"},
        {"/tmp/\xB9\xE0\xD7\xB0/a.hmp", "/tmp/灌装/a.hmp"},
        {"\xE4\xB8\xAD: /p/\xB9\xE0\xD7\xB0", "中: /p/灌装"},
        {"中 \xB9\xE0.hsc", "中 灌.hsc"},
        {"a\xFF", "a\uFFFD"},
        {"a\xB9", "a\uFFFD"},
        {"\xB9\x7F", "\uFFFD\x7F"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(MixedToUtf8(c.text), c.expected) << c.text;
}

TEST(StrConvTest, Utf8ToAnsiEncodesAndReplaces) {
    EXPECT_EQ(Utf8ToAnsi("中文"), "\xD6\xD0\xCE\xC4");
    // An emoji has no CP936 form; broken UTF-8 bytes are replaced one by one.
    EXPECT_EQ(Utf8ToAnsi("a\U0001F600b"), "a?b");
    EXPECT_EQ(Utf8ToAnsi("a\xC0\xAF"), "a??");
    EXPECT_EQ(Utf8ToAnsi("\xE4\xB8"), "?");
}

TEST(StrConvTest, Utf16LeRoundTripAndFixedFields) {
    const std::string bytes = "A\0\x2D\x4E\x3D\xD8\x00\xDE"s; // A 中 U+1F600
    EXPECT_EQ(Utf16LeToUtf8(bytes), "A中\U0001F600");
    EXPECT_EQ(Utf8ToUtf16Le("A中\U0001F600"), bytes);
    // A fixed-size name field ends at its first zero unit.
    EXPECT_EQ(Utf16LeToUtf8("a\0b\0\0\0z\0"s), "ab");
    // A lone surrogate and an odd last byte become U+FFFD.
    EXPECT_EQ(Utf16LeToUtf8("\x00\xD8"
                            "a\0"s),
              "\uFFFDa");
    EXPECT_EQ(Utf16LeToUtf8("a\0b"s), "a\uFFFD");
}

TEST(StrConvTest, CodePointCountingAndCutting) {
    EXPECT_EQ(CountCodePoints("a中\U0001F600"), 3u);
    EXPECT_EQ(CountCodePoints("a\xFF"), 2u);
    EXPECT_EQ(TruncateCodePoints("中文abc", 2), "中文");
    EXPECT_EQ(TruncateCodePoints("ab", 5), "ab");
}

TEST(StrConvTest, AppendUtf8ReplacesInvalidCodePoints) {
    std::string out;
    AppendUtf8(out, U'\u00E9');
    AppendUtf8(out, 0xD800);
    AppendUtf8(out, 0x110000);
    EXPECT_EQ(out, "é\uFFFD\uFFFD");
}

} // namespace
