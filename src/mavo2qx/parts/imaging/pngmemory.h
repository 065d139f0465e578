// libpng's allocations, zlib's within it among them, made through these with the picture's CLibraryFailure
// as libpng's memory pointer: an allocation that fails is noted as memory that ran out, exactly, and libpng
// needs no errno for it.
#pragma once

#include "libraryfailure.h"

#include <cstdlib>
#include <png.h>

namespace mavo2qx::imaging {

// Called within libpng, through whose frames nothing may be thrown.
inline png_voidp PngAllocate(png_structp png, png_alloc_size_t size) noexcept {
    void* block = std::malloc(size);
    if (block == nullptr)
        static_cast<CLibraryFailure*>(png_get_mem_ptr(png))->Note(nullptr, true);
    return block;
}

inline void PngFree(png_structp, png_voidp block) noexcept {
    std::free(block);
}

} // namespace mavo2qx::imaging
