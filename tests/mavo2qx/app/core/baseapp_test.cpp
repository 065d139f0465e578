// The installed-editor finder over hand-made Wine prefixes and a fake /proc.
#include "app/core/baseapp.h"
#include "test_folder.h"

#include <algorithm>
#include <gtest/gtest.h>
#include <unistd.h>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

// Header text of a Wine registry file; every fake system.reg below starts with it, and Entry
// blocks are appended after it.
const char kUninstall[] = R"(WINE REGISTRY Version 2
;; All keys relative to \\Machine

)";

// One uninstall entry of a system.reg.
std::string Entry(std::string_view key, std::string_view name, std::string_view location) {
    // Builds one registry key block: the key line, then the DisplayName and InstallLocation
    // values, ending with a blank line so that consecutive entries stay apart. Keys and locations
    // arrive with their backslashes already doubled, as k64, k32 and the raw locations supply
    // them.
    std::string text = "[Software\\\\";
    text += key;
    text += "] 1700000000\n\"DisplayName\"=\"";
    text += name;
    text += "\"\n\"InstallLocation\"=\"";
    text += location;
    text += "\"\n\n";
    return text;
}

// Uninstall key prefixes of the 64-bit view and of the Wow6432Node view. Listing one product under
// both lets the test check that an installation seen twice is entered once.
constexpr std::string_view k64 = "Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\";
constexpr std::string_view k32 = "Wow6432Node\\\\Microsoft\\\\Windows\\\\CurrentVersion\\\\Uninstall\\\\";

class BaseAppTest : public TestFolder {
protected:
    // Expected program paths are compared in canonical form. fs::canonical throws when the path
    // does not exist, so a path to a missing file has to be built from a canonical folder.
    fs::path Canonical(const fs::path& relative) const { return fs::canonical(Root() / relative); }

    // A fake process: its exe link, command line and environment.
    void Process(int pid, const fs::path& exe, std::string_view cmdline, std::string_view environ = {}) {
        // Lays out Root()/proc/<pid> so that ScanRunningApps can be pointed at this tree instead
        // of the real /proc. Callers pass cmdline and environ with embedded NULs, built with the s
        // suffix so the NULs are kept.
        const fs::path dir = Root() / "proc" / std::to_string(pid);
        fs::create_directories(dir);
        fs::create_symlink(exe, dir / "exe");
        Put(dir / "cmdline", std::string(cmdline));
        Put(dir / "environ", std::string(environ));
    }
};

