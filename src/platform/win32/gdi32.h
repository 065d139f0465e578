// The GDI calls the drawing code makes (and the two USER32 calls that draw, FillRect and DrawTextA), with
// their Windows names and signatures, for builds without the real <windows.h>. They are implemented by
// libmavogdi over 32-bit BGRA pixel buffers; failures are reported as Windows documents them (0, NULL,
// ERROR, CLR_INVALID or GDI_ERROR) and never by exceptions or crashes.
#pragma once

#include "win32/wintypes.h"

#if defined(MAVOGDI_BUILDING)
// Set only while the library itself is built, so these calls stay exported from it even where the
// build hides other symbols; callers see a plain declaration.
#define MAVOGDI_API __attribute__((visibility("default")))
#else
#define MAVOGDI_API
#endif
// libmavogdi exports these calls under names of its own (mavogdi_Rectangle for Rectangle): the source
// keeps the Windows names, but no Windows name reaches the process's global symbol table, so a program or
// library with a function of the same name (its own Rectangle, or a GDI of its own) neither takes the
// drawing library's calls nor has its own calls taken.
#define MAVOGDI_NAME(name) __asm__("mavogdi_" #name)

#ifdef __cplusplus
extern "C" {
#endif

// Device contexts.
MAVOGDI_API HDC WINAPI CreateCompatibleDC(HDC dc) MAVOGDI_NAME(CreateCompatibleDC);
MAVOGDI_API BOOL WINAPI DeleteDC(HDC dc) MAVOGDI_NAME(DeleteDC);
// Returns a positive level, or 0 on failure; RestoreDC takes that level, or a negative count back
// from the latest save, as in Windows.
MAVOGDI_API int WINAPI SaveDC(HDC dc) MAVOGDI_NAME(SaveDC);
MAVOGDI_API BOOL WINAPI RestoreDC(HDC dc, int saved) MAVOGDI_NAME(RestoreDC);
// On success `*bits` receives the pixel memory of the new bitmap; `section` and `offset` are the
// Windows file-mapping arguments.
MAVOGDI_API HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                            HANDLE section, DWORD offset) MAVOGDI_NAME(CreateDIBSection);
MAVOGDI_API BOOL WINAPI GdiFlush(void) MAVOGDI_NAME(GdiFlush);

// Objects.
MAVOGDI_API HGDIOBJ WINAPI GetStockObject(int index) MAVOGDI_NAME(GetStockObject);
// Returns the object of the same kind it replaces, which is selected back before the new one is
// deleted; for a region it returns a region type instead.
MAVOGDI_API HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) MAVOGDI_NAME(SelectObject);
MAVOGDI_API BOOL WINAPI DeleteObject(HGDIOBJ object) MAVOGDI_NAME(DeleteObject);
MAVOGDI_API HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type) MAVOGDI_NAME(GetCurrentObject);
MAVOGDI_API DWORD WINAPI GetObjectType(HGDIOBJ object) MAVOGDI_NAME(GetObjectType);
// Copies at most `size` bytes of the object's record (LOGPEN, LOGBRUSH, BITMAP or LOGFONTA) into
// `buffer` and returns the count; a NULL buffer asks for the size needed.
MAVOGDI_API int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID buffer) MAVOGDI_NAME(GetObjectA);
// `style` combines a PS_ base style with end cap, join and type flags; a width of 0 draws one
// pixel wide.
MAVOGDI_API HPEN WINAPI CreatePen(int style, int width, COLORREF colour) MAVOGDI_NAME(CreatePen);
MAVOGDI_API HPEN WINAPI CreatePenIndirect(const LOGPEN* pen) MAVOGDI_NAME(CreatePenIndirect);
MAVOGDI_API HBRUSH WINAPI CreateSolidBrush(COLORREF colour) MAVOGDI_NAME(CreateSolidBrush);
MAVOGDI_API HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel,
                                        const void* bits) MAVOGDI_NAME(CreateBitmap);
