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

TEST(NameBelowTest, NamesAFileByItsPlaceInTheFolderWhenItLiesThere) {
    const struct {
        const char* file;
        const char* named;
    } cases[] = {
        {"/out/.P_QX_converting-1a2b3c/screens/3.hsc", "screens/3.hsc"},
        {"/out/.P_QX_converting-1a2b3c/HMIProject.qx", "HMIProject.qx"},
        {"/out/.P_QX_converting-1a2b3c/./Recipe/Rep0000.rcp", "Recipe/Rep0000.rcp"},
        {"/out/.P_QX_converting-1a2b3c", "/out/.P_QX_converting-1a2b3c"},
        {"/out/.P_QX_converting-1a2b3c/../P/HMIProject.qx",
         "/out/.P_QX_converting-1a2b3c/../P/HMIProject.qx"},
        {"/out/P/HMIProject.qx", "/out/P/HMIProject.qx"},
        {"/out/.P_QX_converting-1a2b3c-old/x.xml", "/out/.P_QX_converting-1a2b3c-old/x.xml"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(NameBelow(c.file, "/out/.P_QX_converting-1a2b3c"), c.named) << c.file;
    EXPECT_EQ(NameBelow("/out/P/a.xml", ""), "/out/P/a.xml");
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

// The history and the reports name paths in text: a folder named in CP936 bytes on the disk is named
// decoded there, and found again for what the text means. Case counts: these are paths this system made.
TEST_F(ResolveNoCaseTest, DiskPathOfAPathNamedInText) {
    Put("\xB9\xE0\xD7\xB0/Line1.hmp", "p");               // 灌装/Line1.hmp
    Put("out/灌装_QX_1/HMIProject.qx", "q");              // made in UTF-8
    Put("out/\xD6\xD0/\xCE\xC4_QX_1/HMIProject.qx", "r"); // 中/文_QX_1
    struct Case {
        std::string text;
        std::filesystem::path disk;
    } const cases[] = {
        {(Root() / "灌装/Line1.hmp").string(), Root() / "\xB9\xE0\xD7\xB0/Line1.hmp"},
        {(Root() / "out/灌装_QX_1/HMIProject.qx").string(), Root() / "out/灌装_QX_1/HMIProject.qx"},
        {(Root() / "out/中/文_QX_1").string(), Root() / "out/\xD6\xD0/\xCE\xC4_QX_1"},
        // Nothing matches: the text as it is.
        {(Root() / "灌装/line1.hmp").string(), Root() / "灌装/line1.hmp"},
        {(Root() / "gone/灌装").string(), Root() / "gone/灌装"},
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DiskPathOf(c.text), c.disk) << c.text;
}

} // namespace
