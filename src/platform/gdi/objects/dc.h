// A device context: the drawing state the GDI calls read and change, the pixels it draws into, and the
// stack of states SaveDC keeps. One thread at a time may use a device context, as with Windows.
#pragma once

#include "gdi/objects/objects.h"
#include "gdi/raster/surface.h"

#include <memory>
#include <optional>
#include <vector>

namespace mavo::gdi {

struct DcState {
    HPEN pen = nullptr;
    HBRUSH brush = nullptr;
    HFONT font = nullptr;
    HBITMAP bitmap = nullptr; // memory device contexts only
    std::shared_ptr<const PenObject> pen_object;
    std::shared_ptr<const BrushObject> brush_object;
    std::shared_ptr<const FontObject> font_object;
    std::shared_ptr<BitmapObject> bitmap_object;
    COLORREF bk_colour = 0xFFFFFF;
    COLORREF text_colour = 0;
    int bk_mode = OPAQUE;
    int fill_mode = ALTERNATE;
    int arc_direction = AD_COUNTERCLOCKWISE;
    POINT position{0, 0};
    POINT brush_origin{0, 0};
    std::optional<Region> clip; // in device coordinates; none = the whole surface
};

class Dc final : public Object {
public:
    // A memory device context (CreateCompatibleDC): draws into the bitmap selected into it.
    Dc();
    // A device context over a caller's top-down BGRA buffer, which must outlive it.
    Dc(uint8_t* bits, int32_t width, int32_t height, ptrdiff_t stride);
    ~Dc() override;

    DcState& state() { return state_; }
    const DcState& state() const { return state_; }
    const Surface& surface() const { return surface_; }
    bool is_memory() const { return memory_; }

    // The pixels that can change: the clip region within the surface.
    const Region& visible() const { return visible_; }
    void clip_changed();

    // Replaces a selected object handle, keeping the table's selection counts right.
    void select_pen(HPEN handle, std::shared_ptr<const PenObject> pen);
    void select_brush(HBRUSH handle, std::shared_ptr<const BrushObject> brush);
    void select_font(HFONT handle, std::shared_ptr<const FontObject> font);
    void select_bitmap(HBITMAP handle, std::shared_ptr<BitmapObject> bitmap);

    int save();
    bool restore(int level);

private:
    void attach_surface();

    DcState state_;
    std::vector<DcState> saved_;
    Surface surface_;
    bool memory_ = false;
    Region visible_;
};

} // namespace mavo::gdi
