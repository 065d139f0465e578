#include "views/engine.h"

#include "document/records.h"
#include "views/viewgeom.h"

#include <algorithm>
#include <array>
#include <cerrno>
#include <new>
#include <string>

namespace {

// Records pass from the document to the views through a buffer of the largest record's size.
struct RecordBuffer {
    alignas(8) std::array<unsigned char, kMaxAttrSize> bytes{};
    DWORD size = 0;
};

// The element's record as the document holds it; false when it cannot be read or does not fit.
bool ReadDocRecord(CZEKDocElm* elem, RecordBuffer& buffer) {
    DWORD size = 0;
    if (!elem->GetAttrSize(&size) || size > kMaxAttrSize) {
        return false;
    }
    buffer.size = size;
    return elem->GetAttr(buffer.bytes.data()) != 0;
}

// Pre-order walk of top's subtree: the element after e, or null when the subtree is done.
CZEKDocElm* NextDocElem(const CZEKDocElm* top, const CZEKDocElm* e) {
    if (e->GetFirstChild()) {
        return e->GetFirstChild();
    }
    for (; e && e != top; e = e->GetParent()) {
        if (e->GetNext()) {
            return e->GetNext();
        }
    }
    return nullptr;
}

// What errno says of a drawing that did not load: the system's reason where the file could not be opened or
// read; 0 where the load says nothing of it (it was read and is no drawing, or is no file to read). Memory
// that runs out is no failed load: it throws, and the exported call says ENOMEM.
int LoadErrno(const ZEKLoadFailure& failure) {
    switch (failure.kind) {
    case ZEKLoadFailure::Kind::File:
        if (!failure.read.error) {
            return 0;
        }
        // A reason of the Windows build's own category has no errno: it is a read that failed all the same.
        return failure.read.error.category() == std::generic_category() ? failure.read.error.value() : EIO;
    default:
        return 0;
    }
}

bool HasViewClass(int32_t type) {
    return (type >= ELEM_TEXT && type <= ELEM_POLYGON) || (type >= ELEM_G && type <= ELEM_METER);
}

} // namespace

CZEKEngine::CZEKEngine() = default;

CZEKEngine::~CZEKEngine() {
    Close();
}

// ---- geometry
// --------------------------------------------------------------------------------------------------

int CZEKEngine::ResetGeometry() {
    m_refSize = SIZE{50, 50};
    m_target.right = zek::Sat(int64_t(m_target.left) + m_refSize.cx);
    m_target.bottom = zek::Sat(int64_t(m_target.top) + m_refSize.cy);
    m_rotation = 0;
    return 1;
}

int CZEKEngine::SyncRefSize() {
    m_rotation = 0;
    CZEKDocElm* root = nullptr;
    LONG cx = 0;
    LONG cy = 0;
    if (!m_doc.GetRefSize(&cx, &cy) || !m_doc.GetRootElem(&root) || !m_view.GetRootElem()) {
        return 0;
    }
    m_refSize = SIZE{zek::ClampRef(cx), zek::ClampRef(cy)};
    m_target.right = zek::Sat(int64_t(m_target.left) + m_refSize.cx);
    m_target.bottom = zek::Sat(int64_t(m_target.top) + m_refSize.cy);
    root->SetData(m_view.GetRootElem());
    return 1;
}

int CZEKEngine::SetRefSize(SIZE size) {
    if (size.cx == m_refSize.cx && size.cy == m_refSize.cy) {
        return 1;
    }
    m_doc.SetRefSize(size.cx, size.cy);
    m_view.SetRefSize(size);
    m_refSize = m_view.GetRefSize();
    return 1;
}

int CZEKEngine::Rotate(int degrees) {
    if (!m_view.GetRootElem()) {
        return 0;
    }
    const int angle = zek::QuarterTurn(degrees);
    const int delta = angle - m_rotation;
    SIZE turned = m_refSize;
    if (delta % 180 != 0) {
        std::swap(turned.cx, turned.cy);
    }
    // Every element turns about the middle of a square work area, then the content is moved back to the
    // top-left corner.
    const LONG side = std::max(turned.cx, turned.cy);
    m_view.SetRefSize(SIZE{side, side});
    m_view.Rotate(nullptr, POINT{side / 2, side / 2}, angle);
    switch (delta) {
    case 90:
    case -270:
        m_view.OffsetY(nullptr, turned.cy - side);
        break;
    case 180:
    case -180:
        m_view.OffsetX(nullptr, turned.cx - side);
        m_view.OffsetY(nullptr, turned.cy - side);
        break;
    case 270:
    case -90:
        m_view.OffsetX(nullptr, turned.cx - side);
        break;
    default:
        break;
    }
    m_refSize = turned;
    m_view.SetRefSize(m_refSize);
    m_rotation = angle;
    return 1;
}

