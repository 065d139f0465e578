/*
 * Implements the container views: the root, groups, status sets, frames and patterns. Each type
 * clones itself through CreateInstance at its own reference size, and copies its own fields after
 * the base duplicate through DuplicateAs. Groups, frames and patterns hand out a single zero word
 * as their record and accept any non-null one. Frames and patterns keep the last param value they
 * were given and push it into every shape of their subtree by a depth-first walk. Status elements
 * draw their children only while the current status equals their value or is kAllStates.
 */
#include "views/viewcontainers.h"

#include "views/viewgeom.h"
#include "views/viewshape.h"

#include <algorithm>
#include <cstring>
#include <memory>

namespace {

// Groups, statuses, frames and patterns all use a record of one 32-bit word.
constexpr UINT kWordRecordSize = 4;

// The buffer must hold at least four bytes; a null buffer returns 0 and nothing is written.
int PutWord(void* record, uint32_t word) {
    if (!record) {
        return 0;
    }
    std::memcpy(record, &word, sizeof word);
    return 1;
}

int PutSize(UINT* size, UINT value) {
    if (!size) {
        return 0;
    }
    *size = value;
    return 1;
}

// Calls f for every shape in the subtree below top, depth first, children in sibling order.
template <typename F>
void ForEachShapeBelow(CZEKViewElm* top, F f) {
    // The walk visits every descendant, so shapes nested inside groups or statuses below top are
    // reached as well.
    for (CZEKViewElm* e = top->GetFirstChild(); e; e = NextInSubtree(top, e)) {
        // Non-shape elements are passed over, but their own children are still visited.
        if (zek::IsShapeType(e->GetType())) {
            f(*static_cast<CZEKViewShape*>(e));
        }
    }
}

// Copies the common fields of a container whose copy was made by the base duplicate.
template <typename T, typename Copy>
int DuplicateAs(const T& self, CZEKViewElm* newParent, CZEKViewElm** out, Copy copyFields) {
    CZEKViewElm* copy = nullptr;
    // If the base duplicate fails, *out is set to null and 0 is returned, so copyFields never runs
    // on a missing copy.
    if (!self.CZEKViewElm::Duplicate(newParent, &copy)) {
        if (out) {
            *out = nullptr;
        }
        return 0;
    }
    // The cast relies on the base duplicate having made an object of the same type T as self.
    copyFields(*static_cast<T*>(copy));
    if (out) {
        *out = copy;
    }
    return 1;
}

} // namespace

// ---- root
// ------------------------------------------------------------------------------------------------------

CZEKViewElm* CZEKViewZEK::CreateInstance() const {
    // Only the reference size is carried over; Duplicate also copies the root type, but neither
    // copies the name.
    return new CZEKViewZEK(GetRefWidth(), GetRefHeight());
}

int CZEKViewZEK::Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const {
    return DuplicateAs(*this, newParent, out, [this](CZEKViewZEK& copy) { copy.m_rootType = m_rootType; });
}

int CZEKViewZEK::GetAttrSize(UINT* size) const {
    return PutSize(size, kRecordSize);
}

int CZEKViewZEK::SetAttr(const void* record, size_t size) {
    // Words: size, version, type, width, height, stored rotation.
    uint32_t words[6];
    // If the record cannot be read, the reference size and root type stay as they were.
    if (!zek::ReadRecord(record, size, words)) {
        return 0;
    }
    // Words 3 and 4 are the width and height; each is clamped by ClampRef before it becomes the
    // reference size, and word 5 is not applied here.
    SetRefSize(zek::ClampRef(static_cast<LONG>(words[3])), zek::ClampRef(static_cast<LONG>(words[4])));
    m_rootType = words[2];
    return 1;
}

void CZEKViewZEK::SetName(std::string_view name) {
    // A 300-byte name keeps its first 255 bytes, and the terminator goes into m_name[255], which
    // exists because the array holds 256.
    const size_t n = std::min(name.size(), kNameMax);
    std::copy_n(name.data(), n, m_name.data());
    m_name[n] = '\0';
}

// ---- group
// -----------------------------------------------------------------------------------------------------

CZEKViewElm* CZEKViewGroup::CreateInstance() const {
    return new CZEKViewGroup(GetRefWidth(), GetRefHeight());
}
int CZEKViewGroup::GetAttrSize(UINT* size) const {
    return PutSize(size, kWordRecordSize);
}
int CZEKViewGroup::GetAttr(void* record) const {
    return PutWord(record, 0);
}
int CZEKViewGroup::SetAttr(const void* record, size_t) {
    return record ? 1 : 0;
}

