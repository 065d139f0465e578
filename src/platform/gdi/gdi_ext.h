// What the drawing layer offers beyond the Windows calls, on Linux only: a device context over a caller's
// pixel buffer, counters of live objects, for the tests of the code that draws.
#pragma once

#include "win32/winapi.h"

#include <cstddef>
#include <string>

namespace mavo::gdi {

// A device context that draws into `bgra`: `height` rows of `width` 32-bit pixels (blue, green, red,
// alpha), top row first, rows `stride` bytes apart. The buffer must outlive the device context (DeleteDC).
// Pixels the layer draws get alpha 255; the others keep theirs. Null for a null buffer, a size below 1,
// or a stride shorter than a row.
MAVOGDI_API HDC CreateBufferDC(void* bgra, int width, int height, int stride);

// How many objects of a kind are alive (OBJ_PEN, OBJ_BRUSH, OBJ_FONT, OBJ_BITMAP, OBJ_REGION, OBJ_MEMDC
// for device contexts); stock objects are not counted.
MAVOGDI_API size_t LiveObjects(UINT type);

} // namespace mavo::gdi