MAVOGDI_API HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap) MAVOGDI_NAME(CreatePatternBrush);
// `packed_dib` is a BITMAPINFO followed at once by its colour table and pixel rows; `usage` is
// DIB_RGB_COLORS or DIB_PAL_COLORS.
MAVOGDI_API HBRUSH WINAPI CreateDIBPatternBrushPt(const void* packed_dib, UINT usage)
    MAVOGDI_NAME(CreateDIBPatternBrushPt);
MAVOGDI_API HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font) MAVOGDI_NAME(CreateFontIndirectA);

// State.
MAVOGDI_API int WINAPI SetBkMode(HDC dc, int mode) MAVOGDI_NAME(SetBkMode);
MAVOGDI_API int WINAPI GetBkMode(HDC dc) MAVOGDI_NAME(GetBkMode);
// Each Set call here returns the value it replaces, so a caller can put it back; SetBkMode's mode
// is TRANSPARENT or OPAQUE.
MAVOGDI_API COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour) MAVOGDI_NAME(SetBkColor);
MAVOGDI_API COLORREF WINAPI GetBkColor(HDC dc) MAVOGDI_NAME(GetBkColor);
MAVOGDI_API COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) MAVOGDI_NAME(SetTextColor);
MAVOGDI_API COLORREF WINAPI GetTextColor(HDC dc) MAVOGDI_NAME(GetTextColor);
// `mode` is ALTERNATE or WINDING, which decides the parts of a self-crossing polygon that are
// filled.
MAVOGDI_API int WINAPI SetPolyFillMode(HDC dc, int mode) MAVOGDI_NAME(SetPolyFillMode);
MAVOGDI_API int WINAPI GetPolyFillMode(HDC dc) MAVOGDI_NAME(GetPolyFillMode);
MAVOGDI_API int WINAPI SetArcDirection(HDC dc, int direction) MAVOGDI_NAME(SetArcDirection);
MAVOGDI_API int WINAPI GetArcDirection(HDC dc) MAVOGDI_NAME(GetArcDirection);
// Sets where pattern and hatch brushes are anchored; `previous` may be NULL when the old origin is
// not wanted.
MAVOGDI_API BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous) MAVOGDI_NAME(SetBrushOrgEx);
MAVOGDI_API BOOL WINAPI GetBrushOrgEx(HDC dc, LPPOINT origin) MAVOGDI_NAME(GetBrushOrgEx);
MAVOGDI_API BOOL WINAPI GetCurrentPositionEx(HDC dc, LPPOINT position) MAVOGDI_NAME(GetCurrentPositionEx);
MAVOGDI_API COLORREF WINAPI GetPixel(HDC dc, int x, int y) MAVOGDI_NAME(GetPixel);
MAVOGDI_API COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF colour) MAVOGDI_NAME(SetPixel);

// Figures.
MAVOGDI_API BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous) MAVOGDI_NAME(MoveToEx);
// Draws from the current position up to, but not including, the point, which then becomes the
// current position.
MAVOGDI_API BOOL WINAPI LineTo(HDC dc, int x, int y) MAVOGDI_NAME(LineTo);
MAVOGDI_API BOOL WINAPI Polyline(HDC dc, const POINT* points, int count) MAVOGDI_NAME(Polyline);
// `count` is one start point plus three per curve (two controls and an end): 4, 7, 10 and so on.
MAVOGDI_API BOOL WINAPI PolyBezier(HDC dc, const POINT* points, DWORD count) MAVOGDI_NAME(PolyBezier);
MAVOGDI_API BOOL WINAPI Polygon(HDC dc, const POINT* points, int count) MAVOGDI_NAME(Polygon);
// Outlines with the selected pen and fills with the selected brush; `right` and `bottom` lie
// outside, as in a RECT.
MAVOGDI_API BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) MAVOGDI_NAME(Rectangle);
MAVOGDI_API BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height)
    MAVOGDI_NAME(RoundRect);
MAVOGDI_API BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom) MAVOGDI_NAME(Ellipse);
// The arc runs along the ellipse of the box from the ray toward the start point to the ray toward
// the end point, in the arc direction.
MAVOGDI_API BOOL WINAPI Arc(HDC dc, int left, int top, int right, int bottom, int x_start, int y_start,
                            int x_end, int y_end) MAVOGDI_NAME(Arc);
