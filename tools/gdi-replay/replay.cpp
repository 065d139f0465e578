/*
 * Replays a parsed script's calls onto a 32-bit top-down DIB section selected into a memory DC,
 * then copies the pixels out. Each call name is looked up in a static table of handlers. A handler
 * reads its arguments in order through a Context, makes the drawing call and returns the text that
 * goes into the log. Objects made by calls go into one vector per replay whose slot 0 is null, so
 * a script's object numbers index it directly. A ScriptError raised while reading or checking
 * arguments stops the replay with the call's line in Replay::error, but the pixels drawn so far
 * are still returned.
 */
#include "replay.h"

#include "win32/winapi.h"

#include <cstring>
#include <functional>
#include <map>

namespace gdireplay {

namespace {

// Raised for a fault in the script; replay catches it and puts the line and call name in front of
// the message.
struct ScriptError {
    std::string message;
};

// Cursor over one call's arguments: each reader takes the next argument, so the order of reads in
// a handler is the order of the arguments in the script.
class Context {
public:
    Context(HDC dc, const Call& call, std::vector<HGDIOBJ>& objects)
        : dc(dc), call_(call), objects_(objects) {}

    HDC dc;

    int64_t number() {
        if (next_ >= call_.args.size() || !std::holds_alternative<int64_t>(call_.args[next_])) {
            // The reported position is 1-based, for example "argument 1" when the first argument
            // is missing or is a string.
            throw ScriptError{"argument " + std::to_string(next_ + 1) + " must be a number"};
        }
        return std::get<int64_t>(call_.args[next_++]);
    }
    int integer() {
        const int64_t v = number();
        // Accepts both signed and unsigned 32-bit values, so colours such as 0xFF0000FF and
        // negative coordinates both pass. 0xFFFFFFFF becomes -1 after the casts. next_ has already
        // advanced, so it is the 1-based position here.
        if (v < INT32_MIN || v > UINT32_MAX) {
            throw ScriptError{"argument " + std::to_string(next_) + " does not fit 32 bits"};
        }
        return static_cast<int>(static_cast<uint32_t>(v));
    }
    // The same range read as unsigned: -1 and 0xFFFFFFFF both give 0xFFFFFFFF.
    uint32_t word() { return static_cast<uint32_t>(integer()); }
    std::string text() {
        if (next_ >= call_.args.size() || !std::holds_alternative<std::string>(call_.args[next_])) {
            throw ScriptError{"argument " + std::to_string(next_ + 1) + " must be a string"};
        }
        return std::get<std::string>(call_.args[next_++]);
    }
    // Lets a handler take an optional trailing argument, as CreateDIBPatternBrushPt does with its
    // usage.
    bool more() const { return next_ < call_.args.size(); }
    HGDIOBJ object() {
        const int64_t n = number();
        // Number 0 passes and gives slot 0, the null handle; any number not yet entered by made
        // throws.
        if (n < 0 || static_cast<size_t>(n) >= objects_.size()) {
            throw ScriptError{"object " + std::to_string(n) + " has not been made"};
        }
        return objects_[static_cast<size_t>(n)];
    }
    // `n x1 y1 ... xn yn`
    std::vector<POINT> points() {
        const int64_t n = number();
        // The count is capped at a million points; after it come 2n integers, x before y.
        if (n < 0 || n > 1000000) {
            throw ScriptError{"bad point count"};
        }
        std::vector<POINT> pts(static_cast<size_t>(n));
        for (POINT& p : pts) {
            p.x = integer();
            p.y = integer();
        }
        return pts;
    }
    RECT rect() {
        RECT r;
        r.left = integer();
        r.top = integer();
        r.right = integer();
        r.bottom = integer();
        return r;
    }
    // Enters an object made by the call (even a failed one, so that numbering follows the script).
    std::string made(HGDIOBJ h) {
        // Failed calls are entered too, as a null handle. Because slot 0 is taken, the first
        // object made is number 1.
        objects_.push_back(h);
        return h != nullptr ? "object " + std::to_string(objects_.size() - 1) : "NULL";
    }
    // Runs after the handler has already made its call, so a call with extra arguments still draws
    // before the replay stops.
    void finish() const {
        if (next_ != call_.args.size()) {
            throw ScriptError{"too many arguments"};
        }
    }

private:
    const Call& call_;
    std::vector<HGDIOBJ>& objects_;
    size_t next_ = 0;
};

std::string num(long long v) {
    return std::to_string(v);
}

// Two hex digits per byte, either case. An empty string gives no bytes; "abc" yields 0xAB and then
// throws because the length is odd. A bad digit is reported before an odd length.
std::vector<uint8_t> hex_bytes(const std::string& s) {
    std::vector<uint8_t> out;
    auto digit = [](char c) -> int {
        if (c >= '0' && c <= '9')
            return c - '0';
        if (c >= 'a' && c <= 'f')
            return c - 'a' + 10;
        if (c >= 'A' && c <= 'F')
            return c - 'A' + 10;
        return -1;
    };
    for (size_t i = 0; i + 1 < s.size(); i += 2) {
        const int hi = digit(s[i]);
        const int lo = digit(s[i + 1]);
        if (hi < 0 || lo < 0) {
            throw ScriptError{"bitmap bits must be hex digits"};
        }
        out.push_back(static_cast<uint8_t>(hi * 16 + lo));
    }
    if (s.size() % 2 != 0) {
        throw ScriptError{"bitmap bits must be whole bytes"};
    }
    return out;
}

#ifdef _WIN32
// Script strings are CP936 bytes: the system's GDI gets them as UTF-16, whatever its ANSI code page.
std::wstring wide(const std::string& s) {
    if (s.empty()) {
        return {};
    }
    // The first call measures the UTF-16 length; the second fills a buffer of exactly that size.
    const int n = MultiByteToWideChar(936, 0, s.data(), static_cast<int>(s.size()), nullptr, 0);
    std::wstring w(static_cast<size_t>(n), L'\0');
    MultiByteToWideChar(936, 0, s.data(), static_cast<int>(s.size()), w.data(), n);
    return w;
}
#endif

BOOL text_out(HDC dc, int x, int y, const std::string& s) {
#ifdef _WIN32
    const std::wstring w = wide(s);
    return TextOutW(dc, x, y, w.c_str(), static_cast<int>(w.size()));
#else
    return TextOutA(dc, x, y, s.c_str(), static_cast<int>(s.size()));
#endif
}

int draw_text(HDC dc, const std::string& s, RECT* r, UINT format) {
#ifdef _WIN32
    std::wstring w = wide(s);
    return DrawTextW(dc, w.data(), static_cast<int>(w.size()), r, format);
#else
    return DrawTextA(dc, s.c_str(), static_cast<int>(s.size()), r, format);
#endif
}

BOOL text_extent(HDC dc, const std::string& s, SIZE* size) {
#ifdef _WIN32
    const std::wstring w = wide(s);
    return GetTextExtentPoint32W(dc, w.c_str(), static_cast<int>(w.size()), size);
#else
    return GetTextExtentPoint32A(dc, s.c_str(), static_cast<int>(s.size()), size);
#endif
}

HFONT create_font(const LOGFONTA& lf) {
#ifdef _WIN32
    LOGFONTW w{};
    // LOGFONTA and LOGFONTW share their layout up to lfFaceName, so the numeric fields are copied
    // as bytes. The face is then converted and cut to LF_FACESIZE-1 characters, leaving the zeroed
    // tail as its terminator.
    std::memcpy(&w, &lf, offsetof(LOGFONTA, lfFaceName));
    const std::wstring face = wide(lf.lfFaceName);
    std::memcpy(w.lfFaceName, face.c_str(), std::min<size_t>(face.size(), LF_FACESIZE - 1) * sizeof(wchar_t));
    return CreateFontIndirectW(&w);
#else
    return CreateFontIndirectA(&lf);
#endif
}

using Handler = std::function<std::string(Context&)>;

// Built once, on the first call, and keyed by the Windows name the script uses.
const std::map<std::string, Handler>& handlers() {
    static const std::map<std::string, Handler> table = {
        // Objects.
        {"CreatePen",
         [](Context& c) {
             // Arguments are read into locals first because C++ leaves the evaluation order of
             // function arguments unspecified. Only the last read is done inside the call.
             const int s = c.integer();
             const int w = c.integer();
             return c.made(CreatePen(s, w, c.word()));
         }},
        {"CreateSolidBrush", [](Context& c) { return c.made(CreateSolidBrush(c.word())); }},
        {"CreateBitmap",
         [](Context& c) {
             const int w = c.integer();
             const int h = c.integer();
             const UINT planes = c.word();
             const UINT bpp = c.word();
             const std::vector<uint8_t> bits = hex_bytes(c.text());
             // The bits must cover the rows the call reads (16-bit aligned rows).
             const int64_t need = int64_t{(int64_t{w} * bpp + 15) / 16 * 2} * h;
             if (w > 0 && h > 0 && planes == 1 && static_cast<int64_t>(bits.size()) < need) {
                 throw ScriptError{"bitmap bits shorter than " + num(need) + " bytes"};
             }
             return c.made(CreateBitmap(w, h, planes, bpp, bits.empty() ? nullptr : bits.data()));
         }},
        {"CreatePatternBrush",
         [](Context& c) { return c.made(CreatePatternBrush(static_cast<HBITMAP>(c.object()))); }},
        {"CreateDIBPatternBrushPt",
         [](Context& c) {
             const int w = c.integer();
             const int h = c.integer();
             // A negative h is a top-down DIB, so the pixel count uses |h|; it is capped at 1<<20
             // pixels.
             const int64_t count = int64_t{w} * (h < 0 ? -int64_t{h} : h);
             if (w < 1 || h == 0 || count > 1 << 20) {
                 throw ScriptError{"bad DIB size"};
             }
             // Ten 32-bit words hold the 40-byte BITMAPINFOHEADER. The pixel words follow it
             // directly, since 32-bit BI_RGB has no colour table.
             std::vector<uint32_t> packed(10 + static_cast<size_t>(count));
             BITMAPINFOHEADER hdr{};
             hdr.biSize = sizeof hdr;
             hdr.biWidth = w;
             hdr.biHeight = h;
             hdr.biPlanes = 1;
             hdr.biBitCount = 32;
             hdr.biCompression = BI_RGB;
             std::memcpy(packed.data(), &hdr, sizeof hdr);
             for (int64_t i = 0; i < count; ++i) {
                 packed[10 + static_cast<size_t>(i)] = c.word();
             }
             const UINT usage = c.more() ? c.word() : DIB_RGB_COLORS;
             return c.made(CreateDIBPatternBrushPt(packed.data(), usage));
         }},
        {"CreateFontIndirectA",
         [](Context& c) {
             LOGFONTA lf{};
             // Fields are read in LOGFONTA order up to lfCharSet; the precision, quality and pitch
             // fields stay zero.
             lf.lfHeight = c.integer();
             lf.lfWidth = c.integer();
             lf.lfEscapement = c.integer();
             lf.lfOrientation = c.integer();
             lf.lfWeight = c.integer();
             lf.lfItalic = static_cast<BYTE>(c.integer());
             lf.lfUnderline = static_cast<BYTE>(c.integer());
             lf.lfStrikeOut = static_cast<BYTE>(c.integer());
             lf.lfCharSet = static_cast<BYTE>(c.integer());
             const std::string face = c.text();
             // The zeroed LOGFONTA and the LF_FACESIZE-1 limit keep the face terminated even when
             // the name is longer.
             std::strncpy(lf.lfFaceName, face.c_str(), LF_FACESIZE - 1);
             return c.made(create_font(lf));
         }},
        {"GetStockObject", [](Context& c) { return c.made(GetStockObject(c.integer())); }},
        {"SelectObject",
         [](Context& c) {
             HGDIOBJ o = c.object();
             // Only whether a previous object came back is logged (1 or 0); that object is not
             // entered among the script's objects.
             return num(SelectObject(c.dc, o) != nullptr);
         }},
        {"DeleteObject", [](Context& c) { return num(DeleteObject(c.object())); }},
        {"GetCurrentObject", [](Context& c) { return num(GetCurrentObject(c.dc, c.word()) != nullptr); }},
        {"GetObjectA",
         [](Context& c) {
             HGDIOBJ o = c.object();
             // Logs the byte count GetObjectA returns and the first eight LONGs of the buffer,
             // whatever structure it holds. Bytes the call does not write stay zero.
             unsigned char buf[128] = {};
             const int n = GetObjectA(o, sizeof buf, buf);
             std::string out = num(n);
             LONG words[8];
             std::memcpy(words, buf, sizeof words);
             for (LONG wv : words)
                 out += " " + num(wv);
             return out;
         }},
        // State.
        {"SetBkMode", [](Context& c) { return num(SetBkMode(c.dc, c.integer())); }},
        {"SetBkColor", [](Context& c) { return num(SetBkColor(c.dc, c.word())); }},
        {"SetTextColor", [](Context& c) { return num(SetTextColor(c.dc, c.word())); }},
        {"SetPolyFillMode", [](Context& c) { return num(SetPolyFillMode(c.dc, c.integer())); }},
        {"SetArcDirection", [](Context& c) { return num(SetArcDirection(c.dc, c.integer())); }},
        {"SaveDC", [](Context& c) { return num(SaveDC(c.dc)); }},
        {"RestoreDC", [](Context& c) { return num(RestoreDC(c.dc, c.integer())); }},
        // Figures.
        {"MoveToEx",
         [](Context& c) {
             // The separate read of x keeps x before y; see CreatePen for the reason.
             const int x = c.integer();
             return num(MoveToEx(c.dc, x, c.integer(), nullptr));
         }},
        {"LineTo",
         [](Context& c) {
             const int x = c.integer();
             return num(LineTo(c.dc, x, c.integer()));
         }},
        {"Polyline",
         [](Context& c) {
             auto p = c.points();
             return num(Polyline(c.dc, p.data(), static_cast<int>(p.size())));
         }},
        {"PolyBezier",
         [](Context& c) {
             auto p = c.points();
             return num(PolyBezier(c.dc, p.data(), static_cast<DWORD>(p.size())));
         }},
        {"Polygon",
         [](Context& c) {
             auto p = c.points();
             return num(Polygon(c.dc, p.data(), static_cast<int>(p.size())));
         }},
        {"Rectangle",
         [](Context& c) {
             RECT r = c.rect();
             return num(Rectangle(c.dc, r.left, r.top, r.right, r.bottom));
         }},
        {"Ellipse",
         [](Context& c) {
             RECT r = c.rect();
             return num(Ellipse(c.dc, r.left, r.top, r.right, r.bottom));
         }},
        {"RoundRect",
         [](Context& c) {
             RECT r = c.rect();
             const int w = c.integer();
             return num(RoundRect(c.dc, r.left, r.top, r.right, r.bottom, w, c.integer()));
         }},
        {"Arc",
         [](Context& c) {
             RECT r = c.rect();
             RECT p = c.rect();
             return num(Arc(c.dc, r.left, r.top, r.right, r.bottom, p.left, p.top, p.right, p.bottom));
         }},
        {"Pie",
         [](Context& c) {
             RECT r = c.rect();
             RECT p = c.rect();
             return num(Pie(c.dc, r.left, r.top, r.right, r.bottom, p.left, p.top, p.right, p.bottom));
         }},
        {"Chord",
         [](Context& c) {
             RECT r = c.rect();
             RECT p = c.rect();
             return num(Chord(c.dc, r.left, r.top, r.right, r.bottom, p.left, p.top, p.right, p.bottom));
         }},
        {"FillRect",
         [](Context& c) {
             RECT r = c.rect();
             return num(FillRect(c.dc, &r, static_cast<HBRUSH>(c.object())));
         }},
        {"FillRgn",
         [](Context& c) {
             // The region comes before the brush, matching FillRgn's own order.
             HGDIOBJ r = c.object();
             return num(FillRgn(c.dc, static_cast<HRGN>(r), static_cast<HBRUSH>(c.object())));
         }},
        // Regions and clipping.
        {"CreateRectRgn",
         [](Context& c) {
             RECT r = c.rect();
             return c.made(CreateRectRgn(r.left, r.top, r.right, r.bottom));
         }},
        {"CreateEllipticRgn",
         [](Context& c) {
             RECT r = c.rect();
             return c.made(CreateEllipticRgn(r.left, r.top, r.right, r.bottom));
         }},
        {"CreateRoundRectRgn",
         [](Context& c) {
             RECT r = c.rect();
             const int w = c.integer();
             return c.made(CreateRoundRectRgn(r.left, r.top, r.right, r.bottom, w, c.integer()));
         }},
        {"CreatePolygonRgn",
         [](Context& c) {
             auto p = c.points();
             const int mode = c.integer();
             return c.made(CreatePolygonRgn(p.data(), static_cast<int>(p.size()), mode));
         }},
        {"CombineRgn",
         [](Context& c) {
             // The order is destination, first source, second source, then the combine mode.
             HGDIOBJ d = c.object();
             HGDIOBJ a = c.object();
             HGDIOBJ b = c.object();
             return num(
                 CombineRgn(static_cast<HRGN>(d), static_cast<HRGN>(a), static_cast<HRGN>(b), c.integer()));
         }},
        {"GetRgnBox",
         [](Context& c) {
             // r starts zeroed, so a box the call does not write is logged as zeros after the
             // region type.
             RECT r{};
             const int k = GetRgnBox(static_cast<HRGN>(c.object()), &r);
             return num(k) + " " + num(r.left) + " " + num(r.top) + " " + num(r.right) + " " + num(r.bottom);
         }},
        {"GetClipRgn", [](Context& c) { return num(GetClipRgn(c.dc, static_cast<HRGN>(c.object()))); }},
        {"ExtSelectClipRgn",
         [](Context& c) {
             HGDIOBJ r = c.object();
             return num(ExtSelectClipRgn(c.dc, static_cast<HRGN>(r), c.integer()));
         }},
        {"SelectClipRgn", [](Context& c) { return num(SelectClipRgn(c.dc, static_cast<HRGN>(c.object()))); }},
        {"IntersectClipRect",
         [](Context& c) {
             RECT r = c.rect();
             return num(IntersectClipRect(c.dc, r.left, r.top, r.right, r.bottom));
         }},
        // Text.
        {"TextOutA",
         [](Context& c) {
             const int x = c.integer();
             const int y = c.integer();
             return num(text_out(c.dc, x, y, c.text()));
         }},
        {"GetTextExtentPoint32A",
         [](Context& c) {
             SIZE s{};
             const BOOL ok = text_extent(c.dc, c.text(), &s);
             return num(ok) + " " + num(s.cx) + " " + num(s.cy);
         }},
        {"DrawTextA",
         [](Context& c) {
             // In a script the text comes first, then the rect and format. The rect is logged
             // after the call, so any change the call made to it, as with DT_CALCRECT, shows in
             // the log.
             const std::string t = c.text();
             RECT r = c.rect();
             const UINT f = c.word();
             const int h = draw_text(c.dc, t, &r, f);
             return num(h) + " " + num(r.left) + " " + num(r.top) + " " + num(r.right) + " " + num(r.bottom);
         }},
    };
    return table;
}

} // namespace

// Draws the whole script on a fresh canvas. A failed call is reported in the returned error, not
// thrown.
Replay replay(const Script& script, bool log_results) {
    Replay out;
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = script.width;
    // A negative height makes rows top-down, so pixel (x, y) is word y*width+x, in the row order
    // the PNG writer takes.
    info.bmiHeader.biHeight = -script.height; // top-down
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HDC dc = CreateCompatibleDC(nullptr);
    HBITMAP bitmap = CreateDIBSection(dc, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    // When the canvas cannot be made, the Replay comes back with the error and no pixels.
    if (dc == nullptr || bitmap == nullptr || bits == nullptr) {
        out.error = "cannot create the canvas";
        if (dc != nullptr) {
            DeleteDC(dc);
        }
        return out;
    }
    const size_t count = static_cast<size_t>(script.width) * static_cast<size_t>(script.height);
    auto* pixels = static_cast<uint32_t*>(bits);
    // The canvas pixel is stored as given, as one raw 32-bit BGRA word.
    std::fill(pixels, pixels + count, script.canvas);
    HGDIOBJ old_bitmap = SelectObject(dc, bitmap);

    // Slot 0 holds null so that object number 0 stands for none.
    std::vector<HGDIOBJ> objects{nullptr};
    for (const Call& call : script.calls) {
        auto it = handlers().find(call.name);
        if (it == handlers().end()) {
            // An unknown name stops the replay; calls already made keep what they drew.
            out.error = "line " + std::to_string(call.line) + ": unknown call " + call.name;
            break;
        }
        Context ctx(dc, call, objects);
        try {
            std::string result = it->second(ctx);
            // Checked only after the handler returns; see finish.
            ctx.finish();
            if (log_results) {
                out.log += std::to_string(call.line) + " " + call.name + " -> " + result + "\n";
            }
        } catch (const ScriptError& e) {
            // The loop stops at the first error, and the pixels drawn up to that point are still
            // copied below.
            out.error = "line " + std::to_string(call.line) + ": " + call.name + ": " + e.message;
            break;
        }
    }
    // GDI may batch drawing, so it is flushed before the DIB memory is read.
    GdiFlush();
    // Copied before the bitmap is deselected and deleted, because its bits are freed along with
    // it.
    out.pixels.assign(pixels, pixels + count);
    // The script's objects are left alone: deleting them is what scripts themselves test.
    SelectObject(dc, old_bitmap);
    DeleteObject(bitmap);
    DeleteDC(dc);
    return out;
}

} // namespace gdireplay
