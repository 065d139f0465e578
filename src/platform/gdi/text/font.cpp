#include "gdi/text/font.h"

#include "gdi/text/codepage.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <tuple>
#include FT_FREETYPE_H
#include FT_OUTLINE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H

namespace mavo::gdi {

namespace {

// Memory that runs out inside FreeType or fontconfig is this layer's own: the call that needed them fails as
// any allocation does (std::bad_alloc), before anything of it is cached, rather than drawing a text without
// its face or its glyphs.
FT_Error checked(FT_Error error) {
    if (error == FT_Err_Out_Of_Memory) {
        throw std::bad_alloc();
    }
    return error;
}

void checked_fc(FcBool done) {
    if (done == FcFalse) {
        throw std::bad_alloc();
    }
}

struct PatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using Pattern = std::unique_ptr<FcPattern, PatternDeleter>;

// FreeType objects are not thread-safe: every use of the library and its faces holds this lock.
std::mutex& freetype_mutex() {
    static std::mutex m;
    return m;
}

// The FreeType library and the faces opened from it live until the process ends: fonts cached by callers
// may draw until then, and static destruction order could otherwise close the library first.
struct FreeType {
    FT_Library library = nullptr;
    std::map<std::pair<std::string, int>, FT_Face> faces;
};

FreeType& freetype() {
    // A library that cannot be made (only memory fails it) is not kept: the call that needed it fails, and
    // the next one makes it again, rather than every later text being drawn without a face.
    static FreeType* state = [] {
        auto s = std::make_unique<FreeType>();
        if (FT_Init_FreeType(&s->library) != 0) {
            throw std::bad_alloc();
        }
        return s.release();
    }();
    return *state;
}

// Windows names of faces that have no file here, drawn with the default face.
bool is_default_name(const std::string& name) {
    static const char* const names[] = {"System",   "MS Sans Serif", "MS Shell Dlg", "MS Shell Dlg 2",
                                        "Terminal", "Fixedsys",      "Courier",      "Small Fonts"};
    for (const char* n : names) {
        if (name == n) {
            return true;
        }
    }
    return false;
}

// Windows names of Chinese faces (as UTF-8), drawn with the CJK face.
bool is_cjk_name(const std::string& name) {
    static const char* const names[] = {
        "\u5b8b\u4f53", "\u65b0\u5b8b\u4f53", "\u9ed1\u4f53", "\u5fae\u8f6f\u96c5\u9ed1",
        "\u6977\u4f53", "\u4eff\u5b8b",       "SimSun",       "NSimSun",
        "SimHei",       "Microsoft YaHei",    "KaiTi",        "FangSong"};
    for (const char* n : names) {
        if (name == n) {
            return true;
        }
    }
    return false;
}

// Fonts are matched as on Chinese Windows: a face must have the character set asked for, and only the
// Chinese face has the Far East sets. A font without a face name is matched by its set alone, and there
// the default and OEM sets are those of code page 936 too; the Western sets find the default face.
bool is_far_east_charset(BYTE charset) {
    return charset == SHIFTJIS_CHARSET || charset == HANGEUL_CHARSET || charset == JOHAB_CHARSET ||
           charset == GB2312_CHARSET || charset == CHINESEBIG5_CHARSET;
}

bool is_western_charset(BYTE charset) {
    static const BYTE western[] = {ANSI_CHARSET,       SYMBOL_CHARSET, GREEK_CHARSET,     TURKISH_CHARSET,
                                   VIETNAMESE_CHARSET, HEBREW_CHARSET, ARABIC_CHARSET,    BALTIC_CHARSET,
                                   RUSSIAN_CHARSET,    THAI_CHARSET,   EASTEUROPE_CHARSET};
    return std::find(std::begin(western), std::end(western), charset) != std::end(western);
}

bool is_cjk_request(const std::string& name, BYTE charset) {
    if (name.empty()) {
        return !is_western_charset(charset);
    }
    return is_cjk_name(name) || is_far_east_charset(charset);
}

// A LOGFONTA's face name (CP936 bytes) as UTF-8, the encoding fontconfig takes.
std::string face_name_utf8(std::string_view cp936) {
    std::string out;
    for (char32_t c : decode_cp936(cp936)) {
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else if (c < 0x800) {
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else if (c < 0x10000) {
            out += static_cast<char>(0xE0 | (c >> 12));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        } else {
            out += static_cast<char>(0xF0 | (c >> 18));
            out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
            out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The face file fontconfig finds for a family, weight and slant.
std::pair<std::string, int> find_file(const std::string& family, bool bold, bool italic, bool cjk) {
    // Each of these fails only where fontconfig's memory ran out.
    const Pattern pattern(FcPatternCreate());
    if (pattern == nullptr) {
        throw std::bad_alloc();
    }
    checked_fc(
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str())));
    checked_fc(FcPatternAddInteger(pattern.get(), FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR));
    checked_fc(FcPatternAddInteger(pattern.get(), FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN));
    checked_fc(FcPatternAddBool(pattern.get(), FC_SCALABLE, FcTrue));
    if (cjk) {
        checked_fc(FcPatternAddString(pattern.get(), FC_LANG, reinterpret_cast<const FcChar8*>("zh-cn")));
    }
    checked_fc(FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern));
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const Pattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (match == nullptr && result == FcResultOutOfMemory) {
        throw std::bad_alloc();
    }
    std::pair<std::string, int> found{"", 0};
    if (match != nullptr) {
        FcChar8* file = nullptr;
        int index = 0;
        if (FcPatternGetString(match.get(), FC_FILE, 0, &file) == FcResultMatch) {
            FcPatternGetInteger(match.get(), FC_INDEX, 0, &index);
            found = {reinterpret_cast<const char*>(file), index};
        }
    }
    return found;
}

FT_Face open_face(const std::pair<std::string, int>& file) {
    FreeType& ft = freetype();
    auto it = ft.faces.find(file);
    if (it != ft.faces.end()) {
        return it->second;
    }
    FT_Face face = nullptr;
    if (file.first.empty() || checked(FT_New_Face(ft.library, file.first.c_str(), file.second, &face)) != 0) {
        face = nullptr;
    }
    ft.faces.emplace(file, face);
    return face;
}

struct Metrics {
    double units = 2048;
    double ascent = 0;
    double descent = 0;
    double average_width = 0;
    double underline_position = 0;
    double underline_thickness = 0;
    // The font's own line metrics in font units: the underline from the PostScript table (its position is
    // the middle of the line, negative below the baseline), the strikeout from the OS/2 table.
    FT_Long post_underline_position = 0;
    FT_Long post_underline_thickness = 0;
    FT_Long os2_strikeout_position = 0;
    FT_Long os2_strikeout_size = 0;
};

Metrics metrics_of(FT_Face face) {
    Metrics m;
    m.units = face->units_per_EM > 0 ? face->units_per_EM : 2048;
    const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(face, FT_SFNT_OS2));
    if (os2 != nullptr && os2->usWinAscent + os2->usWinDescent > 0) {
        m.ascent = os2->usWinAscent;
        m.descent = os2->usWinDescent;
        m.average_width = os2->xAvgCharWidth;
        m.os2_strikeout_position = os2->yStrikeoutPosition;
        m.os2_strikeout_size = os2->yStrikeoutSize;
    } else {
        m.ascent = face->ascender;
        m.descent = -face->descender;
    }
    if (m.average_width <= 0) {
        m.average_width = m.units / 2;
    }
    m.underline_position = -face->underline_position;
    m.underline_thickness = face->underline_thickness;
    if (const auto* post = static_cast<const TT_Postscript*>(FT_Get_Sfnt_Table(face, FT_SFNT_POST))) {
        m.post_underline_position = post->underlinePosition;
        m.post_underline_thickness = post->underlineThickness;
    }
    return m;
}

// Decoded glyph bitmap rows as runs, the bitmap's left column and top row given relative to the pen on the
// baseline.
void bitmap_runs(const FT_Bitmap& bm, int32_t left, int32_t top, std::vector<Span>& runs) {
    for (unsigned row = 0; row < bm.rows; ++row) {
        const unsigned char* bits = bm.buffer + static_cast<ptrdiff_t>(row) * bm.pitch;
        const int32_t y = static_cast<int32_t>(row) - top;
        int32_t start = -1;
        for (unsigned col = 0; col <= bm.width; ++col) {
            bool on = false;
            if (col < bm.width) {
                on = bm.pixel_mode == FT_PIXEL_MODE_MONO ? ((bits[col / 8] >> (7 - col % 8)) & 1) != 0
                                                         : bits[col] >= 128;
            }
            if (on && start < 0) {
                start = static_cast<int32_t>(col);
            } else if (!on && start >= 0) {
                runs.push_back(Span{y, left + start, left + static_cast<int32_t>(col)});
                start = -1;
            }
        }
    }
}

// The drawn glyph of a font scaled across to a requested width, as GDI draws it: hinted at the font's
// height, its outline then scaled, and rendered into the box of its scaled metrics in whole pixels, the
// rows kept within the font's ascent and descent; the scaled advance rounds up. A synthetic bold widens the
// outline by a 24th of the em and the advance by a pixel.
void scaled_glyph(FT_Face face, FT_UInt index, const FT_Matrix& scale, double ppem, bool embolden,
                  int32_t ascent, int32_t descent, Glyph& g) {
    if (checked(FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO | FT_LOAD_NO_BITMAP)) != 0 ||
        face->glyph->format != FT_GLYPH_FORMAT_OUTLINE) {
        return;
    }
    FT_GlyphSlot slot = face->glyph;
    FT_Glyph_Metrics m = slot->metrics;
    if (embolden) {
        FT_Outline_Embolden(&slot->outline, FT_MulDiv(static_cast<FT_Long>(ppem), 64, 24));
        FT_BBox cbox;
        FT_Outline_Get_CBox(&slot->outline, &cbox);
        m.width = cbox.xMax - cbox.xMin;
        m.height = cbox.yMax - cbox.yMin;
        m.horiBearingX = cbox.xMin;
        m.horiBearingY = cbox.yMax;
    }
    const FT_Pos top = std::min<FT_Pos>(m.horiBearingY, FT_Pos{ascent} * 64);
    const FT_Pos bottom = std::max<FT_Pos>(m.horiBearingY - m.height, -FT_Pos{descent} * 64);
    FT_BBox box{};
    for (int corner = 0; corner < 4; ++corner) {
        FT_Vector v{m.horiBearingX + (corner & 1 ? m.width : 0), corner & 2 ? bottom : top};
        FT_Vector_Transform(&v, &scale);
        box.xMin = corner == 0 ? v.x : std::min(box.xMin, v.x);
        box.xMax = corner == 0 ? v.x : std::max(box.xMax, v.x);
        box.yMin = corner == 0 ? v.y : std::min(box.yMin, v.y);
        box.yMax = corner == 0 ? v.y : std::max(box.yMax, v.y);
    }
    box.xMin &= -64;
    box.yMin &= -64;
    box.xMax = (box.xMax + 63) & -64;
    box.yMax = (box.yMax + 63) & -64;
    FT_Vector advance{m.horiAdvance, 0};
    FT_Vector_Transform(&advance, &scale);
    g.advance = static_cast<int32_t>((advance.x + (embolden ? 64 : 0) + 63) >> 6);
    const auto width = static_cast<unsigned>((box.xMax - box.xMin) >> 6);
    const auto height = static_cast<unsigned>((box.yMax - box.yMin) >> 6);
    if (width == 0 || height == 0) {
        return;
    }
    FT_Outline_Transform(&slot->outline, &scale);
    FT_Outline_Translate(&slot->outline, -box.xMin, -box.yMin);
    const int pitch = static_cast<int>((width + 31) / 32 * 4);
    std::vector<unsigned char> bits(static_cast<size_t>(pitch) * height, 0);
    FT_Bitmap bitmap{};
    bitmap.rows = height;
    bitmap.width = width;
    bitmap.pitch = pitch;
    bitmap.buffer = bits.data();
    bitmap.num_grays = 2;
    bitmap.pixel_mode = FT_PIXEL_MODE_MONO;
    if (checked(FT_Outline_Get_Bitmap(freetype().library, &slot->outline, &bitmap)) != 0) {
        return;
    }
    bitmap_runs(bitmap, static_cast<int32_t>(box.xMin >> 6), static_cast<int32_t>(box.yMax >> 6), g.runs);
}

// Fontconfig's configuration, loaded once, before the first lookup or at a program's start
// (Font::load_configuration). Released at exit (no fontconfig object outlives a lookup), which keeps leak
// checkers quiet about its caches. Called with the FreeType lock held.
bool font_configuration() {
    static const bool loaded = [] {
        const bool ok = FcInit() != FcFalse;
        std::atexit(FcFini);
        return ok;
    }();
    return loaded;
}

} // namespace

