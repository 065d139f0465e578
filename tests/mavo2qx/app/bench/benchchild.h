// A measurement in a child process of its own (fork): what it writes to its pipe, and its peak memory as
// wait4 reports it, so that no measurement masks another and each peak is its own.
#pragma once

#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace bench {

struct ChildRun {
    bool ok = false;
    std::string failure; // why not, when not ok
    std::string output;  // what the child wrote
    double peakMegabytes = 0.0;
};

// Runs `body` in a child; it writes its result to the descriptor it is given and returns, or ends the
// process itself with a status that is not 0 when it fails.
inline ChildRun RunInChild(const std::function<void(int out)>& body) {
    ChildRun run;
    int fds[2];
    if (pipe(fds) != 0) {
        run.failure = "no pipe";
        return run;
    }
    std::fflush(nullptr);
    const pid_t pid = fork();
    if (pid < 0) {
        close(fds[0]);
        close(fds[1]);
        run.failure = "cannot fork";
        return run;
    }
    if (pid == 0) {
        close(fds[0]);
        body(fds[1]);
        std::fflush(nullptr);
        std::_Exit(0);
    }
    close(fds[1]);
    char buffer[256];
    for (ssize_t n; (n = read(fds[0], buffer, sizeof buffer)) > 0;)
        run.output.append(buffer, static_cast<std::size_t>(n));
    close(fds[0]);
    int status = 0;
    rusage usage{};
    if (wait4(pid, &status, 0, &usage) != pid) {
        run.failure = "lost a child";
        return run;
    }
    run.peakMegabytes = static_cast<double>(usage.ru_maxrss) / 1024.0;
    if (WIFSIGNALED(status)) {
        const int signal = WTERMSIG(status);
        run.failure =
            std::string("killed by signal ") + std::to_string(signal) + " (" + strsignal(signal) + ")";
        return run;
    }
    if (WEXITSTATUS(status) != 0) {
        run.failure = "exit " + std::to_string(WEXITSTATUS(status));
        return run;
    }
    run.ok = true;
    return run;
}

// Writes a line of a child's result; false when it could not.
inline bool WriteLine(int out, const std::string& line) {
    return write(out, line.data(), line.size()) == static_cast<ssize_t>(line.size());
}

} // namespace bench
