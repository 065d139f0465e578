// A program linked as every program of the tree is, for the tests of the record of failed allocations: each
// command does one thing with the allocator and prints what the record says after it.
//   huge       allocations no system can make (malloc, calloc, realloc, the aligned forms): each is counted
//   nothing    what gives null or an error without an allocation failing: counted never
//   fopen      a stream the C library makes, after the file named by the second argument is opened
//   iconv      a converter of the C library opened
//   overflow   a byte written past a block from malloc (which the sanitizer builds report)
#include "memory/allocationrecord.h"

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <iconv.h>
#include <malloc.h>
#include <string_view>
#include <unistd.h>

namespace {

using mavo::memory::FailedAllocations;

// Out of the optimiser's sight, so that no allocation is left out as unused.
void* volatile g_sink = nullptr;

void Say(const char* what, std::uint64_t count) {
    std::printf("%s %llu\n", what, static_cast<unsigned long long>(count));
}

int Huge() {
    constexpr std::size_t kHuge = PTRDIFF_MAX;
    g_sink = std::malloc(kHuge);
    Say("malloc", FailedAllocations());
    g_sink = std::calloc(kHuge / 16, 8);
    Say("calloc", FailedAllocations());
    void* block = std::malloc(16);
    void* moved = std::realloc(block, kHuge);
    // A realloc that fails leaves the block as it was.
    std::free(moved != nullptr ? moved : block);
    Say("realloc", FailedAllocations());
    void* aligned = nullptr;
    const int error = ::posix_memalign(&aligned, 64, kHuge);
    Say(error == ENOMEM ? "posix_memalign" : "posix_memalign-not-enomem", FailedAllocations());
    g_sink = std::aligned_alloc(64, kHuge & ~std::size_t{63});
    Say("aligned_alloc", FailedAllocations());
    g_sink = ::memalign(64, kHuge);
    Say("memalign", FailedAllocations());
    return 0;
}

int Nothing() {
    void* block = std::malloc(0);
    std::free(block);
    block = std::malloc(32);
    g_sink = std::realloc(block, 0); // frees the block
    void* aligned = nullptr;
    const int error = ::posix_memalign(&aligned, 3, 16);
    g_sink = std::aligned_alloc(3, 16);
    std::free(nullptr);
    Say(error == EINVAL ? "nothing" : "nothing-not-einval", FailedAllocations());
    return 0;
}

// The stream's own memory is allocated by the C library (a sanitizer's interceptor hands the open to it).
int Fopen(const char* marker) {
    const int fd = ::open(marker, O_RDONLY | O_CLOEXEC);
    if (fd >= 0)
        ::close(fd);
    FILE* stream = std::fopen(marker, "r");
    Say(stream == nullptr ? "fopen-null" : "fopen", FailedAllocations());
    if (stream != nullptr)
        std::fclose(stream);
    return 0;
}

int Iconv() {
    const iconv_t converter = ::iconv_open("UTF-8", "CP936");
    Say(converter == reinterpret_cast<iconv_t>(-1) ? "iconv_open-failed" : "iconv_open", FailedAllocations());
    if (converter != reinterpret_cast<iconv_t>(-1))
        ::iconv_close(converter);
    return 0;
}

int Overflow() {
    // A size the compiler cannot see, so that the write is left to the heap checks to find.
    volatile std::size_t size = 16;
    auto* block = static_cast<char*>(std::malloc(size));
    block[size] = 'x';
    g_sink = block;
    std::free(block);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    const std::string_view command = argc > 1 ? argv[1] : "";
    if (command == "huge")
        return Huge();
    if (command == "nothing")
        return Nothing();
    if (command == "fopen" && argc > 2)
        return Fopen(argv[2]);
    if (command == "iconv")
        return Iconv();
    if (command == "overflow")
        return Overflow();
    std::fprintf(stderr, "usage: allocation-probe huge|nothing|fopen MARKER|iconv|overflow\n");
    return 2;
}