bool Font::load_configuration() {
    const std::lock_guard lock(freetype_mutex());
    return font_configuration();
}

struct Font::Faces {
    FT_Face main = nullptr;
    FT_Face fallback = nullptr;
};

namespace {

using Key = std::tuple<std::string, LONG, LONG, bool, bool, bool, bool, bool>;

Font::Size size_of(const Metrics& m, const LOGFONTA& lf) {
    Font::Size size;
    // Heights beyond any screen are clamped: the glyph cache and the rendering stay bounded.
    const auto height = std::clamp<FT_Long>(lf.lfHeight == 0 ? 16 : std::abs(FT_Long{lf.lfHeight}), 1, 2048);
    const auto units = static_cast<FT_Long>(m.units);
    const auto cell = static_cast<FT_Long>(m.ascent + m.descent);
    // TrueType hinting works in whole pixels per em, and so do the font's metrics. A cell height is
    // reached by the nearest em whose cell, rounded, is not taller than asked.
    FT_Long ppem = height;
    if (lf.lfHeight >= 0 && cell > 0) {
        ppem = FT_MulDiv(units, height, cell);
        if (ppem > 1 && FT_MulDiv(cell, ppem, units) > height) {
            --ppem;
        }
    }
    size.ppem = static_cast<double>(std::max<FT_Long>(1, ppem));
    if (lf.lfWidth != 0) {
        const double natural = std::round(m.average_width * size.ppem / m.units);
        if (natural > 0) {
            size.scale_x = std::clamp(std::abs(double(lf.lfWidth)), 1.0, 2048.0) / natural;
        }
    }
    size.ascent = static_cast<int32_t>(std::lround(m.ascent * size.ppem / m.units));
    size.descent = static_cast<int32_t>(std::lround(m.descent * size.ppem / m.units));
    return size;
}

} // namespace

