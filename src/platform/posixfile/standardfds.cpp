#include "posixfile/standardfds.h"

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <string_view>
#include <unistd.h>

namespace mavo::posixfile {
namespace {

// The standard descriptors found closed, one bit each; set before main, read after.
unsigned g_closedAtStart = 0;

void Say(std::string_view text) {
    [[maybe_unused]] const ssize_t written = ::write(STDERR_FILENO, text.data(), text.size());
}

// Before anything of the program has run there is no other way to stop it: no handler, no allocation.
[[noreturn]] void NoNullDevice(int error) {
    Say(program_invocation_short_name);
    Say(": a closed standard descriptor cannot be pointed at /dev/null: ");
    Say(std::strerror(error));
    Say("\n");
    ::_exit(1);
}

} // namespace

void OpenClosedStandardDescriptors() {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        g_closedAtStart |= 1U << fd;
        // The ones below are open by now, so the lowest free number, which the open takes, is `fd`. Kept
        // across exec, as a standard descriptor is: a program this one starts finds it open too.
        if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) < 0)
            NoNullDevice(errno);
    }
}

bool ClosedAtStart(int fd) {
    return fd >= STDIN_FILENO && fd <= STDERR_FILENO && (g_closedAtStart & (1U << fd)) != 0;
}

namespace {

void AtStart(int, char**, char**) {
    OpenClosedStandardDescriptors();
}

// The program's pre-initialisers run before the initialisers of every library it loads, and before its own.
[[gnu::used, gnu::section(".preinit_array")]] void (*const kAtStart)(int, char**, char**) = AtStart;

} // namespace

} // namespace mavo::posixfile
