/*
 * Shows a meter element: it stores the meter's attribute record, a table of scale parameters
 * indexed by number, and pointer values in integer and float form. It builds a meter object and,
 * for the rectangular family, a clip region from its child shapes, and it draws the meter into a
 * target rectangle. SetAttr and a full-circle change destroy both objects, so the next Draw
 * rebuilds them for the new geometry. A value set through the integer or float setter also chooses
 * which form Draw passes to the meter. Draw also notes the target it used, so a resized target
 * makes the clip region and meter be rebuilt.
 */
#include "views/viewmeter.h"

#include "document/geometry.h"
#include "document/records.h"
#include "meters/arcmeter.h"
#include "meters/sectormeter.h"
#include "views/viewgeom.h"
#include "views/viewshape.h"

#include <algorithm>
#include <bit>
#include <memory>

namespace {

// Scale-parameter indices with a meaning of their own here.
enum : DWORD {
    kPointerColor = 0,
    kTickCount = 2,
    kDirection = 3,
    kValue = 6,
    kBackColor = 7,
    kScaleShown = 8,
    kPointerShown = 9,
    kLabelsShown = 10,
    kFullCircle = 15,
    kReversed = 22,
    kBaseValue = 24,
    kFillOnly = 25,
    kAngleOffset = 26,
    kSectorCount = 32,
};

// What a meter view holds for each scale-parameter index before a caller sets it.
constexpr std::array<DWORD, CZEKViewMeter::kIndexCount> kDefaults = {
    0xAAAAAA, 0xAAAAAA, 10, 0,        10,       0, 0, 0, 1, 1, 1, 0xAAAAAA, 0, 10, 5, 0, 0,
    0,        0,        10, 0xAAAAAA, 0xAAAAAA, 0, 0, 0, 0, 0, 0, 0,        0, 0,  0, 0, 0};

} // namespace

// The background colour goes through the setter, so it is also passed to a meter if one exists.
CZEKViewMeter::CZEKViewMeter(LONG cx, LONG cy) : CZEKViewParam(ELEM_METER, cx, cy), m_index(kDefaults) {
    SetBgColor(0x555555);
}

CZEKViewElm* CZEKViewMeter::CreateInstance() const {
    return new CZEKViewMeter(GetRefWidth(), GetRefHeight());
}

int CZEKViewMeter::Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const {
    CZEKViewElm* copy = nullptr;
    if (!DuplicateBase(newParent, &copy)) {
        if (out) {
            *out = nullptr;
        }
        return 0;
    }
    // The cast holds because CreateInstance always makes a CZEKViewMeter. The meter object and
    // clip region are not copied; the copy builds its own when first drawn.
    auto* m = static_cast<CZEKViewMeter*>(copy);
    m->m_mtid = m_mtid;
    m->m_usc = m_usc;
    m->m_upin = m_upin;
    m->m_mtype = m_mtype;
    m->m_imin = m_imin;
    m->m_imax = m_imax;
    m->m_crd = m_crd;
    m->m_flag = m_flag;
    // The labels switch, the full-circle setting and every value start over in the copy.
    const DWORD labels = m->m_index[kLabelsShown];
    const DWORD fullCircle = m->m_index[kFullCircle];
    m->m_index = m_index;
    m->m_index[kLabelsShown] = labels;
    m->m_index[kFullCircle] = fullCircle;
    m->m_angleOffset = m_angleOffset;
    m->m_draft = m_draft;
    m->m_fg = m_fg;
    m->m_bg = m_bg;
    if (out) {
        *out = copy;
    }
    return 1;
}

int CZEKViewMeter::GetAttrSize(UINT* size) const {
    if (!size) {
        return 0;
    }
    *size = kRecordSize;
    return 1;
}

