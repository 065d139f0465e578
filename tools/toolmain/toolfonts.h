// The drawing layer's font configuration, loaded at a drawing tool's start (gdi/gdi_ext.h), before anything
// is drawn: memory that runs out while fontconfig loads it, which fontconfig does not say, ends the tool as
// out of memory there, and no drawing of the run finds a configuration loaded in part.
#pragma once

#include "toolmain.h"

#include <cstdlib>

#if !defined(_WIN32)
#include "gdi/gdi_ext.h"
#endif

// Loads the configuration for the tool `name`; ends the process when memory ran out meanwhile.
inline void LoadToolFonts(const char* name) {
#if !defined(_WIN32)
    const ToolWatch watch;
    mavo::gdi::LoadFontConfiguration();
    if (watch.Failed()) {
        // Ended at once, without the handlers the process runs at its exit: fontconfig's release of its
        // configuration, one of them, crashes on a configuration it loaded in part. Nothing is written yet.
        SayOutOfMemory(name);
        std::_Exit(1);
    }
#else
    (void)name;
#endif
}
