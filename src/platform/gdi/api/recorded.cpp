// The exported drawing calls: each is recorded when the thread records (api/record.h), then done.
#include "gdi/api/impl.h"
#include "gdi/api/record.h"
#include "win32/winapi.h"

using namespace mavo::gdi;

extern "C" {

// The object is made first because its line needs nothing from it, and record_made needs the
// handle. The RecordLine is a temporary, so its line is appended at the end of this statement,
// before record_made gives the handle a number.
HPEN WINAPI CreatePen(int style, int width, COLORREF colour) {
    HPEN result = impl_CreatePen(style, width, colour);
    if (recording()) {
        RecordLine("CreatePen").n(style).n(width).hex(colour);
        // A failed call (null result) still takes a number without entering it in the map, so each
        // creation line gets one, in the order the lines appear.
        record_made(result);
    }
    return result;
}

HBRUSH WINAPI CreateSolidBrush(COLORREF colour) {
    HBRUSH result = impl_CreateSolidBrush(colour);
    if (recording()) {
        RecordLine("CreateSolidBrush").hex(colour);
        record_made(result);
    }
    return result;
}

// The pixel data goes in the line only when bits() accepts the size (one plane, up to 32 bits per
// pixel, at most 1<<20 pixels); otherwise the line carries empty quotes after the four numbers.
HBITMAP WINAPI CreateBitmap(int width, int height, UINT planes, UINT bits_per_pixel, const void* bits) {
    HBITMAP result = impl_CreateBitmap(width, height, planes, bits_per_pixel, bits);
    if (recording()) {
        RecordLine("CreateBitmap")
            .n(width)
            .n(height)
            .n(planes)
            .n(bits_per_pixel)
            .bits(bits, width, height, planes, bits_per_pixel);
        record_made(result);
    }
    return result;
}

// A bitmap made before the recording started cannot be written as a line, so object() writes -1
// for it. A bitmap made while recording gets its number.
HBRUSH WINAPI CreatePatternBrush(HBITMAP bitmap) {
    HBRUSH result = impl_CreatePatternBrush(bitmap);
    if (recording()) {
        RecordLine("CreatePatternBrush").object(bitmap);
        record_made(result);
    }
    return result;
}

// Only a packed DIB with 32 bits per pixel and BI_RGB has its pixels written; any other form is
// written as its width, height and usage.
HBRUSH WINAPI CreateDIBPatternBrushPt(const void* packed_dib, UINT usage) {
    HBRUSH result = impl_CreateDIBPatternBrushPt(packed_dib, usage);
    if (recording()) {
        RecordLine("CreateDIBPatternBrushPt").dib(packed_dib, usage);
        record_made(result);
    }
    return result;
}

HFONT WINAPI CreateFontIndirectA(const LOGFONTA* font) {
    HFONT result = impl_CreateFontIndirectA(font);
    if (recording()) {
        RecordLine("CreateFontIndirectA").logfont(font);
        record_made(result);
    }
    return result;
}

// Each call writes a new line and a new number, even for a stock object already numbered. The map
// keeps the latest number, so later lines refer to this one.
HGDIOBJ WINAPI GetStockObject(int index) {
    HGDIOBJ result = impl_GetStockObject(index);
    if (recording()) {
        RecordLine("GetStockObject").n(index);
        record_made(result);
    }
    return result;
}

// Recorded before the object is selected. For a handle the recording has not numbered, object()
// first appends a line that makes it from its current state, so that line comes before this one.
HGDIOBJ WINAPI SelectObject(HDC dc, HGDIOBJ object) {
    if (recording()) {
        RecordLine("SelectObject").object(object);
    }
    return impl_SelectObject(dc, object);
}

// The line must be written before the object is deleted: object() may have to read the object
// through GetObjectType and GetObjectA to write the line that makes it, and after deletion it
// could not.
BOOL WINAPI DeleteObject(HGDIOBJ object) {
    if (recording()) {
        RecordLine("DeleteObject").object(object);
    }
    return impl_DeleteObject(object);
}

int WINAPI SetBkMode(HDC dc, int mode) {
    if (recording()) {
        RecordLine("SetBkMode").n(mode);
    }
    return impl_SetBkMode(dc, mode);
}

COLORREF WINAPI SetBkColor(HDC dc, COLORREF colour) {
    if (recording()) {
        RecordLine("SetBkColor").hex(colour);
    }
    return impl_SetBkColor(dc, colour);
}

COLORREF WINAPI SetTextColor(HDC dc, COLORREF colour) {
    if (recording()) {
        RecordLine("SetTextColor").hex(colour);
    }
    return impl_SetTextColor(dc, colour);
}

int WINAPI SetPolyFillMode(HDC dc, int mode) {
    if (recording()) {
        RecordLine("SetPolyFillMode").n(mode);
    }
    return impl_SetPolyFillMode(dc, mode);
}

int WINAPI SetArcDirection(HDC dc, int direction) {
    if (recording()) {
        RecordLine("SetArcDirection").n(direction);
    }
    return impl_SetArcDirection(dc, direction);
}

// Just the name. The temporary is appended at once, before the state is saved.
int WINAPI SaveDC(HDC dc) {
    if (recording()) {
        RecordLine("SaveDC");
    }
    return impl_SaveDC(dc);
}

BOOL WINAPI RestoreDC(HDC dc, int saved) {
    if (recording()) {
        RecordLine("RestoreDC").n(saved);
    }
    return impl_RestoreDC(dc, saved);
}

// The previous position is an output, so it is not written.
BOOL WINAPI MoveToEx(HDC dc, int x, int y, LPPOINT previous) {
    if (recording()) {
        RecordLine("MoveToEx").n(x).n(y);
    }
    return impl_MoveToEx(dc, x, y, previous);
}

BOOL WINAPI LineTo(HDC dc, int x, int y) {
    if (recording()) {
        RecordLine("LineTo").n(x).n(y);
    }
    return impl_LineTo(dc, x, y);
}

// points() writes the count, then each x and y. For a null array or a negative count only the
// count is written.
BOOL WINAPI Polyline(HDC dc, const POINT* points, int count) {
    if (recording()) {
        RecordLine("Polyline").points(points, count);
    }
    return impl_Polyline(dc, points, count);
}

// The DWORD count widens to int64_t, so it cannot turn negative here.
BOOL WINAPI PolyBezier(HDC dc, const POINT* points, DWORD count) {
    if (recording()) {
        RecordLine("PolyBezier").points(points, count);
    }
    return impl_PolyBezier(dc, points, count);
}

BOOL WINAPI Polygon(HDC dc, const POINT* points, int count) {
    if (recording()) {
        RecordLine("Polygon").points(points, count);
    }
    return impl_Polygon(dc, points, count);
}

BOOL WINAPI Rectangle(HDC dc, int left, int top, int right, int bottom) {
    if (recording()) {
        RecordLine("Rectangle").n(left).n(top).n(right).n(bottom);
    }
    return impl_Rectangle(dc, left, top, right, bottom);
}

BOOL WINAPI RoundRect(HDC dc, int left, int top, int right, int bottom, int width, int height) {
    if (recording()) {
        RecordLine("RoundRect").n(left).n(top).n(right).n(bottom).n(width).n(height);
    }
    return impl_RoundRect(dc, left, top, right, bottom, width, height);
}

BOOL WINAPI Ellipse(HDC dc, int left, int top, int right, int bottom) {
    if (recording()) {
        RecordLine("Ellipse").n(left).n(top).n(right).n(bottom);
    }
    return impl_Ellipse(dc, left, top, right, bottom);
}

BOOL WINAPI Arc(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    if (recording()) {
        RecordLine("Arc").n(left).n(top).n(right).n(bottom).n(xs).n(ys).n(xe).n(ye);
    }
    return impl_Arc(dc, left, top, right, bottom, xs, ys, xe, ye);
}

BOOL WINAPI Pie(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    if (recording()) {
        RecordLine("Pie").n(left).n(top).n(right).n(bottom).n(xs).n(ys).n(xe).n(ye);
    }
    return impl_Pie(dc, left, top, right, bottom, xs, ys, xe, ye);
}

BOOL WINAPI Chord(HDC dc, int left, int top, int right, int bottom, int xs, int ys, int xe, int ye) {
    if (recording()) {
        RecordLine("Chord").n(left).n(top).n(right).n(bottom).n(xs).n(ys).n(xe).n(ye);
    }
    return impl_Chord(dc, left, top, right, bottom, xs, ys, xe, ye);
}

// A null rectangle is written as four zeros. The brush is written as its number, or -1 when it
// cannot be numbered.
int WINAPI FillRect(HDC dc, const RECT* rect, HBRUSH brush) {
    if (recording()) {
        RecordLine("FillRect").rect(rect).object(brush);
    }
    return impl_FillRect(dc, rect, brush);
}

BOOL WINAPI FillRgn(HDC dc, HRGN region, HBRUSH brush) {
    if (recording()) {
        RecordLine("FillRgn").object(region).object(brush);
    }
    return impl_FillRgn(dc, region, brush);
}

HRGN WINAPI CreateRectRgn(int left, int top, int right, int bottom) {
    HRGN result = impl_CreateRectRgn(left, top, right, bottom);
    if (recording()) {
        RecordLine("CreateRectRgn").n(left).n(top).n(right).n(bottom);
        record_made(result);
    }
    return result;
}

HRGN WINAPI CreateEllipticRgn(int left, int top, int right, int bottom) {
    HRGN result = impl_CreateEllipticRgn(left, top, right, bottom);
    if (recording()) {
        RecordLine("CreateEllipticRgn").n(left).n(top).n(right).n(bottom);
        record_made(result);
    }
    return result;
}

HRGN WINAPI CreateRoundRectRgn(int left, int top, int right, int bottom, int width, int height) {
    HRGN result = impl_CreateRoundRectRgn(left, top, right, bottom, width, height);
    if (recording()) {
        RecordLine("CreateRoundRectRgn").n(left).n(top).n(right).n(bottom).n(width).n(height);
        record_made(result);
    }
    return result;
}

HRGN WINAPI CreatePolygonRgn(const POINT* points, int count, int fill_mode) {
    HRGN result = impl_CreatePolygonRgn(points, count, fill_mode);
    if (recording()) {
        RecordLine("CreatePolygonRgn").points(points, count).n(fill_mode);
        record_made(result);
    }
    return result;
}

int WINAPI CombineRgn(HRGN dst, HRGN src1, HRGN src2, int mode) {
    if (recording()) {
        RecordLine("CombineRgn").object(dst).object(src1).object(src2).n(mode);
    }
    return impl_CombineRgn(dst, src1, src2, mode);
}

// The region is written as an object even though the call fills it, so its number must be known
// from earlier lines.
int WINAPI GetClipRgn(HDC dc, HRGN region) {
    if (recording()) {
        RecordLine("GetClipRgn").object(region);
    }
    return impl_GetClipRgn(dc, region);
}

int WINAPI ExtSelectClipRgn(HDC dc, HRGN region, int mode) {
    if (recording()) {
        RecordLine("ExtSelectClipRgn").object(region).n(mode);
    }
    return impl_ExtSelectClipRgn(dc, region, mode);
}

int WINAPI SelectClipRgn(HDC dc, HRGN region) {
    if (recording()) {
        RecordLine("SelectClipRgn").object(region);
    }
    return impl_SelectClipRgn(dc, region);
}

int WINAPI IntersectClipRect(HDC dc, int left, int top, int right, int bottom) {
    if (recording()) {
        RecordLine("IntersectClipRect").n(left).n(top).n(right).n(bottom);
    }
    return impl_IntersectClipRect(dc, left, top, right, bottom);
}

// text() with a negative length takes the bytes up to the NUL and keeps at most 1<<20 of them. The
// drawing itself refuses a negative length.
BOOL WINAPI TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    if (recording()) {
        RecordLine("TextOutA").n(x).n(y).text(text, length);
    }
    return impl_TextOutA(dc, x, y, text, length);
}

// Recorded as text, rectangle and format. When DT_CALCRECT is set, the rectangle written is the
// one passed in, not the one the call sets.
int WINAPI DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format) {
    if (recording()) {
        RecordLine("DrawTextA").text(text, length).rect(rect).n(format);
    }
    return impl_DrawTextA(dc, text, length, rect, format);
}

} // extern "C"