int CZEKViewMeter::GetAttr(void* record) const {
    if (!record) {
        return 0;
    }
    MeterAttr a{};
    a.size = kRecordSize;
    a.mtid = m_mtid;
    a.usc = m_usc;
    a.upin = m_upin;
    a.mtype = m_mtype;
    a.imax = m_imax;
    a.imin = m_imin;
    for (size_t i = 0; i < m_crd.size(); ++i) {
        a.crd[i] = m_crd[i];
    }
    a.flag = m_flag;
    // The whole MeterAttr is copied out, so the caller's buffer must hold that struct, whatever
    // size word it carries.
    std::memcpy(record, &a, sizeof a);
    return 1;
}

int CZEKViewMeter::SetAttr(const void* record, size_t size) {
    MeterAttr a;
    // This rejects a short buffer, a size word below kRecordSize, and index bounds that are
    // inverted or below 1. For example, imin 1 with imax 0 fails and leaves every field as it was.
    if (!zek::ReadRecord(record, size, a) || a.size < kRecordSize || a.imin > a.imax || a.imin < 1 ||
        a.imax < 1) {
        return 0;
    }
    m_mtid = a.mtid;
    m_usc = a.usc;
    m_upin = a.upin;
    m_mtype = a.mtype;
    m_imin = a.imin;
    m_imax = a.imax;
    for (size_t i = 0; i < m_crd.size(); ++i) {
        // Coordinates are saturated to plus or minus kCoordLimit, so later 64-bit mapping stays in
        // range.
        m_crd[i] = zek::Sat(a.crd[i]);
    }
    m_flag = a.flag;
    // The old meter and clip were built from the previous coordinates.
    DestroyMeter();
    return 1;
}

int CZEKViewMeter::SetDraftStyle(DWORD style) {
    // Draft styles 0 to 37 are accepted; anything else is refused without change.
    if (style >= 38) {
        return 0;
    }
    m_draft = style;
    ApplyParamsToMeter();
    return 1;
}

int CZEKViewMeter::SetFgColor(DWORD colour) {
    m_fg = colour;
    ApplyParamsToMeter();
    return 1;
}

int CZEKViewMeter::SetBgColor(DWORD colour) {
    m_bg = colour;
    ApplyParamsToMeter();
    return 1;
}

DWORD CZEKViewMeter::GetParamsSupported() const {
    // For a childless meter of type 7 with flag 0, usc and upin 0 and the default labels switch
    // on, this gives 0x2060, then 0x2860, then 0x3028E1 from the type, then 0x3038E1 with the
    // anchored bit.
    DWORD bits = 0x60 | 0x2000;
    if (m_usc != 0) {
        bits |= 0x500;
        if (m_index[kScaleShown] != 0) {
            bits |= 0x14;
        }
    }
    if (m_upin != 0) {
        bits |= 0x200;
        if (m_index[kPointerShown] != 0) {
            bits |= 0x2;
        }
    }
    if (m_index[kLabelsShown] != 0) {
        bits |= 0x800;
    }
    if (HasChildren()) {
        if (m_mtype == 0 || m_mtype == 2) {
            bits |= 0x80;
        } else if (m_mtype == 1 || m_mtype == 3) {
            bits |= 0x800080;
        }
    }
    switch (m_mtype) {
    case 4:
    case 5:
        bits |= 0x480080;
        break;
    case 6:
        bits |= 0x80;
        break;
    case 7:
        bits |= 0x300081;
        break;
    case 8:
        bits |= 0x780081;
        break;
    case 9:
        bits |= 0x100080;
        break;
    default:
        break;
    }
    // Types 4 to 9 with no flag word count as anchored, because GetGeometry substitutes an
    // anchored default flag for them.
    if (m_mtype >= 4 && m_mtype <= 9 && m_flag == 0) {
        bits |= zek::kAnchored;
    }
    if (m_flag & zek::kAnchorMask) {
        bits |= zek::kAnchored;
    }
    return bits;
}

// ---- scale parameters
// ------------------------------------------------------------------------------------------

