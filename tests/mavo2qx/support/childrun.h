// Work done in a child process of the test, whose result comes back as text: for what must run in a process
// of its own (as another user, or as a run that has ended by the time the test looks at what it left).
#pragma once

#include <cstdlib>
#include <functional>
#include <optional>
#include <string>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

namespace convtest {

// What `work` returns, run in a child process that has ended when this returns; nullopt when the child
// failed (work may end it with a non-zero status), or did not end within a minute.
inline std::optional<std::string> RunInChild(const std::function<std::string()>& work) {
    int fds[2];
    if (::pipe(fds) != 0)
        return std::nullopt;
    const pid_t pid = ::fork();
    if (pid < 0)
        return std::nullopt;
    if (pid == 0) {
        ::close(fds[0]);
        ::alarm(60);
        const std::string result = work();
        for (std::size_t done = 0; done < result.size();) {
            const ssize_t n = ::write(fds[1], result.data() + done, result.size() - done);
            if (n <= 0)
                std::_Exit(98);
            done += static_cast<std::size_t>(n);
        }
        std::_Exit(0);
    }
    ::close(fds[1]);
    std::string result;
    char buffer[4096];
    for (ssize_t n; (n = ::read(fds[0], buffer, sizeof buffer)) > 0;)
        result.append(buffer, static_cast<std::size_t>(n));
    ::close(fds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return std::nullopt;
    return result;
}

} // namespace convtest
