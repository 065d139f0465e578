/*
 * Holds the tree of view elements that draws a drawing, together with lists that reach its status,
 * scale and meter elements directly. The root is owned through m_root and frees the tree. The
 * status, scale and meter lists and the three special slots only point into that tree; they are
 * filled by the Add, Remove and SetSpecialElem calls. Param setters first offer the value to the
 * frame, pattern or draw region found in a slot, then record it in m_params and pass it down from
 * the root. Scale and meter calls are routed by id, and Draw chooses between redrawing only the
 * dynamic elements and redrawing everything.
 */
#include "views/view.h"

#include "views/viewcontainers.h"
#include "views/viewdrawrgn.h"
#include "views/viewgeom.h"
#include "views/viewmeter.h"
#include "views/viewscale.h"
#include "views/viewshape.h"

#include <algorithm>

namespace {

// Lists an element in its type's registry at most once. Null, an element of another type and one
// already listed are refused, and the static_cast is made only after the type check.
template <typename T>
int AddTo(std::vector<T*>& list, CZEKViewElm* elem, int32_t type) {
    if (!elem || elem->GetType() != type) {
        return 0;
    }
    auto* typed = static_cast<T*>(elem);
    if (std::find(list.begin(), list.end(), typed) != list.end()) {
        return 0;
    }
    list.push_back(typed);
    return 1;
}

// Returns 0 for null or for an element that is not listed, so a second removal returns 0 and
// changes nothing.
template <typename T>
int RemoveFrom(std::vector<T*>& list, CZEKViewElm* elem) {
    auto it = std::find_if(list.begin(), list.end(), [elem](const T* listed) { return listed == elem; });
    if (!elem || it == list.end()) {
        return 0;
    }
    list.erase(it);
    return 1;
}

} // namespace

CZEKView::CZEKView() = default;

CZEKView::~CZEKView() {
    Clear();
}

// Drops any previous tree and builds a root sized by the current m_refSize. SetRefSize then clamps
// the requested size and hands it to that root.
int CZEKView::Init(SIZE refSize) {
    Clear();
    m_root.reset(new CZEKViewZEK(m_refSize.cx, m_refSize.cy));
    if (!m_root) {
        return 0;
    }
    return SetRefSize(refSize);
}

// The non-owning lists and slots are emptied before the root frees the tree, so no pointer into
// freed elements survives a Clear.
int CZEKView::Clear() {
    m_statuses.clear();
    m_scales.clear();
    m_meters.clear();
    m_special.fill(nullptr);
    m_root.reset();
    return 1;
}

// Each side passes through zek::ClampRef before it is stored and passed to the root, so m_refSize
// only ever holds clamped values.
int CZEKView::SetRefSize(SIZE size) {
    m_refSize = SIZE{zek::ClampRef(size.cx), zek::ClampRef(size.cy)};
    if (m_root) {
        m_root->SetRefSize(m_refSize.cx, m_refSize.cy);
    }
    return 1;
}

// Returns a new element with no parent, sized by the current reference size; the caller takes
// ownership. Any type without a case here gives null.
CZEKViewElm* CZEKView::NewElemOfType(int32_t type) const {
    const LONG cx = m_refSize.cx;
    const LONG cy = m_refSize.cy;
    switch (type) {
    case ELEM_ZEK:
        return new CZEKViewZEK(cx, cy);
    case ELEM_TEXT:
        return new CZEKViewText(cx, cy);
    case ELEM_RECT:
        return new CZEKViewRect(cx, cy);
    case ELEM_CHORD:
        return new CZEKViewChord(cx, cy);
    case ELEM_PIE:
        return new CZEKViewPie(cx, cy);
    case ELEM_RNDRECT:
        return new CZEKViewRoundRect(cx, cy);
    case ELEM_ARC:
        return new CZEKViewArc(cx, cy);
    case ELEM_ELLIPSE:
        return new CZEKViewEllipse(cx, cy);
    case ELEM_CIRCLE:
        return new CZEKViewCircle(cx, cy);
    case ELEM_LINE:
        return new CZEKViewLine(cx, cy);
    case ELEM_POLYLINE:
        return new CZEKViewPolyline(cx, cy);
    case ELEM_POLYGON:
        return new CZEKViewPolygon(cx, cy);
    case ELEM_G:
        return new CZEKViewGroup(cx, cy);
    case ELEM_STATUS:
        return new CZEKViewStatus(cx, cy);
    case ELEM_FRAME:
        return new CZEKViewFrame(cx, cy);
    case ELEM_SCALE:
        return new CZEKViewScale(cx, cy);
    case ELEM_PATTERN:
        return new CZEKViewPattern(cx, cy);
    case ELEM_DRAWRGN:
        return new CZEKViewDrawRgn(cx, cy);
    case ELEM_METER:
        return new CZEKViewMeter(cx, cy);
    default:
        return nullptr;
    }
}

