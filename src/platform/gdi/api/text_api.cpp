// Text output: TextOutA, GetTextExtentPoint32A and DrawTextA over the fonts of text/font.h.
#include "gdi/api/context.h"
#include "gdi/api/impl.h"
#include "gdi/gdi_ext.h"
#include "gdi/text/codepage.h"
#include "gdi/text/font.h"

#include <algorithm>
#include <cstring>
#include <string_view>

using namespace mavo::gdi;

namespace {

// Texts longer than this are refused instead of laid out (the Windows calls take an int count).
constexpr int max_text = 1 << 20;

// Null when the device context has no font selected. Otherwise the font is looked up from the
// selected object's logfont.
std::shared_ptr<const Font> font_of(const Dc& dc) {
    const FontObject* f = dc.state().font_object.get();
    return f != nullptr ? Font::get(f->logfont) : nullptr;
}

// The width of a text as the extent calls measure it.
int32_t width_of(const Font& font, std::u32string_view text) {
    // Sums each glyph's measure (not its advance) in 64 bits and clamps the total to INT32_MAX, so
    // a long text cannot overflow.
    int64_t w = 0;
    for (char32_t c : text) {
        w += font.glyph(c)->measure;
    }
    return static_cast<int32_t>(std::min<int64_t>(w, INT32_MAX));
}

// Draws one line with its top-left corner at (x, y); `marks` are the indexes of characters to underline
// (the `&` prefixes of DrawText). Pixels outside `clip` stay as they are.
void draw_line(const Dc& dc, const Region& clip, const Font& font, int32_t x, int32_t y,
               std::u32string_view text, const std::vector<size_t>& marks) {
    const int32_t width = width_of(font, text);
    const Box window = intersect(clip.bounds(), Box{INT32_MIN, INT32_MIN, INT32_MAX, INT32_MAX});
    // The background is the measured width by the font height from (x, y), painted only in OPAQUE
    // mode. A text of zero width paints none.
    if (dc.state().bk_mode == OPAQUE && width > 0) {
        SpanList bg(window);
        for (int32_t row = 0; row < font.height(); ++row) {
            bg.add(y + row, x, x + width);
        }
        fill_spans(dc.surface(), clip, bg.spans(), Paint::solid(pixel_of(dc.state().bk_colour)));
    }
    SpanList ink(window);
    // Glyph runs are placed relative to the baseline, which is the font's ascent below the top.
    const int32_t baseline = y + font.ascent();
    int32_t pen = x;
    auto rule = [&](int32_t from, int32_t to, int32_t top, int32_t rows) {
        for (int32_t k = 0; k < rows; ++k) {
            ink.add(top + k, from, to);
        }
    };
    // Glyphs and the underline and strikeout rules advance by `advance`. Prefix marks are placed
    // by the sum of `measure` so far, so they can drift from their glyph when the two widths
    // differ.
    int32_t measured = x; // the prefix underline is placed by the measured widths, as DrawText does
    for (size_t i = 0; i < text.size(); ++i) {
        const auto g = font.glyph(text[i]);
        for (const Span& s : g->runs) {
            ink.add(baseline + s.y, pen + s.x0, pen + s.x1);
        }
        if (std::find(marks.begin(), marks.end(), i) != marks.end()) {
            rule(measured, measured + g->advance, baseline + font.underline_position(),
                 font.line_thickness());
        }
        pen += g->advance;
        measured += g->measure;
    }
    if (font.underline()) {
        rule(x, pen, baseline + font.underline_top(), font.underline_rows());
    }
    if (font.strikeout()) {
        rule(x, pen, baseline + font.strikeout_top(), font.strikeout_rows());
    }
    fill_spans(dc.surface(), clip, ink.spans(), Paint::solid(pixel_of(dc.state().text_colour)));
}

struct Line {
    std::u32string text;
    std::vector<size_t> marks;
};

// Splits DrawText's text into lines (CR, LF or CR LF end a line unless DT_SINGLELINE) and takes out the
// `&` prefixes: `&x` underlines x, `&&` is one `&`.
std::vector<Line> split_lines(std::u32string_view text, UINT format) {
    // Starts with one line, so an empty text gives one empty line. For example, "a\r\nb" gives "a"
    // and "b", and "&&x&y" gives "&xy" with a mark at index 2.
    std::vector<Line> lines(1);
    const bool prefixes = (format & DT_NOPREFIX) == 0;
    for (size_t i = 0; i < text.size(); ++i) {
        const char32_t c = text[i];
        if (c == U'\r' || c == U'\n') {
            if ((format & DT_SINGLELINE) == 0) {
                if (c == U'\r' && i + 1 < text.size() && text[i + 1] == U'\n') {
                    ++i;
                }
                lines.emplace_back();
            }
            continue;
        }
        // A `&` as the last character is kept as a plain `&`. A `&` before a line end is dropped,
        // and the line end is then handled on the next pass.
        if (prefixes && c == U'&' && i + 1 < text.size()) {
            ++i;
            // With DT_HIDEPREFIX the prefixes are still removed, but nothing is marked.
            if (text[i] != U'&' && (format & DT_HIDEPREFIX) == 0) {
                lines.back().marks.push_back(lines.back().text.size());
            }
            if (text[i] == U'\r' || text[i] == U'\n') {
                --i;
                continue;
            }
        }
        lines.back().text += text[i];
    }
    return lines;
}

} // namespace

