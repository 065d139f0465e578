/*
 * Keeps view elements in a tree of parent, first/last child and sibling links, and runs each
 * tree-wide operation from an element down to its descendants. A parent owns its children:
 * deleting one runs DestroyChildren, which deletes the subtree and unlinks the element, so a
 * parent's child list stays consistent while children are removed. Drawing, turns, offsets and the
 * param setters are forwarded to every child in sibling order, and the params-supported bits are
 * the OR of the children's. DuplicateBase is the shared deep copy that subclasses extend with
 * their own fields.
 */
#include "views/viewelm.h"

#include <memory>

CZEKViewElm::CZEKViewElm(int32_t type, LONG cx, LONG cy) : m_type(type), m_cx(cx), m_cy(cy) {}

CZEKViewElm::~CZEKViewElm() {
    DestroyChildren();
}

// Climbs from elem through its parents, so this is true for elem itself and every descendant, and
// false for a null elem.
bool CZEKViewElm::Contains(const CZEKViewElm* elem) const {
    for (const CZEKViewElm* e = elem; e; e = e->m_parent) {
        if (e == this) {
            return true;
        }
    }
    return false;
}

// Each link is repaired before this element's own links are cleared, because they supply the
// neighbours being joined.
void CZEKViewElm::Unlink() {
    if (m_parent && m_parent->m_firstChild == this) {
        m_parent->m_firstChild = m_next;
    }
    if (m_parent && m_parent->m_lastChild == this) {
        m_parent->m_lastChild = m_prev;
    }
    if (m_prev) {
        m_prev->m_next = m_next;
    }
    if (m_next) {
        m_next->m_prev = m_prev;
    }
    m_parent = m_prev = m_next = nullptr;
}

void CZEKViewElm::DestroyChildren() {
    // The loop ends because each deleted child unlinks itself on the way out, which moves
    // m_firstChild to its next sibling.
    while (m_firstChild) {
        // The child's destructor destroys its own subtree and unlinks it from us.
        delete m_firstChild;
    }
    Unlink();
}

// The child's old links are overwritten rather than detached, so the child must already be
// unlinked.
void CZEKViewElm::AppendChild(CZEKViewElm* child) {
    child->m_parent = this;
    child->m_next = nullptr;
    child->m_prev = m_lastChild;
    if (m_lastChild) {
        m_lastChild->m_next = child;
    } else {
        m_firstChild = child;
    }
    m_lastChild = child;
}

void CZEKViewElm::SetParent(CZEKViewElm* parent) {
    m_parent = parent;
    if (parent) {
        parent->AppendChild(this);
    }
}

// The parent's last child needs no update here, because the sibling still follows this element.
void CZEKViewElm::InsertBefore(CZEKViewElm* sibling) {
    m_parent = sibling->m_parent;
    m_next = sibling;
    m_prev = sibling->m_prev;
    if (m_prev) {
        m_prev->m_next = this;
    } else if (m_parent) {
        m_parent->m_firstChild = this;
    }
    sibling->m_prev = this;
}

void CZEKViewElm::InsertAfter(CZEKViewElm* sibling) {
    m_parent = sibling->m_parent;
    m_prev = sibling;
    m_next = sibling->m_next;
    if (m_next) {
        m_next->m_prev = this;
    } else if (m_parent) {
        m_parent->m_lastChild = this;
    }
    sibling->m_next = this;
}

// The after element's own parent wins over parent when the two differ. For a null parent and a
// null after, the element is simply left unlinked.
int CZEKViewElm::MoveTo(CZEKViewElm* parent, CZEKViewElm* after) {
    Unlink();
    m_parent = parent;
    if (parent && !parent->m_firstChild) {
        parent->m_firstChild = parent->m_lastChild = this;
    } else if (after) {
        InsertAfter(after);
    } else if (parent) {
        m_next = parent->m_firstChild;
        m_next->m_prev = this;
        parent->m_firstChild = this;
    }
    return 1;
}

void CZEKViewElm::SetRefSize(LONG cx, LONG cy) {
    m_cx = cx;
    m_cy = cy;
    for (CZEKViewElm* child = m_firstChild; child; child = child->m_next) {
        child->SetRefSize(cx, cy);
    }
}

