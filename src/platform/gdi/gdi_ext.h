// What the drawing layer offers beyond the Windows calls, on Linux only: a device context over a caller's
// pixel buffer, counters of live objects and a recording of the calls made, for the tests of the code that
// draws.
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

// Loads the font configuration the text calls find their faces by, which they otherwise load when the first
// text is drawn. A program that draws text calls it at its start, before it draws anything: an allocation
// that fails inside the configuration's first load then fails no draw, and the program learns of it there.
// False when no configuration could be loaded.
MAVOGDI_API bool LoadFontConfiguration();

// Starts recording the GDI calls this thread makes, one line per call in the replay script format of
// gdi-replay (without the canvas line, which the recording's caller knows): objects made while recording get
// numbers from 1 in the order they are made (GetStockObject takes a number too), 0 stands for NULL. An
// object made before the recording started is made by a line of its own where it is first used: stock
// objects by GetStockObject, pens, solid brushes and fonts as they are now; any other (a bitmap, a pattern
// brush, a region) is written as -1, which a replay refuses. A replay draws what the thread drew when the
// device context it drew into was as fresh as the replay's (its own objects and settings, no clipping).
// StopRecording ends the recording and returns its text; the thread that started a recording stops it.
// Memory that ran out while a call was recorded fails no call: StopRecording then throws std::bad_alloc,
// since the text misses what was not recorded.
MAVOGDI_API void StartRecording();
MAVOGDI_API std::string StopRecording();

} // namespace mavo::gdi
