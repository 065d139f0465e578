#include "foundation/pathjoin.h"
#include "test_folder.h"

#include <gtest/gtest.h>
#include <string>

using namespace std::string_literals;

namespace {

TEST(JoinCheckedTest, JoinsRelativeNamesAndRefusesEscapes) {
    struct Case {
        std::string name;
        const char* joined; // nullptr: refused
    };
    const Case cases[] = {
        {"screens\\1.hsc", "/p/screens/1.hsc"},
        {"G_Picture/G_Picture.xml", "/p/G_Picture/G_Picture.xml"},
        {".\\Recipe\\\\Rep0000.rcp", "/p/Recipe/Rep0000.rcp"},
        {"a..b/c", "/p/a..b/c"},
        {"..\\secret", nullptr},
        {"screens/../../etc/passwd", nullptr},
        {"..", nullptr},
        {"/etc/passwd", nullptr},
        {"\\\\server\\share\\x", nullptr},
        {"C:\\Windows\\x.ini", nullptr},
        {"c:x.ini", nullptr},
        {"file.txt:stream", nullptr},
        {"", nullptr},
        {".", nullptr},
        {"a\0b"s, nullptr},
    };
    for (const Case& c : cases) {
        const auto joined = JoinChecked("/p", c.name);
        if (c.joined == nullptr) {
            EXPECT_FALSE(joined) << c.name;
        } else {
            ASSERT_TRUE(joined) << c.name;
            EXPECT_EQ(joined->string(), c.joined);
        }
    }
    EXPECT_EQ(NormalizeSeparators("a\\b/c\\"), "a/b/c/");
}

class ResolveNoCaseTest : public TestFolder {};

TEST_F(ResolveNoCaseTest, FindsFilesWhateverTheCaseOfTheirName) {
    Put("Screens/Main.HSC", "m");
    Put("G_Picture/G_Picture.xml", "g");
    EXPECT_EQ(ResolveNoCase(Root(), "screens\\main.hsc"), Root() / "Screens/Main.HSC");
    EXPECT_EQ(ResolveNoCase(Root(), "G_Picture/G_Picture.xml"), Root() / "G_Picture/G_Picture.xml");
    EXPECT_FALSE(ResolveNoCase(Root(), "screens/other.hsc"));
    EXPECT_FALSE(ResolveNoCase(Root(), "../" + Root().filename().string() + "/Screens/Main.HSC"));
}

TEST_F(ResolveNoCaseTest, PrefersTheExactNameThenTheFirstInOrder) {
    Put("a/X.txt", "upper");
    Put("a/x.txt", "lower");
    Put("b/Y.txt", "upper");
    Put("b/y.TXT", "mixed");
    EXPECT_EQ(ResolveNoCase(Root(), "a/x.txt"), Root() / "a/x.txt");
    EXPECT_EQ(ResolveNoCase(Root(), "b/y.txt"), Root() / "b/Y.txt");
}

// A folder made on Chinese Windows and unpacked here keeps its names in CP936 bytes, while the project file
// names them in text (UTF-8 once read). The bytes below are the CP936 forms, written by hand.
TEST_F(ResolveNoCaseTest, FindsNamesStoredInCp936Bytes) {
    Put("screens/\xC9\xFA\xB2\xFA\xBC\xE0\xBF\xD8.hsc", "screen"); // 生产监控.hsc
    Put("\xBB\xAD\xC3\xE6/Main.HSC", "in a folder");               // 画面/Main.HSC
    Put("pics/\x81\x41.bmp", "one character");                     // 丄.bmp
    Put("pics/both/x.txt", "x");
    EXPECT_EQ(ResolveNoCase(Root(), "screens/生产监控.hsc"),
              Root() / "screens/\xC9\xFA\xB2\xFA\xBC\xE0\xBF\xD8.hsc");
    EXPECT_EQ(ResolveNoCase(Root(), "SCREENS\\生产监控.HSC"),
              Root() / "screens/\xC9\xFA\xB2\xFA\xBC\xE0\xBF\xD8.hsc");
    EXPECT_EQ(ResolveNoCase(Root(), "画面/main.hsc"), Root() / "\xBB\xAD\xC3\xE6/Main.HSC");
    EXPECT_EQ(ResolveNoCase(Root(), "pics/丄.BMP"), Root() / "pics/\x81\x41.bmp");
    // 乤 is 81 61 in CP936: its second byte is the lower-case form of 丄's, but it is another character.
    EXPECT_FALSE(ResolveNoCase(Root(), "pics/乤.bmp"));
    EXPECT_FALSE(ResolveNoCase(Root(), "screens/生产.hsc"));
    // The same name in UTF-8 on the disk is found as it is.
    Put("screens/生产监控.hsc", "utf-8");
    EXPECT_EQ(ResolveNoCase(Root(), "screens/生产监控.hsc"), Root() / "screens/生产监控.hsc");
}

} // namespace