int CZEKView::CreateElem(CZEKViewElm* parent, CZEKViewElm* after, int32_t type, CZEKViewElm** out) {
    // A second root inside the tree would replace the tree that holds its own parent.
    if (type == ELEM_ZEK || !parent || (after && after->GetParent() != parent)) {
        return 0;
    }
    // The element is moved only when a sibling is named; otherwise it stays where SetParent placed
    // it under the parent.
    CZEKViewElm* elem = NewElemOfType(type);
    if (!elem) {
        return 0;
    }
    elem->SetParent(parent);
    if (after) {
        elem->MoveTo(parent, after);
    }
    // out may be null, in which case the new element is reachable only through its parent.
    if (out) {
        *out = elem;
    }
    return 1;
}

// The root is freed through m_root so that the unique_ptr neither keeps a dangling pointer nor
// deletes it again. Any other element is deleted directly.
int CZEKView::DestroyElem(CZEKViewElm* elem) {
    if (!elem) {
        return 0;
    }
    if (elem == m_root.get()) {
        m_root.reset();
    } else {
        delete elem;
    }
    return 1;
}

// The checks on the new parent and sibling are left to the element's own MoveTo.
int CZEKView::MoveElem(CZEKViewElm* elem, CZEKViewElm* parent, CZEKViewElm* after) {
    if (!elem) {
        return 0;
    }
    return elem->MoveTo(parent, after);
}

// A record stored on the root can change the drawing's reference size. The view's copy is
// therefore reread from the root, and clamped, after each successful root update.
int CZEKView::SetElemAttr(CZEKViewElm* elem, const void* record, size_t size) {
    if (!elem || !elem->SetAttr(record, size)) {
        return 0;
    }
    if (elem == m_root.get()) {
        SetRefSize(SIZE{elem->GetRefWidth(), elem->GetRefHeight()});
    }
    return 1;
}

CZEKViewElm* CZEKView::GetRootElem() const {
    return m_root.get();
}

int CZEKView::GetName(const char** name) const {
    if (!m_root || !name) {
        return 0;
    }
    *name = m_root->GetName();
    return 1;
}

int CZEKView::SetName(std::string_view name) {
    if (!m_root) {
        return 0;
    }
    m_root->SetName(name);
    return 1;
}

int CZEKView::GetType(DWORD* type) const {
    if (!m_root || !type) {
        return 0;
    }
    *type = m_root->GetRootType();
    return 1;
}

// Here and in the calls below, a null element stands for the root; with no root they return 0.
int CZEKView::OffsetX(CZEKViewElm* elem, int d) {
    elem = elem ? elem : m_root.get();
    return elem ? elem->OffsetX(d) : 0;
}

int CZEKView::OffsetY(CZEKViewElm* elem, int d) {
    elem = elem ? elem : m_root.get();
    return elem ? elem->OffsetY(d) : 0;
}

int CZEKView::Rotate(CZEKViewElm* elem, const POINT& centre, int degrees) {
    elem = elem ? elem : m_root.get();
    return elem ? elem->Rotate(&centre, degrees) : 0;
}

// Returns 1 even when there is no root to take the state.
int CZEKView::SetBlinkState(CZEKViewElm* elem, DWORD state) {
    elem = elem ? elem : m_root.get();
    if (elem) {
        elem->SetBlinkState(state);
    }
    return 1;
}

DWORD CZEKView::ParamsSupported() const {
    return m_root ? m_root->GetParamsSupported() : 0;
}

// Without a draw region in its slot there is no inner area to report, so the result is 0.
int CZEKView::GetDrawGraphRect(const RECT& target, RECT* out) const {
    CZEKViewDrawRgn* region = DrawRgn();
    return region ? region->GetDrawGraphRect(&target, out) : 0;
}

