// The drawing calls without recording; api/recorded.cpp wraps each in its Windows name.
#pragma once

#include "win32/wintypes.h"

extern "C" {

// Styles outside PS_SOLID to PS_INSIDEFRAME fail with a null handle; a negative width is stored as
// its magnitude, so -3 gives a pen 3 wide, and INT32_MIN becomes INT32_MAX.
HPEN WINAPI impl_CreatePen(int style, int width, COLORREF colour);
HBRUSH WINAPI impl_CreateSolidBrush(COLORREF colour);
// Only one plane at 1 or 32 bits a pixel is accepted, and a zero width or height returns the stock
// bitmap rather than a new object.
HBITMAP WINAPI impl_CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits);
HBRUSH WINAPI impl_CreatePatternBrush(HBITMAP bitmap);
HBRUSH WINAPI impl_CreateDIBPatternBrushPt(const void* packed_dib, UINT usage);
HFONT WINAPI impl_CreateFontIndirectA(const LOGFONTA* font);
HGDIOBJ WINAPI impl_GetStockObject(int index);
// Returns the handle selected before, of the same kind as the new one; a region goes to
// impl_SelectClipRgn, and its ERROR comes back as HGDI_ERROR.
HGDIOBJ WINAPI impl_SelectObject(HDC dc, HGDIOBJ object);
// Device context handles and handles not in the table are refused with FALSE.
BOOL WINAPI impl_DeleteObject(HGDIOBJ object);
int WINAPI impl_SetBkMode(HDC dc, int mode);
COLORREF WINAPI impl_SetBkColor(HDC dc, COLORREF colour);
COLORREF WINAPI impl_SetTextColor(HDC dc, COLORREF colour);
int WINAPI impl_SetPolyFillMode(HDC dc, int mode);
// The direction set here decides which way Arc, Pie and Chord run from the start radial to the end
// one, and turns the dash order of closed outlines.
int WINAPI impl_SetArcDirection(HDC dc, int direction);
int WINAPI impl_SaveDC(HDC dc);
BOOL WINAPI impl_RestoreDC(HDC dc, int saved);
// previous may be null; only the current position changes, and nothing is drawn.
BOOL WINAPI impl_MoveToEx(HDC dc, int x, int y, LPPOINT previous);
BOOL WINAPI impl_LineTo(HDC dc, int x, int y);
BOOL WINAPI impl_Polyline(HDC dc, const POINT* points, int count);
BOOL WINAPI impl_PolyBezier(HDC dc, const POINT* points, DWORD count);
BOOL WINAPI impl_Polygon(HDC dc, const POINT* points, int count);
BOOL WINAPI impl_Rectangle(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI impl_RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height);
BOOL WINAPI impl_Ellipse(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI impl_Arc(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL WINAPI impl_Pie(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
BOOL WINAPI impl_Chord(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye);
// Returns FALSE or TRUE in an int; a rectangle given right to left or bottom to top fills back
// from its start, covering the start pixel.
int WINAPI impl_FillRect(HDC dc, const RECT* rect, HBRUSH brush);
BOOL WINAPI impl_FillRgn(HDC dc, HRGN region, HBRUSH brush);
HRGN WINAPI impl_CreateRectRgn(int left, int top, int right, int bottom);
HRGN WINAPI impl_CreateEllipticRgn(int left, int top, int right, int bottom);
HRGN WINAPI impl_CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height);
HRGN WINAPI impl_CreatePolygonRgn(const POINT* points, int count, int fill_mode);
int WINAPI impl_CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode);
int WINAPI impl_GetClipRgn(HDC dc, HRGN region);
int WINAPI impl_ExtSelectClipRgn(HDC dc, HRGN region, int mode);
int WINAPI impl_SelectClipRgn(HDC dc, HRGN region);
int WINAPI impl_IntersectClipRect(HDC dc, int left, int top, int right, int bottom);
BOOL WINAPI impl_TextOutA(HDC dc, int x, int y, LPCSTR text, int length);
int WINAPI impl_DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format);

} // extern "C"
