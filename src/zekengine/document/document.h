// One drawing as a tree of document elements, read from and written to a ZEK file.
//
// The document owns the root element and through it the whole tree; element pointers handed out stay
// valid until the element is deleted, the document is closed or another file is loaded. An element that
// is created or duplicated detached (no parent) belongs to the caller.
//
// All operations return nonzero for success and 0 for failure and write out-parameters only on success;
// a null element argument fails. Nothing is reported in words.
#pragma once

#include "document/docelm.h"
#include "document/drawingfile.h"

#include <memory>
#include <string>
#include <string_view>

// Why the last load of a document failed. The document says no failure in words; the tools that do read it
// here.
struct ZEKLoadFailure {
    enum class Kind {
        None,       // the last load succeeded (or none was made)
        File,       // the file could not be read: `read` says how
        Empty,      // the text is empty
        Malformed,  // the text is not XML the reader takes: `xmlError` and `offset` say what and where
        NotDrawing, // the outermost element is not "zek": `element` names it
        TooDeep,    // elements nest deeper than kMaxElemDepth
        Memory,     // memory ran out while the drawing was read: the load threw std::bad_alloc, which its
                    // caller caught and says with this
    };
    Kind kind = Kind::None;
    DrawingReadFault read;
    uint32_t xmlError = 0; // an XmlError
    size_t offset = 0;     // the byte of the text where reading stopped
    std::string element;
};

class CZEKDocument {
public:
    CZEKDocument();
    ~CZEKDocument();
    CZEKDocument(const CZEKDocument&) = delete;
    CZEKDocument& operator=(const CZEKDocument&) = delete;

    // The XML handle lives only while a file loads or saves.
    void NewXml();
    BOOL FreeXml();

    // Loads a ZEK file, or the built-in empty drawing for a null path. Any earlier tree is dropped first;
    // on failure the document has no root, and LastLoadFailure says why.
    BOOL LoadFile(const char* pszPath);
    BOOL LoadDefault();
    // The same from ZEK text in memory (the text ends at its first NUL or at its end).
    BOOL LoadText(std::string_view text);
    // Writes the tree as a ZEK file. Fails without writing anything when there is no root or the tree
    // cannot be written whole; a failed save leaves an existing file as it was.
    BOOL SaveFile(const char* pszPath);
    // The file text SaveFile writes, without its trailing NUL.
    BOOL SaveText(std::string& text);
    BOOL Close();
    const ZEKLoadFailure& LastLoadFailure() const { return m_loadFailure; }

    BOOL RewindXml();
    BOOL LoadTree();
    BOOL LoadElem(CZEKDocElm* pParent);
    BOOL SaveTree();
    BOOL SaveElem(CZEKDocElm* pElm);
    // The element factory. Types 1..11 and 15..21 make an unlinked element; type 0 makes a new root and
    // deletes the previous tree. Types 12..14 and 22 or more fail.
    BOOL NewElemOfType(int32_t nType, CZEKDocElm** ppElm);

    BOOL GetRootElem(CZEKDocElm** ppElm);
    // Deletes the current tree and makes the element the root (an element of the current tree is first
    // taken out of it, so it survives).
    BOOL SetRootElem(CZEKDocElm* pElm);
    BOOL HasChildren(CZEKDocElm* pElm);
    BOOL GetFirstChild(CZEKDocElm* pElm, CZEKDocElm** ppChild);
    BOOL GetLastChild(CZEKDocElm* pElm, CZEKDocElm** ppChild);
    BOOL GetParentElem(CZEKDocElm* pElm, CZEKDocElm** ppParent);
    BOOL GetNextElem(CZEKDocElm* pElm, CZEKDocElm** ppNext);
    BOOL GetPrevElem(CZEKDocElm* pElm, CZEKDocElm** ppPrev);
    BOOL GetElemType(CZEKDocElm* pElm, int32_t* pnType);
    BOOL GetElemId(CZEKDocElm* pElm, const char** ppszId);
    BOOL SetElemId(CZEKDocElm* pElm, const char* pszId);
    // The view link: opaque to the document.
    BOOL GetElemData(CZEKDocElm* pElm, void** ppData);
    BOOL SetElemData(CZEKDocElm* pElm, void* pData);

    // Makes an element of the type, appends it as the last child of the parent (detached, and owned by the
    // caller, for a null parent) and, when a sibling is given, moves it directly after that sibling. Fails
    // for type 0 (a drawing has one root), a sibling that is not a child of the parent, or a parent at the
    // deepest level.
    BOOL CreateElem(CZEKDocElm* pParent, CZEKDocElm* pSibling, int32_t nType, CZEKDocElm** ppElm);
    // Moves the element under a new parent: after the sibling, or first without one. Fails for the root,
    // a null parent, a move into the element's own subtree, a sibling that is not a child of the new
    // parent, and a move that would nest the tree deeper than kMaxElemDepth.
    BOOL MoveElem(CZEKDocElm* pElm, CZEKDocElm* pNewParent, CZEKDocElm* pSibling);
    // A deep copy directly after the element (detached, and owned by the caller, for the root).
    BOOL DuplicateElem(CZEKDocElm* pElm, CZEKDocElm** ppCopy);
    BOOL DeleteElem(CZEKDocElm* pElm);

    BOOL GetElemAttrSize(CZEKDocElm* pElm, DWORD* pSize);
    BOOL GetElemAttr(CZEKDocElm* pElm, void* pAttr);
    BOOL SetElemAttr(CZEKDocElm* pElm, const void* pAttr);
    BOOL GetElemRect(CZEKDocElm* pElm, RECT* pRect);
    BOOL SetElemRect(CZEKDocElm* pElm, RECT* pRect);
    BOOL MapElemRect(CZEKDocElm* pElm, const RECT* pFrom, const RECT* pTo);

    // Width and height of the root's record.
    BOOL GetRefSize(LONG* pcx, LONG* pcy);
    BOOL SetRefSize(LONG cx, LONG cy);

private:
    BOOL LoadParsed(uint32_t parseResult);
    BOOL LoadElemAt(CZEKDocElm* pParent, int depth);
    BOOL BuildSaveHandle();

    XmlHandlePtr m_pXml;
    std::unique_ptr<CZEKDocElm> m_pRoot;
    ZEKLoadFailure m_loadFailure;
};

// The built-in empty drawing: a "zek" root of 50 x 50 units without children.
extern const char g_szZEKTemplate[];
