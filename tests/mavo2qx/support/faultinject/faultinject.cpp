// Loaded with LD_PRELOAD into a program under test, this library injects one fault into the program, picked
// by an event of the same run, never by a count taken in another run: one allocation that fails as it fails
// where memory runs out, or one call on a file that fails as the system fails it for a real fault (a disk's
// EIO, a process out of descriptors), or at which the process is stopped or killed.
//
// For an allocation, it takes the place of the program's operator new and delete (every form) and of the C
// allocator (malloc, calloc, realloc and the aligned forms): the throwing forms of new throw std::bad_alloc,
// the nothrow forms and the C allocator return null with errno ENOMEM (posix_memalign returns ENOMEM).
//
//   MAVO_FAIL_AFTER=<kind>:<what>  the event that arms the count, the first of its kind whose <what> matches
//                                  (a '*' in <what> stands for any text):
//                                    open:<path>    a file opened (open, openat, fopen), by its whole path
//                                    rename:<path>  a name taken by a rename, by its whole new path
//                                    mkdir:<path>   a folder made, by its whole path
//                                    main:*         main begins
//                                    exit:*         main returns (what runs after it: the destructors
//                                                   of static objects, of libraries too)
//                                  of the process's first thread, and only what was done: an open that
//                                  failed, or a folder that was there already, is none
//   MAVO_FAIL_AFTER_OCCURRENCE=K   the Kth such event arms the count, not the first
//   MAVO_FAIL_ALLOCATION=N         the Nth allocation counted after the event fails, from 1 (0: none)
//   MAVO_FAIL_IN=<scope>           which allocations count, of the process's first thread only:
//                                    unset          the program's own: operator new
//                                    object:<name>  the C allocator's, called from the shared object (or
//                                                   the program) whose file name contains <name>: a
//                                                   library's own allocations (libpng16, libtiff...);
//                                                   object:* those of any object
//                                    call:<name>    the C allocator's, made within the C library's
//                                                   iconv_open or __cxa_thread_atexit_impl (which
//                                                   registers a thread_local's destructor)
//   MAVO_FAIL_STALE_ERRNO=1        the C allocator's allocations picked do not fail: each is made and
//                                  leaves errno ENOMEM, as the C library's malloc leaves it when its heap
//                                  cannot grow and it maps the memory instead
//   MAVO_FAIL_CALL=<call> <N> <pattern>
//                                  the Nth call (from 1) of the kind <call> after the event, of the
//                                  process's first thread, on a file whose whole path matches <pattern> (a
//                                  '*' stands for any text): "open" (open, openat, fopen, for reading
//                                  only), "create" (the same, for writing or creating), "stat", "lstat"
//                                  (stat, lstat, fstatat), "rename" (by the new path), "mkdir", "unlink",
//                                  "rmdir" (unlink, unlinkat, rmdir), "flock", "write" and "read" (by the
//                                  path of the descriptor; a write is write, or fwrite, whose stream writes
//                                  from within the C library, out of reach; a read is read, pread, readv, or
//                                  fread, whose stream reads from within the C library; a failed fwrite or
//                                  fread returns 0 with errno set, and leaves the stream's error flag unset)
//   MAVO_FAIL_ERROR=<errno>        that call fails with the errno number <errno>, and is not made
//   MAVO_FAIL_SIGNAL=<signal>      the process sends itself the signal number <signal> as that call is made:
//                                  stopped (SIGSTOP) before the call, and let go on, it makes the call, or
//                                  fails it with MAVO_FAIL_ERROR; killed (SIGKILL), it never makes it
//   MAVO_STOP_CALL=<call> <N> <pattern>
//                                  besides that fault, a call picked as MAVO_FAIL_CALL picks one (after the
//                                  same event, counted on its own) at which the process stops itself
//                                  (SIGSTOP) before it is made; let go on, it makes the call: a run held
//                                  where a test wants it while another fault is injected into it
//   MAVO_FAULT_TRACE=<file>        appends a line to <file> for each event of the process's first thread,
//                                  each file opened, name taken and folder made ("open <path>", ...), "armed
//                                  by <kind> <path>" when the event happens, and one line when the fault
//                                  fires: "failed allocation <N> after <kind> <path> <scope>" (the scope:
//                                  "new", the object's path, or the call; "ENOMEM left by allocation" for
//                                  MAVO_FAIL_STALE_ERRNO), "failed <call> <N> after <kind>
//                                  <path>: <file>", or "signal <signal> to <pid> at <call> <N> after <kind>
//                                  <path>: <file>" (so for the stop of MAVO_STOP_CALL). The test confirms
//                                  by it that its fault fired where it meant.
//
// Every allocation that it fails, or that the allocator it hands allocations to could not make, it counts in
// the program's record of failed allocations (memory/allocationrecord.h) where the program has one: a
// program's own allocator hands every call to an allocator loaded beside it, which then feeds the record.
//
// Linked into a test program instead, it takes the place of that program's operator new and delete only,
// and the test arms one allocation to fail with MavoFailAllocation (faultinject.h).
//
// Under the address sanitizer the program's allocator stays the sanitizer's: the C allocator here hands
// every allocation it does not fail to the next one in the library list, the sanitizer's (with
// allocator_may_return_null=1 its size limits make malloc return null, which the operator new here throws);
// the sanitizer checks its own place in the library list, so verify_asan_link_order=0 goes with the preload.
#include "faultinject.h"

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdarg>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <dlfcn.h>
#include <fcntl.h>
#include <new>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#if defined(MAVO_FAULTINJECT_PRELOAD)
#include <iconv.h>
#endif