int CZEKViewMeter::SetScaleParam(DWORD id, DWORD index, DWORD value) {
    // Parameter values are stored whatever their meaning, except for the cases checked below.
    if (index >= kIndexCount) {
        return 0;
    }
    switch (index) {
    case kTickCount:
        if (value == 0) {
            return 0;
        }
        break;
    // The direction index can be neither set nor read.
    case kDirection:
        return 0;
    // Values are not passed to the meter here. Draw reads them on each call, and this switch makes
    // it use the integer forms.
    case kValue:
        if (id == 0) {
            m_index[kValue] = value;
        } else if (id <= kPointerCount) {
            m_pointers[id - 1] = static_cast<LONG>(value);
            m_lastPointer = id;
        } else {
            return 0;
        }
        m_valueMode = 0;
        return 1;
    case kScaleShown:
        if (m_usc == 0) {
            return 0;
        }
        break;
    case kPointerShown:
        if (m_upin == 0) {
            return 0;
        }
        break;
    case kFullCircle:
        // Only 0 and 1 are taken, and setting the value already held counts as a failure.
        if (value > 1 || value == m_index[kFullCircle]) {
            return 0;
        }
        m_index[kFullCircle] = value;
        DestroyMeter();
        return 1;
    case kReversed:
        m_index[kReversed] = value;
        // Taken by the next meter built; reported as not applied while there is none.
        if (!m_meter) {
            return 0;
        }
        ApplyToMeter(kReversed, value);
        return 1;
    case kAngleOffset:
        // The integer is converted to a float numerically, but GetScaleParam returns that float's
        // bit pattern: a set of 30 reads back as 0x41F00000.
        m_angleOffset = static_cast<float>(value);
        ApplyToMeter(kAngleOffset, value);
        return 1;
    default:
        break;
    }
    m_index[index] = value;
    ApplyToMeter(index, value);
    return 1;
}

int CZEKViewMeter::GetScaleParam(DWORD id, DWORD index, DWORD* value) const {
    if (!value || index >= kIndexCount || index == kDirection) {
        return 0;
    }
    switch (index) {
    case kValue:
        if (id == 0) {
            *value = m_index[kValue];
        } else if (id <= kPointerCount) {
            *value = static_cast<DWORD>(m_pointers[id - 1]);
        } else {
            return 0;
        }
        return 1;
    case kScaleShown:
        *value = m_usc != 0 && m_index[kScaleShown] != 0 ? 1 : 0;
        return 1;
    case kPointerShown:
        *value = m_upin != 0 && m_index[kPointerShown] != 0 ? 1 : 0;
        return 1;
    case kAngleOffset:
        *value = std::bit_cast<DWORD>(m_angleOffset);
        return 1;
    default:
        *value = m_index[index];
        return 1;
    }
}

int CZEKViewMeter::SetScaleParamf(DWORD id, DWORD index, float value) {
    // The float base value overrides the integer one from now on, in both the getter and a meter
    // built later.
    if (index == kBaseValue) {
        m_baseValuef = value;
        if (m_meter) {
            m_meter->SetBaseValuef(value);
        }
        return 1;
    }
    if (index != kValue) {
        return 0;
    }
    if (id == 0) {
        m_valuef = value;
    } else if (id <= kPointerCount) {
        m_pointersf[id - 1] = value;
        m_lastPointer = id;
    } else {
        return 0;
    }
    m_valueMode = 1;
    return 1;
}

int CZEKViewMeter::GetScaleParamf(DWORD id, DWORD index, float* value) const {
    if (!value) {
        return 0;
    }
    if (index == kBaseValue) {
        // Before a float base value was set, the integer one stands for it.
        *value = m_baseValuef ? *m_baseValuef : static_cast<float>(static_cast<LONG>(m_index[kBaseValue]));
        return 1;
    }
    if (index != kValue) {
        return 0;
    }
    if (id == 0) {
        *value = m_valuef ? *m_valuef : static_cast<float>(static_cast<LONG>(m_index[kValue]));
    } else if (id <= kPointerCount) {
        *value = m_pointersf[id - 1];
    } else {
        return 0;
    }
    return 1;
}

// ---- geometry
// --------------------------------------------------------------------------------------------------

