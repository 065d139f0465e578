// Loaded with LD_PRELOAD into a program under test, this library takes the place of the program's operator
// new and delete (every form), which allocate with malloc and free, and fails allocations as they fail where
// memory runs out: the throwing forms throw std::bad_alloc, the nothrow ones return null with errno ENOMEM.
//
//   MAVO_FAIL_ALLOCATION=N[,M...]  the Nth (and Mth...) allocation of the process's first thread fails,
//                                  counted from 1
//   MAVO_ALLOCATION_TRACE=<file>   appends to <file> one line for each file the process opens and each name
//                                  it renames to, with the number of allocations made until then:
//                                  "open <count> <path>", "rename <count> <new path>", and at the end
//                                  "total <count>"; a test picks its N from it.
//
// Linked into a test program instead, it takes the place of that program's allocator, and the test arms one
// allocation to fail with MavoFailAllocation (failalloc.h).
//
// Under the address sanitizer the program's malloc stays the sanitizer's (with allocator_may_return_null=1
// its size limits make malloc return null, which the operator new here throws); the sanitizer checks its
// own place in the library list, so verify_asan_link_order=0 goes with the preload.
#include "failalloc.h"

#include <atomic>
#include <cerrno>
#include <cstdarg>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <new>
#include <unistd.h>

