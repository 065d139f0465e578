// What every tool's main does around its work: standard descriptors closed at the start point at /dev/null
// (posixfile/standardfds.h; the Windows C runtime keeps descriptors 0 to 2 taken without them), and memory
// that runs out where the tool gives no reason of its own ends it with one line and status 1, not an abort.
#pragma once

#include "toolwatch.h"

#include <cstdio>
#include <new>

#if !defined(_WIN32)
#include "posixfile/standardfds.h"
#endif

// The one line a tool ends with where memory ran out. Nothing here allocates.
inline void SayOutOfMemory(const char* name) {
    std::fprintf(stderr, "%s: out of memory\n", name);
}

// Runs `work` (returning the exit status) as the whole of the main of the tool `name`.
template <typename Work>
int RunTool(const char* name, Work&& work) {
#if !defined(_WIN32)
    mavo::posixfile::OpenClosedStandardDescriptors();
#endif
    try {
        return work();
    } catch (const std::bad_alloc&) {
        SayOutOfMemory(name);
        return 1;
    }
}
