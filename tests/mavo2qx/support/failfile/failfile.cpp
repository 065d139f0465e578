// Loaded with LD_PRELOAD into a program under test, this library makes one call on a file fail as the system
// fails it for a real fault (a disk's EIO, a process out of descriptors), the file picked by its path in the
// run itself: for the files whose names only the run knows (the folder a project is built in, a temporary
// folder), which a tracer cannot be told in advance.
//
//   MAVO_FAIL_FILE="<call> <nth> <errno> <pattern>"
//       the Nth (from 1) call of the kind <call> on a path that matches <pattern> (fnmatch, a "*" matching
//       "/" too) fails with the errno number <errno>; every other call is made as it is. <call> is
//       "open" (an open for reading only: open, openat and their 64-bit forms), "stat" or "lstat".
//   MAVO_FAIL_FILE_LOG=<file>
//       appends to <file> one line for each call on a matching path, "<call> <n> <path>", followed by
//       " failed" for the one made to fail: the test sees that the fault fired, and where.
#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// What to fail, read once from the environment.
struct Plan {
    char call[16] = {};
    unsigned long nth = 0;
    int error = 0;
    char pattern[4096] = {};
    int logFd = -1;
};

Plan ReadPlan() {
    Plan plan;
    if (const char* text = std::getenv("MAVO_FAIL_FILE")) {
        int used = 0;
        if (std::sscanf(text, "%15s %lu %d %n", plan.call, &plan.nth, &plan.error, &used) == 3 && used > 0)
            std::snprintf(plan.pattern, sizeof plan.pattern, "%s", text + used);
    }
    if (const char* log = std::getenv("MAVO_FAIL_FILE_LOG")) {
        using OpenFn = int (*)(const char*, int, ...);
        const auto realOpen = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open"));
        if (realOpen != nullptr)
            plan.logFd = realOpen(log, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    return plan;
}

const Plan& ThePlan() {
    static const Plan plan = ReadPlan();
    return plan;
}

std::atomic<unsigned long> g_calls{0};

// True when this call, of the kind `call` on `path`, is the one to fail; it is logged when it matches.
bool Fails(const char* call, const char* path) {
    const Plan& plan = ThePlan();
    if (path == nullptr || plan.pattern[0] == '\0' || std::strcmp(call, plan.call) != 0 ||
        ::fnmatch(plan.pattern, path, 0) != 0)
        return false;
    const unsigned long n = ++g_calls;
    const bool fails = n == plan.nth;
    if (plan.logFd >= 0) {
        const int saved = errno;
        char line[4200];
        const int size =
            std::snprintf(line, sizeof line, "%s %lu %s%s\n", call, n, path, fails ? " failed" : "");
        if (size > 0)
            (void)!::write(plan.logFd, line,
                           static_cast<std::size_t>(size) < sizeof line ? static_cast<std::size_t>(size)
                                                                        : sizeof line - 1);
        errno = saved;
    }
    if (fails)
        errno = plan.error;
    return fails;
}

// O_TMPFILE holds O_DIRECTORY: it is only there when all of its bits are.
bool MayCreate(int flags) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

bool ReadsOnly(int flags) {
    return (flags & O_ACCMODE) == O_RDONLY && !MayCreate(flags);
}

} // namespace

extern "C" {

// The mode an open call takes only when it may create a file: read from the variadic arguments, which only
// the called function itself can do.
#define MAVO_OPEN_MODE(mode, flags)                                                                          \
    mode_t mode = 0;                                                                                         \
    if (MayCreate(flags)) {                                                                                  \
        va_list args;                                                                                        \
        va_start(args, flags);                                                                               \
        mode = static_cast<mode_t>(va_arg(args, int));                                                       \
        va_end(args);                                                                                        \
    }

#define MAVO_NEXT(name) reinterpret_cast<decltype(&name)>(dlsym(RTLD_NEXT, #name))

__attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
    MAVO_OPEN_MODE(mode, flags);
    if (ReadsOnly(flags) && Fails("open", path))
        return -1;
    static const auto next = MAVO_NEXT(open);
    return next(path, flags, mode);
}

__attribute__((visibility("default"))) int open64(const char* path, int flags, ...) {
    MAVO_OPEN_MODE(mode, flags);
    if (ReadsOnly(flags) && Fails("open", path))
        return -1;
    static const auto next = MAVO_NEXT(open64);
    return next(path, flags, mode);
}

__attribute__((visibility("default"))) int openat(int dir, const char* path, int flags, ...) {
    MAVO_OPEN_MODE(mode, flags);
    if (ReadsOnly(flags) && Fails("open", path))
        return -1;
    static const auto next = MAVO_NEXT(openat);
    return next(dir, path, flags, mode);
}

__attribute__((visibility("default"))) int openat64(int dir, const char* path, int flags, ...) {
    MAVO_OPEN_MODE(mode, flags);
    if (ReadsOnly(flags) && Fails("open", path))
        return -1;
    static const auto next = MAVO_NEXT(openat64);
    return next(dir, path, flags, mode);
}

__attribute__((visibility("default"))) int stat(const char* path, struct stat* st) {
    if (Fails("stat", path))
        return -1;
    static const auto next = MAVO_NEXT(stat);
    return next(path, st);
}

__attribute__((visibility("default"))) int stat64(const char* path, struct stat64* st) {
    if (Fails("stat", path))
        return -1;
    static const auto next = MAVO_NEXT(stat64);
    return next(path, st);
}

__attribute__((visibility("default"))) int lstat(const char* path, struct stat* st) {
    if (Fails("lstat", path))
        return -1;
    static const auto next = MAVO_NEXT(lstat);
    return next(path, st);
}

__attribute__((visibility("default"))) int lstat64(const char* path, struct stat64* st) {
    if (Fails("lstat", path))
        return -1;
    static const auto next = MAVO_NEXT(lstat64);
    return next(path, st);
}

} // extern "C"
