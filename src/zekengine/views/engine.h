// The object behind an engine handle: one document (the element tree of a ZEK file) and one view (the tree of
// drawable view elements built from it), kept in step while elements are created, deleted, moved or changed,
// and the geometry that places the drawing on a device: the reference size, the target rectangle and the
// quarter turn.
//
// Element handles given to callers are document elements. The engine keeps the set of its live elements and
// refuses any other handle (a stale one, or one of another engine) before following it.
#pragma once

#include "document/document.h"
#include "views/view.h"

#include <cstdint>
#include <string>
#include <unordered_set>

class CZEKEngine {
public:
    // Largest target rectangle side drawn, in device pixels.
    static constexpr LONG kMaxTargetSide = 32767;

    CZEKEngine();
    virtual ~CZEKEngine();
    CZEKEngine(const CZEKEngine&) = delete;
    CZEKEngine& operator=(const CZEKEngine&) = delete;

    // Opens a file (null: the built-in empty drawing) and builds its views. With dropDocument the document is
    // freed once the views are built (show-only). A failed open leaves the engine closed, also one that
    // memory cut short (std::bad_alloc passes on).
    int Open(const char* fileName, bool dropDocument = false);
    int OpenByName(const char* name);
    int NewFile();
    int Close();
    int SaveFile(const char* path);

    // Show-only sharing: how many handles use this engine.
    uint32_t AddRef() { return ++m_refCount; }
    uint32_t Release() { return m_refCount ? --m_refCount : 0; }
    uint32_t RefCount() const { return m_refCount; }

    // Element tree. Every element argument is checked against the live elements; null where none is given.
    bool IsLive(const CZEKDocElm* elem) const { return elem && m_live.count(elem) != 0; }
    CZEKDocElm* GetRootElem();
    CZEKDocElm* GetParentElem(CZEKDocElm* elem) const;
    CZEKDocElm* GetFirstChild(CZEKDocElm* elem) const;
    CZEKDocElm* GetLastChild(CZEKDocElm* elem) const;
    CZEKDocElm* GetNextElem(CZEKDocElm* elem) const;
    CZEKDocElm* GetPrevElem(CZEKDocElm* elem) const;
    int32_t GetElemType(CZEKDocElm* elem) const;
    const char* GetElemId(CZEKDocElm* elem) const;
    int SetElemId(CZEKDocElm* elem, const char* id);
    int CreateElem(int32_t type, CZEKDocElm* parent, CZEKDocElm* after, CZEKDocElm** out);
    int DeleteElem(CZEKDocElm* elem);
    int MoveElem(CZEKDocElm* elem, CZEKDocElm* parent, CZEKDocElm* after);
    // The record size; with a buffer (the caller makes it large enough) also the record.
    int GetElemAttr(CZEKDocElm* elem, void* buffer, DWORD* size) const;
    int SetElemAttr(CZEKDocElm* elem, const void* record, DWORD size);
    int GetElemRect(CZEKDocElm* elem, RECT* rect) const;
    int SetElemRect(CZEKDocElm* elem, RECT* rect);

    // Geometry.
    SIZE GetRefSize() const { return m_refSize; }
    int SetRefSize(SIZE size);
    RECT GetZEKRect() const { return m_target; }
    void SetZEKRect(const RECT& rect) { m_target = rect; }
    int Rotate(int degrees);
    int GetRotation() const { return m_rotation; }
    int GetDrawGraphRect(RECT* out) const;

    // Params, status, blinking and the forwarded view questions.
    CZEKView& View() { return m_view; }
    const CZEKView& View() const { return m_view; }
    int SetBlinkState(DWORD state);
    int GetType() const;
    int Draw(HDC dc, const RECT& update, DWORD flags);
    int DrawElem(HDC dc, const RECT& update, CZEKDocElm* elem, DWORD flags);

private:
    int OpenDrawing(const char* fileName, bool dropDocument);
    // Deletes the element with its subtree and their views.
    void RemoveElem(CZEKDocElm* elem);
    int ResetGeometry();
    int SyncRefSize();
    // Builds and links the view element of `elem` under its parent's view, behind `afterView` when given.
    int BuildViewElem(CZEKDocElm* parent, CZEKDocElm* elem, CZEKViewElm* afterView = nullptr);
    // Builds the views of every descendant of `elem` (null: the root), in document order; fails as soon as
    // one element's view cannot be built.
    int BuildViewTree(CZEKDocElm* elem);
    int RegisterSpecialElem(CZEKViewElm* view);
    void UnregisterTree(CZEKViewElm* view);
    // The view element of elem (and of every descendant) takes its record from the document again.
    void RefreshView(CZEKDocElm* elem);
    void RefreshViews(CZEKDocElm* top);
    void CollectLive(CZEKDocElm* top, bool add);
    // The target rectangle is one the views can map without overflow and a device can hold.
    bool TargetUsable() const;

    uint32_t m_refCount = 0;
    CZEKDocument m_doc;
    CZEKView m_view;
    int m_rotation = 0;
    SIZE m_refSize{50, 50};
    RECT m_target{0, 0, 50, 50};
    std::unordered_set<const CZEKDocElm*> m_live;
};

// The view element built for a document element, or null.
inline CZEKViewElm* ViewOf(const CZEKDocElm* elem) {
    return elem ? static_cast<CZEKViewElm*>(elem->GetData()) : nullptr;
}
