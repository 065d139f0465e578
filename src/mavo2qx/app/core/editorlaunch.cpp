/*
 * Builds spawn requests for the editors and the desktop opener, and starts them with posix_spawnp
 * from an argument vector and an environment copied from this process. SpawnDetached returns once
 * the child has started; a detached thread then waits for it and, when a ProgramEnd is shared,
 * records how it ended. OpenReportPage checks the page, refreshes its data through
 * ExportReportPage, and hands the opener request to the injected Spawner, joining every message
 * with newlines.
 */
#include "app/core/editorlaunch.h"

#include "app/core/reportpage.h"
#include "app/core/winereg.h"
#include "foundation/fileio.h"
#include "foundation/language.h"
#include "foundation/strconv.h"
#include "foundation/systemreason.h"

#include <cerrno>
#include <cstring>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

namespace fs = std::filesystem;

namespace {

// The environment of the child: ours with the request's variables set.
std::vector<std::string> ChildEnvironment(const SpawnRequest& request) {
    std::vector<std::string> env;
    for (char** entry = environ; *entry; ++entry) {
        const std::string_view text = *entry;
        bool replaced = false;
        for (const auto& [name, value] : request.Env)
            replaced |= text.size() > name.size() && text.starts_with(name) && text[name.size()] == '=';
        if (!replaced)
            env.emplace_back(text);
    }
    for (const auto& [name, value] : request.Env)
        env.push_back(name + "=" + value);
    return env;
}

// The pointers lead into `texts`, with the null that argv and envp need at the end, so `texts`
// must stay alive and unchanged until the spawn call returns.
std::vector<char*> PointersOf(std::vector<std::string>& texts) {
    std::vector<char*> pointers;
    for (std::string& text : texts)
        pointers.push_back(text.data());
    pointers.push_back(nullptr);
    return pointers;
}

} // namespace

std::error_code SpawnDetached(const SpawnRequest& request, std::shared_ptr<ProgramEnd> end) {
    std::vector<std::string> argv{request.Program};
    argv.insert(argv.end(), request.Args.begin(), request.Args.end());
    std::vector<std::string> env = ChildEnvironment(request);
    std::vector<char*> argvPointers = PointersOf(argv);
    std::vector<char*> envPointers = PointersOf(env);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The chdir happens only in the child, so a folder that cannot be entered comes back as the
    // start error.
    if (!request.WorkDir.empty())
        posix_spawn_file_actions_addchdir_np(&actions, request.WorkDir.c_str());
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, request.Program.c_str(), &actions, nullptr, argvPointers.data(),
                                   envPointers.data());
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0)
        return std::error_code(error, std::generic_category());
    // Nobody waits for an editor; a reaper keeps the finished child from lingering as a zombie.
    std::thread([pid, end = std::move(end)] {
        int status = 0;
        pid_t waited = 0;
        // waitpid is retried only when a signal interrupts it; any other failure leaves `end`
        // untouched, and its `ended` stays false.
        while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (end == nullptr || waited != pid)
            return;
        // A child killed by SIGTERM (15) is recorded as 143. exitCode is stored before ended, and
        // both are sequentially consistent atomics, so a reader that sees ended true also reads
        // the final code.
        end->exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        end->ended = true;
    }).detach();
    return {};
}

SpawnRequest EditorLaunchRequest(const _InstalledApp& editor, const fs::path& project) {
    if (editor.WinePrefix.empty())
        return {editor.ProgramPath.string(), {project.string()}, {}, {}};
    return {"wine",
            {editor.ProgramPath.string(), UnixToWindowsPath(project)},
            {},
            {{"WINEPREFIX", editor.WinePrefix.string()}}};
}

fs::path NewProjectFile(const fs::path& newProjectDir) {
    return newProjectDir / "HMIProject.qx";
}

std::string ProgramFailure(const std::string& program, std::error_code startError, int exitCode) {
    if (startError)
        return FormatLangText("STR_9859", program, SystemReason(startError));
    return FormatLangText("STR_9858", program, exitCode);
}

std::string DesktopOpenFailure(std::error_code startError, int exitCode) {
    const std::string failure = ProgramFailure("xdg-open", startError, exitCode);
    // xdg-open's documented exit codes: a bare number tells the user nothing.
    static constexpr const char* kMeanings[] = {nullptr, "STR_9871", "STR_9872", "STR_9873", "STR_9874"};
    // Start errors, exit code 0 and codes outside 1 to 4 keep the plain failure text. Exit code 3,
    // for example, adds the text of STR_9873.
    if (startError || exitCode < 1 || exitCode >= static_cast<int>(std::size(kMeanings)))
        return failure;
    return FormatLangText("STR_9870", failure, LangText(kMeanings[exitCode]));
}

SpawnRequest DesktopOpenRequest(const fs::path& target, const fs::path& workDir) {
    return {"xdg-open", {target.string()}, workDir, {}};
}

std::string OpenReportPage(const fs::path& newProjectDir, const Spawner& spawn) {
    std::error_code ec;
    const fs::path folder = fs::absolute(newProjectDir, ec) / "ReportFile";
    const fs::path page = folder / "index.html";
    // Also the working folder of the opener: without it the opener could not even be started.
    if (const std::error_code problem = RegularFileProblem(page))
        return FormatLangText("STR_9853", MixedToUtf8(page.string()), SystemReason(problem));
    std::string failure;
    // The export is given the project folder, the parent of ReportFile. Its failure is reported,
    // but the page is still opened.
    if (const ReportPageExport exported = ExportReportPage(folder.parent_path());
        !exported.FailedFile.empty())
        failure = FormatLangText(exported.ReportRead ? "STR_9855" : "STR_9854",
                                 MixedToUtf8(exported.FailedFile.string()), exported.FailureReason);
    // Only the start is checked here, so DesktopOpenFailure receives exit code 0 and reports just
    // the start error.
    if (const std::error_code started = spawn(DesktopOpenRequest(page, folder))) {
        failure += failure.empty() ? "" : "\n";
        failure += FormatLangText("STR_9601", DesktopOpenFailure(started, 0), MixedToUtf8(page.string()));
    }
    return failure;
}
