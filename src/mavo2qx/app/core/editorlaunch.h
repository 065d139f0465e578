// Starting the editors with a project and opening the report page. Programs are started with an argument
// list, never through a shell, so no path can change what is run; nobody waits for them.
#pragma once

#include "app/core/baseapp.h"

#include <filesystem>
#include <functional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

struct SpawnRequest {
    std::string Program;                                  // a path, or a name looked up in PATH
    std::vector<std::string> Args;                        // the arguments after the program name
    std::filesystem::path WorkDir;                        // empty: the current folder
    std::vector<std::pair<std::string, std::string>> Env; // variables set or replaced for the program
};

// Starts the program and returns at once; the child is reaped in the background. The error when it
// cannot be started (a missing program, a folder that cannot be entered).
std::error_code SpawnDetached(const SpawnRequest& request);

// What the dialog starts programs with; tests put their own in its place.
using Spawner = std::function<std::error_code(const SpawnRequest&)>;

// An editor started with a project: a Windows editor as `wine <program> <Windows path of the project>` in
// its prefix (WINEPREFIX set), a native one as `<program> <project path>`.
SpawnRequest EditorLaunchRequest(const _InstalledApp& editor, const std::filesystem::path& project);

// The project the QX editor opens for a new project folder: its HMIProject.qx.
std::filesystem::path NewProjectFile(const std::filesystem::path& newProjectDir);

// The open-report button: writes ReportFile/data.js of the new project from its Report.xml and opens
// ReportFile/index.html with the desktop's opener (xdg-open), the report folder as working folder.
// Returns the messages to show, in order: "Failed to read Report.xml" (data.js is written all the same),
// "Failed to write to data.js", "Error code: %d" when the page cannot be opened.
std::vector<std::string> OpenReportPage(const std::filesystem::path& newProjectDir, const Spawner& spawn);