TEST_F(BaseAppTest, InstallationsFromTheUninstallKeys) {
    // Prefix 1: a Mavo editor with both markers, a QX editor without PanelDesk.exe listed in both views,
    // and entries that must be skipped.
    Put("p1/drive_c/Program Files/Mavo/Mimic.exe", "");
    Put("p1/drive_c/Program Files/Mavo/Mimic/Mimic.exe", "");
    Put("p1/drive_c/Program Files/Mavo/Desk.exe", "");
    Put("p1/drive_c/QX/simulation/qvt/PanelRt.exe", "");
    Put("p1/drive_c/QX/Desk.exe", "");
    Put("p1/drive_c/Other/Other.exe", "");
    // The QX product appears as "c:\\qx" in the 64-bit view and as "C:\\QX\\" in the 32-bit view,
    // and both name one folder. NoName has an empty DisplayName. Escape climbs out of p1's drive_c
    // into p2. Other's folder holds no editor marker. Per the expectations below, none of the last
    // three is listed.
    Put("p1/system.reg",
        kUninstall + Entry(std::string(k64) + "Mavo", "Mavo Designer 3", R"(C:\\Program Files\\Mavo\\)") +
            Entry(std::string(k64) + "QX", "QX Designer", R"(c:\\qx)") +
            Entry(std::string(k32) + "QX", "QX Designer (x86)", R"(C:\\QX\\)") +
            Entry(std::string(k64) + "Other", "Other", R"(C:\\Other)") +
            Entry(std::string(k64) + "NoName", "", R"(C:\\QX)") +
            Entry(std::string(k64) + "Escape", "Escape", R"(C:\\..\\..\\p2\\drive_c\\U)"));
    // Prefix 2: a Mavo editor for *.ump projects and a QX editor with PanelDesk.exe.
    Put("p2/drive_c/U/Mimic/Mimic.exe", "");
    Put("p2/drive_c/QX2/PanelRt.exe", "");
    Put("p2/drive_c/QX2/PanelDesk.exe", "");
    Put("p2/system.reg", kUninstall + Entry(std::string(k32) + "U", "Mavo Designer U", R"(C:\\U)") +
                             Entry(std::string(k64) + "QX2", "QX Designer 2", R"(C:\\QX2\\)"));

    CBaseApp finder;
    // p1 is scanned before p2, and the QX results keep that order: p1's editor first, p2's second.
    finder.ScanInstalledApps({Root() / "p1", Root() / "p2"});

    const auto& mavo = finder.InstalledApps(kEditorMavoHmp);
    ASSERT_EQ(mavo.size(), 1U); // both markers: the first in the table decides
    EXPECT_EQ(mavo[0].DisplayName, "Mavo Designer 3");
    // The folder holds both Mimic.exe and Mimic/Mimic.exe, and the program named is Desk.exe
    // beside them, not either marker.
    EXPECT_EQ(mavo[0].ProgramPath, Canonical("p1/drive_c/Program Files/Mavo/Desk.exe"));
    EXPECT_EQ(mavo[0].WinePrefix, Root() / "p1");

    const auto& mavoU = finder.InstalledApps(kEditorMavoUmp);
    ASSERT_EQ(mavoU.size(), 1U);
    EXPECT_EQ(mavoU[0].DisplayName, "Mavo Designer U");
    // The editor program is not there; the path is still the one the installation names.
    EXPECT_EQ(mavoU[0].ProgramPath, Canonical("p2/drive_c/U") / "Desk.exe");
    EXPECT_EQ(mavoU[0].WinePrefix, Root() / "p2");

    const auto& qx = finder.InstalledApps(kEditorQx);
    ASSERT_EQ(qx.size(), 2U); // listed in both views of p1, entered once
    EXPECT_EQ(qx[0].DisplayName, "QX Designer");
    // p1's QX folder has no PanelDesk.exe, so Desk.exe is named. p2's folder has one, and
    // PanelDesk.exe is named there instead.
    EXPECT_EQ(qx[0].ProgramPath, Canonical("p1/drive_c/QX/Desk.exe"));
    EXPECT_EQ(qx[1].ProgramPath, Canonical("p2/drive_c/QX2/PanelDesk.exe"));
    // A scan of installations finds no running processes.
    EXPECT_TRUE(finder.RunningApps(kEditorQx).empty());
}

TEST_F(BaseAppTest, RunningEditorsFromProc) {
    Put("native/Desk.exe", "");
    Put("native/Mimic.exe", "");
    Put("prefix/drive_c/Mavo/Desk.exe", "");
    Put("prefix/drive_c/Mavo/Mimic.exe", "");
    // A NUL-separated environment with WINEPREFIX between other variables, so the finder has to
    // pick it out of the list.
    const std::string wineEnv = "HOME=/nowhere\0WINEPREFIX="s + (Root() / "prefix").string() + "\0LANG=C\0"s;
    // Native process: its exe link points straight at the program.
    Process(100, Root() / "native/Desk.exe", (Root() / "native/Desk.exe").string() + "\0"s);
    // Wine process: the exe link is the preloader, and the program is the Windows path in the
    // first cmdline argument, taken inside the prefix from WINEPREFIX. The trailing "/x" argument
    // plays no part.
    Process(200, "/usr/lib/wine/wine64-preloader", "C:\\Mavo\\Desk.exe\0/x\0"s, wineEnv);
    // The same program written in upper case is still recognised (pid 201 is expected), so the
    // match on the Windows path ignores case.
    Process(201, "/usr/lib/wine/wine64-preloader", "C:\\MAVO\\DESK.EXE\0"s, wineEnv);
    // Mimic.exe does not match the program name "Desk.exe", and bash is no editor: neither is
    // expected in the result.
    Process(300, "/usr/lib/wine/wine64-preloader", "C:\\Mavo\\Mimic.exe\0"s, wineEnv);
    Process(301, "/usr/bin/bash", "bash\0"s);
    // Not processes: self links and other entries of /proc.
    fs::create_directory_symlink(Root() / "proc/100", Root() / "proc/self");
    Put("proc/uptime", "1.0 1.0\n");

    CBaseApp finder;
    // The Wine editor's folder is entered beforehand, so its running process must not add a second
    // installation.
    finder.AddInstalledApp(kEditorMavoHmp, Root() / "prefix/drive_c/Mavo", "Mavo Designer",
                           Root() / "prefix");
    finder.ScanRunningApps(kEditorMavoHmp, "Desk.exe", Root() / "proc");

    auto running = finder.RunningApps(kEditorMavoHmp);
    // Sorted by pid because the order in which directory entries are iterated is unspecified.
    std::sort(running.begin(), running.end(),
              [](const _RunningApp& a, const _RunningApp& b) { return a.ProcessId < b.ProcessId; });
    ASSERT_EQ(running.size(), 3U); // two processes of one program are two entries
    EXPECT_EQ(running[0].ProcessId, 100);
    EXPECT_EQ(running[0].ModulePath, Root() / "native/Desk.exe");
    EXPECT_TRUE(running[0].WinePrefix.empty());
    EXPECT_EQ(running[1].ProcessId, 200);
    EXPECT_EQ(running[1].ModulePath, Canonical("prefix/drive_c/Mavo/Desk.exe"));
    EXPECT_EQ(running[1].WinePrefix, Root() / "prefix");
    EXPECT_EQ(running[2].ProcessId, 201);
    // Matched stays false until FilterRunningApps has looked at an entry.
    EXPECT_FALSE(running[0].Matched);

    // The native editor's folder is new: one installation more, without a display name. The Wine
    // editor's installation was known already.
    const auto& installed = finder.InstalledApps(kEditorMavoHmp);
    ASSERT_EQ(installed.size(), 2U);
    EXPECT_EQ(installed[0].DisplayName, "Mavo Designer");
    EXPECT_EQ(installed[1].DisplayName, "");
    EXPECT_EQ(installed[1].ProgramPath, Canonical("native/Desk.exe"));
    EXPECT_TRUE(finder.RunningApps(kEditorQx).empty());
}

