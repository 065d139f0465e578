// The record of the allocations that failed in this process, in its own code or inside any library it uses
// (the XML library, iconv, the picture and font libraries, logging): one count, which a step reads before and
// after. A library that hides such a failure (an empty node, EINVAL, a null result taken for "none") cannot
// hide it from the count, so a step never has to guess it from errno or from what the library returned.
//
// The count is fed by the programs' own allocator (programallocator.cpp), which takes the place of the C
// library's malloc family in every program of the tree and forwards to it. The drawing libraries never carry
// it: a program of someone else's that loads them keeps its own allocator. Where another allocator stands
// beside the program (the address sanitizer's, or the tests' fault injection), that one feeds the count
// through MavoNoteFailedAllocation, which the programs export for it.
#pragma once

#include <cstdint>
#include <new>

extern "C" {
// Counts one allocation that failed. Called from within an allocator: it allocates nothing and never fails.
void MavoNoteFailedAllocation() noexcept;
}

namespace mavo::memory {

// How many allocations have failed in this process so far, on any thread.
std::uint64_t FailedAllocations() noexcept;

// Whether an allocation failed while a step ran: from its making to the moment it is asked.
class CAllocationWatch {
public:
    CAllocationWatch() noexcept : m_start(FailedAllocations()) {}

    bool Failed() const noexcept { return FailedAllocations() != m_start; }
    // Memory that ran out while the step ran ends it as memory that runs out anywhere does.
    void ThrowIfFailed() const {
        if (Failed())
            throw std::bad_alloc();
    }

private:
    std::uint64_t m_start;
};

} // namespace mavo::memory
