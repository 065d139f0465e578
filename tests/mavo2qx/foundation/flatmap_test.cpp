// The sorted-vector map and the text arena behind source part records.
#include "foundation/attrtext.h"
#include "foundation/flatmap.h"
#include "foundation/textwords.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <string>
#include <vector>

TEST(FlatMap, BehavesLikeAnOrderedMap) {
    FlatMap<std::string, int> map = {{"b", 2}, {"a", 1}, {"b", 3}};
    EXPECT_EQ(map.size(), 2u);
    EXPECT_EQ(map.at("b"), 2); // of equal keys in a list the first counts, as in std::map
    EXPECT_TRUE(map.emplace("c", 4).second);
    EXPECT_FALSE(map.emplace("c", 5).second);
    EXPECT_EQ(map.insert_or_assign("c", 6).first->second, 6);
    map["0"] = 9;
    std::string order;
    for (const auto& [key, value] : map) {
        order += key;
    }
    EXPECT_EQ(order, "0abc");
    EXPECT_EQ(map.count(std::string_view("a")), 1u);
    EXPECT_EQ(map.find("z"), map.end());
    EXPECT_THROW(map.at("z"), std::out_of_range);
    EXPECT_EQ(map.erase("a"), 1u);
    EXPECT_EQ(map.erase("a"), 0u);
    EXPECT_FALSE(map.contains("a"));
}

TEST(FlatMap, UnsortedEntriesKeepTheFirstOrTheLastOfEqualKeys) {
    // Long enough for the library sort, with equal keys far apart.
    FlatMap<std::string, int>::container_type items;
    for (int i = 0; i < 100; ++i) {
        items.emplace_back(std::to_string(99 - i % 50), i);
    }
    FlatMap<std::string, int> last;
    last.AssignUnsorted(items, true);
    FlatMap<std::string, int> first;
    first.AssignUnsorted(items, false);
    ASSERT_EQ(last.size(), 50u);
    EXPECT_EQ(last.at("99"), 50);
    EXPECT_EQ(first.at("99"), 0);
    EXPECT_EQ(last.begin()->first, "50");
    EXPECT_TRUE(std::is_sorted(last.begin(), last.end(),
                               [](const auto& a, const auto& b) { return a.first < b.first; }));
}

TEST(FlatMap, HintedFindTriesTheHintFirstAndLeavesItAtThePlaceOfTheKey) {
    const FlatMap<AttrText, int> map = {{"Area", 1}, {"Desc", 2}, {"Use", 3}};
    struct Case {
        std::size_t hint;
        const char* key;
        int value;
        std::size_t hintAfter;
    };
    // The right hint, a wrong one, one past the end.
    for (const Case& c : {Case{1, "Desc", 2, 1}, Case{0, "Use", 3, 2}, Case{9, "Area", 1, 0}}) {
        std::size_t hint = c.hint;
        const auto found = map.find(AttrText(c.key), hint);
        ASSERT_NE(found, map.end()) << c.key;
        EXPECT_EQ(found->second, c.value) << c.key;
        EXPECT_EQ(hint, c.hintAfter) << c.key;
    }
    // A missing key leaves the hint where the key would go; the place told from one map is only a first
    // try in another, which may hold the key, or lack it at another place.
    struct Missing {
        std::size_t hint;
        const char* key;
        std::size_t hintAfter;
    };
    for (const Missing& m : {Missing{2, "Bold", 1}, Missing{1, "Bold", 1}, Missing{0, "Zoom", 3},
                             Missing{3, "Zoom", 3}, Missing{3, "Ant", 0}, Missing{0, "Ant", 0},
                             Missing{1, "Zoom", 3}, Missing{2, "Cat", 1}, Missing{7, "Cat", 1}}) {
        std::size_t hint = m.hint;
        EXPECT_EQ(map.find(AttrText(m.key), hint), map.end()) << m.key << " from " << m.hint;
        EXPECT_EQ(hint, m.hintAfter) << m.key << " from " << m.hint;
    }
    const FlatMap<AttrText, int> other = {{"Area", 1}, {"Bold", 4}, {"Desc", 2}, {"Use", 3}, {"Zoom", 5}};
    for (const auto& [key, value] : {std::pair{"Bold", 4}, std::pair{"Zoom", 5}, std::pair{"Use", 3}}) {
        std::size_t hint = 0;
        ASSERT_EQ(map.find(AttrText(key), hint) == map.end(), key != std::string_view("Use"));
        const auto found = other.find(AttrText(key), hint);
        ASSERT_NE(found, other.end()) << key;
        EXPECT_EQ(found->second, value) << key;
    }
    const FlatMap<AttrText, int> empty;
    std::size_t hint = 0;
    EXPECT_EQ(empty.find(AttrText("Area"), hint), empty.end());
    EXPECT_EQ(hint, 0u);
}

TEST(TextWords, EqualComparesEveryByteOfTextsOfAnyLength) {
    // Every length from none to beyond two words, with one byte changed at each place in turn: the first
    // byte, the last, and those in the middle where the two words of a short text overlap.
    for (std::size_t n = 0; n <= 20; ++n) {
        const std::string text = std::string("ChannelDataFormats!!").substr(0, n);
        const std::string copy = text; // another buffer
        EXPECT_TRUE(textwords::Equal(text, copy)) << n;
        for (std::size_t at = 0; at < n; ++at) {
            std::string changed = copy;
            changed[at] = '_';
            EXPECT_FALSE(textwords::Equal(text, changed)) << n << " at " << at;
        }
        if (n > 0) {
            EXPECT_FALSE(textwords::Equal(text, text.substr(0, n - 1))) << n;
        }
    }
    EXPECT_FALSE(textwords::Equal("Label", "Label001"));
    EXPECT_TRUE(textwords::Equal("", std::string_view()));
}

TEST(TextArena, TextsStayWhereTheyWereCopied) {
    CTextArena arena;
    std::vector<AttrText> texts;
    std::vector<std::string> expected;
    for (int i = 0; i < 20000; ++i) { // several blocks
        expected.push_back("value " + std::to_string(i));
        texts.push_back(arena.Add(expected.back()));
    }
    const std::string big(600000, 'x'); // a block of its own
    const AttrText bigText = arena.Add(big);
    texts.push_back(arena.Add("after the big one"));
    for (std::size_t i = 0; i < expected.size(); ++i) {
        ASSERT_EQ(texts[i], expected[i]);
    }
    EXPECT_EQ(bigText.size(), big.size());
    EXPECT_EQ(texts.back().str(), "after the big one");
    EXPECT_EQ(arena.Add("").size(), 0u);
    EXPECT_TRUE(AttrText("a") < AttrText("b"));
    EXPECT_TRUE(AttrText("Area") == std::string_view("Area"));
    EXPECT_TRUE(AttrText().empty());
}