// The program's record of failed allocations, where it has one.
extern "C" void MavoNoteFailedAllocation() noexcept __attribute__((weak));

namespace {

// `block`, counted in the program's record when it is null.
void* Noted(void* block) {
    if (block == nullptr && MavoNoteFailedAllocation != nullptr)
        MavoNoteFailedAllocation();
    return block;
}

// Only the allocations and events of the process's first thread, which runs its work, are counted:
// threads of libraries (a logging pool) allocate when they are scheduled, which would move the count.
bool IsFirstThread() {
    return ::gettid() == ::getpid();
}

#if defined(MAVO_FAULTINJECT_PRELOAD)

// The allocator this one hands its allocations to (the sanitizer's, or the C library's), found by dlsym,
// which may itself allocate: what it asks for meanwhile comes from a buffer of its own, never freed.
using MallocFn = void* (*)(std::size_t);
using CallocFn = void* (*)(std::size_t, std::size_t);
using ReallocFn = void* (*)(void*, std::size_t);
using FreeFn = void (*)(void*);
using PosixMemalignFn = int (*)(void**, std::size_t, std::size_t);
using AlignedFn = void* (*)(std::size_t, std::size_t);
using VallocFn = void* (*)(std::size_t);

struct Next {
    MallocFn malloc = nullptr;
    CallocFn calloc = nullptr;
    ReallocFn realloc = nullptr;
    FreeFn free = nullptr;
    PosixMemalignFn posixMemalign = nullptr;
    AlignedFn alignedAlloc = nullptr;
    AlignedFn memalign = nullptr;
    VallocFn valloc = nullptr;
    VallocFn pvalloc = nullptr;
};
Next g_next;
std::atomic<bool> g_resolving{false};

alignas(64) char g_bootstrap[64 * 1024];
std::atomic<std::size_t> g_bootstrapUsed{0};

void* BootstrapAllocate(std::size_t size) {
    const std::size_t rounded = (size + 63) & ~std::size_t{63};
    const std::size_t at = g_bootstrapUsed.fetch_add(rounded);
    if (at + rounded > sizeof g_bootstrap) {
        errno = ENOMEM;
        return nullptr;
    }
    return g_bootstrap + at;
}

bool IsBootstrap(const void* p) {
    return p >= g_bootstrap && p < g_bootstrap + sizeof g_bootstrap;
}

template <typename Fn>
Fn NextOf(const char* name) {
    return reinterpret_cast<Fn>(dlsym(RTLD_NEXT, name));
}

// False while the next allocator is being looked up (its allocations then come from the buffer).
bool Resolved() {
    if (g_next.free != nullptr)
        return true;
    if (g_resolving.exchange(true))
        return false;
    // Looked up as the program's libraries are loaded, before any thread of theirs runs; free last, which
    // says that all are there.
    g_next.malloc = NextOf<MallocFn>("malloc");
    g_next.calloc = NextOf<CallocFn>("calloc");
    g_next.realloc = NextOf<ReallocFn>("realloc");
    g_next.posixMemalign = NextOf<PosixMemalignFn>("posix_memalign");
    g_next.alignedAlloc = NextOf<AlignedFn>("aligned_alloc");
    g_next.memalign = NextOf<AlignedFn>("memalign");
    g_next.valloc = NextOf<VallocFn>("valloc");
    g_next.pvalloc = NextOf<VallocFn>("pvalloc");
    g_next.free = NextOf<FreeFn>("free");
    g_resolving = false;
    return true;
}

void* RealMalloc(std::size_t size) {
    return Resolved() ? g_next.malloc(size) : BootstrapAllocate(size);
}

void RealFree(void* p) {
    if (p != nullptr && !IsBootstrap(p) && Resolved())
        g_next.free(p);
}

int RealPosixMemalign(void** p, std::size_t alignment, std::size_t size) {
    if (!Resolved()) {
        *p = BootstrapAllocate(size);
        return *p != nullptr ? 0 : ENOMEM;
    }
    return g_next.posixMemalign(p, alignment, size);
}

#else

void* RealMalloc(std::size_t size) {
    return std::malloc(size);
}

void RealFree(void* p) {
    std::free(p);
}

int RealPosixMemalign(void** p, std::size_t alignment, std::size_t size) {
    return ::posix_memalign(p, alignment, size);
}

#endif

#if defined(MAVO_FAULTINJECT_PRELOAD)

// Which allocations the count takes.
enum class Scope { New, Object, Call };

// One call of a plan: the Nth of the kind `call` after the event on a file whose path matches `pattern`.
struct PickedCall {
    char call[16] = {}; // empty: none
    unsigned long nth = 0;
    char pattern[4096] = {};
};

// The plan of a run, read once from the environment without allocating.
struct Plan {
    unsigned long failNth = 0; // 0: no allocation fails
    char eventKind[16] = {};
    char eventWhat[4096] = {};
    unsigned long eventOccurrence = 1;
    bool hasEvent = false;
    Scope scope = Scope::New;
    char scopeName[256] = {};
    bool staleErrno = false;
    PickedCall call; // the call that fails, or at which the signal is sent
    PickedCall stop; // the call at which the process stops itself
    int callError = 0;
    int callSignal = 0;
    int traceFd = -1;
};

using OpenFn = int (*)(const char*, int, ...);

void CopyText(char* to, std::size_t room, const char* from) {
    std::snprintf(to, room, "%s", from);
}

// A call as "<call> <N> <pattern>" says it (nullptr: none).
PickedCall ReadPickedCall(const char* text) {
    PickedCall picked;
    int used = 0;
    if (text != nullptr && std::sscanf(text, "%15s %lu %n", picked.call, &picked.nth, &used) == 2 && used > 0)
        CopyText(picked.pattern, sizeof picked.pattern, text + used);
    else
        picked.call[0] = '\0';
    return picked;
}

Plan ReadPlan() {
    Plan plan;
    if (const char* nth = std::getenv("MAVO_FAIL_ALLOCATION"))
        plan.failNth = std::strtoul(nth, nullptr, 10);
    if (const char* event = std::getenv("MAVO_FAIL_AFTER")) {
        const char* colon = std::strchr(event, ':');
        const std::size_t kind = colon != nullptr ? static_cast<std::size_t>(colon - event) : 0;
        if (kind > 0 && kind < sizeof plan.eventKind) {
            std::memcpy(plan.eventKind, event, kind);
            CopyText(plan.eventWhat, sizeof plan.eventWhat, colon + 1);
            plan.hasEvent = true;
        }
    }
    if (const char* occurrence = std::getenv("MAVO_FAIL_AFTER_OCCURRENCE"))
        plan.eventOccurrence = std::strtoul(occurrence, nullptr, 10);
    if (const char* scope = std::getenv("MAVO_FAIL_IN")) {
        if (std::strncmp(scope, "object:", 7) == 0) {
            plan.scope = Scope::Object;
            CopyText(plan.scopeName, sizeof plan.scopeName, scope + 7);
        } else if (std::strncmp(scope, "call:", 5) == 0) {
            plan.scope = Scope::Call;
            CopyText(plan.scopeName, sizeof plan.scopeName, scope + 5);
        }
    }
    if (const char* stale = std::getenv("MAVO_FAIL_STALE_ERRNO"))
        plan.staleErrno = std::strcmp(stale, "1") == 0;
    plan.call = ReadPickedCall(std::getenv("MAVO_FAIL_CALL"));
    plan.stop = ReadPickedCall(std::getenv("MAVO_STOP_CALL"));
    if (const char* error = std::getenv("MAVO_FAIL_ERROR"))
        plan.callError = std::atoi(error);
    if (const char* signal = std::getenv("MAVO_FAIL_SIGNAL"))
        plan.callSignal = std::atoi(signal);
    if (const char* trace = std::getenv("MAVO_FAULT_TRACE")) {
        const auto realOpen = NextOf<OpenFn>("open");
        if (realOpen != nullptr)
            plan.traceFd = realOpen(trace, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    }
    return plan;
}

// Read as the library is loaded, once the C library has its environment: the allocations made before (the
// dynamic loader's, as it loads the program's libraries with this allocator already in place) count for
// nothing.
std::atomic<bool> g_planRead{false};
Plan g_plan;

const Plan* ThePlan() {
    return g_planRead ? &g_plan : nullptr;
}

__attribute__((constructor)) void ReadPlanAtLoad() {
    g_plan = ReadPlan();
    g_planRead = true;
}

void TraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));