TEST_F(BaseAppTest, OtherUsersProcessesAreNotLookedAt) {
    // Only root can give a folder to another user, so the test is skipped otherwise.
    if (geteuid() != 0)
        GTEST_SKIP() << "giving a folder to another user needs root";
    Put("native/Desk.exe", "");
    Process(100, Root() / "native/Desk.exe", "Desk.exe");
    // Hands the fake process folder to uid and gid 4242. The scan is then expected to pass over it
    // entirely.
    ASSERT_EQ(chown((Root() / "proc/100").c_str(), 4242, 4242), 0);
    CBaseApp finder;
    finder.ScanRunningApps(kEditorMavoHmp, "Desk.exe", Root() / "proc");
    EXPECT_TRUE(finder.RunningApps(kEditorMavoHmp).empty());
}

TEST_F(BaseAppTest, BrandFilterOfRunningEditors) {
    Put("a/Desk.exe", "");
    // Each Mavo folder carries an HMIType.hmi whose codeoem attribute holds the text the brand
    // filter compares with.
    Put("a/HMIType.hmi", R"(<HMISet codeoem="TU40"/>)");
    Put("b/Desk.exe", "");
    Put("b/HMIType.hmi", R"(<HMISet codeoem="RZ"/>)");
    Put("q1/PanelDesk.exe", "");
    Put("q1/MAVO2QX.ini", "");
    Put("q2/PanelDesk.exe", "");
    // Empty cmdlines: native processes are identified from the exe link alone.
    Process(1, Root() / "a/Desk.exe", "");
    Process(2, Root() / "b/Desk.exe", "");
    Process(3, Root() / "q1/PanelDesk.exe", "");
    Process(4, Root() / "q2/PanelDesk.exe", "");

    CBaseApp finder;
    finder.ScanRunningApps(kEditorMavoHmp, "Desk.exe", Root() / "proc");
    finder.ScanRunningApps(kEditorQx, "PanelDesk.exe", Root() / "proc");

    // Only process 1, whose codeoem is "TU40", survives, and it is marked Matched.
    finder.FilterRunningApps("TU40", kEditorMavoHmp);
    ASSERT_EQ(finder.RunningApps(kEditorMavoHmp).size(), 1U);
    EXPECT_EQ(finder.RunningApps(kEditorMavoHmp)[0].ProcessId, 1);
    EXPECT_TRUE(finder.RunningApps(kEditorMavoHmp)[0].Matched);
    // Filtering again with "RZ" removes the TU40 entry left from the first call, so filters narrow
    // the list cumulatively rather than starting over.
    finder.FilterRunningApps("RZ", kEditorMavoHmp); // every text must match
    EXPECT_TRUE(finder.RunningApps(kEditorMavoHmp).empty());

    // For QX editors the text is not used: the folder holding MAVO2QX.ini (q1) is kept and q2 is
    // dropped.
    finder.FilterRunningApps("ignored", kEditorQx);
    ASSERT_EQ(finder.RunningApps(kEditorQx).size(), 1U);
    EXPECT_EQ(finder.RunningApps(kEditorQx)[0].ProcessId, 3);
}

} // namespace
