// The one header drawing code includes for the Windows types and the drawing calls. A Windows build gets
// the real <windows.h>; elsewhere our own declarations, implemented by mavo_win32 (rectangle helpers) and
// libmavogdi (the drawing layer), with the same names, signatures and documented results.
#pragma once

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include "win32/gdi32.h"
#include "win32/user32.h"
#include "win32/wintypes.h"
#endif
