/*
 * Finds installed editors by reading the Wine registry's uninstall entries and probing each
 * install location for marker programs. Installed and running editors are kept in three per-kind
 * slots. ScanInstalledApps walks every prefix and both uninstall views, maps each Windows location
 * to a local folder and passes the first matching marker's kind to AddInstalledApp.
 * AddInstalledApp picks the editor program and drops duplicates by program path. FilterRunningApps
 * narrows a kind's running list in place and marks what it keeps.
 */
#include "app/core/baseapp.h"

#include "app/core/winereg.h"
#include "foundation/convhelpers.h"
#include "foundation/pathjoin.h"

#include <algorithm>
#include <optional>
#include <system_error>

namespace fs = std::filesystem;

namespace {

// A file, relative to an installation folder, whose presence identifies the editor kind Kind.
struct Marker {
    std::string_view SubPath;
    int Kind;
};

// Tried in this order; the first marker found decides the kind, so a folder that holds both Mimic.exe
// and Mimic\Mimic.exe is a kind 1 installation.
constexpr Marker kMarkers[] = {
    {"Mimic.exe", kEditorMavoHmp},
    {"Mimic/Mimic.exe", kEditorMavoUmp},
    {"PanelRt.exe", kEditorQx},
    {"simulation/qvt/PanelRt.exe", kEditorQx},
};

constexpr std::string_view kUninstallKeys[] = {
    "Software\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
    "Software\\Wow6432Node\\Microsoft\\Windows\\CurrentVersion\\Uninstall",
};

// An empty optional, a missing path, a path that is not a regular file and a path that cannot be
// checked all give false; the error code keeps the check from throwing.
bool IsFile(const std::optional<fs::path>& path) {
    std::error_code ec;
    return path && fs::is_regular_file(*path, ec);
}

} // namespace

std::string_view RunningMarkerOf(int kind) {
    switch (kind) {
    case kEditorMavoHmp:
        return "Mimic.exe";
    case kEditorMavoUmp:
        return "Mimic/Mimic.exe";
    case kEditorQx:
        return "PanelRt.exe";
    default:
        return {};
    }
}

// Slot(1) is 1 and Slot(2) is 2; kind 3 and any unknown kind share slot 0.
std::size_t CBaseApp::Slot(int kind) {
    // Kinds outside 1 to 3 never reach here from the program; keep them off the lists' bounds.
    return kind == kEditorMavoHmp ? 1 : kind == kEditorMavoUmp ? 2 : 0;
}

std::vector<_InstalledApp>& CBaseApp::InstalledApps(int kind) {
    return m_installed[Slot(kind)];
}
const std::vector<_InstalledApp>& CBaseApp::InstalledApps(int kind) const {
    return m_installed[Slot(kind)];
}
const std::vector<_RunningApp>& CBaseApp::RunningApps(int kind) const {
    return m_running[Slot(kind)];
}

void CBaseApp::ScanInstalledApps(const std::vector<fs::path>& winePrefixes) {
    for (const fs::path& prefix : winePrefixes) {
        for (const std::string_view uninstall : kUninstallKeys) {
            // An entry lacking a display name or install location, or whose location maps to no
            // local folder, is skipped.
            for (const WineRegKey& key : ReadWineRegSubkeys(prefix / "system.reg", uninstall)) {
                const std::string name = key.Value("DisplayName");
                const std::string location = key.Value("InstallLocation");
                if (name.empty() || location.empty())
                    continue;
                const std::optional<fs::path> folder = WindowsToUnixPath(prefix, location);
                if (!folder)
                    continue;
                // The break keeps one folder from being added under a second kind.
                for (const Marker& marker : kMarkers) {
                    if (IsFile(ResolveNoCase(*folder, marker.SubPath))) {
                        AddInstalledApp(marker.Kind, *folder, name, prefix);
                        break;
                    }
                }
            }
        }
    }
}

void CBaseApp::AddInstalledApp(int kind, const fs::path& folder, std::string_view displayName,
                               const fs::path& winePrefix) {
    std::error_code ec;
    // The canonical form lets the duplicate check match the same folder reached through different
    // spellings; on error the folder is used as given.
    fs::path dir = fs::weakly_canonical(folder, ec);
    if (ec)
        dir = folder;
    std::optional<fs::path> program;
    // Only the QX editor tries PanelDesk.exe first; every kind falls back to Desk.exe.
    if (kind == kEditorQx)
        program = ResolveNoCase(dir, "PanelDesk.exe");
    if (!IsFile(program))
        program = ResolveNoCase(dir, "Desk.exe");
    // A missing editor program is still the one the installation names.
    const fs::path path = IsFile(program) ? *program : dir / "Desk.exe";
    std::vector<_InstalledApp>& list = InstalledApps(kind);
    if (std::any_of(list.begin(), list.end(),
                    [&](const _InstalledApp& app) { return app.ProgramPath == path; }))
        return;
    list.push_back({true, std::string(displayName), path, winePrefix});
}

void CBaseApp::FilterRunningApps(std::string_view text, int kind) {
    std::vector<_RunningApp>& list = m_running[Slot(kind)];
    // Matched is set on every entry as it is tested, so the entries that remain are exactly those
    // marked true.
    std::erase_if(list, [&](_RunningApp& app) {
        bool keep;
        // The QX test ignores text; a Mavo entry is kept only when ReadCodeOem of its module
        // equals text exactly.
        if (kind == kEditorQx)
            keep = IsFile(ResolveNoCase(app.ModulePath.parent_path(), "MAVO2QX.ini"));
        else
            keep = ReadCodeOem(app.ModulePath) == text;
        app.Matched = keep;
        return !keep;
    });
}
