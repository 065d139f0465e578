// The jump from a report row to the part in a running editor. The editors are Windows programs under
// Wine, whose windows a native program can neither list nor send messages to; mavo2qx-jump.exe (the
// Windows build's helper) does that inside the editors' Wine session: it finds the editor window whose
// title names the project and sends it WM_COPYDATA with "<part>=<source folder>@<new folder>$<caption>"
// (paths as the editor sees them, the text in code page 936). Nothing comes back.
#pragma once

#include "app/core/baseapp.h"
#include "app/core/editorlaunch.h"

#include <filesystem>
#include <set>
#include <string>
#include <vector>

struct EditorJump {
    int ScreenId = 0;
    std::string PartName;
    std::string Caption;
    std::filesystem::path SrcPrjFile; // the source project file
    std::filesystem::path SrcDir;     // its folder
    std::filesystem::path NewPrjDir;  // the new project folder
};

// The Mavo editor kind the jump looks for: 1 when the source path contains ".hmp", else 2.
int JumpSourceKind(const std::filesystem::path& srcPrjFile);

// Fills `finder` with the running editors a jump may reach: the QX editor (PanelDesk.exe for the brand
// edition 0, and Desk.exe) and the Mavo editor of `sourceKind` (Desk.exe), kept to the brand: the Mavo
// editors by each OEM code of `mavoNames` (editions 1 and 2 only), the QX editors by each of `qxNames`.
void ScanEditorsForJump(CBaseApp& finder, int brandEdition, int sourceKind,
                        const std::set<std::string>& mavoNames, const std::set<std::string>& qxNames,
                        const std::filesystem::path& procRoot = "/proc");

// The helper runs that carry the jump: one per Wine prefix of the running editors of kind 3 and
// `sourceKind`, each asking first for the window of the new project's HMIProject.qx in a QX editor and then
// for the window of the source project file in a Mavo editor. None when a path is empty or no Windows
// editor runs.
std::vector<SpawnRequest> JumpRequests(const CBaseApp& finder, int sourceKind, const EditorJump& jump,
                                       const std::filesystem::path& helper);

// mavo2qx-jump.exe: $MAVO2QX_JUMP_HELPER, else beside the program, else in the Windows build of the
// source tree the program was built from; empty when there is none.
std::filesystem::path FindJumpHelper();
