/*
 * Manages one drawing: loading builds the element tree from XML, saving writes it back, and the
 * other methods let callers reach and change the tree through element pointers. The XML handle in
 * m_pXml lives only during a load or a save, which opens with NewXml and ends with FreeXml. A load
 * clears the root and m_loadFailure, parses the text, walks the XML cursor recursively through
 * LoadElemAt, and records the reason for any failure. A save builds a fresh handle from the
 * template and writes the whole tree into it before handing the handle to the file or the string.
 */
#include "document/document.h"

#include "document/docmeter.h"
#include "document/docroot.h"
#include "document/docscale.h"
#include "document/docshapes.h"
#include "document/xml.h"

// LoadFile parses this for a null path, and BuildSaveHandle uses it as the base that each save is
// written into.
const char g_szZEKTemplate[] = "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\r\n<zek />\r\n";

// The XML handle is made by the load or save that uses it: an engine without a drawing holds none, so that
// making or closing one never needs memory.
CZEKDocument::CZEKDocument() = default;

CZEKDocument::~CZEKDocument() = default;

void CZEKDocument::NewXml() {
    m_pXml.reset(XmlCreate());
}

BOOL CZEKDocument::FreeXml() {
    m_pXml.reset();
    return TRUE;
}

BOOL CZEKDocument::LoadFile(const char* pszPath) {
    m_pRoot.reset();
    // Clears the tree and the failure record before reading anything, so a failed load never
    // leaves the previous drawing or an earlier reason behind.
    m_loadFailure = {};
    NewXml();
    if (pszPath == nullptr) {
        return LoadParsed(XmlParse(m_pXml.get(), g_szZEKTemplate));
    }
    // Read here rather than by the XML layer, which keeps only its error code: the reason of a failed read
    // is kept for the tools that say it.
    std::string bytes;
    // A file that cannot be read is reported as Kind::File, with the reason in m_loadFailure.read,
    // and the handle made above is freed at once.
    if (ReadDrawingFile(pszPath, kXmlMaxFileSize, bytes, &m_loadFailure.read) != XML_OK) {
        m_loadFailure.kind = ZEKLoadFailure::Kind::File;
        FreeXml();
        return FALSE;
    }
    return LoadParsed(XmlParseBuffer(m_pXml.get(), bytes));
}

BOOL CZEKDocument::LoadDefault() {
    return LoadFile(nullptr);
}

BOOL CZEKDocument::LoadText(std::string_view text) {
    m_pRoot.reset();
    m_loadFailure = {};
    NewXml();
    return LoadParsed(XmlParseBuffer(m_pXml.get(), text));
}

BOOL CZEKDocument::LoadParsed(uint32_t parseResult) {
    if (parseResult != 0) {
        const XmlHandle& h = *m_pXml;
        using Kind = ZEKLoadFailure::Kind;
        // The cause the handle recorded tells an empty text apart from other parse errors; both
        // cases keep the error code and the byte offset.
        m_loadFailure.kind = h.errorCause == XML_E_EMPTY_TEXT ? Kind::Empty : Kind::Malformed;
        m_loadFailure.xmlError = h.errorCause;
        m_loadFailure.offset = h.errorOffset;
    }
    // LoadTree runs only after a clean parse. A failure with no kind recorded yet becomes
    // NotDrawing, while a kind that LoadElemAt already set, such as TooDeep or a wrong top
    // element, is kept.
    const BOOL ok = parseResult == 0 && LoadTree();
    if (!ok && m_loadFailure.kind == ZEKLoadFailure::Kind::None) {
        m_loadFailure.kind = ZEKLoadFailure::Kind::NotDrawing; // a text without any element
    }
    // The handle is freed on every path, so after a load only the element tree remains.
    FreeXml();
    return ok;
}

BOOL CZEKDocument::SaveFile(const char* pszPath) {
    if (pszPath == nullptr || !BuildSaveHandle()) {
        return FALSE;
    }
    // The handle is freed whatever the write returned.
    const BOOL ok = XmlSaveFile(m_pXml.get(), pszPath) == 0;
    FreeXml();
    return ok;
}

