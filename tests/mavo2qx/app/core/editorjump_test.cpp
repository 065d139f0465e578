// The jump to a part in a running editor: which helper runs are made, and the helper itself under wine
// against a window that stands in for an editor.
#include "app/core/editorjump.h"
#include "app/core/winereg.h"
#include "test_folder.h"

#include <chrono>
#include <cstdlib>
#include <gtest/gtest.h>
#include <thread>

namespace fs = std::filesystem;
using namespace std::string_literals;

namespace {

class EditorJumpTest : public TestFolder {
protected:
    // A fake process of a Windows program in the prefix `prefix`.
    void WineProcess(int pid, std::string_view windowsPath, const fs::path& prefix) {
        const fs::path dir = Root() / "proc" / std::to_string(pid);
        fs::create_directories(dir);
        fs::create_symlink("/usr/lib/wine/wine64-preloader", dir / "exe");
        Put(dir / "cmdline", std::string(windowsPath) + "\0"s);
        Put(dir / "environ", "WINEPREFIX=" + prefix.string() + "\0"s);
    }
};

TEST_F(EditorJumpTest, OneHelperRunPerPrefixOfTheRunningEditors) {
    Put("pfx/drive_c/QX/PanelDesk.exe", "");
    Put("pfx/drive_c/QX/MAVO2QX.ini", "");
    Put("pfx/drive_c/Mavo/Desk.exe", "");
    Put("native/Desk.exe", "");
    WineProcess(10, R"(C:\QX\PanelDesk.exe)", Root() / "pfx");
    WineProcess(11, R"(C:\Mavo\Desk.exe)", Root() / "pfx");
    fs::create_directories(Root() / "proc/12");
    fs::create_symlink(Root() / "native/Desk.exe", Root() / "proc/12/exe");

    const EditorJump jump{5, "Bit_1", "x", "/a/A.hmp", "/a", "/b"};
    CBaseApp finder;
    ScanEditorsForJump(finder, 0, JumpSourceKind(jump.SrcPrjFile), {"Mavo Designer"}, {"QX Designer"},
                       Root() / "proc");
    const std::vector<SpawnRequest> requests =
        JumpRequests(finder, kEditorMavoHmp, jump, "/h/mavo2qx-jump.exe");
    ASSERT_EQ(requests.size(), 1U); // the native editor is out of reach
    EXPECT_EQ(requests[0].Program, "wine");
    EXPECT_EQ(requests[0].Args, (std::vector<std::string>{"/h/mavo2qx-jump.exe", "5", R"(Bit_1=Z:\a@Z:\b$x)",
                                                          R"(Z:\b\HMIProject.qx)", "PanelDesk.exe",
                                                          R"(Z:\a\A.hmp)", "Desk.exe"}));
    EXPECT_EQ(requests[0].Env,
              (std::vector<std::pair<std::string, std::string>>{{"WINEPREFIX", (Root() / "pfx").string()}}));

    // No project, or no editor running: nothing to send.
    EXPECT_TRUE(JumpRequests(finder, kEditorMavoHmp, {5, "Bit_1", "x", "", "", "/b"}, "/h/j.exe").empty());
    EXPECT_TRUE(JumpRequests(CBaseApp(), kEditorMavoHmp, jump, "/h/j.exe").empty());
    EXPECT_EQ(JumpSourceKind("/a/A.ump"), kEditorMavoUmp);
}

// Waits for a file, for at most `seconds`.
bool WaitForFile(const fs::path& file, int seconds) {
    for (int i = 0; i < seconds * 10; ++i) {
        if (fs::exists(file))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
}

TEST_F(EditorJumpTest, HelperReachesTheEditorWindowUnderWine) {
    const fs::path bin = MAVO_MINGW_BIN;
    const fs::path helper = bin / "mavo2qx-jump.exe", target = bin / "jump-target.exe";
    if (!fs::exists(helper) || !fs::exists(target) ||
        std::system("command -v wine xvfb-run >/dev/null 2>&1") != 0)
        GTEST_SKIP() << "needs the Windows build (make build-mingw), wine and xvfb-run";
    const fs::path prefix = JUMP_PREFIX;
    fs::create_directories(prefix);
    const std::vector<std::pair<std::string, std::string>> env{
        {"WINEPREFIX", prefix.string()}, {"WINEDEBUG", "-all"}, {"WINEDLLOVERRIDES", "mscoree,mshtml="}};

    // The stand-in editor: a window titled like an editor showing the new project.
    const EditorJump jump{5, "Bit_1", "x 中", Root() / "a/A.hmp", Root() / "a", Root() / "b"};
    const fs::path out = Root() / "received";
    ASSERT_FALSE(SpawnDetached(
        {"xvfb-run",
         {"-a", "wine", target.string(), UnixToWindowsPath(jump.NewPrjDir / "HMIProject.qx") + " - QX",
          UnixToWindowsPath(out)},
         {},
         env}));
    ASSERT_TRUE(WaitForFile(out.string() + ".ready", 180)) << "the window did not come up";

    // The running editor is found in /proc as Wine shows it, and the helper sends it the jump.
    CBaseApp finder;
    finder.ScanRunningApps(kEditorQx, "jump-target.exe");
    ASSERT_EQ(finder.RunningApps(kEditorQx).size(), 1U);
    EXPECT_EQ(finder.RunningApps(kEditorQx)[0].WinePrefix, prefix);
    std::vector<SpawnRequest> requests = JumpRequests(finder, kEditorMavoHmp, jump, helper);
    ASSERT_EQ(requests.size(), 1U);
    requests[0].Env.insert(requests[0].Env.end(), env.begin() + 1, env.end());
    ASSERT_FALSE(SpawnDetached(requests[0]));
    ASSERT_TRUE(WaitForFile(out, 120)) << "no message reached the window";
    // dwData, then the text in code page 936 with its NUL (中 is D6 D0 there).
    EXPECT_EQ(Read(out), "5\nBit_1=" + UnixToWindowsPath(jump.SrcDir) + "@" +
                             UnixToWindowsPath(jump.NewPrjDir) + "$x \xD6\xD0" + std::string(1, '\0'));
}

} // namespace