void TraceLine(const char* format, ...) {
    const Plan* plan = ThePlan();
    if (plan == nullptr || plan->traceFd < 0)
        return;
    const int saved = errno;
    char line[8400];
    va_list args;
    va_start(args, format);
    const int n = std::vsnprintf(line, sizeof line, format, args);
    va_end(args);
    // The C library's write, not the one here, which may be the fault.
    static const auto next = NextOf<ssize_t (*)(int, const void*, std::size_t)>("write");
    if (n > 0 && next != nullptr)
        (void)!next(plan->traceFd, line,
                    static_cast<std::size_t>(n) < sizeof line ? static_cast<std::size_t>(n)
                                                              : sizeof line - 1);
    errno = saved;
}

// Whether the event has happened, and the event as it happened.
std::atomic<bool> g_armedByEvent{false};
char g_event[4300] = {};

#endif

// The count of allocations (in the preload: since the event, 0 until it happened).
std::atomic<unsigned long> g_count{0};

// The allocation that MavoFailAllocation armed (0: none), and whether it failed.
std::atomic<unsigned long> g_armed{0};
std::atomic<bool> g_armedFailed{false};

// Whether the allocation the count has reached is one to fail; in the preload, says so in the trace when
// it is the plan's.
bool CountFails([[maybe_unused]] const char* where) {
    const unsigned long n = ++g_count;
    if (unsigned long armed = n; g_armed.compare_exchange_strong(armed, 0)) {
        g_armedFailed = true;
        return true;
    }
#if defined(MAVO_FAULTINJECT_PRELOAD)
    const Plan* plan = ThePlan();
    if (plan == nullptr || !g_armedByEvent || plan->failNth != n)
        return false;
    TraceLine("%s allocation %lu after %s %s\n",
              plan->staleErrno && plan->scope != Scope::New ? "ENOMEM left by" : "failed", n, g_event, where);
    return true;
#else
    return false;
#endif
}