BOOL CZEKDocument::SaveText(std::string& text) {
    if (!BuildSaveHandle()) {
        return FALSE;
    }
    text = XmlWriteString(m_pXml.get());
    FreeXml();
    return TRUE;
}

// A fresh handle with the template's declaration and the whole tree; nothing when the tree cannot be
// written whole, so that a save never replaces a file with a partial drawing.
BOOL CZEKDocument::BuildSaveHandle() {
    NewXml();
    if (XmlParse(m_pXml.get(), g_szZEKTemplate) != 0 || !SaveTree()) {
        FreeXml();
        return FALSE;
    }
    return TRUE;
}

BOOL CZEKDocument::Close() {
    m_pRoot.reset();
    FreeXml();
    return TRUE;
}

BOOL CZEKDocument::RewindXml() {
    // Fails when no handle exists, so a tree walk outside a load or a save reports failure.
    return m_pXml && XmlRewind(m_pXml.get()) == 0 ? TRUE : FALSE;
}

BOOL CZEKDocument::LoadTree() {
    // A walk that succeeds but never sets m_pRoot still counts as a failure, and any partial root
    // is dropped.
    if (!RewindXml() || !LoadElem(nullptr) || !m_pRoot) {
        m_pRoot.reset();
        return FALSE;
    }
    return TRUE;
}

BOOL CZEKDocument::LoadElem(CZEKDocElm* pParent) {
    // The root is at depth 1, and each child is one level deeper than its parent.
    return LoadElemAt(pParent, pParent != nullptr ? pParent->Depth() + 1 : 1);
}

BOOL CZEKDocument::LoadElemAt(CZEKDocElm* pParent, int depth) {
    XmlHandle* h = m_pXml.get();
    const char* name = h != nullptr ? XmlGetName(h) : nullptr;
    if (name == nullptr) {
        return FALSE;
    }
    const int32_t type = FindIdByKeyword(g_ElemKeywords, name);
    if (pParent == nullptr) {
        // Only a "zek" top element makes a drawing.
        if (type != ELEM_ZEK) {
            m_loadFailure.kind = ZEKLoadFailure::Kind::NotDrawing;
            m_loadFailure.element = name;
            return FALSE;
        }
    } else if (type < 0 || type == ELEM_ZEK || (type >= ELEM_PATH && type <= ELEM_USE)) {
        // Unknown names, the kinds without a class and a nested "zek" (a drawing has one root) are
        // skipped with everything below them.
        return TRUE;
    }
    // The depth check comes after the type check, so skipped elements never count against
    // kMaxElemDepth; going past it fails the whole load.
    if (depth > kMaxElemDepth) {
        m_loadFailure.kind = ZEKLoadFailure::Kind::TooDeep;
        return FALSE;
    }
    CZEKDocElm* elm = nullptr;
    if (!NewElemOfType(type, &elm)) {
        return FALSE;
    }
    // Linked before it reads its attributes: memory that runs out on the way leaves it to the tree to free.
    if (pParent != nullptr) {
        elm->SetParent(pParent);
    }
    elm->Load();
    BOOL result = TRUE;
    // XmlFirstChild and XmlNextSibling move the shared cursor and return 0 on success. XmlParent
    // takes the cursor back up once the children are read, so the caller's loop goes on among its
    // own siblings. A skipped child returns TRUE, so the loop moves on to its next sibling.
    if (XmlFirstChild(h) == 0) {
        do {
            result = LoadElemAt(elm, depth + 1);
        } while (result && XmlNextSibling(h) == 0);
        XmlParent(h);
    }
    // The failing element is released through m_pRoot if it is the root and by delete otherwise.
    // The FALSE then ends each ancestor's child loop, so the failure unwinds the whole load.
    if (!result) {
        if (elm == m_pRoot.get()) {
            m_pRoot.reset();
        } else {
            delete elm;
        }
    }
    return result;
}