namespace {

std::atomic<unsigned long> g_count{0};

// The allocations to fail, read once from the environment (no allocation of ours may count).
struct Plan {
    unsigned long fail[8] = {};
    int failCount = 0;
    int traceFd = -1;
};

Plan ReadPlan() {
    Plan plan;
    if (const char* list = std::getenv("MAVO_FAIL_ALLOCATION")) {
        const char* at = list;
        while (*at != '\0' && plan.failCount < 8) {
            char* end = nullptr;
            const unsigned long n = std::strtoul(at, &end, 10);
            if (end == at)
                break;
            plan.fail[plan.failCount++] = n;
            at = *end == ',' ? end + 1 : end;
        }
    }
    if (const char* trace = std::getenv("MAVO_ALLOCATION_TRACE")) {
        using OpenFn = int (*)(const char*, int, ...);
        const auto realOpen = reinterpret_cast<OpenFn>(dlsym(RTLD_NEXT, "open"));
        if (realOpen != nullptr)
            plan.traceFd = realOpen(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    return plan;
}

const Plan& ThePlan() {
    static const Plan plan = ReadPlan();
    return plan;
}

void Trace(const char* what, const char* path) {
    const int fd = ThePlan().traceFd;
    if (fd < 0 || path == nullptr)
        return;
    const int saved = errno;
    char line[4200];
    const int n = std::snprintf(line, sizeof line, "%s %lu %s\n", what, g_count.load(), path);
    if (n > 0)
        (void)!::write(fd, line,
                       static_cast<std::size_t>(n) < sizeof line ? static_cast<std::size_t>(n)
                                                                 : sizeof line - 1);
    errno = saved;
}

// The count as the process ends.
struct TraceTotal {
    ~TraceTotal() { Trace("total", "-"); }
} g_total;

// The allocation that MavoFailAllocation armed (0: none), and whether it failed.
std::atomic<unsigned long> g_armed{0};
std::atomic<bool> g_armedFailed{false};

// True when this allocation is one to fail. Only the allocations of the process's first thread, which runs
// its work, are counted: threads of libraries (a logging pool) allocate when they are scheduled, which would
// make the Nth allocation of one run another one's than in the run it was picked from.
bool Fails() {
    if (::gettid() != ::getpid())
        return false;
    const unsigned long n = ++g_count;
    if (unsigned long armed = n; g_armed.compare_exchange_strong(armed, 0)) {
        g_armedFailed = true;
        return true;
    }
    const Plan& plan = ThePlan();
    for (int i = 0; i < plan.failCount; ++i)
        if (plan.fail[i] == n)
            return true;
    return false;
}

void* Allocate(std::size_t size, std::size_t alignment) {
    if (Fails())
        return nullptr;
    if (size == 0)
        size = 1;
    if (alignment <= alignof(std::max_align_t))
        return std::malloc(size);
    void* p = nullptr;
    return ::posix_memalign(&p, alignment, size) == 0 ? p : nullptr;
}

// The nothrow forms: null, with errno ENOMEM as malloc leaves it.
void* AllocateOrNull(std::size_t size, std::size_t alignment) {
    void* p = Allocate(size, alignment);
    if (p == nullptr)
        errno = ENOMEM;
    return p;
}

// The throwing forms: std::bad_alloc, which is all they promise (errno is left as it was).
void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
    const int saved = errno;
    if (void* p = Allocate(size, alignment))
        return p;
    errno = saved;
    throw std::bad_alloc();
}

} // namespace

void* operator new(std::size_t size) {
    return AllocateOrThrow(size, 0);
}
void* operator new[](std::size_t size) {
    return AllocateOrThrow(size, 0);
}
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size, 0);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size, 0);
}
void* operator new(std::size_t size, std::align_val_t align) {
    return AllocateOrThrow(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align) {
    return AllocateOrThrow(size, static_cast<std::size_t>(align));
}
void* operator new(std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size, static_cast<std::size_t>(align));
}
void* operator new[](std::size_t size, std::align_val_t align, const std::nothrow_t&) noexcept {
    return AllocateOrNull(size, static_cast<std::size_t>(align));
}
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete[](void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    std::free(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    std::free(p);
}

// The files the process opens and the names it renames to, for the trace (seen by the process whatever the
// visibility its build gives by default).
extern "C" {

__attribute__((visibility("default"))) void MavoFailAllocation(unsigned long nth) {
    g_armedFailed = false;
    g_armed = nth == 0 ? 0 : g_count.load() + nth;
}

__attribute__((visibility("default"))) bool MavoAllocationFailed() {
    g_armed = 0;
    return g_armedFailed.exchange(false);
}

// The mode an open call takes only when it may create a file: read from the variadic arguments, which only
// the called function itself can do.
#define MAVO_OPEN_MODE(mode, flags)                                                                          \
    mode_t mode = 0;                                                                                         \
    if (((flags) & (O_CREAT | O_TMPFILE)) != 0) {                                                            \
        va_list args;                                                                                        \
        va_start(args, flags);                                                                               \
        mode = static_cast<mode_t>(va_arg(args, int));                                                       \
        va_end(args);                                                                                        \
    }

#define MAVO_NEXT(name) reinterpret_cast<decltype(&name)>(dlsym(RTLD_NEXT, #name))

__attribute__((visibility("default"))) int open(const char* path, int flags, ...) {
    MAVO_OPEN_MODE(mode, flags);
    Trace("open", path);
    static const auto next = MAVO_NEXT(open);
    return next(path, flags, mode);
}

__attribute__((visibility("default"))) int open64(const char* path, int flags, ...) {
    MAVO_OPEN_MODE(mode, flags);
    Trace("open", path);
    static const auto next = MAVO_NEXT(open64);
    return next(path, flags, mode);
}

__attribute__((visibility("default"))) int openat(int dir, const char* path, int flags, ...) {
    MAVO_OPEN_MODE(mode, flags);
    Trace("open", path);
    static const auto next = MAVO_NEXT(openat);
    return next(dir, path, flags, mode);
}

__attribute__((visibility("default"))) int openat64(int dir, const char* path, int flags, ...) {
    MAVO_OPEN_MODE(mode, flags);
    Trace("open", path);
    static const auto next = MAVO_NEXT(openat64);
    return next(dir, path, flags, mode);
}

__attribute__((visibility("default"))) FILE* fopen(const char* path, const char* mode) {
    Trace("open", path);
    static const auto next = MAVO_NEXT(fopen);
    return next(path, mode);
}

__attribute__((visibility("default"))) FILE* fopen64(const char* path, const char* mode) {
    Trace("open", path);
    static const auto next = MAVO_NEXT(fopen64);
    return next(path, mode);
}

__attribute__((visibility("default"))) int rename(const char* from, const char* to) {
    Trace("rename", to);
    static const auto next = MAVO_NEXT(rename);
    return next(from, to);
}

__attribute__((visibility("default"))) int renameat(int fromDir, const char* from, int toDir,
                                                    const char* to) {
    Trace("rename", to);
    static const auto next = MAVO_NEXT(renameat);
    return next(fromDir, from, toDir, to);
}

__attribute__((visibility("default"))) int renameat2(int fromDir, const char* from, int toDir, const char* to,
                                                     unsigned int flags) {
    Trace("rename", to);
    static const auto next = MAVO_NEXT(renameat2);
    return next(fromDir, from, toDir, to, flags);
}

} // extern "C"