// An allocation of the program's own (operator new). Linked into a test program, the environment plays no
// part: only what the test arms fails.
bool NewFails() {
    if (!IsFirstThread())
        return false;
#if defined(MAVO_FAULTINJECT_PRELOAD)
    const Plan* plan = ThePlan();
    if (plan != nullptr && plan->scope != Scope::New)
        return false;
#endif
    return CountFails("new");
}

void* Allocate(std::size_t size, std::size_t alignment) {
    if (NewFails())
        return Noted(nullptr);
    if (size == 0)
        size = 1;
    if (alignment <= alignof(std::max_align_t))
        return Noted(RealMalloc(size));
    void* p = nullptr;
    return Noted(RealPosixMemalign(&p, alignment, size) == 0 ? p : nullptr);
}

// The nothrow forms: null, with errno ENOMEM as malloc leaves it.
void* AllocateOrNull(std::size_t size, std::size_t alignment) {
    void* p = Allocate(size, alignment);
    if (p == nullptr)
        errno = ENOMEM;
    return p;
}

// The throwing forms: as the standard ones, the new handler when there is one (which may throw), then the
// allocation again, else std::bad_alloc, which is all they promise (errno is left as it was).
void* AllocateOrThrow(std::size_t size, std::size_t alignment) {
    const int saved = errno;
    for (;;) {
        if (void* p = Allocate(size, alignment))
            return p;
        errno = saved;
        const std::new_handler handler = std::get_new_handler();
        if (handler == nullptr)
            throw std::bad_alloc();
        handler();
    }
}

#if defined(MAVO_FAULTINJECT_PRELOAD)

// The path of the open file `fd`, without allocating; null when it has none.
const char* PathOf(int fd, char* buffer, std::size_t room) {
    char link[64];
    std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t length = ::readlink(link, buffer, room - 1);
    if (length <= 0)
        return nullptr;
    buffer[length] = '\0';
    return buffer;
}

// The full path of `path`, relative to the open folder `dir` (AT_FDCWD: as given), without allocating; an
// empty path is the folder's own (AT_EMPTY_PATH).
const char* FullPath(int dir, const char* path, char* buffer, std::size_t room) {
    if (path == nullptr || path[0] == '/' || dir == AT_FDCWD)
        return path;
    const char* folder = PathOf(dir, buffer, room);
    if (folder == nullptr)
        return path;
    if (path[0] != '\0') {
        const std::size_t length = std::strlen(folder);
        std::snprintf(buffer + length, room - length, "/%s", path);
    }
    return buffer;
}

// Whether `text` matches `pattern`, whose '*' stands for any text.
bool Matches(const char* pattern, const char* text) {
    const char* star = nullptr; // the last '*' seen, and where in the text it took over
    const char* resume = nullptr;
    while (*text != '\0') {
        if (*pattern == '*') {
            star = pattern++;
            resume = text;
        } else if (*pattern == *text) {
            ++pattern;
            ++text;
        } else if (star != nullptr) {
            pattern = star + 1;
            text = ++resume;
        } else {
            return false;
        }
    }
    while (*pattern == '*')
        ++pattern;
    return *pattern == '\0';
}

// How often the plan's event has happened.
unsigned long g_eventsSeen = 0;

