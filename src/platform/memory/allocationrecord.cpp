/*
 * Holds one process-wide count of failed allocations, which allocators raise through the exported
 * function and readers compare.
 */
#include "memory/allocationrecord.h"

#include <atomic>

namespace {

std::atomic<std::uint64_t> g_failed{0};

} // namespace

extern "C" __attribute__((visibility("default"))) void MavoNoteFailedAllocation() noexcept {
    // Relaxed order is enough because only the total is read.
    g_failed.fetch_add(1, std::memory_order_relaxed);
}

namespace mavo::memory {

std::uint64_t FailedAllocations() noexcept {
    return g_failed.load(std::memory_order_relaxed);
}

} // namespace mavo::memory