BOOL CZEKDocument::SaveTree() {
    // Needs both a handle and a root, so an empty document cannot be saved.
    if (!RewindXml() || !m_pRoot) {
        return FALSE;
    }
    return SaveElem(m_pRoot.get());
}

BOOL CZEKDocument::SaveElem(CZEKDocElm* pElm) {
    if (pElm == nullptr) {
        return FALSE;
    }
    BOOL result = pElm->Save();
    // Children are written in order after their parent, and the walk stops at the first failure.
    for (CZEKDocElm* child = pElm->GetFirstChild(); result && child != nullptr; child = child->GetNext()) {
        result = SaveElem(child);
    }
    // Runs even after a failure, so the cursor rises once for each level of the recursion.
    XmlParent(m_pXml.get());
    return result;
}

BOOL CZEKDocument::NewElemOfType(int32_t nType, CZEKDocElm** ppElm) {
    if (ppElm == nullptr) {
        return FALSE;
    }
    // Elements get the address of m_pXml rather than the handle itself, so they reach whatever
    // handle the member holds when they use it.
    XmlHandlePtr* slot = &m_pXml;
    std::unique_ptr<CZEKDocElm> elm;
    switch (nType) {
    case ELEM_ZEK:
        // The previous tree is freed before the new root is made, so if making it fails the
        // document is left without a root.
        m_pRoot.reset();
        m_pRoot = MakeElem<CZEKDocZEK>(slot);
        if (!m_pRoot) {
            return FALSE;
        }
        *ppElm = m_pRoot.get();
        return TRUE;
    case ELEM_TEXT:
        elm = MakeElem<CZEKDocText>(slot);
        break;
    case ELEM_RECT:
        elm = MakeElem<CZEKDocRect>(slot);
        break;
    case ELEM_CHORD:
        elm = MakeElem<CZEKDocChord>(slot);
        break;
    case ELEM_PIE:
        elm = MakeElem<CZEKDocPie>(slot);
        break;
    case ELEM_RNDRECT:
        elm = MakeElem<CZEKDocRoundRect>(slot);
        break;
    case ELEM_ARC:
        elm = MakeElem<CZEKDocArc>(slot);
        break;
    case ELEM_ELLIPSE:
        elm = MakeElem<CZEKDocEllipse>(slot);
        break;
    case ELEM_CIRCLE:
        elm = MakeElem<CZEKDocCircle>(slot);
        break;
    case ELEM_LINE:
        elm = MakeElem<CZEKDocLine>(slot);
        break;
    case ELEM_POLYLINE:
        elm = MakeElem<CZEKDocPolyline>(slot);
        break;
    case ELEM_POLYGON:
        elm = MakeElem<CZEKDocPolygon>(slot);
        break;
    case ELEM_G:
        elm = MakeElem<CZEKDocGroup>(slot);
        break;
    case ELEM_STATUS:
        elm = MakeElem<CZEKDocStatus>(slot);
        break;
    case ELEM_FRAME:
        elm = MakeElem<CZEKDocFrame>(slot);
        break;
    case ELEM_SCALE:
        elm = MakeElem<CZEKDocScale>(slot);
        break;
    case ELEM_PATTERN:
        elm = MakeElem<CZEKDocPattern>(slot);
        break;
    case ELEM_DRAWRGN:
        elm = MakeElem<CZEKDocDrawRgn>(slot);
        break;
    case ELEM_METER:
        elm = MakeElem<CZEKDocMeter>(slot);
        break;
    default:
        return FALSE;
    }
    if (!elm) {
        return FALSE;
    }
    *ppElm = elm.release();
    return TRUE;
}

BOOL CZEKDocument::GetRootElem(CZEKDocElm** ppElm) {
    if (ppElm == nullptr || !m_pRoot) {
        return FALSE;
    }
    *ppElm = m_pRoot.get();
    return TRUE;
}

