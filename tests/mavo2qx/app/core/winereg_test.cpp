// The Wine registry reader and the path mapping, over hand-written system.reg files and prefixes.
#include "app/core/winereg.h"
#include "test_folder.h"

#include <gtest/gtest.h>

namespace fs = std::filesystem;

namespace {

// Each body is a value as written between the quotes in system.reg, and each text is the UTF-8
// expected back. \101 is an octal escape giving A.
TEST(WineRegStringTest, EscapesAreResolved) {
    const struct {
        const char* body;
        const char* text;
    } cases[] = {
        {R"(C:\\Program Files\\Mavo\\)", R"(C:\Program Files\Mavo\)"},
        {R"(say \"hi\")", R"(say "hi")"},
        {R"(\x4e2d\x6587 Editor)", "中文 Editor"},
        {R"(\x41BC)", "\xe4\x86\xbc"},           // four digits at most: U+41BC
        {R"(\x41\x42!)", "AB!"},                 // shorter forms end at a non-digit
        {R"(\xd83d\xde00)", "\xf0\x9f\x98\x80"}, // a surrogate pair is one character
        {R"(\xd83d!)", "\xef\xbf\xbd!"},         // a lone surrogate is replaced
        {R"(a\tb\nc\101)", "a\tb\nc"
                           "A"},
        {"中文", "中文"}, // UTF-8 written as it is stays
    };
    for (const auto& c : cases)
        EXPECT_EQ(UnescapeWineRegString(c.body), c.text) << c.body;
}

// Supplies Put, Root and Read over a folder for each test.
class WineRegTest : public TestFolder {};

// Only direct subkeys of the key are expected, matched without regard to case (UNINSTALL\QX
// counts). The key itself, the deeper key and the look-alike path under Other are left out.
TEST_F(WineRegTest, SubkeysWithTheirStringValues) {
    const fs::path reg = Put("system.reg", R"(WINE REGISTRY Version 2
;; All keys relative to \\Machine

#arch=win64

[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall] 1700000000
#time=1da0000000000
"NotAnEntry"="x"

[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{A1}] 1700000001
#time=1da0000000001
@="default"
"DisplayName"="Mavo \"Designer\""
"InstallLocation"=str(2):"C:\\Mavo\\"
"EstimatedSize"=dword:00001000
"Blob"=hex:01,02,03,\
  04,05
"Multi"=str(7):"a\0b\0"

[Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{A1}\\Deeper] 1700000002
"DisplayName"="not a subkey of Uninstall"

[SOFTWARE\\MICROSOFT\\Windows\\CurrentVersion\\UNINSTALL\\QX] 1700000003
"DisplayName"="QX Designer"

[Software\\Other\\Uninstall\\X] 1700000004
"DisplayName"="elsewhere"
)");
    const std::vector<WineRegKey> keys =
        ReadWineRegSubkeys(reg, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall");
    // The keys come back in file order, and value names are looked up without regard to case.
    ASSERT_EQ(keys.size(), 2U);
    EXPECT_EQ(keys[0].Path, "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall\\{A1}");
    EXPECT_EQ(keys[0].Value("displayname"), "Mavo \"Designer\"");
    EXPECT_EQ(keys[0].Value("InstallLocation"), "C:\\Mavo\\");
    EXPECT_EQ(keys[0].Value("@"), "default");
    EXPECT_EQ(keys[0].Strings.size(), 3U); // numbers, binary data and multi-strings are not strings here
    EXPECT_EQ(keys[1].Value("DisplayName"), "QX Designer");
    // A missing file yields an empty list rather than an error.
    EXPECT_TRUE(ReadWineRegSubkeys(Root() / "missing.reg", "Software").empty());
}

// The D: drive is a dosdevices symlink that points outside the prefix. Root is made canonical
// because the D: result is expected at the symlink's target.
TEST_F(WineRegTest, WindowsPathsMapIntoThePrefix) {
    Put("prefix/drive_c/Program Files/Mavo/Desk.exe", "");
    Put("elsewhere/d-drive/Data/P.hmp", "");
    fs::create_directories(Root() / "prefix/dosdevices");
    fs::create_directory_symlink(Root() / "elsewhere/d-drive", Root() / "prefix/dosdevices/d:");
    const fs::path prefix = Root() / "prefix";
    const fs::path root = fs::canonical(Root());

    // C: without a dosdevices entry falls back to drive_c; case does not matter on a Windows path.
    EXPECT_EQ(WindowsToUnixPath(prefix, R"(c:\program files\MAVO\desk.EXE)"),
              root / "prefix/drive_c/Program Files/Mavo/Desk.exe");
    // A trailing backslash leaves no trailing separator on the result.
    EXPECT_EQ(WindowsToUnixPath(prefix, R"(C:\Program Files\Mavo\)"),
              root / "prefix/drive_c/Program Files/Mavo");
    EXPECT_EQ(WindowsToUnixPath(prefix, R"(D:\Data\P.hmp)"), root / "elsewhere/d-drive/Data/P.hmp");
    // Refused, in order: climbing above the drive, a drive with no mapping, a file that does not
    // exist, no drive letter, a drive-relative path, and an empty string.
    for (const char* refused : {R"(C:\Program Files\..\..\..\etc)", R"(E:\Data\P.hmp)", R"(C:\missing.exe)",
                                R"(\Program Files)", R"(C:Program Files)", ""})
        EXPECT_FALSE(WindowsToUnixPath(prefix, refused)) << refused;
}

// A Unix path is expected as drive Z: with backslashes, a trailing slash dropped and ".."
// resolved; "/" alone gives Z:\.
TEST(WineRegPathTest, LocalPathsAsDriveZ) {
    EXPECT_EQ(UnixToWindowsPath("/home/u/a b/源.hmp"), R"(Z:\home\u\a b\源.hmp)");
    EXPECT_EQ(UnixToWindowsPath("/out/P_QX_1/"), R"(Z:\out\P_QX_1)");
    EXPECT_EQ(UnixToWindowsPath("/out/x/../P_QX_1/HMIProject.qx"), R"(Z:\out\P_QX_1\HMIProject.qx)");
    EXPECT_EQ(UnixToWindowsPath("/"), R"(Z:\)");
}

} // namespace
