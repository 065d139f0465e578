// ZEKEngine: loads, edits, renders and saves ZEK vector drawings.
//
// The library's whole boundary is this flat C interface. (The shared library also exports the C++ symbols of
// the hatch and gradient brush class its views fill with, as the Windows library exported that class; no
// installed header declares it, and a program of its own makes gradient brushes through the calls at the end
// of this header.) Every function returns nonzero for success and 0 for failure or a null handle, except
// where a comment says otherwise. Nothing is ever thrown across it: a call that fails because memory ran out
// sets errno to ENOMEM beside its failure value, so that a caller can tell it from a file that is no drawing
// (clear errno before the call; other failures leave it as the system calls behind them left it).
//
// Names: the 32-bit Windows library exported six functions under stdcall-decorated names; here they carry the
// plain name, and the comment before each gives the Windows name it stands for. Callers that bound
// "_ZEKOpenFileU@8" bind "ZEKOpenFileU".
//
// Handles: an engine handle stands for one drawing at a time. Element handles are the library's own addresses
// of document elements, valid until the element is deleted or the file is closed; the library checks every
// element handle against the engine's live elements, so a stale handle or one of another engine is refused,
// not followed.
//
// Threads: the library takes no locks. Use one engine from one thread at a time; the show-only mode switch
// and the show-only sharing list are process-wide and must not be touched from two threads at once.
//
// Environment: ZEKENGINE_CLOCK="HH:MM:SS" (hour 00..23, minute and second 00..59), when set as the process
// first draws a clock meter, holds every clock meter of the process at that local time instead of the
// computer's clock, so that their pictures repeat from run to run (comparisons of whole drawings); any other
// value is ignored.
//
// Typical use (what the converter does for every drawing it renders):
//   CreateZEKEngine -> ZEKOpenFileU -> ZEKSetZEKRect -> ZEKSetParam/ZEKRotate/ZEKSetStatus -> ZEKDraw ...
//   -> ZEKCloseFile -> DestroyZEKEngine
#ifndef ZEKENGINE_ZEKENGINE_H
#define ZEKENGINE_ZEKENGINE_H

#include <wchar.h>

// The Windows types of the interface. A Windows build takes them from <windows.h>; elsewhere they are
// declared here, as the library itself declares them (32-bit integers, opaque handles, 32-bit records),
// so that this header needs nothing but the C library and compiles as C and as C++.
#if defined(_WIN32)
#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
#else
#include <stdint.h>
typedef int BOOL;
typedef int32_t LONG;
typedef uint32_t DWORD;
typedef uint32_t UINT;
typedef uint32_t COLORREF;
struct HDC__;
typedef struct HDC__* HDC;
struct HBRUSH__;
typedef struct HBRUSH__* HBRUSH;
#ifndef MAVO_WIN32_RECORDS_DECLARED
#define MAVO_WIN32_RECORDS_DECLARED
typedef struct tagRECT {
    LONG left;
    LONG top;
    LONG right;
    LONG bottom;
} RECT;
typedef struct tagPOINT {
    LONG x;
    LONG y;
} POINT;
typedef struct tagSIZE {
    LONG cx;
    LONG cy;
} SIZE;
#endif
#endif

#if defined(_WIN32)
#if defined(ZEKENGINE_BUILDING)
#define ZEKAPI __declspec(dllexport)
#else
#define ZEKAPI __declspec(dllimport)
#endif
#define ZEKCALL __stdcall
#else
#define ZEKAPI __attribute__((visibility("default")))
#define ZEKCALL
#endif