BOOL CZEKDocument::SetRootElem(CZEKDocElm* pElm) {
    // The root is always a "zek" element: its record is what the reference size is read from.
    if (dynamic_cast<CZEKDocZEK*>(pElm) == nullptr) {
        return FALSE;
    }
    // Passing the current root again does nothing, which keeps reset from deleting the very
    // element it is handed.
    if (pElm == m_pRoot.get()) {
        return TRUE;
    }
    pElm->SetParent(nullptr);
    m_pRoot.reset(pElm);
    return TRUE;
}

BOOL CZEKDocument::HasChildren(CZEKDocElm* pElm) {
    return pElm != nullptr && pElm->GetFirstChild() != nullptr ? TRUE : FALSE;
}

// Shared by the navigation methods: a missing neighbour (null) fails and leaves the out-parameter
// untouched.
static BOOL Link(CZEKDocElm* pLinked, CZEKDocElm** ppOut) {
    if (pLinked == nullptr || ppOut == nullptr) {
        return FALSE;
    }
    *ppOut = pLinked;
    return TRUE;
}

BOOL CZEKDocument::GetFirstChild(CZEKDocElm* pElm, CZEKDocElm** ppChild) {
    return pElm != nullptr ? Link(pElm->GetFirstChild(), ppChild) : FALSE;
}

BOOL CZEKDocument::GetLastChild(CZEKDocElm* pElm, CZEKDocElm** ppChild) {
    return pElm != nullptr ? Link(pElm->GetLastChild(), ppChild) : FALSE;
}

BOOL CZEKDocument::GetParentElem(CZEKDocElm* pElm, CZEKDocElm** ppParent) {
    return pElm != nullptr ? Link(pElm->GetParent(), ppParent) : FALSE;
}

BOOL CZEKDocument::GetNextElem(CZEKDocElm* pElm, CZEKDocElm** ppNext) {
    return pElm != nullptr ? Link(pElm->GetNext(), ppNext) : FALSE;
}

BOOL CZEKDocument::GetPrevElem(CZEKDocElm* pElm, CZEKDocElm** ppPrev) {
    return pElm != nullptr ? Link(pElm->GetPrev(), ppPrev) : FALSE;
}

BOOL CZEKDocument::GetElemType(CZEKDocElm* pElm, int32_t* pnType) {
    if (pElm == nullptr || pnType == nullptr) {
        return FALSE;
    }
    *pnType = pElm->GetType();
    return TRUE;
}

BOOL CZEKDocument::GetElemId(CZEKDocElm* pElm, const char** ppszId) {
    if (pElm == nullptr || ppszId == nullptr) {
        return FALSE;
    }
    *ppszId = pElm->GetName();
    return TRUE;
}

BOOL CZEKDocument::SetElemId(CZEKDocElm* pElm, const char* pszId) {
    return pElm != nullptr ? pElm->SetName(pszId) : FALSE;
}

BOOL CZEKDocument::GetElemData(CZEKDocElm* pElm, void** ppData) {
    if (pElm == nullptr || ppData == nullptr) {
        return FALSE;
    }
    *ppData = pElm->GetData();
    return TRUE;
}

BOOL CZEKDocument::SetElemData(CZEKDocElm* pElm, void* pData) {
    if (pElm == nullptr) {
        return FALSE;
    }
    pElm->SetData(pData);
    return TRUE;
}

BOOL CZEKDocument::CreateElem(CZEKDocElm* pParent, CZEKDocElm* pSibling, int32_t nType, CZEKDocElm** ppElm) {
    // A new "zek" would replace the root and with it the tree the parent belongs to.
    if (ppElm == nullptr || nType == ELEM_ZEK) {
        return FALSE;
    }
    // A sibling needs a parent and must already be its child, because MoveTo places the new
    // element after it.
    if (pSibling != nullptr && (pParent == nullptr || pSibling->GetParent() != pParent)) {
        return FALSE;
    }
    // The new element would sit one level below the parent, so a parent already at kMaxElemDepth
    // is refused before anything is made.
    if (pParent != nullptr && pParent->Depth() + 1 > kMaxElemDepth) {
        return FALSE;
    }
    CZEKDocElm* elm = nullptr;
    if (!NewElemOfType(nType, &elm)) {
        return FALSE;
    }
    if (pParent != nullptr) {
        elm->SetParent(pParent);
    }
    // If the move fails, the new element is deleted and the caller gets nothing to own.
    if (pSibling != nullptr && !elm->MoveTo(pParent, pSibling)) {
        delete elm;
        return FALSE;
    }
    *ppElm = elm;
    return TRUE;
}

