// The address update's replacement in one text: hand-worked cases of which edit takes a place, and the
// replacement against one regular expression of every old address on generated texts and edits.
#include "driver/addrreplacer.h"
#include "support/addrreplace_reference.h"

#include <gtest/gtest.h>
#include <optional>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// The result of one replacement run: the text afterwards (the input when nothing changed), whether
// Apply reported a change, and the old addresses it reported as replaced.
struct Applied {
    std::string text;
    bool changed = false;
    std::set<std::string> replaced;
};

// A fresh CAddrReplacer is built for each call. An empty optional means no change, and value_or
// then keeps the input so tests can compare the text either way.
Applied Apply(const AddrEditMap& edits, const std::string& text) {
    Applied applied;
    const std::optional<std::string> out = CAddrReplacer(edits).Apply(text, applied.replaced);
    applied.changed = out.has_value();
    applied.text = out.value_or(text);
    return applied;
}

// Every place is edited once, from the original text, so a new address is never edited again by
// the edit whose old address it is; this is why swaps and cycles work. Old addresses match in any
// case. A match needs a delimiter after it, such as a quote, a space, < or a line break, but
// nothing before it, so XSW1 takes the edit of SW1 at its end. A match that starts earlier wins,
// and of two starting at one place the longer one wins, as with A B over A.
TEST(AddrReplacerTest, EachPlaceTakesTheNewAddressOfItsOwnEdit) {
    struct Case {
        const char* what;
        AddrEditMap edits;
        std::string text;
        std::string expected;
        std::set<std::string> replaced;
    };
    // A station prefix such as 2# stays when only the bare register is edited. CP936 or UTF-8
    // bytes right before an address do not stop the match. Of old addresses alike but for case,
    // HSW5 takes the place before hsw5, and replaced lists the edit's key as written, not the
    // text's spelling.
    const std::vector<Case> cases{
        {"a chain: a new address that a later edit has as its old one",
         {{"HSW3000", {0, "HSW3001"}}, {"HSW3001", {1, "LW4321"}}},
         R"(a="HSW3000" b="HSW3001" c="hsw3000" <T>HSW3001</T>)",
         R"(a="HSW3001" b="LW4321" c="HSW3001" <T>LW4321</T>)",
         {"HSW3000", "HSW3001"}},
        {"a chain the other way: a new address that an earlier edit has as its old one",
         {{"HSW2", {0, "HSW1"}}, {"HSW1", {1, "LW9"}}},
         R"(a="HSW1" b="HSW2")",
         R"(a="LW9" b="HSW1")",
         {"HSW1", "HSW2"}},
        {"a swap",
         {{"HSW1", {0, "HSW2"}}, {"HSW2", {1, "HSW1"}}},
         R"(a="HSW1" b="HSW2" HSW2<)",
         R"(a="HSW2" b="HSW1" HSW1<)",
         {"HSW1", "HSW2"}},
        {"a cycle of three",
         {{"HSW1", {0, "HSW2"}}, {"HSW2", {1, "HSW3"}}, {"HSW3", {2, "HSW1"}}},
         R"("HSW1" "HSW2" "HSW3")",
         R"("HSW2" "HSW3" "HSW1")",
         {"HSW1", "HSW2", "HSW3"}},
        {"an address that begins another",
         {{"HSW1", {0, "A"}}, {"HSW10", {1, "B"}}},
         R"("HSW1" "HSW10" "HSW100")",
         R"("A" "B" "HSW100")",
         {"HSW1", "HSW10"}},
        {"an address that ends another, after it in ascending order",
         {{"HSW1", {0, "A"}}, {"SW1", {1, "B"}}},
         R"("HSW1" "XSW1")",
         R"("A" "XB")",
         {"HSW1", "SW1"}},
        {"an address that ends another, before it in ascending order",
         {{"B9", {0, "X"}}, {"BB9", {1, "Y"}}},
         R"("BB9" "AB9")",
         R"("Y" "AX")",
         {"B9", "BB9"}},
        {"an address of a connection and the same register without one",
         {{"1#HSW5", {0, "LW1"}}, {"HSW5", {1, "LW2"}}},
         R"("1#HSW5" "2#HSW5" "HSW5")",
         R"("LW1" "2#LW2" "LW2")",
         {"1#HSW5", "HSW5"}},
        {"a new address that ends in another edit's old one",
         {{"1", {0, "X2"}}, {"X2", {1, "Y"}}},
         R"("X1" "1" "X2")",
         R"("XX2" "X2" "Y")",
         {"1", "X2"}},
        {"old addresses alike but for case: the first in ascending order",
         {{"HSW5", {0, "A"}}, {"hsw5", {1, "B"}}},
         R"("Hsw5" "hsw5")",
         R"("A" "A")",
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
        {"an old address with a blank in it and one that begins it",
         {{"A", {0, "N"}}, {"A B", {1, "M"}}},
         "\"A B\" A\" A B",
         "\"M\" N\" N B",
         {"A", "A B"}},
    };
    // Every case must change the text, and replaced must hold exactly the keys of the edits that
    // took a place.
    for (const Case& c : cases) {
        const Applied applied = Apply(c.edits, c.text);
        EXPECT_EQ(applied.text, c.expected) << c.what;
        EXPECT_TRUE(applied.changed) << c.what;
        EXPECT_EQ(applied.replaced, c.replaced) << c.what;
    }
}

// An address followed by 0 or /, or standing at the end of the text, is not replaced. A matched
// edit whose result equals the text leaves changed false and replaced empty. An empty old address
// and a new address containing / are not applied.
TEST(AddrReplacerTest, ATextThatEndsAsItWasIsNoChange) {
    struct Case {
        const char* what;
        AddrEditMap edits;
        std::string text;
    };
    const std::vector<Case> cases{
        {"no old address before a delimiter", {{"HSW1", {0, "N"}}}, "HSW10\" HSW1/ HSW1"},
        {"the new address as it stands", {{"HSW1", {0, "HSW1"}}}, R"("HSW1")"},
        {"the first of old addresses alike but for case writes it as it stands",
         {{"HSW5", {0, "hsw5"}}, {"hsw5", {1, "B"}}},
         R"("hsw5")"},
        {"no edit that can be applied", {{"", {0, "N"}}, {"HSW1", {1, "a/b"}}}, R"("" "HSW1")"},
    };
    for (const Case& c : cases) {
        const Applied applied = Apply(c.edits, c.text);
        EXPECT_FALSE(applied.changed) << c.what;
        EXPECT_EQ(applied.text, c.text) << c.what;
        EXPECT_TRUE(applied.replaced.empty()) << c.what;
    }
}

// Registers shifted by one as a block, each typed as the next one's address: every register moves once,
// however long the chain.
TEST(AddrReplacerTest, AChainOfEditsShiftsEveryRegisterOnce) {
    // Two thousand edits, from HSW3000 to HSW3001 up to HSW4999 to HSW5000, each new address being
    // the next edit's old one.
    constexpr int kRegisters = 2000;
    AddrEditMap edits;
    std::string text;
    std::string expected;
    for (int i = 0; i < kRegisters; ++i) {
        const std::string old = "HSW" + std::to_string(3000 + i);
        edits[old] = {i, "HSW" + std::to_string(3001 + i)};
        // Each register appears once before a closing quote and once before a line break, so both
        // places must shift by exactly one.
        text += "<P A=\"" + old + "\"/>" + old + "\n";
        const std::string shifted = "HSW" + std::to_string(3001 + i);
        expected += "<P A=\"" + shifted + "\"/>" + shifted + "\n";
    }
    const Applied applied = Apply(edits, text);
    EXPECT_EQ(applied.text, expected);
    // Every old address is reported once, even though its new address is also an old address.
    EXPECT_EQ(applied.replaced.size(), static_cast<std::size_t>(kRegisters));
}

// Texts made of addresses in any case, delimiters, CP936 and UTF-8 characters and other characters, and
// edits of addresses that begin and end each other, whose new addresses are other edits' old ones.
class Generator {
public:
    // Seeded, so a given seed always gives the same texts and edits.
    explicit Generator(unsigned seed) : m_random(seed) {}

    // Up to 59 pieces, so an empty text is possible. About one piece in three is a delimiter or
    // other fragment; the rest are addresses in a random case.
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
        // One to eight edits. A repeated old address overwrites the earlier edit under that key,
        // so there can be fewer, and their indices need not be consecutive.
        const int count = 1 + Pick(8);
        for (int i = 0; i < count; ++i) {
            std::string oldAddr = Cased(kAddresses[Index(kAddresses.size())]);
            // Some new addresses are old ones of other edits, some only differ in case from their own.
            std::string newAddr =
                Pick(2) == 0 ? Cased(kAddresses[Index(kAddresses.size())]) : "LW" + std::to_string(Pick(50));
            // A new address that IsValidAddrText rejects is swapped for N followed by the loop
            // index, e.g. N3, so every edit can be applied.
            if (!IsValidAddrText(newAddr))
                newAddr = "N" + std::to_string(i);
            edits[std::move(oldAddr)] = {i, std::move(newAddr)};
        }
        return edits;
    }

private:
    // Chosen so that addresses begin and end each other (HSW1, HSW10, HSW100; SW1, W1, XHSW1;
    // HSX1.2, HSX1.20), carry a station prefix, hold a blank, =, a quote or CP936 bytes, or differ
    // only in case.
    inline static const std::vector<std::string> kAddresses{
        "HSW1",   "HSW10", "HSW100", "SW1",      "W1",         "XHSW1", "HSX1.2",  "HSX1.20",
        "1#HSW5", "HSW5",  "LW1",    "LW10",     "LW2",        "1",     "HSW1.2",  "A B",
        "A=1",    "Q'",    "HSW\"1", "\xB5\xD8", "\xB5\xD8W1", "hsw1",  "HDX900.1"};

    // Returns a number in [0, below); below must be positive.
    int Pick(int below) { return static_cast<int>(m_random() % static_cast<unsigned>(below)); }
    // Returns an index below size; size must not be zero, which holds for both lists used.
    std::size_t Index(std::size_t size) { return static_cast<std::size_t>(m_random() % size); }

    // The address in its own case, in lower case or in upper case.
    std::string Cased(std::string text) {
        const int how = Pick(3);
        for (char& c : text) {
            // Only ASCII letters change, so CP936 and UTF-8 bytes stay as they are.
            if (how == 1 && c >= 'A' && c <= 'Z')
                c = static_cast<char>(c - 'A' + 'a');
            else if (how == 2 && c >= 'a' && c <= 'z')
                c = static_cast<char>(c - 'a' + 'A');
        }
        return text;
    }

    std::mt19937 m_random;
};

TEST(AddrReplacerTest, TheReplacementWritesWhatTheRegularExpressionWrites) {
    // A fixed seed makes the 400 rounds the same on every run, so a failure can be repeated.
    Generator generate(20240523);
    for (int round = 0; round < 400; ++round) {
        const AddrEditMap edits = generate.Edits();
        const std::string text = generate.Text();
        std::set<std::string> expectedReplaced;
        // The reference function builds the expected text and the expected replaced set from the
        // same edits.
        const std::string expected = convtest::ReplaceAddrReference(text, edits, expectedReplaced);
        const Applied applied = Apply(edits, text);
        std::string described;
        for (const auto& [oldAddr, edit] : edits)
            described += "[" + oldAddr + " -> " + edit.NewAddr + "] ";
        // ASSERT stops at the first text that differs; the message lists every edit and the input
        // so the case can be repeated.
        ASSERT_EQ(applied.text, expected) << described << "in: " << text;
        // changed must be true exactly when the text differs from the input.
        EXPECT_EQ(applied.changed, expected != text) << described << "in: " << text;
        EXPECT_EQ(applied.replaced, expectedReplaced) << described << "in: " << text;
    }
}

} // namespace