// ---- status
// ----------------------------------------------------------------------------------------------------

CZEKViewElm* CZEKViewStatus::CreateInstance() const {
    return new CZEKViewStatus(GetRefWidth(), GetRefHeight());
}

int CZEKViewStatus::Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const {
    return DuplicateAs(*this, newParent, out, [this](CZEKViewStatus& copy) {
        copy.m_value = m_value;
        copy.m_current = m_current;
    });
}

int CZEKViewStatus::Draw(HDC dc, const RECT* target, DWORD flags) {
    // m_value stays -1 until a record is applied, so an unconfigured status paints nothing and
    // returns 0.
    if (m_value < 0) {
        return 0;
    }
    // With m_value 2, the children are drawn for current status 2 or 0xFFFFFFFF and skipped for 3.
    if (m_current != static_cast<DWORD>(m_value) && m_current != kAllStates) {
        return 0;
    }
    // A state is always painted whole; only the pressed shift passes through.
    CZEKViewElm::Draw(dc, target, (flags & zek::kDrawShift) | zek::kDrawFull);
    return 1;
}

int CZEKViewStatus::GetAttrSize(UINT* size) const {
    return PutSize(size, kWordRecordSize);
}
int CZEKViewStatus::GetAttr(void* record) const {
    // An unconfigured value of -1 is written as 0xFFFFFFFF.
    return PutWord(record, static_cast<uint32_t>(m_value));
}

int CZEKViewStatus::SetAttr(const void* record, size_t size) {
    int32_t value;
    // The record is read as one signed 32-bit value; a failed read keeps the old value.
    if (!zek::ReadRecord(record, size, value)) {
        return 0;
    }
    m_value = value;
    return 1;
}

// ---- frame
// -----------------------------------------------------------------------------------------------------

CZEKViewElm* CZEKViewFrame::CreateInstance() const {
    return new CZEKViewFrame(GetRefWidth(), GetRefHeight());
}

int CZEKViewFrame::Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const {
    return DuplicateAs(*this, newParent, out, [this](CZEKViewFrame& copy) { copy.m_colour = m_colour; });
}

int CZEKViewFrame::GetAttrSize(UINT* size) const {
    return PutSize(size, kWordRecordSize);
}
int CZEKViewFrame::GetAttr(void* record) const {
    return PutWord(record, 0);
}
int CZEKViewFrame::SetAttr(const void* record, size_t) {
    return record ? 1 : 0;
}

int CZEKViewFrame::SetFrameColor(DWORD colour) {
    // The colour is kept for GetFrameColor before it is pushed to every shape of the subtree.
    m_colour = colour;
    // Every shape under a frame takes its colour, whatever the shape's own flags say.
    ForEachShapeBelow(this, [colour](CZEKViewShape& shape) { shape.TakeFrameColor(colour); });
    return 1;
}

// ---- pattern
// ---------------------------------------------------------------------------------------------------

CZEKViewElm* CZEKViewPattern::CreateInstance() const {
    return new CZEKViewPattern(GetRefWidth(), GetRefHeight());
}

int CZEKViewPattern::Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const {
    return DuplicateAs(*this, newParent, out, [this](CZEKViewPattern& copy) {
        copy.m_draft = m_draft;
        copy.m_fg = m_fg;
        copy.m_bg = m_bg;
    });
}

int CZEKViewPattern::GetAttrSize(UINT* size) const {
    return PutSize(size, kWordRecordSize);
}
int CZEKViewPattern::GetAttr(void* record) const {
    return PutWord(record, 0);
}
int CZEKViewPattern::SetAttr(const void* record, size_t) {
    return record ? 1 : 0;
}

int CZEKViewPattern::PushDraftStyle(DWORD style) {
    // A style of 38 or more is ignored, but the stored style is still pushed; for example, 40
    // re-sends the previous draft to every shape.
    if (style < 38) {
        m_draft = style;
    }
    const LONG draft = static_cast<LONG>(m_draft);
    ForEachShapeBelow(this, [draft](CZEKViewShape& shape) { shape.SetDraft(draft); });
    return 1;
}

int CZEKViewPattern::PushFgColor(DWORD colour) {
    m_fg = colour;
    // The foreground goes through the same TakeFrameColor call that frames use, so shapes treat it
    // exactly like a frame colour.
    ForEachShapeBelow(this, [colour](CZEKViewShape& shape) { shape.TakeFrameColor(colour); });
    return 1;
}

int CZEKViewPattern::PushBgColor(DWORD colour) {
    m_bg = colour;
    ForEachShapeBelow(this, [colour](CZEKViewShape& shape) { shape.SetBg(colour); });
    return 1;
}