BOOL CZEKDocument::MoveElem(CZEKDocElm* pElm, CZEKDocElm* pNewParent, CZEKDocElm* pSibling) {
    // Contains(pNewParent) rejects moving an element under itself or under one of its own
    // descendants.
    if (pElm == nullptr || pNewParent == nullptr || pElm == m_pRoot.get() || pElm->Contains(pNewParent)) {
        return FALSE;
    }
    // Sums the new parent's depth and the subtree's height: a parent at depth 3 and a subtree of
    // height 2 give 5, which must not exceed kMaxElemDepth.
    if (pNewParent->Depth() + pElm->SubtreeHeight() > kMaxElemDepth) {
        return FALSE;
    }
    return pElm->MoveTo(pNewParent, pSibling);
}

BOOL CZEKDocument::DuplicateElem(CZEKDocElm* pElm, CZEKDocElm** ppCopy) {
    if (pElm == nullptr || ppCopy == nullptr) {
        return FALSE;
    }
    // The copy is made under the element's own parent; for the root that parent is null, so the
    // copy comes out detached.
    return pElm->Duplicate(pElm->GetParent(), ppCopy);
}

BOOL CZEKDocument::DeleteElem(CZEKDocElm* pElm) {
    if (pElm == nullptr) {
        return FALSE;
    }
    // m_pRoot owns the root, so the root is released through reset instead of delete.
    if (pElm == m_pRoot.get()) {
        m_pRoot.reset();
        return TRUE;
    }
    pElm->DestroyChildren();
    delete pElm;
    return TRUE;
}

BOOL CZEKDocument::GetElemAttrSize(CZEKDocElm* pElm, DWORD* pSize) {
    return pElm != nullptr ? pElm->GetAttrSize(pSize) : FALSE;
}

BOOL CZEKDocument::GetElemAttr(CZEKDocElm* pElm, void* pAttr) {
    return pElm != nullptr ? pElm->GetAttr(pAttr) : FALSE;
}

BOOL CZEKDocument::SetElemAttr(CZEKDocElm* pElm, const void* pAttr) {
    return pElm != nullptr ? pElm->SetAttr(pAttr) : FALSE;
}

BOOL CZEKDocument::GetElemRect(CZEKDocElm* pElm, RECT* pRect) {
    return pElm != nullptr ? pElm->GetRect(pRect) : FALSE;
}

BOOL CZEKDocument::SetElemRect(CZEKDocElm* pElm, RECT* pRect) {
    return pElm != nullptr ? pElm->SetRect(pRect) : FALSE;
}

BOOL CZEKDocument::MapElemRect(CZEKDocElm* pElm, const RECT* pFrom, const RECT* pTo) {
    return pElm != nullptr ? pElm->MapRect(pFrom, pTo) : FALSE;
}

BOOL CZEKDocument::GetRefSize(LONG* pcx, LONG* pcy) {
    RootAttr r;
    // The width and height come from the root's RootAttr record; a missing root or a failed
    // GetAttr fails without writing the outputs.
    if (!m_pRoot || pcx == nullptr || pcy == nullptr || !m_pRoot->GetAttr(&r)) {
        return FALSE;
    }
    *pcx = r.width;
    *pcy = r.height;
    return TRUE;
}

BOOL CZEKDocument::SetRefSize(LONG cx, LONG cy) {
    RootAttr r;
    // Fetches the whole record so that writing it back changes only the width and the height.
    if (!m_pRoot || !m_pRoot->GetAttr(&r)) {
        return FALSE;
    }
    r.width = cx;
    r.height = cy;
    return m_pRoot->SetAttr(&r);
}
