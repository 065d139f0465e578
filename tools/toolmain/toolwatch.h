// Whether an allocation failed while a step of a tool ran (a drawing read, drawn, a script replayed), in the
// tool's own code or inside a library that hid it (memory/allocationrecord.h). A step asks it before it
// writes anything, and where it fails: memory that ran out, and nothing else, ends it as out of memory. The
// Windows build keeps no record: memory that runs out there is seen where it throws.
#pragma once

#if !defined(_WIN32)
#include "memory/allocationrecord.h"

using ToolWatch = mavo::memory::CAllocationWatch;
#else
class ToolWatch {
public:
    bool Failed() const noexcept { return false; }
    void ThrowIfFailed() const {}
};
#endif
