// Stock objects: made once, never deleted, selected by every new device context.
#pragma once

#include "win32/wintypes.h"

namespace mavo::gdi {

// The stock object of a GetStockObject index, or null for an index Windows does not define.
HGDIOBJ stock_object(int index);

// The monochrome 1 x 1 bitmap every memory device context starts with.
HBITMAP stock_bitmap();

} // namespace mavo::gdi
