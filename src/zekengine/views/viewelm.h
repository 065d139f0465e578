// The view side of an opened drawing: one view element per drawable document element, in a tree parallel to
// the document tree. A view element takes its document element's attribute record, draws itself into a device
// context scaled into the caller's target rectangle, and reacts to the params, the status, quarter turns,
// offsets and the blink state.
//
// Ownership: a parent owns its children. Deleting an element deletes its whole subtree and unlinks it from
// its parent and siblings, so `delete elem` is always safe on a linked element.
#pragma once

#include "document/keywords.h"
#include "win32/winapi.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace zek {

constexpr bool IsShapeType(int32_t type) {
    return type >= ELEM_TEXT && type <= ELEM_POLYGON;
}

// Bits of the params-supported word (ZEKParamsSupported).
enum ParamsBits : DWORD {
    kTakesFrameColor = 0x1, // param 0
    kTakesDraft = 0x80,     // params 1..3
    kHasDrawRgn = 0x100,    // a draw region
    kAnchored = 0x1000,     // an anchor mode other than scaling
    kShifts = 0x4000,       // the 2-pixel pressed shift
};

// Bit 31 of a colour word marks a blinking colour.
constexpr DWORD kBlinkMark = 0x80000000u;

} // namespace zek

class CZEKViewElm {
public:
    explicit CZEKViewElm(int32_t type, LONG cx = 50, LONG cy = 50);
    virtual ~CZEKViewElm();
    CZEKViewElm(const CZEKViewElm&) = delete;
    CZEKViewElm& operator=(const CZEKViewElm&) = delete;

    // A new, unlinked element of the same class with this element's reference size; null when out of memory.
    virtual CZEKViewElm* CreateInstance() const = 0;
    // Deep copy linked under newParent (directly after this element when newParent is its own parent).
    virtual int Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const;
    virtual int Draw(HDC dc, const RECT* target, DWORD flags);
    // Turns to an absolute orientation about a centre in reference units.
    virtual int Rotate(const POINT* centre, int degrees);
    virtual int OffsetX(int d);
    virtual int OffsetY(int d);
    virtual int GetAttrSize(UINT* size) const = 0;
    virtual int GetAttr(void* record) const = 0;
    // Takes the element's attribute record; `size` is how many bytes the caller's buffer holds, so that no
    // element reads past a short buffer whatever its record's own size word says.
    virtual int SetAttr(const void* record, size_t size) = 0;
    virtual int SetFrameColor(DWORD colour);
    virtual int SetDraftStyle(DWORD style);
    virtual int SetFgColor(DWORD colour);
    virtual int SetBgColor(DWORD colour);
    virtual DWORD GetParamsSupported() const;

    int32_t GetType() const { return m_type; }
    void SetType(int32_t type) { m_type = type; }
    CZEKViewElm* GetParent() const { return m_parent; }
    CZEKViewElm* GetFirstChild() const { return m_firstChild; }
    CZEKViewElm* GetNextSibling() const { return m_next; }
    CZEKViewElm* GetPrevSibling() const { return m_prev; }
    CZEKViewElm* GetLastChild() const { return m_lastChild; }
    bool HasChildren() const { return m_firstChild != nullptr; }
    // True when elem is this element or lies below it.
    bool Contains(const CZEKViewElm* elem) const;

    void SetParent(CZEKViewElm* parent);
    void AppendChild(CZEKViewElm* child);
    void InsertBefore(CZEKViewElm* sibling);
    void InsertAfter(CZEKViewElm* sibling);
    // Relinks under parent: after `after`, or first when it is null, or as the only child of an empty parent.
    int MoveTo(CZEKViewElm* parent, CZEKViewElm* after);
    // Unlinks this element from its parent and siblings (its subtree stays with it).
    void Unlink();
    // Deletes every descendant, then unlinks this element.
    void DestroyChildren();

    LONG GetRefWidth() const { return m_cx; }
    LONG GetRefHeight() const { return m_cy; }
    // The reference size of this element and every descendant.
    void SetRefSize(LONG cx, LONG cy);
    DWORD GetBlinkState() const { return m_blink; }
    // The blink state of this element and every descendant.
    void SetBlinkState(DWORD state);
    // The colour to draw: black for a blinking colour while the blink state is on, else the colour unmarked.
    COLORREF GetBlinkColor(DWORD colour) const;

protected:
    // Links a fresh copy made by CreateInstance as Duplicate does, and duplicates the children into it.
    int DuplicateBase(CZEKViewElm* newParent, CZEKViewElm** out) const;

private:
    CZEKViewElm* m_parent = nullptr;
    CZEKViewElm* m_firstChild = nullptr;
    CZEKViewElm* m_lastChild = nullptr; // kept so that appending to a long sibling chain costs no walk
    CZEKViewElm* m_next = nullptr;
    CZEKViewElm* m_prev = nullptr;
    int32_t m_type;
    LONG m_cx;
    LONG m_cy;
    DWORD m_blink = 0;
};

// Base of the elements that take params for themselves (meter, draw region, scale, pattern, frame): each
// answers the params-supported question alone, without asking its children.
class CZEKViewParam : public CZEKViewElm {
public:
    using CZEKViewElm::CZEKViewElm;
    DWORD GetParamsSupported() const override = 0;
};

// Pre-order walk of the descendants of `top` (not `top` itself): first child, else next sibling, else the
// nearest ancestor's next sibling below `top`.
CZEKViewElm* NextInSubtree(const CZEKViewElm* top, const CZEKViewElm* elem);

namespace zek {

// Typed access to a record held in a caller's buffer, without alignment assumptions; false for a null or
// short buffer.
template <typename Record>
bool ReadRecord(const void* data, size_t size, Record& out) {
    if (!data || size < sizeof(Record)) {
        return false;
    }
    std::memcpy(&out, data, sizeof(Record));
    return true;
}

} // namespace zek
