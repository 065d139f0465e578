/*
 * Finds which running editors a jump can reach and builds the wine commands that start the jump
 * helper in each Wine prefix that holds one. ScanEditorsForJump fills the finder's running-app
 * lists, which JumpRequests then reads, so the scan must come first. FindJumpHelper supplies the
 * helper path that JumpRequests needs.
 */
#include "app/core/editorjump.h"

#include "app/core/winereg.h"

#include <algorithm>
#include <cstdlib>
#include <system_error>

namespace fs = std::filesystem;

int JumpSourceKind(const fs::path& srcPrjFile) {
    // Any ".hmp" anywhere in the path, folder names included, picks the hmp editor kind; every
    // other path counts as ump.
    return srcPrjFile.string().find(".hmp") != std::string::npos ? kEditorMavoHmp : kEditorMavoUmp;
}

void ScanEditorsForJump(CBaseApp& finder, int brandEdition, int sourceKind,
                        const std::set<std::string>& mavoNames, const std::set<std::string>& qxNames,
                        const fs::path& procRoot) {
    // PanelDesk.exe is scanned only in edition 0, while filtering by the Mavo names happens only
    // in the other editions.
    if (brandEdition == 0)
        finder.ScanRunningApps(kEditorQx, "PanelDesk.exe", procRoot);
    finder.ScanRunningApps(kEditorQx, "Desk.exe", procRoot);
    finder.ScanRunningApps(sourceKind, "Desk.exe", procRoot);
    if (brandEdition != 0)
        for (const std::string& code : mavoNames)
            finder.FilterRunningApps(code, sourceKind);
    for (const std::string& name : qxNames)
        finder.FilterRunningApps(name, kEditorQx);
}

std::vector<SpawnRequest> JumpRequests(const CBaseApp& finder, int sourceKind, const EditorJump& jump,
                                       const fs::path& helper) {
    std::vector<SpawnRequest> requests;
    // Without a helper or either project path there is nothing to launch, so the list stays empty.
    if (helper.empty() || jump.SrcPrjFile.empty() || jump.NewPrjDir.empty())
        return requests;
    // The helper gets one argument holding "<part>=<source folder>@<new project
    // folder>$<caption>", with both folders in Windows form.
    const std::string text = jump.PartName + "=" + UnixToWindowsPath(jump.SrcDir) + "@" +
                             UnixToWindowsPath(jump.NewPrjDir) + "$" + jump.Caption;

    // The editor programs that may own the windows, by prefix; "|" separates names for the helper.
    struct Session {
        fs::path Prefix;
        std::string QxPrograms, MavoPrograms;
    };
    std::vector<Session> sessions;
    // Groups the editors by Wine prefix. A program name goes into a list only once: wrapping both
    // list and name in "|" keeps "Desk.exe" from matching inside "PanelDesk.exe|Desk.exe".
    auto add = [&](const _RunningApp& app, std::string Session::*programs) {
        if (app.WinePrefix.empty())
            return; // a native editor is beyond the helper's reach
        auto it = std::find_if(sessions.begin(), sessions.end(),
                               [&](const Session& s) { return s.Prefix == app.WinePrefix; });
        if (it == sessions.end())
            it = sessions.insert(sessions.end(), Session{app.WinePrefix, {}, {}});
        const std::string name = app.ModulePath.filename().string();
        std::string& list = *it.*programs;
        if (("|" + list + "|").find("|" + name + "|") == std::string::npos)
            list += (list.empty() ? "" : "|") + name;
    };
    for (const _RunningApp& app : finder.RunningApps(kEditorQx))
        add(app, &Session::QxPrograms);
    for (const _RunningApp& app : finder.RunningApps(sourceKind))
        add(app, &Session::MavoPrograms);

    // One request per prefix: helper, screen id and text, then for each non-empty list the file to
    // open followed by its programs.
    for (const Session& session : sessions) {
        SpawnRequest request{"wine",
                             {helper.string(), std::to_string(jump.ScreenId), text},
                             {},
                             {{"WINEPREFIX", session.Prefix.string()}}};
        if (!session.QxPrograms.empty()) {
            request.Args.push_back(UnixToWindowsPath(jump.NewPrjDir / "HMIProject.qx"));
            request.Args.push_back(session.QxPrograms);
        }
        if (!session.MavoPrograms.empty()) {
            request.Args.push_back(UnixToWindowsPath(jump.SrcPrjFile));
            request.Args.push_back(session.MavoPrograms);
        }
        requests.push_back(std::move(request));
    }
    return requests;
}

fs::path FindJumpHelper() {
    std::error_code ec;
    // A set variable decides alone: when it names no regular file, the result is empty and the
    // other places are not tried.
    if (const char* helper = std::getenv("MAVO2QX_JUMP_HELPER"); helper && *helper)
        return fs::is_regular_file(helper, ec) ? fs::path(helper) : fs::path();
    // Next comes a helper beside the running executable, found through /proc/self/exe.
    const fs::path self = fs::read_symlink("/proc/self/exe", ec);
    if (!ec && fs::is_regular_file(self.parent_path() / "mavo2qx-jump.exe", ec))
        return self.parent_path() / "mavo2qx-jump.exe";
#ifdef MAVO_MINGW_BIN
    if (const fs::path built = fs::path(MAVO_MINGW_BIN) / "mavo2qx-jump.exe"; fs::is_regular_file(built, ec))
        return built;
#endif
    return {};
}