std::shared_ptr<const Font> Font::get(const LOGFONTA& lf) {
    char face_name[LF_FACESIZE + 1] = {};
    std::memcpy(face_name, lf.lfFaceName, LF_FACESIZE);
    const std::string name = face_name_utf8(face_name);
    const bool bold = lf.lfWeight >= 600;
    const bool italic = lf.lfItalic != 0;
    const bool cjk = is_cjk_request(name, lf.lfCharSet);
    const Key key{name, lf.lfHeight, lf.lfWidth, bold, italic, lf.lfUnderline != 0, lf.lfStrikeOut != 0, cjk};

    static std::mutex cache_mutex;
    static std::map<Key, std::shared_ptr<const Font>> cache;
    std::lock_guard cache_lock(cache_mutex);
    if (auto it = cache.find(key); it != cache.end()) {
        return it->second;
    }
    auto faces = std::make_shared<Faces>();
    {
        std::lock_guard lock(freetype_mutex());
        font_configuration();
        faces->fallback = open_face(find_file("WenQuanYi Zen Hei", bold, italic, true));
        faces->main = cjk ? faces->fallback
                          : open_face(find_file(name.empty() || is_default_name(name) ? "sans-serif" : name,
                                                bold, italic, false));
        if (faces->main == nullptr) {
            faces->main = faces->fallback;
        }
        if (faces->main == nullptr) {
            return nullptr;
        }
    }
    auto font = std::make_shared<const Font>(lf, std::move(faces));
    // Fonts are few in practice; a runaway caller making endless sizes only empties the cache.
    if (cache.size() >= 512) {
        cache.clear();
    }
    cache.emplace(key, font);
    return font;
}

