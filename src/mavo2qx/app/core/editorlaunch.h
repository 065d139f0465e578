// Starting the editors with a project and opening the report page. Programs are started with an argument
// list, never through a shell, so no path can change what is run; nobody waits for them.
#pragma once

#include "app/core/baseapp.h"

#include <atomic>
#include <filesystem>
#include <functional>
#include <memory>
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

// How a started program ended, filled in by the thread that waits for it: an opener such as xdg-open
// says only through its exit status that it found nothing to open a file with. Shared, so that whoever
// watches may give up watching while the program runs on.
struct ProgramEnd {
    std::atomic<bool> ended{false};
    std::atomic<int> exitCode{0}; // the exit status; 128 + the signal when a signal ended it
};

// Starts the program and returns at once; the child is reaped in the background, and its end written to
// `end` when one is given. The error when it cannot be started (a missing program, a folder that cannot
// be entered).
std::error_code SpawnDetached(const SpawnRequest& request, std::shared_ptr<ProgramEnd> end = {});

// What the dialog starts programs with; tests put their own in its place.
using Spawner = std::function<std::error_code(const SpawnRequest&)>;

// A file or folder opened with the desktop's opener (xdg-open), with `workDir` as its working folder.
SpawnRequest DesktopOpenRequest(const std::filesystem::path& target,
                                const std::filesystem::path& workDir = {});

// An editor started with a project: a Windows editor as `wine <program> <Windows path of the project>` in
// its prefix (WINEPREFIX set), a native one as `<program> <project path>`.
SpawnRequest EditorLaunchRequest(const _InstalledApp& editor, const std::filesystem::path& project);

// The project the QX editor opens for a new project folder: its HMIProject.qx.
std::filesystem::path NewProjectFile(const std::filesystem::path& newProjectDir);

// Why a started program did nothing for the user, in the interface language: `program` could not be
// started (`startError`), or it ended with `exitCode`.
std::string ProgramFailure(const std::string& program, std::error_code startError, int exitCode);

// The same for the desktop's opener, followed by what its exit code means (xdg-open: 1 a command line it
// did not understand, 2 a file that does not exist, 3 no program found for that kind of file, 4 that program
// failed).
std::string DesktopOpenFailure(std::error_code startError, int exitCode);

// The open-report button: opens ReportFile/index.html of the converted project with the desktop's opener
// (xdg-open), the report folder as working folder. The page shows the data.js beside it; one that is
// missing, or older than Report.xml (a project converted before the conversion wrote it, a report the
// address update has saved since), is written first from Report.xml. Returns the one message to show,
// naming the file and why (empty when all went well): the page that is missing or no file, the report that
// could not be read or the page data that could not be written (the page is opened all the same), or the
// opener that could not be started. How the opener ends is the caller's to watch.
std::string OpenReportPage(const std::filesystem::path& newProjectDir, const Spawner& spawn);