CZEKViewMeter::Family CZEKViewMeter::FamilyOf(LONG meterType) {
    // Types 0 to 3 are rectangular, 4, 7, 8 and 10 circular and 5, 6 and 9 arcs. Any other type
    // has no geometry and GetGeometry returns false.
    switch (meterType) {
    case 0:
    case 1:
    case 2:
    case 3:
        return Family::Rect;
    case 4:
    case 7:
    case 8:
    case 10:
        return Family::Circle;
    case 5:
    case 6:
    case 9:
        return Family::Arc;
    default:
        return Family::None;
    }
}

bool CZEKViewMeter::GetGeometry(const RECT& target, Geometry& g) const {
    g = Geometry{};
    const LONG rw = GetRefWidth();
    const LONG rh = GetRefHeight();
    const RECT clip{m_crd[3], m_crd[4], m_crd[5], m_crd[6]};
    switch (FamilyOf(m_mtype)) {
    case Family::Rect: {
        const RECT r{m_crd[0], m_crd[1], m_crd[2], m_crd[3]};
        MapElemRect(&target, rw, rh, &r, &g.rect, m_flag);
        return true;
    }
    case Family::Circle: {
        if (rw < 1 || rh < 1 || target.right - target.left < 1 || target.bottom - target.top < 1) {
            return true;
        }
        // A zero flag falls back to 0x1000, which keeps all four margins. With a 100 by 100
        // reference, a 200 by 200 target and a circle at (50, 50) of radius 20, the square 30..70
        // maps to 30..170, giving radius 70 and centre (100, 100).
        const DWORD flag = m_flag ? m_flag : 0x1000;
        const LONG x = m_crd[0], y = m_crd[1], r = m_crd[2];
        const RECT square{zek::Sat(int64_t(x) - r), zek::Sat(int64_t(y) - r), zek::Sat(int64_t(x) + r),
                          zek::Sat(int64_t(y) + r)};
        RECT s;
        MapElemRect(&target, rw, rh, &square, &s, flag);
        MapElemRect(&target, rw, rh, &clip, &g.rect, flag);
        g.radius = static_cast<DWORD>(std::min(s.right - s.left, s.bottom - s.top)) / 2;
        g.cx = (s.left + s.right) / 2;
        g.cy = (s.top + s.bottom) / 2;
        return true;
    }
    case Family::Arc: {
        g.startAngle = m_crd[7];
        g.endAngle = m_crd[8];
        const LONG x = m_crd[0], y = m_crd[1];
        const DWORD r = static_cast<DWORD>(m_crd[2]);
        if (rw < 1 || rh < 1 || r == 0 || IsRectEmpty(&clip)) {
            return true;
        }
        // 0x30000 anchors the top edge, maps the horizontal extent with the keep-borders rule, and
        // sizes the height by the element's aspect ratio.
        const DWORD flag = m_flag ? m_flag : 0x30000;
        MapElemRect(&target, rw, rh, &clip, &g.rect, flag);
        const POINT p1 = CArcMeter::AnglePoint(x, y, r, static_cast<float>(m_crd[7]));
        const POINT p2 = CArcMeter::AnglePoint(x, y, r, static_cast<float>(m_crd[8]));
        // Equal x positions would make the chord zero, which is the divisor below.
        if (p1.x == p2.x) {
            return true;
        }
        // The dial is placed so that its start and end points fall on the mapped clip rectangle's horizontal
        // positions, its radius scaled with the distance between them.
        const int64_t left = int64_t(p1.x) - clip.left + g.rect.left;
        const int64_t right = int64_t(g.rect.right) - (int64_t(clip.right) - p2.x);
        const int64_t chord = int64_t(p2.x) - p1.x;
        // With clip 0..100 mapped to 0..200, p1.x 10, p2.x 90 and r 40: left is 10, right is 190,
        // chord 80 and radius 180*40/80 = 90. For x 50, cx = 40*180/80 + 10 = 100.
        const int64_t radius = (right - left) * int64_t(r) / chord;
        g.radius = static_cast<DWORD>(std::clamp<int64_t>(radius, 0, zek::kCoordLimit));
        g.cy = zek::Sat(int64_t(y) + (int64_t(g.rect.top) - clip.top) + (int64_t(g.radius) - r));
        g.cx = zek::Sat((int64_t(x) - p1.x) * (right - left) / chord + left);
        return true;
    }
    case Family::None:
        break;
    }
    return false;
}