Font::Font(const LOGFONTA& lf, std::shared_ptr<Faces> faces) : faces_(std::move(faces)) {
    std::lock_guard lock(freetype_mutex());
    const Metrics m = metrics_of(faces_->main);
    main_ = size_of(m, lf);
    // Characters from the fallback face are drawn as a font of their own made from the same request,
    // as GDI sizes the faces linked to a font: its em and width come from its own metrics.
    fallback_ = faces_->fallback != nullptr && faces_->fallback != faces_->main
                    ? size_of(metrics_of(faces_->fallback), lf)
                    : main_;
    underline_position_ =
        std::max<int32_t>(1, static_cast<int32_t>(std::lround(m.underline_position * main_.ppem / m.units)));
    line_thickness_ =
        std::max<int32_t>(1, static_cast<int32_t>(std::lround(m.underline_thickness * main_.ppem / m.units)));
    // Underline and strikeout as GDI draws them: each a band of whole rows, its thickness and the position
    // of its middle scaled from font units as the outline metrics are (16.16 scale of the size in 26.6
    // pixels, rounded to whole pixels half up), the band reaching half its thickness (rounded down) above
    // that middle.
    const FT_Fixed y_scale = FT_DivFix(static_cast<FT_Long>(main_.ppem) * 64, static_cast<FT_Long>(m.units));
    const auto pixels = [y_scale](FT_Long units) {
        return static_cast<int32_t>((FT_MulFix(units, y_scale) + 32) >> 6);
    };
    const auto band = [&](FT_Long position, FT_Long size, int32_t& top, int32_t& rows) {
        rows = std::max<int32_t>(1, std::abs(pixels(size)));
        top = -pixels(position) - rows / 2;
    };
    band(m.post_underline_position, m.post_underline_thickness, underline_top_, underline_rows_);
    band(m.os2_strikeout_position, m.os2_strikeout_size, strikeout_top_, strikeout_rows_);
    underline_ = lf.lfUnderline != 0;
    bold_ = lf.lfWeight >= 600;
    strikeout_ = lf.lfStrikeOut != 0;
}

