/*
 * Checks two text helpers. SplitByRegex cuts a text at the matches of a pattern, returns the piece
 * count, and returns -1 for a bad pattern. IsValidAddrText accepts only ASCII letters, digits and
 * dots.
 */
#include "foundation/textutil.h"

#include <gtest/gtest.h>

namespace {

// The output vector's old content is always replaced. A leading empty piece is kept, a trailing
// one is dropped, and empty text gives no pieces. For example, "," on "a," yields just {"a"}, and
// "." on "中文" matches twice and keeps the two empty pieces before the matches.
TEST(SplitByRegexTest, PiecesBetweenMatches) {
    struct Case {
        const char* text;
        const char* pattern;
        std::vector<std::string> pieces;
    };
    const Case cases[] = {
        {"a,,b", ",", {"a", "", "b"}},
        {"a,", ",", {"a"}},
        {",a", ",", {"", "a"}},
        {"abc", ",", {"abc"}},
        {"", ",", {}},
        {"LW100 + LB2", "\\s*\\+\\s*", {"LW100", "LB2"}},
        // The expression sees characters: "." matches one Chinese character, not one byte of it.
        {"中x文", "x", {"中", "文"}},
        {"中文", ".", {"", ""}},
    };
    for (const Case& c : cases) {
        std::vector<std::string> pieces{"old content"};
        EXPECT_EQ(SplitByRegex(c.text, c.pattern, pieces), static_cast<int>(c.pieces.size())) << c.text;
        EXPECT_EQ(pieces, c.pieces) << c.text << " / " << c.pattern;
    }
}

// The unbalanced "(" is caught as an error: the call returns -1 and leaves the vector empty
// instead of letting the exception escape.
TEST(SplitByRegexTest, BadPatternIsAnErrorNotAThrow) {
    std::vector<std::string> pieces{"old"};
    EXPECT_EQ(SplitByRegex("a(b", "(", pieces), -1);
    EXPECT_TRUE(pieces.empty());
}

// The empty text counts as valid, while a space, an underscore, "#", "-" or any non-ASCII
// character makes the text invalid.
TEST(IsValidAddrTextTest, LettersDigitsAndDotOnly) {
    for (const char* ok : {"", "LW100", "x.3", "abcXYZ0189"}) {
        EXPECT_TRUE(IsValidAddrText(ok)) << ok;
    }
    for (const char* bad : {"LW 100", "a_b", "#1", "中", "a-b"}) {
        EXPECT_FALSE(IsValidAddrText(bad)) << bad;
    }
}

} // namespace