bool CZEKEngine::TargetUsable() const {
    const int64_t w = int64_t(m_target.right) - m_target.left;
    const int64_t h = int64_t(m_target.bottom) - m_target.top;
    auto inRange = [](LONG v) { return v >= -zek::kRefLimit && v <= zek::kRefLimit; };
    return w > 0 && h > 0 && w <= kMaxTargetSide && h <= kMaxTargetSide && inRange(m_target.left) &&
           inRange(m_target.top);
}

int CZEKEngine::GetDrawGraphRect(RECT* out) const {
    if (!out || !TargetUsable()) {
        return 0;
    }
    return m_view.GetDrawGraphRect(m_target, out);
}

// ---- open and close
// --------------------------------------------------------------------------------------------

int CZEKEngine::Close() {
    ResetGeometry();
    m_view.Clear();
    m_doc.Close();
    m_live.clear();
    return 1;
}

int CZEKEngine::Open(const char* fileName, bool dropDocument) {
    // Memory that runs out on the way leaves no half-built drawing behind for a later draw to show in part.
    try {
        return OpenDrawing(fileName, dropDocument);
    } catch (const std::bad_alloc&) {
        Close();
        throw;
    }
}

int CZEKEngine::OpenDrawing(const char* fileName, bool dropDocument) {
    Close();
    // A failure says why by errno: the file's read; else nothing.
    errno = 0;
    LONG cx = 0;
    LONG cy = 0;
    if (!m_doc.LoadFile(fileName)) {
        // What the read left in errno on its way (a look at a folder or a FIFO) is no reason of the load's.
        const int reason = LoadErrno(m_doc.LastLoadFailure());
        Close();
        errno = reason;
        return 0;
    }
    if (!m_doc.GetRefSize(&cx, &cy) || !m_view.Init(SIZE{zek::ClampRef(cx), zek::ClampRef(cy)}) ||
        !SyncRefSize()) {
        const int left = errno;
        Close();
        errno = left;
        return 0;
    }
    CZEKDocElm* root = nullptr;
    m_doc.GetRootElem(&root);
    m_view.SetName(root->GetName());
    RecordBuffer record;
    if (ReadDocRecord(root, record)) {
        m_view.SetElemAttr(m_view.GetRootElem(), record.bytes.data(), record.size);
    }
    // A drawing is shown whole or not at all: an element whose view cannot be built fails the open, so that
    // the document and the views never disagree about what the drawing holds.
    if (!BuildViewTree(nullptr)) {
        const int left = errno;
        Close();
        errno = left;
        return 0;
    }
    if (dropDocument) {
        m_doc.Close();
    } else {
        CollectLive(root, true);
    }
    return 1;
}

int CZEKEngine::OpenByName(const char* name) {
    if (!name) {
        return 0;
    }
    const std::string path = std::string("./ZEK/") + name + ".zek";
    return Open(path.c_str());
}

int CZEKEngine::NewFile() {
    if (!Open(nullptr)) {
        return 0;
    }
    m_doc.SetRefSize(m_refSize.cx, m_refSize.cy);
    m_view.SetRefSize(m_refSize);
    return 1;
}

int CZEKEngine::SaveFile(const char* path) {
    return path ? m_doc.SaveFile(path) : 0;
}

void CZEKEngine::CollectLive(CZEKDocElm* top, bool add) {
    for (CZEKDocElm* e = top; e; e = NextDocElem(top, e)) {
        if (add) {
            m_live.insert(e);
        } else {
            m_live.erase(e);
        }
    }
}

// ---- building the views
// ----------------------------------------------------------------------------------------

int CZEKEngine::BuildViewElem(CZEKDocElm* parent, CZEKDocElm* elem, CZEKViewElm* afterView) {
    RecordBuffer record;
    const int32_t type = elem->GetType();
    if (!ReadDocRecord(elem, record)) {
        return 0;
    }
    CZEKViewElm* parentView = ViewOf(parent);
    if (!parentView) {
        return 0;
    }
    CZEKViewElm* view = nullptr;
    if (!m_view.CreateElem(parentView, afterView, type, &view)) {
        // The document builds no element without a view class: such an element has nothing to show.
        return HasViewClass(type) ? 0 : 1;
    }
    // Linked at once, so that memory that runs out below leaves a view its element leads to, to be taken back
    // with it.
    elem->SetData(view);
    if (!m_view.SetElemAttr(view, record.bytes.data(), record.size) || !RegisterSpecialElem(view)) {
        elem->SetData(nullptr);
        UnregisterTree(view);
        m_view.DestroyElem(view);
        return 0;
    }
    return 1;
}