#ifdef __cplusplus
extern "C" {
#endif

typedef void* HZEKENGINE;   // engine handle
typedef void* HZEKELEM;     // document element handle; 0 means none (or the root where stated)
typedef void* HZEKGRADIENT; // gradient descriptor

// Element type ids (ZEKGetElemType, ZEKCreateElem): 0 zek (root), 1 text, 2 rect, 3 chord, 4 pie, 5 rndrect,
// 6 arc, 7 ellipse, 8 circle, 9 line, 10 polyline, 11 polygon, 15 g, 16 status, 17 frame, 18 scale, 19
// pattern, 20 drawrgn, 21 meter; 22 means none. 12 to 14 (path, defs, use) are never built.
#define ZEK_ELEM_NONE 22

// Draw flags of ZEKDraw.
#define ZEK_DRAW_FULL 0x1  // redraw everything, not only the dynamic elements
#define ZEK_DRAW_SHIFT 0x2 // shift the shapes that ask for it 2 pixels right and down (pressed look)

// Params of ZEKSetParam / ZEKGetParam.
#define ZEK_PARAM_FRAME_COLOR 0
#define ZEK_PARAM_DRAFT_STYLE 1 // 0..9 hatch patterns, 10..37 gradients
#define ZEK_PARAM_FG_COLOR 2
#define ZEK_PARAM_BG_COLOR 3

// ---- Engine and file --------------------------------------------------------------------------------------

// A new engine without a drawing; 0 when it cannot be made. In show-only mode the handle shares engines by
// file.
ZEKAPI HZEKENGINE ZEKCALL CreateZEKEngine(void);
// Closes the drawing and frees the handle.
ZEKAPI BOOL ZEKCALL DestroyZEKEngine(HZEKENGINE engine);
// The built-in empty drawing (50 x 50), with the engine's reference size. Refused in show-only mode.
ZEKAPI BOOL ZEKCALL ZEKNewFile(HZEKENGINE engine);
// Opens a ZEK file (a null path: the built-in empty drawing) and builds its views; closes what was open
// first. The target rectangle then takes the drawing's own size, so set it after the open. A drawing whose
// views cannot all be built fails, and leaves the engine closed. A failure says by errno whether the file
// could be read: the system's reason where it could not be opened or read (ENOENT for a missing file, EIO,
// EACCES, EMFILE, ...), ENOMEM where memory ran out, and 0 where it was read and is no drawing, or is no
// regular file or too large to be one.
ZEKAPI BOOL ZEKCALL ZEKOpenFile(HZEKENGINE engine, const char* path);
// Windows name "_ZEKOpenFileU@8". As ZEKOpenFile with a wide path; fails for a null path, a path that does
// not convert to the system's narrow file-name encoding, or one that is too long (errno 0 for the last two).
ZEKAPI BOOL ZEKCALL ZEKOpenFileU(HZEKENGINE engine, const wchar_t* path);
// Saves the drawing into the file the path names, links followed as the system follows them. 0, and nothing
// changed, when that file cannot be opened for writing (a read-only file, a link the system will not follow)
// or is not a regular file (errno EISDIR for a folder, EINVAL for a device or a FIFO). The new text replaces
// the file whole, with its mode and owner; where that cannot be (its folder takes no new file, it has a
// second name, or its owner cannot be kept), the file is written in place, its old text kept and put back
// should the write fail. A file that could only be written in place but cannot be read is not saved (0, errno
// EACCES, nothing changed): its old text could not be put back. Refused in show-only mode.
ZEKAPI BOOL ZEKCALL ZEKSaveFile(HZEKENGINE engine, const char* path);
ZEKAPI BOOL ZEKCALL ZEKCloseFile(HZEKENGINE engine);
// Process-wide show-only mode (any nonzero flag): set it before creating handles. Handles that open the same
// file then share one engine: two names stand for the same file when their canonical paths (links, "." and
// ".." resolved) are equal, letter case counting except on Windows; a name that cannot be resolved shares
// with none. The document is dropped once the views are built, and every editing function is refused. Always
// returns 1.
ZEKAPI BOOL ZEKCALL ZEKShowOnly(BOOL on);

// ---- Element tree (not available in show-only mode, whose document is dropped) ----------------------------

ZEKAPI HZEKELEM ZEKCALL ZEKGetRootElem(HZEKENGINE engine);
ZEKAPI HZEKELEM ZEKCALL ZEKGetParentElem(HZEKENGINE engine, HZEKELEM elem);
ZEKAPI HZEKELEM ZEKCALL ZEKGetFirstChild(HZEKENGINE engine, HZEKELEM elem);
ZEKAPI HZEKELEM ZEKCALL ZEKGetLastChild(HZEKENGINE engine, HZEKELEM elem);
ZEKAPI HZEKELEM ZEKCALL ZEKGetNextElem(HZEKENGINE engine, HZEKELEM elem);
ZEKAPI HZEKELEM ZEKCALL ZEKGetPrevElem(HZEKENGINE engine, HZEKELEM elem);
// Type id 0..21; ZEK_ELEM_NONE (22) for a null or unknown handle.
ZEKAPI UINT ZEKCALL ZEKGetElemType(HZEKENGINE engine, HZEKELEM elem);
// The element's id text ("" when it has none), owned by the element; 0 for a null or unknown element.
ZEKAPI const char* ZEKCALL ZEKGetElemId(HZEKENGINE engine, HZEKELEM elem);
ZEKAPI BOOL ZEKCALL ZEKSetElemId(HZEKENGINE engine, HZEKELEM elem, const char* id);
// A new element of the type under the parent (0: the root), after the given sibling (0: last); 0 on failure.
ZEKAPI HZEKELEM ZEKCALL ZEKCreateElem(HZEKENGINE engine, UINT type, HZEKELEM parent, HZEKELEM after);
// Deletes the element with its subtree; 1 also for a null element.
ZEKAPI BOOL ZEKCALL ZEKDeleteElem(HZEKENGINE engine, HZEKELEM elem);
// Moves the element under a new parent, after the given sibling (0: first child). Refused for the root, a
// null parent, a parent inside the element's own subtree and a sibling that is not a child of the parent.
ZEKAPI BOOL ZEKCALL ZEKMoveElem(HZEKENGINE engine, HZEKELEM elem, HZEKELEM parent, HZEKELEM after);

// ---- Attributes and rectangles ----------------------------------------------------------------------------

// The element's attribute record. With a null buffer only its size is written to *size; with a buffer the
// whole record is copied into it. The value *size holds on entry is not read, and size may be null. On
// success *size (when given) receives the record size. The buffer's size is the caller's responsibility: it
// must hold at least the element's record size (ask with a null buffer first, or know it: 424 bytes for a
// shape, 24 for the root, 28 for a draw region, 60 for a scale, 68 for a meter, 4 for status, frame, pattern
// and group).
ZEKAPI BOOL ZEKCALL ZEKGetElemAttr(HZEKENGINE engine, HZEKELEM elem, void* buffer, DWORD* size);
// Stores a record of at least the element's record size (the record's own size word is checked as well).
ZEKAPI BOOL ZEKCALL ZEKSetElemAttr(HZEKENGINE engine, HZEKELEM elem, const void* record, DWORD size);
ZEKAPI BOOL ZEKCALL ZEKGetElemRect(HZEKENGINE engine, HZEKELEM elem, RECT* rect);
ZEKAPI BOOL ZEKCALL ZEKSetElemRect(HZEKENGINE engine, HZEKELEM elem, RECT* rect);

// ---- Geometry ---------------------------------------------------------------------------------------------

// The drawing's reference (design) size; width and height swapped while turned by an odd number of quarter
// turns.
ZEKAPI BOOL ZEKCALL ZEKGetRefSize(HZEKENGINE engine, SIZE* size);
ZEKAPI BOOL ZEKCALL ZEKSetRefSize(HZEKENGINE engine, const SIZE* size);
// The target rectangle, in device pixels, that the whole drawing is scaled into.
ZEKAPI BOOL ZEKCALL ZEKGetZEKRect(HZEKENGINE engine, RECT* rect);
ZEKAPI BOOL ZEKCALL ZEKSetZEKRect(HZEKENGINE engine, const RECT* rect);
// Turns the drawing to an absolute orientation: (degrees % 360) rounded toward zero to a quarter turn.
ZEKAPI BOOL ZEKCALL ZEKRotate(HZEKENGINE engine, int degrees);
// The draw region's inner area inside the target rectangle.
ZEKAPI BOOL ZEKCALL ZEKGetDrawGraphRect(HZEKENGINE engine, RECT* rect);

// ---- Params, status and blinking --------------------------------------------------------------------------

ZEKAPI BOOL ZEKCALL ZEKGetParam(HZEKENGINE engine, int index, DWORD* value);
// 0 for an index outside 0..3; otherwise whether a frame (index 0) or pattern or draw region (1..3) took the
// value. The value reaches every element that follows params either way.
ZEKAPI BOOL ZEKCALL ZEKSetParam(HZEKENGINE engine, int index, DWORD value);
ZEKAPI BOOL ZEKCALL ZEKGetStatus(HZEKENGINE engine, DWORD* status);
// Shows the given state in every status element (0xFFFFFFFF: all states); 0 when the drawing has none.
ZEKAPI BOOL ZEKCALL ZEKSetStatus(HZEKENGINE engine, DWORD status);
// Nonzero: colours marked as blinking are drawn black.
ZEKAPI BOOL ZEKCALL ZEKSetBlinkState(HZEKENGINE engine, DWORD state);
// Bits of what the drawing takes: 0x1 param 0, 0x80 params 1..3, 0x100 a draw region, and further bits of
// scales, meters and shapes. 0 for a null handle or without a drawing.
ZEKAPI DWORD ZEKCALL ZEKParamsSupported(HZEKENGINE engine);
// The drawing's name (the root's id), valid until the next open or close; 0 without a drawing.
ZEKAPI const char* ZEKCALL ZEKGetName(HZEKENGINE engine);
// The drawing's kind 0..2; 3 without a drawing; -1 for a null handle.
ZEKAPI int ZEKCALL ZEKGetType(HZEKENGINE engine);

// ---- Scales and meters ------------------------------------------------------------------------------------

// The id selects the scale whose scid, and the meter whose mtid, equals it; ids 1..32 address the pointers of
// the meter whose mtid is 0. Indices 0..33 (index 6 is the value, 24 the base value).

ZEKAPI BOOL ZEKCALL ZEKGetScaleParam(HZEKENGINE engine, DWORD id, DWORD index, DWORD* value);
ZEKAPI BOOL ZEKCALL ZEKSetScaleParam(HZEKENGINE engine, DWORD id, DWORD index, DWORD value);
ZEKAPI BOOL ZEKCALL ZEKGetScaleStatus(HZEKENGINE engine, DWORD id, DWORD* value);
ZEKAPI BOOL ZEKCALL ZEKSetScaleStatus(HZEKENGINE engine, DWORD id, DWORD value);
// Float forms: only indices 6 and 24.
ZEKAPI BOOL ZEKCALL ZEKGetScaleParamf(HZEKENGINE engine, DWORD id, DWORD index, float* value);
ZEKAPI BOOL ZEKCALL ZEKSetScaleParamf(HZEKENGINE engine, DWORD id, DWORD index, float value);
ZEKAPI BOOL ZEKCALL ZEKGetScaleStatusf(HZEKENGINE engine, DWORD id, float* value);
ZEKAPI BOOL ZEKCALL ZEKSetScaleStatusf(HZEKENGINE engine, DWORD id, float value);

// ---- Drawing ----------------------------------------------------------------------------------------------

// Draws into the device context when the update rectangle meets the target rectangle. 0 for a null update
// rectangle, rectangles that do not meet, a target rectangle wider or higher than 32767 pixels, or no
// drawing.
ZEKAPI BOOL ZEKCALL ZEKDraw(HZEKENGINE engine, HDC dc, const RECT* update, DWORD flags);

// ---- Gradient brushes and curves (no engine) --------------------------------------------------------------

// Windows name "_ZEKCreateGradientDescriptor@16". A gradient brush of type 0..13 over the rectangle from
// colour1 to colour2; 0 for a null or empty rectangle or a type outside 0..13.
ZEKAPI HZEKGRADIENT ZEKCALL ZEKCreateGradientDescriptor(const RECT* rect, int type, COLORREF colour1,
                                                        COLORREF colour2);
// Windows name "_ZEKCloseGradientDescriptor@4". Frees the descriptor and its brush.
ZEKAPI BOOL ZEKCALL ZEKCloseGradientDescriptor(HZEKGRADIENT gradient);
// Windows name "_ZEKGetGradientBrush@4". The descriptor's brush, owned by the descriptor.
ZEKAPI HBRUSH ZEKCALL ZEKGetGradientBrush(HZEKGRADIENT gradient);
// Windows name "_ZEKDrawBezier@12". PolyBezier with the current pen.
ZEKAPI BOOL ZEKCALL ZEKDrawBezier(HDC dc, const POINT* points, int count);
// Windows name "_ZEKDrawCurve@12". A smooth curve through the points with the current pen.
ZEKAPI BOOL ZEKCALL ZEKDrawCurve(HDC dc, const POINT* points, int count);

#ifdef __cplusplus
}
#endif

#endif