std::shared_ptr<const Glyph> Font::glyph(char32_t c) const {
    std::lock_guard lock(mutex_);
    if (auto it = glyphs_.find(c); it != glyphs_.end()) {
        return it->second;
    }
    auto g = std::make_shared<Glyph>();
    {
        std::lock_guard ft_lock(freetype_mutex());
        FT_Face face = faces_->main;
        const Size* sized = &main_;
        FT_UInt index = FT_Get_Char_Index(face, c);
        if (index == 0 && faces_->fallback != nullptr && faces_->fallback != face) {
            const FT_UInt other = FT_Get_Char_Index(faces_->fallback, c);
            if (other != 0) {
                face = faces_->fallback;
                sized = &fallback_;
                index = other;
            }
        }
        const double ppem = sized->ppem;
        const double scale_x = sized->scale_x;
        // A bold weight from a face without a bold style is made bold by widening the outlines, as
        // Windows does for such faces.
        const bool embolden = bold_ && (face->style_flags & FT_STYLE_FLAG_BOLD) == 0;
        const auto size = static_cast<FT_F26Dot6>(std::lround(ppem * 64));
        FT_Matrix scale{static_cast<FT_Fixed>(std::lround(scale_x * 65536.0)), 0, 0, 0x10000};
        FT_Set_Transform(face, scale_x != 1.0 ? &scale : nullptr, nullptr);
        if (checked(FT_Set_Char_Size(face, size, size, 72, 72)) == 0) {
            // Extents count the advances of glyphs hinted for the screen; the aliased glyphs drawn
            // have advances of their own, as with Windows.
            // Scaled advances (whole pixels at the glyph's height, then scaled) round up.
            // A synthetic bold counts a pixel more per character.
            if (checked(FT_Load_Glyph(face, index, FT_LOAD_DEFAULT)) == 0) {
                g->measure = static_cast<int32_t>((face->glyph->advance.x + 63) >> 6) + (embolden ? 1 : 0);
            }
            if (scale_x != 1.0) {
                FT_Set_Transform(face, nullptr, nullptr);
                scaled_glyph(face, index, scale, ppem, embolden, sized->ascent, sized->descent, *g);
            } else if (checked(FT_Load_Glyph(face, index, FT_LOAD_TARGET_MONO)) == 0) {
                // A synthetic bold widens the outline by a 24th of the em and the advance by one pixel,
                // whatever the size.
                FT_Pos widened = 0;
                if (embolden && face->glyph->format == FT_GLYPH_FORMAT_OUTLINE) {
                    FT_Outline_Embolden(&face->glyph->outline, FT_MulDiv(static_cast<FT_Long>(ppem), 64, 24));
                    widened = 64;
                }
                if (checked(FT_Render_Glyph(face->glyph, FT_RENDER_MODE_MONO)) == 0) {
                    g->advance = static_cast<int32_t>((face->glyph->advance.x + widened + 63) >> 6);
                    bitmap_runs(face->glyph->bitmap, face->glyph->bitmap_left, face->glyph->bitmap_top,
                                g->runs);
                }
            }
        }
        FT_Set_Transform(face, nullptr, nullptr);
    }
    // The cache of one font is bounded by the characters it meets; CJK text can meet many.
    if (glyphs_.size() >= 8192) {
        glyphs_.clear();
    }
    glyphs_.emplace(c, g);
    return g;
}

} // namespace mavo::gdi
