#include "app/core/editorlaunch.h"

#include "app/core/reportpage.h"
#include "app/core/winereg.h"
#include "foundation/language.h"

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
        while ((waited = waitpid(pid, &status, 0)) < 0 && errno == EINTR) {
        }
        if (end == nullptr || waited != pid)
            return;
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

std::string DesktopOpenFailure(std::error_code startError, int exitCode) {
    if (startError)
        return FormatLangText("STR_9604", startError.message());
    return FormatLangText("STR_9603", exitCode);
}

SpawnRequest DesktopOpenRequest(const fs::path& target, const fs::path& workDir) {
    return {"xdg-open", {target.string()}, workDir, {}};
}

std::vector<std::string> OpenReportPage(const fs::path& newProjectDir, const Spawner& spawn) {
    ReportPageExport exported = ExportReportPage(newProjectDir);
    std::vector<std::string> messages = std::move(exported.Messages);
    const std::error_code ec = spawn(DesktopOpenRequest(exported.Page, exported.Page.parent_path()));
    if (ec)
        messages.push_back(FormatLangText("STR_9601", DesktopOpenFailure(ec, 0), exported.Page.string()));
    return messages;
}
