// The installed-editor finder: which editors of both product families are installed (the uninstall keys
// of the Wine prefixes' machine registry) and which are running (the user's own processes in /proc).
//
// Editor kinds, each recognised by a marker program in its installation folder:
//   1 the Mavo editor for *.hmp projects   marker Mimic.exe                                 editor Desk.exe
//   2 the Mavo editor for *.ump projects   marker Mimic\Mimic.exe                           editor Desk.exe
//   3 the QX editor                        marker PanelRt.exe or simulation\qvt\PanelRt.exe editor
//                                          PanelDesk.exe, or Desk.exe when there is no PanelDesk.exe
// Paths held here are local paths; a Windows editor's program lies inside its Wine prefix, which is kept
// with it so that it can be started in that prefix.
#pragma once

#include <array>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

enum EditorKind : int {
    kEditorMavoHmp = 1,
    kEditorMavoUmp = 2,
    kEditorQx = 3,
};

struct _InstalledApp {
    bool Found = true;
    std::string DisplayName; // empty for an installation found from a running editor
    std::filesystem::path ProgramPath;
    std::filesystem::path WinePrefix; // empty for a program that runs without Wine
};

struct _RunningApp {
    bool Matched = false; // set by FilterRunningApps
    int ProcessId = 0;
    std::filesystem::path ModulePath; // the running program
    std::filesystem::path WinePrefix;
};

class CBaseApp {
public:
    // Adds the installations listed in the uninstall keys (64-bit and 32-bit view) of each prefix's
    // system.reg, in prefix order.
    void ScanInstalledApps(const std::vector<std::filesystem::path>& winePrefixes);

    // Adds an entry of kind `kind` for every process of the current user under `procRoot` whose program
    // file name is `programName` (ignoring case, as Windows names are): a native program through its exe
    // link, a Wine program through the Windows path that its command line starts with. A running editor
    // whose folder holds the kind's marker adds its installation too (with no display name).
    void ScanRunningApps(int kind, std::string_view programName,
                         const std::filesystem::path& procRoot = "/proc");

    // Adds the installation of kind `kind` in `folder` (an existing local folder) unless its program
    // path is listed already.
    void AddInstalledApp(int kind, const std::filesystem::path& folder, std::string_view displayName,
                         const std::filesystem::path& winePrefix);

    // Keeps the running editors of a kind that belong to a brand, marking them matched: for the QX
    // editor those with a MAVO2QX.ini beside the program (the text is not used), for the Mavo editors
    // those whose HMIType.hmi carries the OEM code `text`. Called once per brand text.
    void FilterRunningApps(std::string_view text, int kind);

    // The lists of a kind (1 to 3); the installed list may be narrowed by the caller (the editor lists).
    std::vector<_InstalledApp>& InstalledApps(int kind);
    const std::vector<_InstalledApp>& InstalledApps(int kind) const;
    const std::vector<_RunningApp>& RunningApps(int kind) const;

private:
    static std::size_t Slot(int kind);

    std::array<std::vector<_InstalledApp>, 3> m_installed;
    std::array<std::vector<_RunningApp>, 3> m_running;
};

// The marker program of a kind that a running editor's folder must hold ("Mimic.exe", "Mimic/Mimic.exe",
// "PanelRt.exe"); empty for an unknown kind.
std::string_view RunningMarkerOf(int kind);
