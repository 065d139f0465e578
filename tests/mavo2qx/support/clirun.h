// mavo2qx-cli run as a user runs it, from a shell, for the tests of the program: quoting, one run with its
// status, stdout and stderr, and the folders of a conversion of the Line1 fixture.
#pragma once

#include "support/convtest.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/wait.h>

namespace clitest {

// A text as one shell word.
inline std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct CliRun {
    int status = -1; // the exit status; -1 when the shell did not exit by itself
    std::string out;
    std::string err;
};

// Runs `command` with the shell; `errFile` is where the command sends the program's stderr.
inline CliRun Shell(const std::string& command, const std::filesystem::path& errFile) {
    CliRun run;
    FILE* pipe = popen(command.c_str(), "r");
    if (pipe == nullptr)
        return run;
    char buffer[4096];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
        run.out.append(buffer, n);
    const int status = pclose(pipe);
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.err = convtest::ReadText(errFile);
    return run;
}

// The folders of a conversion of the Line1 fixture inside `root`: the test tables with the program's
// language files, a copy of the project, an empty folder for the new projects, and the state folder, which
// XDG_STATE_HOME names.
struct Line1Folders {
    std::filesystem::path data;
    std::filesystem::path source; // the project file
    std::filesystem::path parent;
    std::filesystem::path state;

    explicit Line1Folders(const convtest::TempFolder& root) {
        namespace fs = std::filesystem;
        data = root.Path() / "data";
        fs::copy(convtest::FixtureData(), data, fs::copy_options::recursive);
        fs::copy(fs::path(MAVO_SOURCE_DIR) / "data" / "Language", data / "Language",
                 fs::copy_options::recursive);
        source = root.Copy(convtest::Fixtures() / "projects" / "Line1") / "Line1.hmp";
        parent = root.Path() / "out";
        fs::create_directory(parent);
        state = root.Path() / "state";
        setenv("XDG_STATE_HOME", state.c_str(), 1);
    }
};

} // namespace clitest
