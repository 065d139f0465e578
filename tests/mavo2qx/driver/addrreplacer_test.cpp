// The address update's replacement in one text: hand-worked cases of how the edits follow each other, and the
// one-pass replacement against the first replacement (per edit, two regular-expression passes over the whole
// text) on generated texts and edits.
#include "driver/addrreplacer.h"
#include "support/addrreplace_reference.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

struct Applied {
    std::string text;
    bool changed = false;
    std::set<std::string> replaced;
};

Applied Apply(const AddrEditMap& edits, const std::string& text) {
    Applied applied;
    const std::optional<std::string> out = CAddrReplacer(edits).Apply(text, applied.replaced);
    applied.changed = out.has_value();
    applied.text = out.value_or(text);
    return applied;
}

TEST(AddrReplacerTest, EditsFollowEachOtherInTheOrderOfTheirOldAddresses) {
    struct Case {
        const char* what;
        AddrEditMap edits;
        std::string text;
        std::string expected;
        std::set<std::string> replaced;
    };
    const std::vector<Case> cases{
        {"a new address that a later edit replaces",
         {{"HSW1", {0, "HSW2"}}, {"HSW2", {1, "HSW3"}}},
         R"(a="HSW1" b="HSW2")",
         R"(a="HSW3" b="HSW3")",
         {"HSW1", "HSW2"}},
        {"a new address that an earlier edit replaced",
         {{"HSW2", {0, "HSW1"}}, {"HSW1", {1, "LW9"}}},
         R"(a="HSW1" b="HSW2")",
         R"(a="LW9" b="HSW1")",
         {"HSW1", "HSW2"}},
        {"an address that begins another",
         {{"HSW1", {0, "A"}}, {"HSW10", {1, "B"}}},
         R"("HSW1" "HSW10" "HSW100")",
         R"("A" "B" "HSW100")",
         {"HSW1", "HSW10"}},
        {"an address that ends another",
         {{"HSW1", {0, "A"}}, {"SW1", {1, "B"}}},
         R"("HSW1" "XSW1")",
         R"("A" "XB")",
         {"HSW1", "SW1"}},
        {"a later edit over what stood before the new address",
         {{"1", {0, "2"}}, {"X2", {1, "Y"}}},
         R"("X1")",
         R"("Y")",
         {"1", "X2"}},
        {"old addresses alike but for case",
         {{"HSW5", {0, "A"}}, {"hsw5", {1, "B"}}},
         R"("Hsw5")",
         R"("A")",
         {"HSW5"}},
        {"adjacent addresses", {{"HSW1", {0, "N"}}}, "HSW1\"HSW1\"HSW1HSW1<", "N\"N\"HSW1N<", {"HSW1"}},
        {"the start and the end of the text", {{"HSW1", {0, "N"}}}, "HSW1 x HSW1", "N x HSW1", {"HSW1"}},
        {"a new address that differs in case only",
         {{"HSW1", {0, "hsw1"}}},
         R"("HSW1" "hsw1")",
         R"("hsw1" "hsw1")",
         {"HSW1"}},
        {"after CP936 and UTF-8 text",
         {{"HSW1", {0, "N"}}},
         "\"\xB5\xD8HSW1\" \"\xE6\x96\x87HSW1\"",
         "\"\xB5\xD8N\" \"\xE6\x96\x87N\"",
         {"HSW1"}},
        {"an old address with a blank in it", {{"A B", {0, "N"}}}, "x=\"A B\" A B C", "x=\"N\" N C", {"A B"}},
        {"an old address with a quote in it",
         {{"A\"B", {0, "N"}}, {"B", {1, "M"}}},
         "A\"B\" B\"",
         "N\" M\"",
         {"A\"B", "B"}},
    };
    for (const Case& c : cases) {
        const Applied applied = Apply(c.edits, c.text);
        EXPECT_EQ(applied.text, c.expected) << c.what;
        EXPECT_TRUE(applied.changed) << c.what;
        EXPECT_EQ(applied.replaced, c.replaced) << c.what;
    }
}

