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
[[noreturn]] void NoNullDevice(const char* program, int error) {
    Say(program);
    Say(": a closed standard descriptor cannot be pointed at /dev/null: ");
    Say(std::strerror(error));
    Say("\n");
    ::_exit(1);
}

// Points the closed ones at /dev/null; `program` is the name a failure is said under.
void PointClosedAtNull(const char* program) {
    for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
        if (::fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        g_closedAtStart |= 1U << fd;
        // The ones below are open by now, so the lowest free number, which the open takes, is `fd`. Kept
        // across exec, as a standard descriptor is: a program this one starts finds it open too.
        if (::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY) < 0)
            NoNullDevice(program, errno);
    }
}

} // namespace

void OpenClosedStandardDescriptors() {
    PointClosedAtNull(program_invocation_short_name);
}

bool ClosedAtStart(int fd) {
    return fd >= STDIN_FILENO && fd <= STDERR_FILENO && (g_closedAtStart & (1U << fd)) != 0;
}

namespace {

// The C library names the program only once its own initialisers have run: here the name comes from argv.
void AtStart(int argc, char** argv, char**) {
    const char* path = argc > 0 && argv[0] != nullptr ? argv[0] : "";
    const char* slash = std::strrchr(path, '/');
    PointClosedAtNull(slash != nullptr ? slash + 1 : path);
}

// The program's pre-initialisers run before the initialisers of every library it loads, and before its own.
[[gnu::used, gnu::section(".preinit_array")]] void (*const kAtStart)(int, char**, char**) = AtStart;

} // namespace

} // namespace mavo::posixfile