extern "C" {

BOOL WINAPI impl_TextOutA(HDC dc, int x, int y, LPCSTR text, int length) {
    auto d = dc_of(dc);
    // A negative length is refused here. A null text is accepted only with length 0 and draws
    // nothing.
    if (d == nullptr || length < 0 || length > max_text || (text == nullptr && length > 0)) {
        return FALSE;
    }
    auto font = font_of(*d);
    if (font == nullptr) {
        return FALSE;
    }
    // The bytes are decoded as code page 936 before the glyphs are looked up.
    const std::u32string chars =
        decode_cp936(std::string_view(text != nullptr ? text : "", static_cast<size_t>(length)));
    draw_line(*d, d->visible(), *font, x, y, chars, {});
    return TRUE;
}

BOOL WINAPI GetTextExtentPoint32A(HDC dc, LPCSTR text, int length, LPSIZE size) {
    auto d = dc_of(dc);
    if (d == nullptr || size == nullptr || length < 0 || length > max_text ||
        (text == nullptr && length > 0)) {
        return FALSE;
    }
    auto font = font_of(*d);
    if (font == nullptr) {
        return FALSE;
    }
    const std::u32string chars =
        decode_cp936(std::string_view(text != nullptr ? text : "", static_cast<size_t>(length)));
    size->cx = width_of(*font, chars);
    // The height is the font's line height, whatever the text.
    size->cy = font->height();
    return TRUE;
}

int WINAPI impl_DrawTextA(HDC dc, LPCSTR text, int length, LPRECT rect, UINT format) {
    auto d = dc_of(dc);
    // A null text is refused even with length 0. A length above max_text is refused before strlen
    // is used.
    if (d == nullptr || rect == nullptr || text == nullptr || length > max_text) {
        return 0;
    }
    // A count of -1 means a NUL-terminated text.
    const size_t count = length < 0 ? std::strlen(text) : static_cast<size_t>(length);
    // A NUL-terminated text is checked again after its length is known.
    if (count > static_cast<size_t>(max_text)) {
        return 0;
    }
    auto font = font_of(*d);
    if (font == nullptr) {
        return 0;
    }
    const auto lines = split_lines(decode_cp936(std::string_view(text, count)), format);
    const int32_t line_height = font->height();
    // The line height times the number of lines, clamped to INT32_MAX.
    const int32_t total = static_cast<int32_t>(
        std::min<int64_t>(int64_t{line_height} * static_cast<int64_t>(lines.size()), INT32_MAX));
    // Only sets the rectangle's right and bottom from the widest line and the total height, draws
    // nothing, and returns the height.
    if ((format & DT_CALCRECT) != 0) {
        int32_t widest = 0;
        for (const Line& l : lines) {
            widest = std::max(widest, width_of(*font, l.text));
        }
        rect->right = rect->left + widest;
        rect->bottom = rect->top + total;
        return total;
    }
    int32_t y = rect->top;
    // Vertical placement applies only to a single line. For top 0, bottom 20 and line height 12,
    // DT_VCENTER starts at y 4.
    if ((format & DT_SINGLELINE) != 0) {
        if ((format & DT_VCENTER) != 0) {
            y = rect->top + (rect->bottom - rect->top - line_height) / 2;
        } else if ((format & DT_BOTTOM) != 0) {
            y = rect->bottom - line_height;
        }
    }
    // Unless DT_NOCLIP, drawing is clipped to the rectangle as well as to the visible area.
    const Region clip =
        (format & DT_NOCLIP) != 0
            ? d->visible()
            : d->visible().intersect(Region(Box{rect->left, rect->top, rect->right, rect->bottom}));
    for (const Line& l : lines) {
        const int32_t w = width_of(*font, l.text);
        int32_t x = rect->left;
        if ((format & DT_CENTER) != 0) {
            x = rect->left + (rect->right - rect->left - w) / 2;
        } else if ((format & DT_RIGHT) != 0) {
            x = rect->right - w;
        }
        draw_line(*d, clip, *font, x, y, l.text, l.marks);
        y += line_height;
    }
    // y has moved one line past the start, so this returns offset plus line height: 16 in the
    // DT_VCENTER example above.
    if ((format & (DT_VCENTER | DT_BOTTOM)) != 0 && (format & DT_SINGLELINE) != 0) {
        return y - rect->top;
    }
    return total;
}

} // extern "C"

namespace mavo::gdi {

// Loads the font configuration through Font::load_configuration and passes on its result.
bool LoadFontConfiguration() {
    return Font::load_configuration();
}

} // namespace mavo::gdi