// ---- registry
// --------------------------------------------------------------------------------------------------

int CZEKView::AddStatus(CZEKViewElm* elem) {
    // Each registry takes only its own type, so passing a status element to AddScale returns 0.
    return AddTo(m_statuses, elem, ELEM_STATUS);
}
int CZEKView::AddScale(CZEKViewElm* elem) {
    return AddTo(m_scales, elem, ELEM_SCALE);
}
int CZEKView::AddMeter(CZEKViewElm* elem) {
    return AddTo(m_meters, elem, ELEM_METER);
}
int CZEKView::RemoveStatus(CZEKViewElm* elem) {
    return RemoveFrom(m_statuses, elem);
}
int CZEKView::RemoveScale(CZEKViewElm* elem) {
    return RemoveFrom(m_scales, elem);
}
int CZEKView::RemoveMeter(CZEKViewElm* elem) {
    return RemoveFrom(m_meters, elem);
}

// Only indices 0..2 are slots, and a null element empties a slot. The element's type is not
// checked here; Frame, Pattern and DrawRgn check it when they read, and treat a mismatch as an
// empty slot.
int CZEKView::SetSpecialElem(int index, CZEKViewElm* elem) {
    if (index < 0 || index > 2) {
        return 0;
    }
    m_special[static_cast<size_t>(index)] = elem;
    return 1;
}

int CZEKView::GetSpecialElem(int index, CZEKViewElm** out) const {
    if (index < 0 || index > 2 || !out) {
        return 0;
    }
    *out = m_special[static_cast<size_t>(index)];
    return 1;
}

CZEKViewFrame* CZEKView::Frame() const {
    CZEKViewElm* e = m_special[kFrameSlot];
    return e && e->GetType() == ELEM_FRAME ? static_cast<CZEKViewFrame*>(e) : nullptr;
}

CZEKViewPattern* CZEKView::Pattern() const {
    CZEKViewElm* e = m_special[kPatternSlot];
    return e && e->GetType() == ELEM_PATTERN ? static_cast<CZEKViewPattern*>(e) : nullptr;
}

CZEKViewDrawRgn* CZEKView::DrawRgn() const {
    CZEKViewElm* e = m_special[kDrawRgnSlot];
    return e && e->GetType() == ELEM_DRAWRGN ? static_cast<CZEKViewDrawRgn*>(e) : nullptr;
}

// ---- params and status
// -----------------------------------------------------------------------------------------

int CZEKView::SetParam(int index, DWORD value) {
    // The result says whether a special element took the value. When both a pattern and a draw
    // region exist, the draw region's answer wins because it is assigned last. The value is still
    // recorded and passed down from the root, and the result of that step is ignored. For example,
    // draft style 40 with only a pattern returns the pattern's answer, while SetDraftStyle rejects
    // the value and m_params keeps its old one.
    int result = 0;
    switch (index) {
    case kFrameColor:
        if (CZEKViewFrame* frame = Frame()) {
            result = frame->SetFrameColor(value);
        }
        SetFrameColor(value);
        return result;
    case kDraftStyle:
        if (CZEKViewPattern* pattern = Pattern()) {
            result = pattern->PushDraftStyle(value);
        }
        if (CZEKViewDrawRgn* region = DrawRgn()) {
            result = region->SetDraftParam(value);
        }
        SetDraftStyle(value);
        return result;
    case kFgColor:
        if (CZEKViewPattern* pattern = Pattern()) {
            result = pattern->PushFgColor(value);
        }
        if (CZEKViewDrawRgn* region = DrawRgn()) {
            result = region->SetFgParam(value);
        }
        SetFgColor(value);
        return result;
    case kBgColor:
        if (CZEKViewPattern* pattern = Pattern()) {
            result = pattern->PushBgColor(value);
        }
        if (CZEKViewDrawRgn* region = DrawRgn()) {
            result = region->SetBgParam(value);
        }
        SetBgColor(value);
        return result;
    default:
        return 0;
    }
}

