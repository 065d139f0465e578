// Fonts as the text calls use them: a LOGFONTA resolved through fontconfig to a face file, sized as
// Windows sizes fonts (a positive height is the cell height, a negative one the character height, both
// in whole pixels per em; a width is the average character width, reached by scaling the glyphs hinted
// at their height), with glyphs rendered aliased by FreeType. Characters the face lacks
// come from a CJK fallback face.
#pragma once

#include "gdi/raster/span.h"
#include "win32/wintypes.h"

#include <cstdint>
#include <memory>
#include <mutex>
#include <unordered_map>
#include <vector>

namespace mavo::gdi {

struct Glyph {
    int32_t advance = 0; // where the next glyph is drawn
    int32_t measure = 0; // the width text extents count, hinted for screen output rather than aliased

    // Pixel runs relative to the pen position on the baseline: y is the row offset (negative = above).
    std::vector<Span> runs;
};

class Font {
public:
    // The font for a LOGFONTA, shared and cached; null when no face at all can be loaded.
    static std::shared_ptr<const Font> get(const LOGFONTA& logfont);
    // Loads fontconfig's configuration, which the first get() loads otherwise; false when none loads.
    static bool load_configuration();

    int32_t ascent() const { return main_.ascent; }
    int32_t descent() const { return main_.descent; }
    int32_t height() const { return main_.ascent + main_.descent; }
    // The rule under a DrawText prefix character: its first row below the baseline (>= 1) and its rows.
    int32_t underline_position() const { return underline_position_; }
    int32_t line_thickness() const { return line_thickness_; }
    // The rows of the font's own underline and strikeout lines: the first relative to the baseline
    // (negative = above), and how many.
    int32_t underline_top() const { return underline_top_; }
    int32_t underline_rows() const { return underline_rows_; }
    int32_t strikeout_top() const { return strikeout_top_; }
    int32_t strikeout_rows() const { return strikeout_rows_; }
    bool underline() const { return underline_; }
    bool strikeout() const { return strikeout_; }

    // The glyph of a character (a replacement box's worth of nothing when no face has it).
    std::shared_ptr<const Glyph> glyph(char32_t c) const;

    struct Faces;
    Font(const LOGFONTA& logfont, std::shared_ptr<Faces> faces);

    // A face's size for a request.
    struct Size {
        double ppem = 1;      // whole pixels per em
        double scale_x = 1.0; // horizontal scale towards the requested average width
        int32_t ascent = 0;
        int32_t descent = 0;
    };

private:
    std::shared_ptr<Faces> faces_;
    Size main_;
    Size fallback_;
    int32_t underline_position_ = 1;
    int32_t line_thickness_ = 1;
    int32_t underline_top_ = 1;
    int32_t underline_rows_ = 1;
    int32_t strikeout_top_ = 0;
    int32_t strikeout_rows_ = 1;
    bool bold_ = false;
    bool underline_ = false;
    bool strikeout_ = false;
    mutable std::mutex mutex_;
    mutable std::unordered_map<char32_t, std::shared_ptr<const Glyph>> glyphs_;
};

} // namespace mavo::gdi
