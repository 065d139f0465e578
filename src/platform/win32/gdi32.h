// The GDI calls the drawing code makes (and the two USER32 calls that draw, FillRect and DrawTextA), with
// their Windows names and signatures, for builds without the real <windows.h>. They are implemented by
// libmavogdi over 32-bit BGRA pixel buffers; failures are reported as Windows documents them (0, NULL,
// ERROR, CLR_INVALID or GDI_ERROR) and never by exceptions or crashes.
#pragma once

#include "win32/wintypes.h"

#if defined(MAVOGDI_BUILDING)
#define MAVOGDI_API __attribute__((visibility("default")))
#else
#define MAVOGDI_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

// Device contexts.
MAVOGDI_API HDC WINAPI CreateCompatibleDC(HDC dc);
MAVOGDI_API BOOL WINAPI DeleteDC(HDC dc);
MAVOGDI_API int WINAPI SaveDC(HDC dc);
MAVOGDI_API BOOL WINAPI RestoreDC(HDC dc, int saved);
MAVOGDI_API HBITMAP WINAPI CreateDIBSection(HDC dc, const BITMAPINFO* info, UINT usage, void** bits,
                                            HANDLE section, DWORD offset);
MAVOGDI_API BOOL WINAPI GdiFlush(void);

// Objects.
MAVOGDI_API HGDIOBJ WINAPI GetStockObject(int index);
MAVOGDI_API HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object);
MAVOGDI_API BOOL WINAPI DeleteObject(HGDIOBJ object);
MAVOGDI_API HGDIOBJ WINAPI GetCurrentObject(HDC dc, UINT type);
MAVOGDI_API DWORD WINAPI GetObjectType(HGDIOBJ object);
MAVOGDI_API int WINAPI GetObjectA(HGDIOBJ object, int size, LPVOID buffer);
MAVOGDI_API HPEN WINAPI CreatePen(int style, int width, COLORREF colour);
MAVOGDI_API HPEN WINAPI CreatePenIndirect(const LOGPEN* pen);
MAVOGDI_API HBRUSH WINAPI CreateSolidBrush(COLORREF colour);
MAVOGDI_API HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel,
                                        const void* bits);
MAVOGDI_API HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap);
MAVOGDI_API HBRUSH WINAPI CreateDIBPatternBrushPt(const void* packed_dib, UINT usage);
MAVOGDI_API HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font);

// State.
MAVOGDI_API int WINAPI SetBkMode(HDC dc, int mode);
MAVOGDI_API int WINAPI GetBkMode(HDC dc);
MAVOGDI_API COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour);
MAVOGDI_API COLORREF WINAPI GetBkColor(HDC dc);
MAVOGDI_API COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour);
MAVOGDI_API COLORREF WINAPI GetTextColor(HDC dc);
MAVOGDI_API int WINAPI SetPolyFillMode(HDC dc, int mode);
MAVOGDI_API int WINAPI GetPolyFillMode(HDC dc);
MAVOGDI_API int WINAPI SetArcDirection(HDC dc, int direction);
MAVOGDI_API int WINAPI GetArcDirection(HDC dc);
MAVOGDI_API BOOL WINAPI SetBrushOrgEx(HDC dc, int x, int y, LPPOINT previous);
MAVOGDI_API BOOL WINAPI GetBrushOrgEx(HDC dc, LPPOINT origin);
MAVOGDI_API BOOL WINAPI GetCurrentPositionEx(HDC dc, LPPOINT position);
MAVOGDI_API COLORREF WINAPI GetPixel(HDC dc, int x, int y);
MAVOGDI_API COLORREF WINAPI SetPixel(HDC dc, int x, int y, COLORREF colour);

// Figures.
MAVOGDI_API BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous);
MAVOGDI_API BOOL WINAPI LineTo(HDC dc, int x, int y);
MAVOGDI_API BOOL WINAPI Polyline(HDC dc, const POINT* points, int count);
MAVOGDI_API BOOL WINAPI PolyBezier(HDC dc, const POINT* points, DWORD count);
MAVOGDI_API BOOL WINAPI Polygon(HDC dc, const POINT* points, int count);
MAVOGDI_API BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom);
MAVOGDI_API BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
MAVOGDI_API BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom);
MAVOGDI_API BOOL WINAPI Arc(HDC dc, int left, int top, int right, int bottom, int x_start, int y_start,
                            int x_end, int y_end);
MAVOGDI_API BOOL WINAPI Pie(HDC dc, int left, int top, int right, int bottom, int x_start, int y_start,
                            int x_end, int y_end);
MAVOGDI_API BOOL WINAPI Chord(HDC dc, int left, int top, int right, int bottom, int x_start, int y_start,
                              int x_end, int y_end);
MAVOGDI_API int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush);
MAVOGDI_API BOOL WINAPI FillRgn(HDC dc, HRGN region, HBRUSH brush);

// Regions and clipping.
MAVOGDI_API HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom);
MAVOGDI_API HRGN WINAPI CreateRectRgnIndirect(const RECT* rect);
MAVOGDI_API HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom);
MAVOGDI_API HRGN WINAPI CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
MAVOGDI_API HRGN WINAPI CreatePolygonRgn(const POINT* points, int count, int fill_mode);
MAVOGDI_API int WINAPI CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode);
MAVOGDI_API int WINAPI GetRgnBox(HRGN region, LPRECT box);
MAVOGDI_API int WINAPI OffsetRgn(HRGN region, int dx, int dy);
MAVOGDI_API BOOL WINAPI PtInRegion(HRGN region, int x, int y);
MAVOGDI_API BOOL WINAPI EqualRgn(HRGN a, HRGN b);
MAVOGDI_API int WINAPI GetClipRgn(HDC dc, HRGN region);
MAVOGDI_API int WINAPI GetClipBox(HDC dc, LPRECT box);
MAVOGDI_API int WINAPI SelectClipRgn(HDC dc, HRGN region);
MAVOGDI_API int WINAPI ExtSelectClipRgn(HDC dc, HRGN region, int mode);
MAVOGDI_API int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom);

// Text.
MAVOGDI_API BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
MAVOGDI_API BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size);
MAVOGDI_API int WINAPI DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);

#ifdef __cplusplus
}
#endif

// The narrow names, as <windows.h> maps them when UNICODE is not defined.
#define GetObject GetObjectA
#define CreateFontIndirect CreateFontIndirectA
#define TextOut TextOutA
#define GetTextExtentPoint32 GetTextExtentPoint32A
#define DrawText DrawTextA