// The special element answers first, the pattern before the draw region. Otherwise the value last
// stored in m_params is returned. The default branch serves only index 3, since the range check
// leaves nothing else.
int CZEKView::GetParam(int index, DWORD* value) const {
    if (!value || index < 0 || index > 3) {
        return 0;
    }
    const CZEKViewPattern* pattern = Pattern();
    const CZEKViewDrawRgn* region = DrawRgn();
    switch (index) {
    case kFrameColor:
        *value = Frame() ? Frame()->GetFrameColor() : m_params[0];
        break;
    case kDraftStyle:
        *value = pattern ? pattern->GetDraftParam() : region ? region->GetDraftParam() : m_params[1];
        break;
    case kFgColor:
        *value = pattern ? pattern->GetFgParam() : region ? region->GetFgParam() : m_params[2];
        break;
    default:
        *value = pattern ? pattern->GetBgParam() : region ? region->GetBgParam() : m_params[3];
        break;
    }
    return 1;
}

int CZEKView::SetFrameColor(DWORD colour) {
    m_params[kFrameColor] = colour;
    if (m_root) {
        m_root->SetFrameColor(colour);
    }
    return 1;
}

// Styles 0..37 are accepted; 38 and above change neither m_params nor the tree.
int CZEKView::SetDraftStyle(DWORD style) {
    if (style >= 38) {
        return 0;
    }
    m_params[kDraftStyle] = style;
    if (m_root) {
        m_root->SetDraftStyle(style);
    }
    return 1;
}

int CZEKView::SetFgColor(DWORD colour) {
    m_params[kFgColor] = colour;
    if (m_root) {
        m_root->SetFgColor(colour);
    }
    return 1;
}

int CZEKView::SetBgColor(DWORD colour) {
    m_params[kBgColor] = colour;
    if (m_root) {
        m_root->SetBgColor(colour);
    }
    return 1;
}

// Every status element receives the same value. A result of 0 only means that there was none to
// take it.
int CZEKView::SetStatus(DWORD status) {
    for (CZEKViewStatus* s : m_statuses) {
        s->SetCurrentStatus(status);
    }
    return m_statuses.empty() ? 0 : 1;
}

// Reports the value of the first listed status element.
int CZEKView::GetStatus(DWORD* status) const {
    if (m_statuses.empty() || !status) {
        return 0;
    }
    *status = m_statuses.front()->GetCurrentStatus();
    return 1;
}

// ---- scales and meters
// -----------------------------------------------------------------------------------------

CZEKViewScale* CZEKView::FindScale(DWORD id) const {
    // Returns the first scale, in the order of registration, whose id matches; any later scale
    // with the same id is never reached.
    for (CZEKViewScale* s : m_scales) {
        if (s->GetScaleId() == id) {
            return s;
        }
    }
    return nullptr;
}

CZEKViewMeter* CZEKView::FindMeter(DWORD id) const {
    // Ids 1 to 32 address the pointers of the meter whose id is 0.
    const DWORD meterId = id >= 1 && id <= CZEKViewMeter::kPointerCount ? 0 : id;
    for (CZEKViewMeter* m : m_meters) {
        if (m->GetMeterId() == meterId) {
            return m;
        }
    }
    return nullptr;
}

namespace {

constexpr DWORD kValueIndex = 6;
constexpr DWORD kBaseValueIndex = 24;

bool AddressesPointer(DWORD id) {
    return id >= 1 && id <= CZEKViewMeter::kPointerCount;
}

} // namespace

// A scale takes only indices 0..6, and a meter takes any index but 3. For index 6, a meter is
// reached only through id 0 or a pointer id, never through an id above the pointer range. When
// both take the call, the meter's result is returned. For example, id 5 and index 6 set the scale
// whose id is 5 and also pointer 5 of meter 0.
int CZEKView::SetScaleParam(DWORD id, DWORD index, DWORD value) {
    if (index >= CZEKViewMeter::kIndexCount) {
        return 0;
    }
    int result = 0;
    if (CZEKViewScale* scale = FindScale(id); scale && index <= kValueIndex) {
        result = scale->SetScaleParam(index, value);
    }
    CZEKViewMeter* meter = FindMeter(id);
    if (meter && index != 3 && !(index == kValueIndex && id > CZEKViewMeter::kPointerCount)) {
        result = meter->SetScaleParam(id, index, value);
    }
    return result;
}