// ---- drawing
// ---------------------------------------------------------------------------------------------------

void CZEKViewMeter::DrawFace(HDC dc, const RECT& target, DWORD flags) {
    for (CZEKViewElm* e = GetFirstChild(); e; e = NextInSubtree(this, e)) {
        // Only leaf shapes are painted, and they are changed for good: their background becomes
        // the meter's back colour, their draft becomes 0, and in fill-only mode their style
        // becomes 0.
        if (e->HasChildren() || !zek::IsShapeType(e->GetType())) {
            continue;
        }
        auto* shape = static_cast<CZEKViewShape*>(e);
        shape->SetBg(m_index[kBackColor]);
        shape->SetDraft(0);
        if (m_index[kFillOnly] != 0) {
            shape->SetStyle(0);
        }
        shape->Draw(dc, &target, flags);
    }
}

void CZEKViewMeter::BuildClipRegion(bool changed, const RECT& target) {
    // An existing region is kept until the target changes, since each shape's region is made for a
    // given target.
    if (FamilyOf(m_mtype) != Family::Rect || (m_clip && !changed)) {
        return;
    }
    m_clip.reset();
    for (CZEKViewElm* e = GetFirstChild(); e; e = NextInSubtree(this, e)) {
        if (e->HasChildren() || !zek::IsShapeType(e->GetType())) {
            continue;
        }
        zek::Region region(static_cast<CZEKViewShape*>(e)->CreateRgn(&target));
        if (!region) {
            continue;
        }
        if (!m_clip) {
            m_clip = std::move(region);
        } else {
            // The leaf shapes' regions are OR-ed into one, and a shape that yields no region is
            // skipped.
            CombineRgn(m_clip.get(), m_clip.get(), region.get(), RGN_OR);
        }
    }
}

void CZEKViewMeter::DestroyMeter() {
    // The meter first: a bar meter points to the clip region.
    m_meter.reset();
    m_clip.reset();
}

int CZEKViewMeter::Draw(HDC dc, const RECT* target, DWORD flags) {
    if (!target) {
        return 0;
    }
    const bool changed = target->left != m_lastTarget.left || target->top != m_lastTarget.top ||
                         target->right != m_lastTarget.right || target->bottom != m_lastTarget.bottom;
    if (IsRedrawAlways()) {
        // A meter that always redraws repaints its face on every call, not only on full redraws.
        flags |= zek::kDrawFull;
    }
    if (flags & zek::kDrawFull) {
        DrawFace(dc, *target, flags);
    }
    BuildClipRegion(changed, *target);
    if (BuildMeter(changed, *target)) {
        // Sector values are pushed only for type 10 after a pointer has been set, and never more
        // than kPointerCount of them.
        const bool sector = m_mtype == 10 && m_lastPointer >= 1 && m_lastPointer <= kPointerCount;
        auto* sectorMeter = sector ? static_cast<CSectorMeter*>(m_meter.get()) : nullptr;
        const DWORD sectors = std::min<DWORD>(m_index[kSectorCount], kPointerCount);
        // The setter called last decides the mode: 0 sends the integer value and pointers, and
        // otherwise the floats are sent.
        if (m_valueMode == 0) {
            if (sectorMeter) {
                std::array<int32_t, kPointerCount> values;
                std::copy(m_pointers.begin(), m_pointers.end(), values.begin());
                sectorMeter->SetSectorValues(values.data(), sectors);
            }
            m_meter->Draw(dc, static_cast<int32_t>(m_index[kValue]), flags);
        } else {
            if (sectorMeter) {
                sectorMeter->SetSectorValuesf(m_pointersf.data(), sectors);
            }
            m_meter->Draw(dc, m_valuef ? *m_valuef : static_cast<float>(static_cast<LONG>(m_index[kValue])),
                          flags);
        }
    }
    // Saved even when no meter was built, so the next call compares against this target.
    m_lastTarget = *target;
    return 1;
}
