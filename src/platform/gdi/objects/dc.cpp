/*
 * Keeps a device context's drawing state in step with the handle table's selection counts and with
 * the pixels it draws into. Every handle in the current state or a saved state is retained once
 * per state, and released when that state is replaced, restored over or destroyed, so DeleteObject
 * refuses objects still in use. A new context starts with the stock black pen, white brush and
 * system font, and a memory context also starts with the stock bitmap. Whenever the bitmap or the
 * clip can change, the surface or the visible region is recomputed.
 */
#include "gdi/objects/dc.h"

#include "gdi/objects/handle_table.h"
#include "gdi/objects/stock.h"

namespace mavo::gdi {

namespace {

void retain_state(const DcState& s) {
    HandleTable& table = HandleTable::instance();
    table.retain(s.pen);
    table.retain(s.brush);
    table.retain(s.font);
    table.retain(s.bitmap);
}

void release_state(const DcState& s) {
    HandleTable& table = HandleTable::instance();
    table.release(s.pen);
    table.release(s.brush);
    table.release(s.font);
    table.release(s.bitmap);
}

template <class T>
std::shared_ptr<const T> stock_of(int index, Kind kind) {
    return HandleTable::instance().get<T>(stock_object(index), kind);
}

// Stock handles are neither retained nor counted by the table, so this state needs no
// retain_state.
DcState default_state() {
    DcState s;
    s.pen = static_cast<HPEN>(stock_object(BLACK_PEN));
    s.brush = static_cast<HBRUSH>(stock_object(WHITE_BRUSH));
    s.font = static_cast<HFONT>(stock_object(SYSTEM_FONT));
    s.pen_object = stock_of<PenObject>(BLACK_PEN, Kind::Pen);
    s.brush_object = stock_of<BrushObject>(WHITE_BRUSH, Kind::Brush);
    s.font_object = stock_of<FontObject>(SYSTEM_FONT, Kind::Font);
    return s;
}

} // namespace

Dc::Dc() : Object(Kind::Dc), state_(default_state()), memory_(true) {
    state_.bitmap = stock_bitmap();
    state_.bitmap_object = HandleTable::instance().get<BitmapObject>(state_.bitmap, Kind::Bitmap);
    attach_surface();
}

// A buffer context keeps its surface for life, so only the visible region needs computing.
Dc::Dc(uint8_t* bits, int32_t width, int32_t height, ptrdiff_t stride)
    : Object(Kind::Dc), state_(default_state()), surface_{bits, width, height, stride} {
    clip_changed();
}

Dc::~Dc() {
    release_state(state_);
    for (const DcState& s : saved_) {
        release_state(s);
    }
}

void Dc::attach_surface() {
    surface_ = Surface{};
    const BitmapObject* bmp = state_.bitmap_object.get();
    // Only a 32-bit DIB section gives a surface; any other bitmap leaves surface_
    // default-constructed.
    if (bmp != nullptr && bmp->bits_per_pixel == 32 && bmp->dib != nullptr) {
        const ptrdiff_t stride = ptrdiff_t{bmp->width} * 4;
        auto* bits = reinterpret_cast<uint8_t*>(bmp->dib.get());
        if (bmp->top_down) {
            surface_ = Surface{bits, bmp->width, bmp->height, stride};
        } else {
            // Bottom-up storage: surface row 0 is the last stored row, walked with a negative
            // stride. For example, width 10 and height 4 start 120 bytes in, with stride -40.
            surface_ = Surface{bits + stride * (bmp->height - 1), bmp->width, bmp->height, -stride};
        }
    }
    clip_changed();
}

void Dc::clip_changed() {
    Region all(surface_.box());
    visible_ = state_.clip ? all.intersect(*state_.clip) : std::move(all);
}

void Dc::select_pen(HPEN handle, std::shared_ptr<const PenObject> pen) {
    // Retaining before releasing keeps the count above zero when the same handle is selected
    // again, so another thread's remove cannot succeed in between.
    HandleTable::instance().retain(handle);
    HandleTable::instance().release(state_.pen);
    state_.pen = handle;
    state_.pen_object = std::move(pen);
}

void Dc::select_brush(HBRUSH handle, std::shared_ptr<const BrushObject> brush) {
    HandleTable::instance().retain(handle);
    HandleTable::instance().release(state_.brush);
    state_.brush = handle;
    state_.brush_object = std::move(brush);
}

void Dc::select_font(HFONT handle, std::shared_ptr<const FontObject> font) {
    HandleTable::instance().retain(handle);
    HandleTable::instance().release(state_.font);
    state_.font = handle;
    state_.font_object = std::move(font);
}

void Dc::select_bitmap(HBITMAP handle, std::shared_ptr<BitmapObject> bitmap) {
    HandleTable::instance().retain(handle);
    HandleTable::instance().release(state_.bitmap);
    state_.bitmap = handle;
    state_.bitmap_object = std::move(bitmap);
    attach_surface();
}

int Dc::save() {
    // Bounded like every other resource of the layer: a runaway SaveDC loop fails instead of growing.
    if (saved_.size() >= (1u << 16)) {
        return 0;
    }
    saved_.push_back(state_);
    // The saved copy holds its own selection of each handle, released when it is restored over or
    // destroyed.
    retain_state(state_);
    return static_cast<int>(saved_.size());
}

bool Dc::restore(int level) {
    const int depth = static_cast<int>(saved_.size());
    // A negative level counts back from the newest saved state; a positive one names a state by number.
    const int target = level < 0 ? depth + level + 1 : level;
    // With depth 3, level -1 gives 3 and -3 gives 1; level 0 or -4 fails.
    if (target < 1 || target > depth) {
        return false;
    }
    release_state(state_);
    // The target's selections pass to the current state, so it is not released; the states above
    // it are.
    state_ = std::move(saved_[static_cast<size_t>(target - 1)]);
    for (size_t i = static_cast<size_t>(target); i < saved_.size(); ++i) {
        release_state(saved_[i]);
    }
    saved_.resize(static_cast<size_t>(target - 1));
    // The restored state may hold another bitmap, so a memory context reattaches its surface,
    // which also recomputes the clip.
    if (memory_) {
        attach_surface();
    } else {
        clip_changed();
    }
    return true;
}

} // namespace mavo::gdi
