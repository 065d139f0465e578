/*
 * Implements the element tree: parent, child and sibling links, naming, deep copy, rectangle
 * queries, and loading and saving the type and name through the document's XML handle. Each link
 * change goes through Unlink and LinkAfter, which keep the parent's first and last child pointers
 * in step with the sibling chain. The structural operations call Contains first, so no element can
 * become its own ancestor. DestroyChildren, SubtreeHeight, Depth and Contains walk the tree in
 * loops instead of recursing. Load and Save work only while the handle slot holds a handle.
 */
#include "document/docelm.h"

#include "document/dbcs.h"
#include "document/geometry.h"
#include "document/xml.h"

#include <cstring>
#include <new>

void XmlHandleDeleter::operator()(XmlHandle* h) const noexcept {
    XmlFree(h);
}

CZEKDocElm::CZEKDocElm(XmlHandlePtr* ppXml, int32_t nType) : m_ppXml(ppXml), m_nType(nType) {}

CZEKDocElm::~CZEKDocElm() {
    DestroyChildren();
}

std::unique_ptr<CZEKDocElm> CZEKDocElm::CreateInstance() const {
    return std::unique_ptr<CZEKDocElm>(new CZEKDocElm(m_ppXml, m_nType));
}

BOOL CZEKDocElm::Duplicate(CZEKDocElm* pNewParent, CZEKDocElm** ppCopy) {
    if (ppCopy == nullptr) {
        return FALSE;
    }
    *ppCopy = nullptr;
    // Copying an element into its own subtree would copy its copies without end.
    if (pNewParent != nullptr && Contains(pNewParent)) {
        return FALSE;
    }
    // CreateInstance gives the copy the class of the original; CZEKDocMeter::Duplicate relies on
    // this when it casts the result to its own class.
    std::unique_ptr<CZEKDocElm> copy = CreateInstance();
    if (!copy) {
        return FALSE;
    }
    if (*GetName() != '\0') {
        // Every copied element gets its own "_1"; the original name is shortened so the suffix fits.
        std::string name(DbcsPrefix(GetName(), kMaxElemName - 2));
        name += "_1";
        copy->SetName(name.c_str());
    }
    CZEKDocElm* raw = copy.release();
    // The copy is linked in before its children are copied. On a later failure, deleting `raw`
    // unlinks it from the new parent and frees any child copies made so far.
    if (pNewParent != nullptr && pNewParent == m_pParent) {
        raw->InsertAfter(this);
    } else if (pNewParent != nullptr) {
        pNewParent->AppendChild(raw);
    }
    for (CZEKDocElm* child = m_pFirstChild; child != nullptr; child = child->m_pNext) {
        CZEKDocElm* childCopy = nullptr;
        // Each child is copied under the new copy, which is never that child's own parent, so the
        // child copies are appended in order.
        if (!child->Duplicate(raw, &childCopy)) {
            delete raw;
            return FALSE;
        }
    }
    *ppCopy = raw;
    return TRUE;
}

BOOL CZEKDocElm::GetAttrSize(DWORD*) {
    return FALSE;
}

BOOL CZEKDocElm::GetAttr(void*) {
    return FALSE;
}

BOOL CZEKDocElm::SetAttr(const void*) {
    return FALSE;
}

BOOL CZEKDocElm::GetRect(RECT* pRect) {
    if (pRect == nullptr) {
        return FALSE;
    }
    // Children whose GetRect fails are skipped. Win32 UnionRect ignores an empty rectangle, so the
    // (0,0,0,0) start adds nothing, and an element without children reports an empty rectangle
    // with success.
    RECT acc = {0, 0, 0, 0};
    for (CZEKDocElm* child = m_pFirstChild; child != nullptr; child = child->m_pNext) {
        RECT rc;
        if (child->GetRect(&rc)) {
            UnionRect(&acc, &acc, &rc);
        }
    }
    *pRect = acc;
    return TRUE;
}

BOOL CZEKDocElm::SetRect(RECT* pRect) {
    if (pRect == nullptr) {
        return FALSE;
    }
    RECT old;
    GetRect(&old);
    // The old rectangle is taken before this check. Without children there is nothing to map, so
    // the call fails.
    if (m_pFirstChild == nullptr) {
        return FALSE;
    }
    return MapRect(&old, pRect);
}

BOOL CZEKDocElm::MapRect(const RECT* pFrom, const RECT* pTo) {
    if (pFrom == nullptr || pTo == nullptr) {
        return FALSE;
    }
    // The result starts as failure, so an element without children returns 0. The first child that
    // fails stops the walk, and its result is returned.
    BOOL result = FALSE;
    for (CZEKDocElm* child = m_pFirstChild; child != nullptr; child = child->m_pNext) {
        result = child->MapRect(pFrom, pTo);
        if (!result) {
            break;
        }
    }
    return result;
}