TEST(AddrReplacerTest, ATextThatEndsAsItWasIsNoChange) {
    struct Case {
        const char* what;
        AddrEditMap edits;
        std::string text;
        std::set<std::string> replaced;
    };
    const std::vector<Case> cases{
        {"no old address before a delimiter", {{"HSW1", {0, "N"}}}, "HSW10\" HSW1/ HSW1", {}},
        {"the new address as it stands", {{"HSW1", {0, "HSW1"}}}, R"("HSW1")", {}},
        {"an edit that the next one takes back",
         {{"A1", {0, "B1"}}, {"B1", {1, "A1"}}},
         R"("A1")",
         {"A1", "B1"}},
        {"an edit taken back past an old address with a blank",
         {{"A1", {0, "C1"}}, {"B B", {1, "X"}}, {"C1", {2, "A1"}}},
         R"("A1")",
         {"A1", "C1"}},
    };
    for (const Case& c : cases) {
        const Applied applied = Apply(c.edits, c.text);
        EXPECT_FALSE(applied.changed) << c.what;
        EXPECT_EQ(applied.text, c.text) << c.what;
        EXPECT_EQ(applied.replaced, c.replaced) << c.what;
    }
}

// Texts made of addresses in any case, delimiters, CP936 and UTF-8 characters and other characters, and
// edits of addresses that begin and end each other, whose new addresses are other edits' old ones.
class Generator {
public:
    explicit Generator(unsigned seed) : m_random(seed) {}

    std::string Text() {
        static const std::vector<std::string> kPieces{"\"",
                                                      "=",
                                                      " ",
                                                      "\t",
                                                      "<",
                                                      "\r\n",
                                                      "\n",
                                                      "'",
                                                      ">",
                                                      "/",
                                                      ",",
                                                      ".",
                                                      "#",
                                                      "1#",
                                                      "X",
                                                      "0",
                                                      "\xB5\xD8\xD6\xB7",
                                                      "\xE6\x96\x87\xE6\x9C\xAC",
                                                      "<P A=\"",
                                                      "\"/>"};
        std::string text;
        const int pieces = Pick(60);
        for (int i = 0; i < pieces; ++i)
            text +=
                Pick(3) == 0 ? kPieces[Index(kPieces.size())] : Cased(kAddresses[Index(kAddresses.size())]);
        return text;
    }

    AddrEditMap Edits() {
        AddrEditMap edits;
        const int count = 1 + Pick(8);
        for (int i = 0; i < count; ++i) {
            std::string oldAddr = Cased(kAddresses[Index(kAddresses.size())]);
            // Some new addresses are old ones of other edits, some only differ in case from their own.
            std::string newAddr =
                Pick(2) == 0 ? Cased(kAddresses[Index(kAddresses.size())]) : "LW" + std::to_string(Pick(50));
            if (!IsValidAddrText(newAddr))
                newAddr = "N" + std::to_string(i);
            edits[std::move(oldAddr)] = {i, std::move(newAddr)};
        }
        return edits;
    }

private:
    inline static const std::vector<std::string> kAddresses{
        "HSW1",   "HSW10", "HSW100", "SW1",      "W1",         "XHSW1", "HSX1.2",  "HSX1.20",
        "1#HSW5", "HSW5",  "LW1",    "LW10",     "LW2",        "1",     "HSW1.2",  "A B",
        "A=1",    "Q'",    "HSW\"1", "\xB5\xD8", "\xB5\xD8W1", "hsw1",  "HDX900.1"};

    int Pick(int below) { return static_cast<int>(m_random() % static_cast<unsigned>(below)); }
    std::size_t Index(std::size_t size) { return static_cast<std::size_t>(m_random() % size); }

    // The address in its own case, in lower case or in upper case.
    std::string Cased(std::string text) {
        const int how = Pick(3);
        for (char& c : text) {
            if (how == 1 && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            else if (how == 2 && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
        return text;
    }

    std::mt19937 m_random;
};

TEST(AddrReplacerTest, TheOnePassReplacementWritesWhatTheRegularExpressionsWrote) {
    Generator generate(20240523);
    for (int round = 0; round < 400; ++round) {
        const AddrEditMap edits = generate.Edits();
        const std::string text = generate.Text();
        std::set<std::string> expectedReplaced;
        const std::string expected = convtest::ReplaceAddrReference(text, edits, expectedReplaced);
        const Applied applied = Apply(edits, text);
        std::string described;
        for (const auto& [oldAddr, edit] : edits)
            described += "[" + oldAddr + " -> " + edit.NewAddr + "] ";
        ASSERT_EQ(applied.text, expected) << described << "in: " << text;
        EXPECT_EQ(applied.changed, expected != text) << described << "in: " << text;
        EXPECT_EQ(applied.replaced, expectedReplaced) << described << "in: " << text;
    }
}

} // namespace