// Something the process's first thread did: traced, and, when it is the plan's event, the start of the
// count. What other threads do is left out, as their allocations and calls are.
void Event(const char* kind, int dir, const char* path) {
    if (path == nullptr || !IsFirstThread())
        return;
    const int saved = errno;
    char buffer[4200];
    const char* full = FullPath(dir, path, buffer, sizeof buffer);
    TraceLine("%s %s\n", kind, full);
    const Plan* plan = ThePlan();
    if (plan != nullptr && plan->hasEvent && !g_armedByEvent && std::strcmp(kind, plan->eventKind) == 0 &&
        Matches(plan->eventWhat, full) && ++g_eventsSeen == plan->eventOccurrence) {
        std::snprintf(g_event, sizeof g_event, "%s %s", kind, full);
        g_count = 0;
        g_armedByEvent = true;
        TraceLine("armed by %s\n", g_event);
    }
    errno = saved;
}

// The calls of the kind of the plan's call, and of its stop, on a matching file since the event.
std::atomic<unsigned long> g_calls{0};
std::atomic<unsigned long> g_stops{0};

// Whether the call `kind` on the file `full` is the one `picked`, counted in `seen`.
bool IsPicked(const PickedCall& picked, const char* kind, const char* full,
              std::atomic<unsigned long>& seen) {
    return std::strcmp(kind, picked.call) == 0 && Matches(picked.pattern, full) && ++seen == picked.nth;
}

void SendSelf(int signal, const char* kind, unsigned long nth, const char* full) {
    TraceLine("signal %d to %d at %s %lu after %s: %s\n", signal, ::getpid(), kind, nth, g_event, full);
    ::kill(::getpid(), signal);
}

// Whether this call, of the kind `kind` on the file `path` (relative to the open folder `dir`), is the plan's
// and fails: the process stops itself first when it is the plan's stop, and sends itself the plan's signal
// when it is the plan's call; with the plan's error it fails (errno set), else it is made as it is.
bool CallFails(const char* kind, int dir, const char* path) {
    const Plan* plan = ThePlan();
    if (plan == nullptr || path == nullptr || !g_armedByEvent ||
        (std::strcmp(kind, plan->call.call) != 0 && std::strcmp(kind, plan->stop.call) != 0) ||
        !IsFirstThread())
        return false;
    const int saved = errno;
    char buffer[4200];
    const char* full = FullPath(dir, path, buffer, sizeof buffer);
    if (IsPicked(plan->stop, kind, full, g_stops))
        SendSelf(SIGSTOP, kind, plan->stop.nth, full);
    if (!IsPicked(plan->call, kind, full, g_calls)) {
        errno = saved;
        return false;
    }
    if (plan->callSignal != 0)
        SendSelf(plan->callSignal, kind, plan->call.nth, full);
    if (plan->callError == 0) {
        errno = saved;
        return false;
    }
    TraceLine("failed %s %lu after %s: %s\n", kind, plan->call.nth, g_event, full);
    errno = plan->callError;
    return true;
}

// The same, for a call on the open file `fd`: its path is looked up only for a call that may be the plan's.
bool CallOnFails(const char* kind, int fd) {
    const Plan* plan = ThePlan();
    if (plan == nullptr || !g_armedByEvent || !IsFirstThread() ||
        (std::strcmp(kind, plan->call.call) != 0 && std::strcmp(kind, plan->stop.call) != 0))
        return false;
    const int saved = errno;
    char buffer[4200];
    const char* path = PathOf(fd, buffer, sizeof buffer);
    errno = saved;
    return CallFails(kind, AT_FDCWD, path);
}

// How deep the first thread is in a call that the plan's scope names.
std::atomic<int> g_inCall{0};

// Whether an allocation of the C allocator, called from `caller`, is one to fail.
bool CFails(const void* caller) {
    const Plan* plan = ThePlan();
    if (plan == nullptr || plan->scope == Scope::New || !g_armedByEvent || !IsFirstThread())
        return false;
    if (plan->scope == Scope::Call) {
        if (g_inCall.load() == 0)
            return false;
        return CountFails(plan->scopeName);
    }
    Dl_info info{};
    if (dladdr(caller, &info) == 0 || info.dli_fname == nullptr)
        return false;
    const char* base = std::strrchr(info.dli_fname, '/');
    base = base != nullptr ? base + 1 : info.dli_fname;
    if (std::strcmp(plan->scopeName, "*") != 0 && std::strstr(base, plan->scopeName) == nullptr)
        return false;
    return CountFails(info.dli_fname);
}

// An allocation of the C allocator, called from `caller`: null with errno ENOMEM, as the C library's
// allocator fails, when it is one to fail; else what `next` gives, or the buffer while the next allocator is
// looked up.
template <typename NextAllocation>
void* CAllocate(const void* caller, std::size_t size, NextAllocation next) {
    if (!Resolved())
        return BootstrapAllocate(size);
    if (CFails(caller)) {
        void* made = Noted(ThePlan()->staleErrno ? next() : nullptr);
        errno = ENOMEM;
        return made;
    }
    return Noted(next());
}