int CZEKEngine::BuildViewTree(CZEKDocElm* elem) {
    CZEKDocElm* top = elem;
    if (!top && !m_doc.GetRootElem(&top)) {
        return 0;
    }
    // Pre-order, so that every parent has its view before its children and siblings keep their order.
    for (CZEKDocElm* e = top->GetFirstChild(); e; e = NextDocElem(top, e)) {
        if (!BuildViewElem(e->GetParent(), e)) {
            return 0;
        }
    }
    return 1;
}

int CZEKEngine::RegisterSpecialElem(CZEKViewElm* view) {
    if (!view) {
        return 0;
    }
    switch (view->GetType()) {
    case ELEM_STATUS:
        return m_view.AddStatus(view);
    case ELEM_FRAME:
        return m_view.SetSpecialElem(CZEKView::kFrameSlot, view);
    case ELEM_SCALE:
        return m_view.AddScale(view);
    case ELEM_PATTERN:
        return m_view.SetSpecialElem(CZEKView::kPatternSlot, view);
    case ELEM_DRAWRGN:
        return m_view.SetSpecialElem(CZEKView::kDrawRgnSlot, view);
    case ELEM_METER:
        return m_view.AddMeter(view);
    default:
        return 1;
    }
}

void CZEKEngine::UnregisterTree(CZEKViewElm* top) {
    for (CZEKViewElm* e = top; e; e = NextInSubtree(top, e)) {
        m_view.RemoveStatus(e);
        m_view.RemoveScale(e);
        m_view.RemoveMeter(e);
        for (int slot = 0; slot < 3; ++slot) {
            CZEKViewElm* special = nullptr;
            if (m_view.GetSpecialElem(slot, &special) && special == e) {
                m_view.SetSpecialElem(slot, nullptr);
            }
        }
    }
}

void CZEKEngine::RefreshView(CZEKDocElm* elem) {
    RecordBuffer record;
    if (CZEKViewElm* view = ViewOf(elem); view && ReadDocRecord(elem, record)) {
        m_view.SetElemAttr(view, record.bytes.data(), record.size);
        if (view == m_view.GetRootElem()) {
            m_refSize = m_view.GetRefSize();
        }
    }
}

void CZEKEngine::RefreshViews(CZEKDocElm* top) {
    for (CZEKDocElm* e = top; e; e = NextDocElem(top, e)) {
        RefreshView(e);
    }
}

// ---- element tree
// ----------------------------------------------------------------------------------------------

CZEKDocElm* CZEKEngine::GetRootElem() {
    CZEKDocElm* root = nullptr;
    return m_doc.GetRootElem(&root) ? root : nullptr;
}

CZEKDocElm* CZEKEngine::GetParentElem(CZEKDocElm* elem) const {
    return IsLive(elem) ? elem->GetParent() : nullptr;
}
CZEKDocElm* CZEKEngine::GetFirstChild(CZEKDocElm* elem) const {
    return IsLive(elem) ? elem->GetFirstChild() : nullptr;
}
CZEKDocElm* CZEKEngine::GetLastChild(CZEKDocElm* elem) const {
    return IsLive(elem) ? elem->GetLastChild() : nullptr;
}
CZEKDocElm* CZEKEngine::GetNextElem(CZEKDocElm* elem) const {
    return IsLive(elem) ? elem->GetNext() : nullptr;
}
CZEKDocElm* CZEKEngine::GetPrevElem(CZEKDocElm* elem) const {
    return IsLive(elem) ? elem->GetPrev() : nullptr;
}

int32_t CZEKEngine::GetElemType(CZEKDocElm* elem) const {
    return IsLive(elem) ? elem->GetType() : ELEM_NONE;
}

const char* CZEKEngine::GetElemId(CZEKDocElm* elem) const {
    return IsLive(elem) ? elem->GetName() : nullptr;
}

int CZEKEngine::SetElemId(CZEKDocElm* elem, const char* id) {
    return IsLive(elem) && id ? elem->SetName(id) : 0;
}