void CZEKViewElm::SetBlinkState(DWORD state) {
    m_blink = state;
    for (CZEKViewElm* child = m_firstChild; child; child = child->m_next) {
        child->SetBlinkState(state);
    }
}

// With bit 31 marking a blink, 0x800000FF gives 0 while the blink state is on and 0x0000FF while
// it is off. An unmarked colour is returned unchanged either way.
COLORREF CZEKViewElm::GetBlinkColor(DWORD colour) const {
    if ((colour & zek::kBlinkMark) && m_blink) {
        return 0;
    }
    return colour & ~zek::kBlinkMark;
}

int CZEKViewElm::DuplicateBase(CZEKViewElm* newParent, CZEKViewElm** out) const {
    std::unique_ptr<CZEKViewElm> copy(CreateInstance());
    if (!copy) {
        if (out) {
            *out = nullptr;
        }
        return 0;
    }
    // A copy under the same parent sits right after the original instead of at the end of the
    // sibling list.
    if (newParent && newParent == m_parent) {
        copy->InsertAfter(const_cast<CZEKViewElm*>(this));
    } else {
        copy->SetParent(newParent);
    }
    for (const CZEKViewElm* child = m_firstChild; child; child = child->m_next) {
        // Each child copy is linked into the new copy and so owned by it, which is why no pointer
        // to it is needed.
        if (!child->Duplicate(copy.get(), nullptr)) {
            // The unique_ptr deletes the partial copy, which unlinks it again.
            if (out) {
                *out = nullptr;
            }
            return 0;
        }
    }
    if (out) {
        *out = copy.release();
    } else {
        // Ownership has passed to the parent link, or to nobody when there is no parent and no out
        // pointer.
        copy.release();
    }
    return 1;
}

int CZEKViewElm::Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const {
    return DuplicateBase(newParent, out);
}

int CZEKViewElm::Draw(HDC dc, const RECT* target, DWORD flags) {
    // Children's results are ignored, so the forwarders return 1 even when a child fails.
    for (CZEKViewElm* child = m_firstChild; child; child = child->m_next) {
        child->Draw(dc, target, flags);
    }
    return 1;
}

int CZEKViewElm::Rotate(const POINT* centre, int degrees) {
    for (CZEKViewElm* child = m_firstChild; child; child = child->m_next) {
        child->Rotate(centre, degrees);
    }
    return 1;
}

int CZEKViewElm::OffsetX(int d) {
    for (CZEKViewElm* child = m_firstChild; child; child = child->m_next) {
        child->OffsetX(d);
    }
    return 1;
}

int CZEKViewElm::OffsetY(int d) {
    for (CZEKViewElm* child = m_firstChild; child; child = child->m_next) {
        child->OffsetY(d);
    }
    return 1;
}

int CZEKViewElm::SetFrameColor(DWORD colour) {
    for (CZEKViewElm* child = m_firstChild; child; child = child->m_next) {
        child->SetFrameColor(colour);
    }
    return 1;
}

int CZEKViewElm::SetDraftStyle(DWORD style) {
    for (CZEKViewElm* child = m_firstChild; child; child = child->m_next) {
        child->SetDraftStyle(style);
    }
    return 1;
}

int CZEKViewElm::SetFgColor(DWORD colour) {
    for (CZEKViewElm* child = m_firstChild; child; child = child->m_next) {
        child->SetFgColor(colour);
    }
    return 1;
}

int CZEKViewElm::SetBgColor(DWORD colour) {
    for (CZEKViewElm* child = m_firstChild; child; child = child->m_next) {
        child->SetBgColor(colour);
    }
    return 1;
}

DWORD CZEKViewElm::GetParamsSupported() const {
    DWORD bits = 0;
    for (const CZEKViewElm* child = m_firstChild; child; child = child->m_next) {
        bits |= child->GetParamsSupported();
    }
    return bits;
}

// For top A with children B (child C) and D, the walk goes B, C, D and then null. The climb stops
// at top, so it never leaves A's subtree.
CZEKViewElm* NextInSubtree(const CZEKViewElm* top, const CZEKViewElm* elem) {
    if (elem->GetFirstChild()) {
        return elem->GetFirstChild();
    }
    for (const CZEKViewElm* e = elem; e && e != top; e = e->GetParent()) {
        if (e->GetNextSibling()) {
            return e->GetNextSibling();
        }
    }
    return nullptr;
}
