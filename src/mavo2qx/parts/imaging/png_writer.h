// The PNG form of a picture, as the picture library stores it (before the scrambler): 8-bit RGB, or RGBA
// when any pixel is not opaque; no time or text chunks, so the same picture always gives the same bytes.
#pragma once

#include "picture.h"

#include <string>

namespace mavo2qx::imaging {

// False (with `error`) when libpng fails; `png` then holds nothing useful. Memory that runs out, in libpng
// too, throws std::bad_alloc.
bool EncodePng(const Picture& picture, std::string& png, std::string& error);

} // namespace mavo2qx::imaging