MAVOGDI_API BOOL WINAPI Pie(HDC dc, int left, int top, int right, int bottom, int x_start, int y_start,
                            int x_end, int y_end) MAVOGDI_NAME(Pie);
MAVOGDI_API BOOL WINAPI Chord(HDC dc, int left, int top, int right, int bottom, int x_start, int y_start,
                              int x_end, int y_end) MAVOGDI_NAME(Chord);
// A USER32 call: fills with `brush` only, without the pen, right and bottom edges excluded;
// returns nonzero on success.
MAVOGDI_API int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) MAVOGDI_NAME(FillRect);
MAVOGDI_API BOOL WINAPI FillRgn(HDC dc, HRGN region, HBRUSH brush) MAVOGDI_NAME(FillRgn);

// Regions and clipping.
MAVOGDI_API HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) MAVOGDI_NAME(CreateRectRgn);
MAVOGDI_API HRGN WINAPI CreateRectRgnIndirect(const RECT* rect) MAVOGDI_NAME(CreateRectRgnIndirect);
MAVOGDI_API HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom)
    MAVOGDI_NAME(CreateEllipticRgn);
MAVOGDI_API HRGN WINAPI CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height)
    MAVOGDI_NAME(CreateRoundRectRgn);
MAVOGDI_API HRGN WINAPI CreatePolygonRgn(const POINT* points, int count, int fill_mode)
    MAVOGDI_NAME(CreatePolygonRgn);
// `dst` must already be a region; returns NULLREGION, SIMPLEREGION, COMPLEXREGION or ERROR, and
// `dst` may be one of the sources.
MAVOGDI_API int WINAPI CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) MAVOGDI_NAME(CombineRgn);
MAVOGDI_API int WINAPI GetRgnBox(HRGN region, LPRECT box) MAVOGDI_NAME(GetRgnBox);
MAVOGDI_API int WINAPI OffsetRgn(HRGN region, int dx, int dy) MAVOGDI_NAME(OffsetRgn);
MAVOGDI_API BOOL WINAPI PtInRegion(HRGN region, int x, int y) MAVOGDI_NAME(PtInRegion);
MAVOGDI_API BOOL WINAPI EqualRgn(HRGN a, HRGN b) MAVOGDI_NAME(EqualRgn);
// Returns 1 and copies the clip into `region` when the DC has one, 0 when it has none, and -1 on
// failure.
MAVOGDI_API int WINAPI GetClipRgn(HDC dc, HRGN region) MAVOGDI_NAME(GetClipRgn);
MAVOGDI_API int WINAPI GetClipBox(HDC dc, LPRECT box) MAVOGDI_NAME(GetClipBox);
MAVOGDI_API int WINAPI SelectClipRgn(HDC dc, HRGN region) MAVOGDI_NAME(SelectClipRgn);
MAVOGDI_API int WINAPI ExtSelectClipRgn(HDC dc, HRGN region, int mode) MAVOGDI_NAME(ExtSelectClipRgn);
MAVOGDI_API int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom)
    MAVOGDI_NAME(IntersectClipRect);

// Text.
MAVOGDI_API BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length) MAVOGDI_NAME(TextOutA);
MAVOGDI_API BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size)
    MAVOGDI_NAME(GetTextExtentPoint32A);
// A `length` of -1 draws up to the terminator; with DT_CALCRECT nothing is drawn and `rect` is
// grown to the size of the text.
MAVOGDI_API int WINAPI DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format)
    MAVOGDI_NAME(DrawTextA);

#ifdef __cplusplus
}
#endif

// The narrow names, as <windows.h> maps them when UNICODE is not defined.
#define GetObject GetObjectA
// Like every macro here, these rename any later identifier of that name, including a member
// function called GetObject.
#define CreateFontIndirect CreateFontIndirectA
#define TextOut TextOutA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define DrawText DrawTextA