// Who answers depends on the index. For 0 and 1 both are asked, and the meter's value overwrites
// the scale's. For 2, 4 and 5 the scale is preferred. Index 3 is answered by the scale only. For 6
// the scale or meter 0 answers, then a pointer overwrites when the id addresses one. From 7 up
// only the meter answers.
int CZEKView::GetScaleParam(DWORD id, DWORD index, DWORD* value) const {
    if (!value || index >= CZEKViewMeter::kIndexCount) {
        return 0;
    }
    const CZEKViewScale* scale = FindScale(id);
    const CZEKViewMeter* meter = FindMeter(id);
    int result = 0;
    switch (index) {
    case 0:
    case 1:
        if (scale) {
            result = scale->GetScaleParam(index, value);
        }
        if (meter) {
            // The || keeps the call successful when the scale already answered and the meter
            // fails.
            result = meter->GetScaleParam(id, index, value) || result;
        }
        return result;
    case 2:
    case 4:
    case 5:
        if (scale) {
            return scale->GetScaleParam(index, value);
        }
        return meter ? meter->GetScaleParam(id, index, value) : 0;
    case 3:
        return scale ? scale->GetScaleParam(index, value) : 0;
    case kValueIndex:
        if (scale) {
            result = scale->GetScaleParam(index, value);
        } else if (meter && id == 0) {
            result = meter->GetScaleParam(0, index, value);
        }
        if (meter && AddressesPointer(id)) {
            result = meter->GetScaleParam(id, index, value) || result;
        }
        return result;
    default:
        return meter ? meter->GetScaleParam(id, index, value) : 0;
    }
}

// Only the value (6) and the base value (24) have float forms; any other index returns 0. An id
// above the pointer range never sets a meter's value, although it can still set that meter's base
// value.
int CZEKView::SetScaleParamf(DWORD id, DWORD index, float value) {
    int result = 0;
    if (index == kValueIndex) {
        if (CZEKViewScale* scale = FindScale(id)) {
            result = scale->SetValuef(value);
        }
        if (CZEKViewMeter* meter = FindMeter(id); meter && id <= CZEKViewMeter::kPointerCount) {
            result = meter->SetScaleParamf(id, index, value);
        }
    } else if (index == kBaseValueIndex) {
        if (CZEKViewMeter* meter = FindMeter(id)) {
            result = meter->SetScaleParamf(id, index, value);
        }
    }
    return result;
}

// This mirrors GetScaleParam for index 6: the scale or meter 0 answers first, and a pointer id
// then lets that pointer's value overwrite it.
int CZEKView::GetScaleParamf(DWORD id, DWORD index, float* value) const {
    if (!value) {
        return 0;
    }
    const CZEKViewMeter* meter = FindMeter(id);
    if (index == kBaseValueIndex) {
        return meter ? meter->GetScaleParamf(id, index, value) : 0;
    }
    if (index != kValueIndex) {
        return 0;
    }
    int result = 0;
    if (const CZEKViewScale* scale = FindScale(id)) {
        result = scale->GetValuef(value);
    } else if (meter && id == 0) {
        result = meter->GetScaleParamf(0, index, value);
    }
    if (meter && AddressesPointer(id)) {
        result = meter->GetScaleParamf(id, index, value) || result;
    }
    return result;
}

// ---- drawing
// ---------------------------------------------------------------------------------------------------

bool CZEKView::HasRedrawAlwaysMeter() const {
    return std::any_of(m_meters.begin(), m_meters.end(),
                       [](const CZEKViewMeter* m) { return m->IsRedrawAlways(); });
}

// A null element draws the whole tree. Only a root draw without the full flag, in a drawing with
// no scales and no always-redrawn meter, is cut down to the status elements and meters.
int CZEKView::Draw(CZEKViewElm* elem, HDC dc, const RECT* target, DWORD flags) {
    elem = elem ? elem : m_root.get();
    if (!elem) {
        return 0;
    }
    if (elem == m_root.get() && !(flags & zek::kDrawFull) && m_scales.empty() && !HasRedrawAlwaysMeter()) {
        // Only the dynamic elements change between full redraws.
        for (CZEKViewStatus* s : m_statuses) {
            s->Draw(dc, target, flags);
        }
        for (CZEKViewMeter* m : m_meters) {
            m->Draw(dc, target, flags);
        }
        return 1;
    }
    // Every draw that reaches this line has kDrawFull added, even when the caller asked for a
    // partial draw.
    return elem->Draw(dc, target, flags | zek::kDrawFull);
}