// Counts the calls of `name` that the plan's scope names while they run.
class CallScope {
public:
    explicit CallScope(const char* name) {
        const Plan* plan = ThePlan();
        m_counted = plan != nullptr && plan->scope == Scope::Call &&
                    std::strcmp(plan->scopeName, name) == 0 && IsFirstThread();
        if (m_counted)
            ++g_inCall;
    }
    ~CallScope() {
        if (m_counted)
            --g_inCall;
    }
    CallScope(const CallScope&) = delete;
    CallScope& operator=(const CallScope&) = delete;

private:
    bool m_counted = false;
};

using MainFn = int (*)(int, char**, char**);
MainFn g_main = nullptr;

int TracedMain(int argc, char** argv, char** envp) {
    Event("main", AT_FDCWD, "*");
    const int status = g_main(argc, argv, envp);
    Event("exit", AT_FDCWD, "*");
    return status;
}

#endif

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
    RealFree(p);
}
void operator delete[](void* p) noexcept {
    RealFree(p);
}
void operator delete(void* p, const std::nothrow_t&) noexcept {
    RealFree(p);
}
void operator delete[](void* p, const std::nothrow_t&) noexcept {
    RealFree(p);
}
void operator delete(void* p, std::size_t) noexcept {
    RealFree(p);
}
void operator delete[](void* p, std::size_t) noexcept {
    RealFree(p);
}
void operator delete(void* p, std::align_val_t) noexcept {
    RealFree(p);
}
void operator delete[](void* p, std::align_val_t) noexcept {
    RealFree(p);
}
void operator delete(void* p, std::size_t, std::align_val_t) noexcept {
    RealFree(p);
}
void operator delete[](void* p, std::size_t, std::align_val_t) noexcept {
    RealFree(p);
}
void operator delete(void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    RealFree(p);
}
void operator delete[](void* p, std::align_val_t, const std::nothrow_t&) noexcept {
    RealFree(p);
}

