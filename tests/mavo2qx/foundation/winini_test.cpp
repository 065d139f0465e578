/*
 * Checks CWinIni against files written into a test folder. SetFilePath accepts only an existing
 * file, returning 0, and otherwise returns -1. GetInt and GetString look up a section and key
 * regardless of case, use the first matching key, and return the caller's default when nothing
 * matches. Files in UTF-8, CP936 or UTF-16 in either byte order, with or without a byte-order
 * mark, are all read, and values come back as UTF-8.
 */
#include "foundation/winini.h"
#include "test_folder.h"

#include <gtest/gtest.h>

using namespace std::string_literals;

namespace {

class WinIniTest : public TestFolder {};

// After a refused path the object has no file, so each lookup returns the default, here 7.
TEST_F(WinIniTest, SetFilePathNeedsAnExistingFile) {
    CWinIni ini;
    EXPECT_EQ(ini.SetFilePath(Root() / "none.ini"), -1);
    EXPECT_TRUE(ini.GetFilePath().empty());
    EXPECT_EQ(ini.GetInt("MAVO2QX", "LANGUAGEID", 7), 7);
    EXPECT_EQ(ini.SetFilePath(Put("a.ini", "")), 0);
    EXPECT_EQ(ini.SetFilePath(Root()), -1); // a folder is no INI file
}

// The value is read as a leading integer: "12abc" gives 12, "abc" gives 0 rather than the default,
// and an overflowing value saturates at 2147483647. An empty value, a commented key or a key
// outside any section gives the default. A byte-order mark, CRLF line ends, surrounding spaces and
// double quotes are all skipped.
TEST_F(WinIniTest, GetIntReadsTheValueOfTheFirstMatchingKey) {
    struct Case {
        std::string text;
        int expected; // with default 9
    };
    const Case cases[] = {
        {"[MAVO2QX]\nLANGUAGEID=1\n", 1},
        {"\xEF\xBB\xBF[mavo2qx]\r\n  languageid = 1 \r\n", 1},
        {"[OTHER]\nLANGUAGEID=1\n[MAVO2QX]\nLANGUAGEID=-3\n", -3},
        {"[MAVO2QX]\nLANGUAGEID=2\nLANGUAGEID=1\n", 2},
        {"[MAVO2QX]\n;LANGUAGEID=1\n", 9},
        {"[MAVO2QX]\nLANGUAGEID=\n", 9},
        {"[MAVO2QX]\nLANGUAGEID=12abc\n", 12},
        {"[MAVO2QX]\nLANGUAGEID=abc\n", 0},
        {"[MAVO2QX]\nLANGUAGEID=\"1\"\n", 1},
        {"[MAVO2QX]\nLANGUAGEID=99999999999999999999\n", 2147483647},
        {"LANGUAGEID=1\n", 9},
        {"\x00\xFF\xFE garbage [MAVO2QX\n==\n[]\n=1\n\x80\x81"s, 9},
    };
    for (const Case& c : cases) {
        CWinIni ini;
        ASSERT_EQ(ini.SetFilePath(Put("SoftLang.INI", c.text)), 0);
        EXPECT_EQ(ini.GetInt("MAVO2QX", "LANGUAGEID", 9), c.expected) << c.text;
    }
}

// ASCII text as UTF-16LE or UTF-16BE bytes.
std::string Utf16(const std::string& ascii, bool bigEndian = false) {
    // Each ASCII byte becomes a two-byte unit, with the zero byte after it for little-endian and
    // before it for big-endian, so "A" becomes 'A', '\0' or '\0', 'A'.
    std::string out;
    for (const char c : ascii)
        out += bigEndian ? std::string{'\0', c} : std::string{c, '\0'};
    return out;
}

// As Windows editors save a settings file: UTF-16 with or without its byte-order mark, or the ANSI code page.
// The values come back as UTF-8.
TEST_F(WinIniTest, ReadsTheEncodingsWindowsEditorsSave) {
    struct Case {
        const char* what;
        std::string bytes;
    };
    // The file without a byte-order mark still has to be recognised as UTF-16LE from its bytes
    // alone, while the big-endian case writes 中文 with each unit's bytes swapped.
    const std::string chinese16 = "\x2D\x4E\x87\x65"s; // 中文 in UTF-16LE
    const Case cases[] = {
        {"UTF-16LE with byte-order mark",
         "\xFF\xFE"s + Utf16("[MAVO2QX]\r\nLANGUAGEID=1\r\nNAME=") + chinese16 + Utf16("\r\n")},
        {"UTF-16LE without byte-order mark", Utf16("[MAVO2QX]\r\nLANGUAGEID=1\r\nNAME=") + chinese16},
        {"UTF-16BE with byte-order mark",
         "\xFE\xFF"s + Utf16("[MAVO2QX]\r\nLANGUAGEID=1\r\nNAME=", true) + "\x4E\x2D\x65\x87"s},
        {"CP936", "[MAVO2QX]\r\nLANGUAGEID=1\r\nNAME=\xD6\xD0\xCE\xC4\r\n"},
        {"UTF-8", "[MAVO2QX]\nLANGUAGEID=1\nNAME=\xE4\xB8\xAD\xE6\x96\x87\n"},
    };
    for (const Case& c : cases) {
        CWinIni ini;
        ASSERT_EQ(ini.SetFilePath(Put("SoftLang.INI", c.bytes)), 0);
        EXPECT_EQ(ini.GetInt("MAVO2QX", "LANGUAGEID", 9), 1) << c.what;
        EXPECT_EQ(ini.GetString("MAVO2QX", "NAME", "-"), "中文") << c.what;
    }
}

// The lookup uses lower-case names against "[S]" and "Name", so it must ignore case. The single
// quotes and the trailing space around the value are removed.
TEST_F(WinIniTest, GetString) {
    CWinIni ini;
    ASSERT_EQ(ini.SetFilePath(Put("x.ini", "[S]\nName = 'quoted text' \n")), 0);
    EXPECT_EQ(ini.GetString("s", "name", "-"), "quoted text");
    EXPECT_EQ(ini.GetString("s", "other", "-"), "-");
}

} // namespace
