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

} // namespace