BOOL CZEKDocElm::Load() {
    XmlHandle* h = Xml();
    if (h == nullptr) {
        return FALSE;
    }
    const char* name = XmlGetName(h);
    if (name == nullptr) {
        return FALSE;
    }
    // The node name must be a known element keyword; otherwise loading fails and the type stays as
    // it was.
    const int32_t type = FindIdByKeyword(g_ElemKeywords, name);
    if (type < 0) {
        return FALSE;
    }
    m_nType = type;
    const char* id = ReadAttr(ATTR_ID);
    // An absent or empty id leaves the current name in place.
    if (id != nullptr && *id != '\0') {
        SetName(id);
    }
    return TRUE;
}

BOOL CZEKDocElm::Save() {
    XmlHandle* h = Xml();
    if (h == nullptr) {
        return FALSE;
    }
    // The root reuses the node the cursor rewinds to, renames it "zek" and clears its text. Every
    // other element adds a child node and calls XmlLastChild before its id is written.
    if (m_nType == ELEM_ZEK) {
        if (XmlRewind(h) != 0 || XmlSetName(h, "zek") != 0) {
            return FALSE;
        }
        XmlSetText(h, nullptr);
    } else {
        const char* keyword = FindKeywordById(g_ElemKeywords, m_nType);
        if (keyword == nullptr || XmlAddChild(h, keyword, nullptr) != 0 || XmlLastChild(h) != 0) {
            return FALSE;
        }
    }
    if (*GetName() != '\0') {
        WriteAttr(ATTR_ID, GetName());
    }
    return TRUE;
}

BOOL CZEKDocElm::SetParent(CZEKDocElm* pParent) {
    if (pParent != nullptr) {
        return pParent->AppendChild(this);
    }
    Unlink();
    return TRUE;
}

BOOL CZEKDocElm::AppendChild(CZEKDocElm* pChild) {
    // Refused when this element lies inside pChild's subtree, which also covers appending an
    // element to itself.
    if (pChild == nullptr || pChild->Contains(this)) {
        return FALSE;
    }
    // Unlinking first lets an element that is already under this parent be moved to the end.
    pChild->Unlink();
    pChild->m_pParent = this;
    if (m_pFirstChild == nullptr) {
        m_pFirstChild = pChild;
    } else {
        m_pLastChild->m_pNext = pChild;
        pChild->m_pPrev = m_pLastChild;
    }
    m_pLastChild = pChild;
    return TRUE;
}

BOOL CZEKDocElm::InsertAfter(CZEKDocElm* pSibling) {
    if (pSibling == nullptr || Contains(pSibling)) {
        return FALSE;
    }
    Unlink();
    // The parent is set from the sibling before LinkAfter runs, because LinkAfter needs it to
    // update the last child.
    m_pParent = pSibling->m_pParent;
    LinkAfter(pSibling);
    return TRUE;
}

BOOL CZEKDocElm::InsertBefore(CZEKDocElm* pSibling) {
    if (pSibling == nullptr || Contains(pSibling)) {
        return FALSE;
    }
    Unlink();
    m_pParent = pSibling->m_pParent;
    // The parent's last child never changes here, since this element always has a next sibling.
    m_pNext = pSibling;
    m_pPrev = pSibling->m_pPrev;
    if (m_pPrev != nullptr) {
        m_pPrev->m_pNext = this;
    } else if (m_pParent != nullptr) {
        m_pParent->m_pFirstChild = this;
    }
    pSibling->m_pPrev = this;
    return TRUE;
}

BOOL CZEKDocElm::DestroyChildren() {
    // Depth first without recursion; each element unlinks itself as it is deleted.
    CZEKDocElm* cur = m_pFirstChild;
    while (cur != nullptr) {
        if (cur->m_pFirstChild != nullptr) {
            cur = cur->m_pFirstChild;
            continue;
        }
        CZEKDocElm* parent = cur->m_pParent;
        delete cur;
        // A deleted leaf has already unlinked itself, so its parent's first child has moved on.
        // For this -> A -> B: B is deleted, the walk returns to A, which is now a leaf and is
        // deleted, and then it restarts at this element's new first child.
        cur = parent == this ? m_pFirstChild : parent;
    }
    Unlink();
    return TRUE;
}

BOOL CZEKDocElm::MoveTo(CZEKDocElm* pNewParent, CZEKDocElm* pSibling) {
    if (pNewParent != nullptr && Contains(pNewParent)) {
        return FALSE;
    }
    // Both checks run before Unlink, so a refused move leaves the tree untouched.
    if (pSibling != nullptr && (pSibling == this || pSibling->m_pParent != pNewParent)) {
        return FALSE;
    }
    Unlink();
    if (pNewParent == nullptr) {
        return TRUE;
    }
    m_pParent = pNewParent;
    if (pNewParent->m_pFirstChild == nullptr) {
        // A parent without children takes this element as both its first and last child.
        pNewParent->m_pFirstChild = pNewParent->m_pLastChild = this;
    } else if (pSibling != nullptr) {
        LinkAfter(pSibling);
    } else {
        // Putting this element first never changes the last child, since the chain already has
        // one.
        m_pNext = pNewParent->m_pFirstChild;
        m_pNext->m_pPrev = this;
        pNewParent->m_pFirstChild = this;
    }
    return TRUE;
}