extern "C" {

__attribute__((visibility("default"))) void MavoFailAllocation(unsigned long nth) {
    g_armedFailed = false;
    g_armed = nth == 0 ? 0 : g_count.load() + nth;
}

__attribute__((visibility("default"))) bool MavoAllocationFailed() {
    g_armed = 0;
    return g_armedFailed.exchange(false);
}

#if defined(MAVO_FAULTINJECT_PRELOAD)

#define MAVO_EXPORT __attribute__((visibility("default")))

// The C allocator.
MAVO_EXPORT void* malloc(std::size_t size) {
    return CAllocate(__builtin_return_address(0), size, [&] { return g_next.malloc(size); });
}

MAVO_EXPORT void* calloc(std::size_t count, std::size_t size) {
    // Zeroed as it is from the buffer, which is never reused.
    if (count != 0 && size > SIZE_MAX / count)
        return Resolved() ? g_next.calloc(count, size) : nullptr;
    return CAllocate(__builtin_return_address(0), count * size, [&] { return g_next.calloc(count, size); });
}

MAVO_EXPORT void* realloc(void* p, std::size_t size) {
    if (IsBootstrap(p)) {
        // Moved out of the buffer; what it held there is copied whole (the buffer is large enough).
        void* moved = RealMalloc(size);
        if (moved != nullptr)
            std::memcpy(
                moved, p,
                std::min<std::size_t>(size, g_bootstrap + sizeof g_bootstrap - static_cast<char*>(p)));
        return moved;
    }
    // realloc(p, 0) frees the block and gives null: no allocation, none to fail.
    if (p != nullptr && size == 0 && Resolved())
        return g_next.realloc(p, size);
    return CAllocate(__builtin_return_address(0), size, [&] { return g_next.realloc(p, size); });
}

MAVO_EXPORT void free(void* p) {
    RealFree(p);
}

MAVO_EXPORT int posix_memalign(void** p, std::size_t alignment, std::size_t size) {
    const bool fails = Resolved() && CFails(__builtin_return_address(0));
    const int made = fails && !ThePlan()->staleErrno ? ENOMEM : RealPosixMemalign(p, alignment, size);
    if (made == ENOMEM)
        Noted(nullptr);
    if (fails)
        errno = ENOMEM;
    return made;
}

MAVO_EXPORT void* aligned_alloc(std::size_t alignment, std::size_t size) {
    return CAllocate(__builtin_return_address(0), size, [&] { return g_next.alignedAlloc(alignment, size); });
}

MAVO_EXPORT void* memalign(std::size_t alignment, std::size_t size) {
    return CAllocate(__builtin_return_address(0), size, [&] { return g_next.memalign(alignment, size); });
}

MAVO_EXPORT void* valloc(std::size_t size) {
    return CAllocate(__builtin_return_address(0), size, [&] { return g_next.valloc(size); });
}

MAVO_EXPORT void* pvalloc(std::size_t size) {
    return CAllocate(__builtin_return_address(0), size, [&] { return g_next.pvalloc(size); });
}

MAVO_EXPORT iconv_t iconv_open(const char* to, const char* from) {
    static const auto next = NextOf<iconv_t (*)(const char*, const char*)>("iconv_open");
    const CallScope scope("iconv_open");
    return next(to, from);
}

MAVO_EXPORT int __cxa_thread_atexit_impl(void (*destructor)(void*), void* object, void* dso) {
    static const auto next = NextOf<int (*)(void (*)(void*), void*, void*)>("__cxa_thread_atexit_impl");
    const CallScope scope("__cxa_thread_atexit_impl");
    return next(destructor, object, dso);
}

// main, wrapped to say that it begins and that it returns.
MAVO_EXPORT int __libc_start_main(MainFn main, int argc, char** argv, void (*init)(), void (*fini)(),
                                  void (*rtldFini)(), void* stackEnd) {
    using StartFn = int (*)(MainFn, int, char**, void (*)(), void (*)(), void (*)(), void*);
    static const auto next = NextOf<StartFn>("__libc_start_main");
    g_main = main;
    return next(TracedMain, argc, argv, init, fini, rtldFini, stackEnd);
}

// Whether an open with `flags` creates a file, and so is passed a mode. O_TMPFILE holds the bits of
// O_DIRECTORY: only all of them together say so.
static bool NeedsMode(int flags) {
    return (flags & O_CREAT) != 0 || (flags & O_TMPFILE) == O_TMPFILE;
}

// The files the process opens, the names it renames to and the folders it makes, for the trace and the
// event, and the calls that may be the plan's. The mode an open call takes only when it may create a file:
// read from the variadic arguments, which only the called function itself can do.
#define MAVO_OPEN_MODE(mode, flags)                                                                          \
    mode_t mode = 0;                                                                                         \
    if (NeedsMode(flags)) {                                                                                  \
        va_list args;                                                                                        \
        va_start(args, flags);                                                                               \
        mode = static_cast<mode_t>(va_arg(args, int));                                                       \
        va_end(args);                                                                                        \
    }

// The kind of an open with `flags`, and of an fopen with `mode`.
static const char* OpenKind(int flags) {
    return (flags & O_ACCMODE) == O_RDONLY && !NeedsMode(flags) ? "open" : "create";
}
static const char* FopenKind(const char* mode) {
    return mode != nullptr && mode[0] == 'r' && std::strchr(mode, '+') == nullptr ? "open" : "create";
}

// A call of the kind `kind` on `path` relative to `dir`, an event of the kind `event` once it has been made
// and did not return `failed` (nullptr: none): a file that could not be opened, or a folder that was there
// already, is no event. What it returns when it fails, else the next one's result.
#define MAVO_CALL(kind, event, dir, path, failed, name, ...)                                                 \
    if (CallFails(kind, dir, path))                                                                          \
        return failed;                                                                                       \
    static const auto next = NextOf<decltype(&name)>(#name);                                                 \
    const auto result = next(__VA_ARGS__);                                                                   \
    if (const char* what = event; what != nullptr && result != failed)                                       \
        Event(what, dir, path);                                                                              \
    return result;

MAVO_EXPORT int open(const char* path, int flags, ...) {
    MAVO_OPEN_MODE(mode, flags);
    MAVO_CALL(OpenKind(flags), "open", AT_FDCWD, path, -1, open, path, flags, mode);
}

MAVO_EXPORT int open64(const char* path, int flags, ...) {
    MAVO_OPEN_MODE(mode, flags);
    MAVO_CALL(OpenKind(flags), "open", AT_FDCWD, path, -1, open64, path, flags, mode);
}

MAVO_EXPORT int openat(int dir, const char* path, int flags, ...) {
    MAVO_OPEN_MODE(mode, flags);
    MAVO_CALL(OpenKind(flags), "open", dir, path, -1, openat, dir, path, flags, mode);
}

MAVO_EXPORT int openat64(int dir, const char* path, int flags, ...) {
    MAVO_OPEN_MODE(mode, flags);
    MAVO_CALL(OpenKind(flags), "open", dir, path, -1, openat64, dir, path, flags, mode);
}

MAVO_EXPORT FILE* fopen(const char* path, const char* mode) {
    MAVO_CALL(FopenKind(mode), "open", AT_FDCWD, path, nullptr, fopen, path, mode);
}

MAVO_EXPORT FILE* fopen64(const char* path, const char* mode) {
    MAVO_CALL(FopenKind(mode), "open", AT_FDCWD, path, nullptr, fopen64, path, mode);
}

MAVO_EXPORT int rename(const char* from, const char* to) {
    MAVO_CALL("rename", "rename", AT_FDCWD, to, -1, rename, from, to);
}

MAVO_EXPORT int renameat(int fromDir, const char* from, int toDir, const char* to) {
    MAVO_CALL("rename", "rename", toDir, to, -1, renameat, fromDir, from, toDir, to);
}

MAVO_EXPORT int renameat2(int fromDir, const char* from, int toDir, const char* to, unsigned int flags) {
    MAVO_CALL("rename", "rename", toDir, to, -1, renameat2, fromDir, from, toDir, to, flags);
}

MAVO_EXPORT int mkdir(const char* path, mode_t mode) {
    MAVO_CALL("mkdir", "mkdir", AT_FDCWD, path, -1, mkdir, path, mode);
}

MAVO_EXPORT int mkdirat(int dir, const char* path, mode_t mode) {
    MAVO_CALL("mkdir", "mkdir", dir, path, -1, mkdirat, dir, path, mode);
}

MAVO_EXPORT int stat(const char* path, struct stat* st) {
    MAVO_CALL("stat", nullptr, AT_FDCWD, path, -1, stat, path, st);
}

MAVO_EXPORT int stat64(const char* path, struct stat64* st) {
    MAVO_CALL("stat", nullptr, AT_FDCWD, path, -1, stat64, path, st);
}

MAVO_EXPORT int lstat(const char* path, struct stat* st) {
    MAVO_CALL("lstat", nullptr, AT_FDCWD, path, -1, lstat, path, st);
}

MAVO_EXPORT int lstat64(const char* path, struct stat64* st) {
    MAVO_CALL("lstat", nullptr, AT_FDCWD, path, -1, lstat64, path, st);
}

MAVO_EXPORT int fstatat(int dir, const char* path, struct stat* st, int flags) {
    MAVO_CALL((flags & AT_SYMLINK_NOFOLLOW) != 0 ? "lstat" : "stat", nullptr, dir, path, -1, fstatat, dir,
              path, st, flags);
}

MAVO_EXPORT int fstatat64(int dir, const char* path, struct stat64* st, int flags) {
    MAVO_CALL((flags & AT_SYMLINK_NOFOLLOW) != 0 ? "lstat" : "stat", nullptr, dir, path, -1, fstatat64, dir,
              path, st, flags);
}

MAVO_EXPORT int unlink(const char* path) {
    MAVO_CALL("unlink", nullptr, AT_FDCWD, path, -1, unlink, path);
}

MAVO_EXPORT int rmdir(const char* path) {
    MAVO_CALL("rmdir", nullptr, AT_FDCWD, path, -1, rmdir, path);
}

MAVO_EXPORT int unlinkat(int dir, const char* path, int flags) {
    MAVO_CALL((flags & AT_REMOVEDIR) != 0 ? "rmdir" : "unlink", nullptr, dir, path, -1, unlinkat, dir, path,
              flags);
}

// A call of the kind `kind` on the open file `fd`: what it returns when it fails, else the next one's result.
#define MAVO_CALL_ON(kind, fd, failed, name, ...)                                                            \
    if (CallOnFails(kind, fd))                                                                               \
        return failed;                                                                                       \
    static const auto next = NextOf<decltype(&name)>(#name);                                                 \
    return next(__VA_ARGS__);

MAVO_EXPORT int flock(int fd, int operation) {
    MAVO_CALL_ON("flock", fd, -1, flock, fd, operation);
}

MAVO_EXPORT ssize_t write(int fd, const void* bytes, std::size_t size) {
    MAVO_CALL_ON("write", fd, -1, write, fd, bytes, size);
}

MAVO_EXPORT std::size_t fwrite(const void* items, std::size_t size, std::size_t count, FILE* stream) {
    MAVO_CALL_ON("write", ::fileno(stream), 0, fwrite, items, size, count, stream);
}

MAVO_EXPORT ssize_t read(int fd, void* bytes, std::size_t size) {
    MAVO_CALL_ON("read", fd, -1, read, fd, bytes, size);
}

MAVO_EXPORT ssize_t pread(int fd, void* bytes, std::size_t size, off_t offset) {
    MAVO_CALL_ON("read", fd, -1, pread, fd, bytes, size, offset);
}

MAVO_EXPORT ssize_t pread64(int fd, void* bytes, std::size_t size, off64_t offset) {
    MAVO_CALL_ON("read", fd, -1, pread64, fd, bytes, size, offset);
}

MAVO_EXPORT ssize_t readv(int fd, const struct iovec* pieces, int count) {
    MAVO_CALL_ON("read", fd, -1, readv, fd, pieces, count);
}

MAVO_EXPORT std::size_t fread(void* items, std::size_t size, std::size_t count, FILE* stream) {
    MAVO_CALL_ON("read", ::fileno(stream), 0, fread, items, size, count, stream);
}

#endif

} // extern "C"