int CZEKEngine::CreateElem(int32_t type, CZEKDocElm* parent, CZEKDocElm* after, CZEKDocElm** out) {
    if (!parent) {
        parent = GetRootElem();
    }
    // A second root below the root would replace the tree it is put into.
    if (type == ELEM_ZEK || !IsLive(parent) || (after && (!IsLive(after) || after->GetParent() != parent))) {
        return 0;
    }
    CZEKDocElm* elem = nullptr;
    if (!m_doc.CreateElem(parent, after, type, &elem)) {
        return 0;
    }
    // The view element stands where the document element does, so that drawing order follows the document.
    // An element that cannot be made whole, memory included, is taken back with its view.
    try {
        if (!BuildViewElem(parent, elem, ViewOf(after))) {
            RemoveElem(elem);
            return 0;
        }
        m_live.insert(elem);
    } catch (const std::bad_alloc&) {
        RemoveElem(elem);
        throw;
    }
    if (out) {
        *out = elem;
    }
    return 1;
}

int CZEKEngine::DeleteElem(CZEKDocElm* elem) {
    if (!elem) {
        return 1;
    }
    if (!IsLive(elem)) {
        return 0;
    }
    RemoveElem(elem);
    return 1;
}

void CZEKEngine::RemoveElem(CZEKDocElm* elem) {
    CZEKViewElm* view = ViewOf(elem);
    CollectLive(elem, false);
    m_doc.DeleteElem(elem);
    if (view) {
        UnregisterTree(view);
        m_view.DestroyElem(view);
    }
}

int CZEKEngine::MoveElem(CZEKDocElm* elem, CZEKDocElm* parent, CZEKDocElm* after) {
    // The root stays the root, every element keeps a parent, and no element moves into its own subtree.
    if (!IsLive(elem) || !IsLive(parent) || !elem->GetParent() || elem->Contains(parent) ||
        (after && (!IsLive(after) || after == elem || after->GetParent() != parent))) {
        return 0;
    }
    if (!m_doc.MoveElem(elem, parent, after)) {
        return 0;
    }
    m_view.MoveElem(ViewOf(elem), ViewOf(parent), ViewOf(after));
    return 1;
}

int CZEKEngine::GetElemAttr(CZEKDocElm* elem, void* buffer, DWORD* size) const {
    DWORD recordSize = 0;
    if (!IsLive(elem) || !elem->GetAttrSize(&recordSize)) {
        return 0;
    }
    if (buffer && !elem->GetAttr(buffer)) {
        return 0;
    }
    if (size) {
        *size = recordSize;
    }
    return 1;
}

int CZEKEngine::SetElemAttr(CZEKDocElm* elem, const void* record, DWORD size) {
    DWORD recordSize = 0;
    if (!IsLive(elem) || !record || !elem->GetAttrSize(&recordSize) || size < recordSize) {
        return 0;
    }
    const int result = elem->SetAttr(record);
    // A store that fails part-way has already changed some fields: the view follows the document either way,
    // taking the record as the document keeps it.
    RefreshView(elem);
    if (result) {
        // A changed frame, pattern or draw region becomes the one that takes the params.
        RegisterSpecialElem(ViewOf(elem));
    }
    return result;
}

int CZEKEngine::GetElemRect(CZEKDocElm* elem, RECT* rect) const {
    return IsLive(elem) && rect ? elem->GetRect(rect) : 0;
}

int CZEKEngine::SetElemRect(CZEKDocElm* elem, RECT* rect) {
    if (!IsLive(elem) || !rect) {
        return 0;
    }
    const int result = elem->SetRect(rect);
    RefreshViews(elem);
    return result;
}

// ---- drawing and view questions
// --------------------------------------------------------------------------------

int CZEKEngine::SetBlinkState(DWORD state) {
    if (!m_view.GetRootElem()) {
        return 0;
    }
    return m_view.SetBlinkState(nullptr, state);
}

int CZEKEngine::GetType() const {
    DWORD type = 0;
    return m_view.GetType(&type) ? static_cast<int>(type) : 3;
}

int CZEKEngine::Draw(HDC dc, const RECT& update, DWORD flags) {
    RECT meet;
    if (!IntersectRect(&meet, &update, &m_target) || !TargetUsable()) {
        return 0;
    }
    return m_view.Draw(nullptr, dc, &m_target, flags);
}

int CZEKEngine::DrawElem(HDC dc, const RECT& update, CZEKDocElm* elem, DWORD flags) {
    CZEKViewElm* view = IsLive(elem) ? ViewOf(elem) : nullptr;
    RECT meet;
    if (!view || !IntersectRect(&meet, &update, &m_target) || !TargetUsable()) {
        return 0;
    }
    return m_view.Draw(view, dc, &m_target, flags);
}