bool CZEKDocElm::Contains(const CZEKDocElm* pElm) const {
    // The walk goes up from `pElm`, so the cost is that element's depth, not the size of this
    // subtree.
    for (const CZEKDocElm* e = pElm; e != nullptr; e = e->m_pParent) {
        if (e == this) {
            return true;
        }
    }
    return false;
}

const char* CZEKDocElm::GetName() const {
    return m_pszName ? m_pszName.get() : "";
}

BOOL CZEKDocElm::SetName(const char* pszName) {
    if (pszName == nullptr) {
        return FALSE;
    }
    if (!m_pszName) {
        // The buffer is made once at full size and then reused, so later names need no new
        // allocation.
        m_pszName.reset(new char[kMaxElemName + 1]);
    }
    // A 300-byte name keeps 255 bytes, or 254 when byte 254 starts a two-byte character.
    const std::string_view name = DbcsPrefix(pszName, kMaxElemName);
    std::memcpy(m_pszName.get(), name.data(), name.size());
    m_pszName[name.size()] = '\0';
    return TRUE;
}

int CZEKDocElm::Depth() const {
    int depth = 0;
    for (const CZEKDocElm* e = this; e != nullptr; e = e->m_pParent) {
        ++depth;
    }
    return depth;
}

int CZEKDocElm::SubtreeHeight() const {
    int best = 1;
    int depth = 1;
    const CZEKDocElm* cur = this;
    while (true) {
        // The subtree is walked in preorder without recursion, with `depth` as the current level.
        // The walk goes down to a first child when there is one; otherwise it climbs until a next
        // sibling exists, and it stops on returning to this element.
        if (cur->m_pFirstChild != nullptr) {
            cur = cur->m_pFirstChild;
            ++depth;
            best = depth > best ? depth : best;
            continue;
        }
        while (cur != this && cur->m_pNext == nullptr) {
            cur = cur->m_pParent;
            --depth;
        }
        if (cur == this) {
            return best;
        }
        cur = cur->m_pNext;
    }
}

BOOL CZEKDocElm::FitIntoRect(RECT* pRect) {
    if (pRect == nullptr) {
        return FALSE;
    }
    RECT old = {0, 0, 10, 10};
    if (!GetRect(&old)) {
        return FALSE;
    }
    // Both rectangles are put in order before mapping. The caller's rectangle is changed in place.
    NormalizeRect(old);
    NormalizeRect(*pRect);
    return MapRect(&old, pRect);
}

void CZEKDocElm::UniteChildRects(RECT& rc) const {
    for (CZEKDocElm* child = m_pFirstChild; child != nullptr; child = child->m_pNext) {
        RECT childRect;
        // Unlike the base GetRect, this stops at the first child without a rectangle instead of
        // skipping it.
        if (!child->GetRect(&childRect)) {
            break;
        }
        UnionRect(&rc, &rc, &childRect);
    }
}

XmlHandle* CZEKDocElm::Xml() const {
    return m_ppXml != nullptr ? m_ppXml->get() : nullptr;
}

const char* CZEKDocElm::ReadAttr(AttrKeywordId id) const {
    XmlHandle* h = Xml();
    return h != nullptr ? XmlGetAttr(h, AttrName(id)) : nullptr;
}

void CZEKDocElm::WriteAttr(AttrKeywordId id, const std::string& value) const {
    if (XmlHandle* h = Xml()) {
        XmlSetAttr(h, AttrName(id), value.c_str());
    }
}

void CZEKDocElm::LinkAfter(CZEKDocElm* pSibling) {
    m_pPrev = pSibling;
    m_pNext = pSibling->m_pNext;
    if (m_pNext != nullptr) {
        m_pNext->m_pPrev = this;
    } else if (m_pParent != nullptr) {
        m_pParent->m_pLastChild = this;
    }
    pSibling->m_pNext = this;
}

void CZEKDocElm::Unlink() {
    // The element keeps its own children; only its place among its parent's children is removed.
    if (m_pParent != nullptr && m_pParent->m_pFirstChild == this) {
        m_pParent->m_pFirstChild = m_pNext;
    }
    if (m_pParent != nullptr && m_pParent->m_pLastChild == this) {
        m_pParent->m_pLastChild = m_pPrev;
    }
    if (m_pPrev != nullptr) {
        m_pPrev->m_pNext = m_pNext;
    }
    if (m_pNext != nullptr) {
        m_pNext->m_pPrev = m_pPrev;
    }
    m_pParent = m_pPrev = m_pNext = nullptr;
}
