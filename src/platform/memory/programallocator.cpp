// The programs' own malloc family: each function forwards to the C library's allocator and counts an
// allocation that it could not make (allocationrecord.h). The C library lets a program replace these
// functions: its own calls to them, and every library's, then come here.
//
// Where another allocator was put beside the program (LD_PRELOAD: the tests' fault injection, a heap
// profiler), the program's definitions would hide it, since the program comes first in the search for a
// symbol. So the first call looks for the next definition after the program's; when that is not the C
// library's own, every call is handed to it unchanged, as a tail call that leaves the caller's return address
// for it to see (the fault injection picks allocations by the library that makes them), and that allocator
// feeds the count itself. The sanitizer builds leave this file out: the sanitizer's allocator must stay in
// place for its heap checks.
#include "memory/allocationrecord.h"

#include <atomic>
#include <cerrno>
#include <cstddef>
#include <dlfcn.h>

extern "C" {
// The C library's allocator under its own names, which stay its own whatever the program defines.
void* __libc_malloc(std::size_t size) noexcept;
void* __libc_calloc(std::size_t count, std::size_t size) noexcept;
void* __libc_realloc(void* block, std::size_t size) noexcept;
void __libc_free(void* block) noexcept;
void* __libc_memalign(std::size_t alignment, std::size_t size) noexcept;
void* __libc_valloc(std::size_t size) noexcept;
void* __libc_pvalloc(std::size_t size) noexcept;
}

namespace {

using MallocFn = void* (*)(std::size_t) noexcept;
using CallocFn = void* (*)(std::size_t, std::size_t) noexcept;
using ReallocFn = void* (*)(void*, std::size_t) noexcept;
using FreeFn = void (*)(void*) noexcept;
using PosixMemalignFn = int (*)(void**, std::size_t, std::size_t) noexcept;
using AlignedFn = void* (*)(std::size_t, std::size_t) noexcept;

// The allocator put beside the program, when there is one.
struct Beside {
    MallocFn malloc = nullptr;
    CallocFn calloc = nullptr;
    ReallocFn realloc = nullptr;
    FreeFn free = nullptr;
    PosixMemalignFn posixMemalign = nullptr;
    AlignedFn alignedAlloc = nullptr;
    AlignedFn memalign = nullptr;
    MallocFn valloc = nullptr;
    MallocFn pvalloc = nullptr;
};
Beside g_beside;

enum : int { kUnknown, kLooking, kOwn, kBeside };
std::atomic<int> g_mode{kUnknown};

template <typename Fn>
Fn Next(const char* name) {
    return reinterpret_cast<Fn>(::dlsym(RTLD_NEXT, name));
}

// Whether the calls go to an allocator put beside the program. While the next definitions are looked up,
// what the lookup itself allocates comes from the C library.
bool IsBeside() {
    const int mode = g_mode.load(std::memory_order_acquire);
    if (mode >= kOwn)
        return mode == kBeside;
    int unknown = kUnknown;
    if (!g_mode.compare_exchange_strong(unknown, kLooking, std::memory_order_acq_rel))
        return false;
    const auto next = Next<MallocFn>("malloc");
    const bool beside = next != nullptr && next != &__libc_malloc;
    if (beside)
        g_beside = {next,
                    Next<CallocFn>("calloc"),
                    Next<ReallocFn>("realloc"),
                    Next<FreeFn>("free"),
                    Next<PosixMemalignFn>("posix_memalign"),
                    Next<AlignedFn>("aligned_alloc"),
                    Next<AlignedFn>("memalign"),
                    Next<MallocFn>("valloc"),
                    Next<MallocFn>("pvalloc")};
    g_mode.store(beside ? kBeside : kOwn, std::memory_order_release);
    return beside;
}

// `block`, counted as an allocation that failed when it is null.
void* Counted(void* block) noexcept {
    if (block == nullptr)
        MavoNoteFailedAllocation();
    return block;
}

bool IsPowerOfTwo(std::size_t n) {
    return n != 0 && (n & (n - 1)) == 0;
}

// The C library's allocator, counted. Kept out of line, so that the exported functions below are no more
// than a choice between two tail calls: the allocator beside the program sees their caller's return address.
#define MAVO_OWN __attribute__((noinline))

MAVO_OWN void* OwnMalloc(std::size_t size) noexcept {
    return Counted(__libc_malloc(size));
}

MAVO_OWN void* OwnCalloc(std::size_t count, std::size_t size) noexcept {
    return Counted(__libc_calloc(count, size));
}

MAVO_OWN void* OwnRealloc(void* block, std::size_t size) noexcept {
    void* moved = __libc_realloc(block, size);
    // realloc(block, 0) frees the block and gives null: nothing failed.
    return block != nullptr && size == 0 ? moved : Counted(moved);
}

MAVO_OWN int OwnPosixMemalign(void** block, std::size_t alignment, std::size_t size) noexcept {
    if (alignment % sizeof(void*) != 0 || !IsPowerOfTwo(alignment))
        return EINVAL;
    void* made = Counted(__libc_memalign(alignment, size));
    if (made == nullptr)
        return ENOMEM;
    *block = made;
    return 0;
}

MAVO_OWN void* OwnAlignedAlloc(std::size_t alignment, std::size_t size) noexcept {
    if (!IsPowerOfTwo(alignment)) {
        errno = EINVAL;
        return nullptr;
    }
    return Counted(__libc_memalign(alignment, size));
}

MAVO_OWN void* OwnMemalign(std::size_t alignment, std::size_t size) noexcept {
    return Counted(__libc_memalign(alignment, size));
}

MAVO_OWN void* OwnValloc(std::size_t size) noexcept {
    return Counted(__libc_valloc(size));
}

MAVO_OWN void* OwnPvalloc(std::size_t size) noexcept {
    return Counted(__libc_pvalloc(size));
}

} // namespace

#define MAVO_ALLOCATOR extern "C" __attribute__((visibility("default")))

MAVO_ALLOCATOR void* malloc(std::size_t size) noexcept {
    return IsBeside() ? g_beside.malloc(size) : OwnMalloc(size);
}

MAVO_ALLOCATOR void* calloc(std::size_t count, std::size_t size) noexcept {
    return IsBeside() ? g_beside.calloc(count, size) : OwnCalloc(count, size);
}

MAVO_ALLOCATOR void* realloc(void* block, std::size_t size) noexcept {
    return IsBeside() ? g_beside.realloc(block, size) : OwnRealloc(block, size);
}

MAVO_ALLOCATOR void free(void* block) noexcept {
    return IsBeside() ? g_beside.free(block) : __libc_free(block);
}

MAVO_ALLOCATOR int posix_memalign(void** block, std::size_t alignment, std::size_t size) noexcept {
    return IsBeside() ? g_beside.posixMemalign(block, alignment, size)
                      : OwnPosixMemalign(block, alignment, size);
}

MAVO_ALLOCATOR void* aligned_alloc(std::size_t alignment, std::size_t size) noexcept {
    return IsBeside() ? g_beside.alignedAlloc(alignment, size) : OwnAlignedAlloc(alignment, size);
}

MAVO_ALLOCATOR void* memalign(std::size_t alignment, std::size_t size) noexcept {
    return IsBeside() ? g_beside.memalign(alignment, size) : OwnMemalign(alignment, size);
}

MAVO_ALLOCATOR void* valloc(std::size_t size) noexcept {
    return IsBeside() ? g_beside.valloc(size) : OwnValloc(size);
}

MAVO_ALLOCATOR void* pvalloc(std::size_t size) noexcept {
    return IsBeside() ? g_beside.pvalloc(size) : OwnPvalloc(size);
}
