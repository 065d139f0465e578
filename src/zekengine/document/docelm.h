// The base of every document element: tree links, type id, name ("id" attribute) and the view link.
//
// Ownership: a parent owns its children; the document owns the root. Deleting an element deletes its
// whole subtree and unlinks it from its parent and siblings, so `delete` is always safe on a linked
// element. The links are plain pointers that stay valid until the element they point to is deleted.
//
// The virtual operations keep a fixed slot order (the engine and the views rely on it):
//   0 destructor, 1 CreateInstance, 2 Duplicate, 3 GetAttrSize, 4 GetAttr, 5 SetAttr, 6 GetRect,
//   7 SetRect, 8 MapRect, 9 Load, 10 Save; shapes add 11 ParseCrd, 12 FormatCrd, 13 SetGeometry.
// Results are nonzero for success and 0 for failure; out-parameters are written only on success.
#pragma once

#include "document/keywords.h"
#include "win32/winapi.h"

#include <cstdint>
#include <memory>
#include <new>
#include <string>

struct XmlHandle;
struct XmlHandleDeleter {
    void operator()(XmlHandle* h) const noexcept;
};
using XmlHandlePtr = std::unique_ptr<XmlHandle, XmlHandleDeleter>;

// Levels of elements a document may hold, the root included. Every walk over the tree (loading, saving,
// copying, measuring, drawing) recurses once per level, so the bound keeps hostile files from exhausting
// the stack; real drawings use a handful of levels.
inline constexpr int kMaxElemDepth = 256;
// Bytes of an element name, without its NUL.
inline constexpr size_t kMaxElemName = 255;

class CZEKDocElm {
public:
    // `ppXml` is the document's handle slot: it holds a handle only while the document loads or saves.
    explicit CZEKDocElm(XmlHandlePtr* ppXml = nullptr, int32_t nType = ELEM_NONE);
    CZEKDocElm(const CZEKDocElm&) = delete;
    CZEKDocElm& operator=(const CZEKDocElm&) = delete;
    virtual ~CZEKDocElm();

    // A new, unlinked element of the same class with defaults on the same handle slot; null without memory.
    virtual std::unique_ptr<CZEKDocElm> CreateInstance() const;
    // A deep copy: linked directly after this element when `pNewParent` is its own parent, appended as the
    // last child of `pNewParent` otherwise, detached (owned by the caller) when `pNewParent` is null.
    // Fails for a new parent inside this element's own subtree.
    virtual BOOL Duplicate(CZEKDocElm* pNewParent, CZEKDocElm** ppCopy);
    virtual BOOL GetAttrSize(DWORD* pSize);
    virtual BOOL GetAttr(void* pAttr);
    virtual BOOL SetAttr(const void* pAttr);
    virtual BOOL GetRect(RECT* pRect);
    virtual BOOL SetRect(RECT* pRect);
    virtual BOOL MapRect(const RECT* pFrom, const RECT* pTo);
    virtual BOOL Load();
    virtual BOOL Save();

    // Tree links.
    BOOL SetParent(CZEKDocElm* pParent); // sets the parent and appends this element as its last child
    BOOL AppendChild(CZEKDocElm* pChild);
    BOOL InsertAfter(CZEKDocElm* pSibling);
    BOOL InsertBefore(CZEKDocElm* pSibling);
    // Deletes every child subtree and unlinks this element from its parent and siblings.
    BOOL DestroyChildren();
    // Moves this element under `pNewParent`: after `pSibling` when given, as the first child otherwise (the
    // only child of a parent without children); detached for a null parent. Refuses (0) a move that would
    // make a cycle, a sibling that is this element or not a child of the new parent.
    BOOL MoveTo(CZEKDocElm* pNewParent, CZEKDocElm* pSibling);
    // True when `pElm` is this element or one of its descendants.
    bool Contains(const CZEKDocElm* pElm) const;

    int32_t GetType() const { return m_nType; }
    void SetType(int32_t nType) { m_nType = nType; }
    const char* GetName() const;       // never null: an empty string when the element has no name
    BOOL SetName(const char* pszName); // keeps at most kMaxElemName bytes
    void SetHandleRef(XmlHandlePtr* ppXml) { m_ppXml = ppXml; }
    void SetData(void* pData) { m_pData = pData; }
    void* GetData() const { return m_pData; }

    CZEKDocElm* GetParent() const { return m_pParent; }
    CZEKDocElm* GetFirstChild() const { return m_pFirstChild; }
    CZEKDocElm* GetLastChild() const { return m_pLastChild; }
    CZEKDocElm* GetPrev() const { return m_pPrev; }
    CZEKDocElm* GetNext() const { return m_pNext; }
    // Levels from the root down to this element (1 for an element without parent).
    int Depth() const;
    // Levels of this element's subtree (1 for an element without children).
    int SubtreeHeight() const;

protected:
    XmlHandlePtr* HandleRef() const { return m_ppXml; }
    // SetRect of the elements with geometry of their own: the bounding rectangle (starting as
    // (0, 0, 10, 10); failure when GetRect fails) mapped onto `pRect`, both first put in order (left <=
    // right, top <= bottom), the caller's rectangle in place.
    BOOL FitIntoRect(RECT* pRect);
    // Unites `rc` with the children's rectangles, in order, up to the first child that has none.
    void UniteChildRects(RECT& rc) const;
    template <typename Record>
    static BOOL RecordSize(DWORD* pSize) {
        if (pSize == nullptr) {
            return FALSE;
        }
        *pSize = sizeof(Record);
        return TRUE;
    }
    // The document's handle while it loads or saves; null otherwise.
    XmlHandle* Xml() const;
    // The value of an attribute of the handle's cursor node, or null when it is absent.
    const char* ReadAttr(AttrKeywordId id) const;
    // Sets an attribute of the handle's cursor node.
    void WriteAttr(AttrKeywordId id, const std::string& value) const;

private:
    // Links this element into the sibling chain right after `pSibling`; the parent is already set.
    void LinkAfter(CZEKDocElm* pSibling);
    void Unlink();

    CZEKDocElm* m_pParent = nullptr;
    CZEKDocElm* m_pFirstChild = nullptr;
    CZEKDocElm* m_pLastChild = nullptr; // kept so that appending to a long sibling chain costs no walk
    CZEKDocElm* m_pPrev = nullptr;
    CZEKDocElm* m_pNext = nullptr;
    XmlHandlePtr* m_ppXml = nullptr;
    int32_t m_nType = ELEM_NONE;
    void* m_pData = nullptr;           // the view link: the engine's view element for this element, or null
    std::unique_ptr<char[]> m_pszName; // 256 bytes, made on first use
};

// A new element of class T on the handle slot (CreateInstance of every class).
template <typename T>
std::unique_ptr<CZEKDocElm> MakeElem(XmlHandlePtr* ppXml) {
    return std::unique_ptr<CZEKDocElm>(new T(ppXml));
}
