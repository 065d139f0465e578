// The exported interface: argument checks, the show-only rules and the failure value of every function, in
// front of the engine. Nothing is thrown across it: running out of memory anywhere behind a call gives that
// call's failure value, with errno ENOMEM.
#include "document/curve.h"
#include "document/gradient.h"
#include "views/handle.h"
#include "views/pathconv.h"
#include "zekengine.h"

#include <cerrno>
#include <new>
#include <utility>

namespace {

// The opaque handle is turned back into the EngineHandle that CreateZEKEngine returned. The cast
// tests nothing, so every caller checks for null before following the result.
EngineHandle* AsHandle(HZEKENGINE h) {
    return static_cast<EngineHandle*>(h);
}
// Element handles are document elements. This cast leaves checking them to the engine, which
// answers every element call with its failure value for any element not in its live set.
CZEKDocElm* AsElem(HZEKELEM e) {
    return static_cast<CZEKDocElm*>(e);
}

// The engine a call works on: null for a null handle and for a show-only handle without an open file.
CZEKEngine* EngineOf(HZEKENGINE h) {
    return h ? AsHandle(h)->Engine() : nullptr;
}

// The engine of a call that edits the drawing: refused for show-only handles, whose document is gone.
CZEKEngine* EditableEngineOf(HZEKENGINE h) {
    // Calls that only read or place the drawing use EngineOf instead, so they also work on
    // show-only handles.
    return h && !AsHandle(h)->IsShared() ? AsHandle(h)->Engine() : nullptr;
}

// R is named at every call (Guard<BOOL>, Guard<HZEKELEM>), so the lambda's int or pointer result
// converts to the exported return type. Guard is noexcept, so any exception other than
// std::bad_alloc that leaves body ends the program through std::terminate.
template <typename R, typename F>
R Guard(R failure, F&& body) noexcept {
    try {
        return std::forward<F>(body)();
    } catch (const std::bad_alloc&) {
        // The caller tells memory that ran out from a drawing that is no good by errno.
        errno = ENOMEM;
        return failure;
    }
}

// ZEKOpenFile and ZEKOpenFileU share this path. It goes through the handle's own Open rather than
// EditableEngineOf, so show-only handles can open files too. When the engine's open fails, it has
// already set errno to the load's reason. When memory runs out, the engine closes and rethrows,
// and this Guard turns that into 0 with ENOMEM.
BOOL OpenPath(HZEKENGINE engine, const char* path) {
    return Guard<BOOL>(0, [&] { return engine ? AsHandle(engine)->Open(path) : 0; });
}

} // namespace

extern "C" {

// ---- Engine and file --------------------------------------------------------------------------------------

HZEKENGINE ZEKCALL CreateZEKEngine(void) {
    // When EngineHandle::Create runs out of memory, the caller gets a null handle and errno
    // ENOMEM.
    return Guard<HZEKENGINE>(nullptr, [] { return static_cast<HZEKENGINE>(EngineHandle::Create()); });
}

// This call is unguarded. A null handle gives 0, and any other handle is destroyed and gives 1.
BOOL ZEKCALL DestroyZEKEngine(HZEKENGINE engine) {
    if (!engine) {
        return 0;
    }
    EngineHandle::Destroy(AsHandle(engine));
    return 1;
}

// A new file needs a document to write its reference size into, so show-only handles are refused.
// The engine opens the built-in empty drawing and then stores its reference size in both the
// document and the view.
BOOL ZEKCALL ZEKNewFile(HZEKENGINE engine) {
    CZEKEngine* e = EditableEngineOf(engine);
    return Guard<BOOL>(0, [&] { return e ? e->NewFile() : 0; });
}

BOOL ZEKCALL ZEKOpenFile(HZEKENGINE engine, const char* path) {
    return OpenPath(engine, path);
}

// The wide path is first narrowed, then opened as ZEKOpenFile opens it. Two Guards are involved:
// the outer one covers memory used by the conversion, and the inner one inside OpenPath covers the
// open. A bad_alloc from the open is therefore caught by the inner Guard first.
BOOL ZEKCALL ZEKOpenFileU(HZEKENGINE engine, const wchar_t* path) {
    return Guard<BOOL>(0, [&] {
        const auto narrow = NarrowPath(path);
        if (!narrow) {
            errno = 0; // no file was looked at
            return 0;
        }
        return OpenPath(engine, narrow->c_str());
    });
}

// Saving needs the document, which a show-only engine no longer holds. The null path is tested
// here and again in the engine.
BOOL ZEKCALL ZEKSaveFile(HZEKENGINE engine, const char* path) {
    CZEKEngine* e = EditableEngineOf(engine);
    return Guard<BOOL>(0, [&] { return e && path ? e->SaveFile(path) : 0; });
}

// Closing goes through the handle rather than EngineOf, so a show-only handle can be closed as
// well. This call is unguarded.
BOOL ZEKCALL ZEKCloseFile(HZEKENGINE engine) {
    return engine ? AsHandle(engine)->Close() : 0;
}

// This sets a value held by EngineHandle itself rather than by any one handle, so it takes no
// handle and always reports success.
BOOL ZEKCALL ZEKShowOnly(BOOL on) {
    EngineHandle::SetShowOnly(on != 0);
    return 1;
}

// ---- Element tree -----------------------------------------------------------------------------------------

HZEKELEM ZEKCALL ZEKGetRootElem(HZEKENGINE engine) {
    // An engine opened with dropDocument has closed its document and recorded no element as live.
    // On such an engine the root comes back null and every walk call below finds nothing.
    CZEKEngine* e = EngineOf(engine);
    return e ? e->GetRootElem() : nullptr;
}

// Each walk call passes the raw element to the engine. The engine gives null for null, stale or
// foreign elements before it follows any link.
HZEKELEM ZEKCALL ZEKGetParentElem(HZEKENGINE engine, HZEKELEM elem) {
    CZEKEngine* e = EngineOf(engine);
    return e ? e->GetParentElem(AsElem(elem)) : nullptr;
}

HZEKELEM ZEKCALL ZEKGetFirstChild(HZEKENGINE engine, HZEKELEM elem) {
    CZEKEngine* e = EngineOf(engine);
    return e ? e->GetFirstChild(AsElem(elem)) : nullptr;
}

HZEKELEM ZEKCALL ZEKGetLastChild(HZEKENGINE engine, HZEKELEM elem) {
    CZEKEngine* e = EngineOf(engine);
    return e ? e->GetLastChild(AsElem(elem)) : nullptr;
}

HZEKELEM ZEKCALL ZEKGetNextElem(HZEKENGINE engine, HZEKELEM elem) {
    CZEKEngine* e = EngineOf(engine);
    return e ? e->GetNextElem(AsElem(elem)) : nullptr;
}

HZEKELEM ZEKCALL ZEKGetPrevElem(HZEKENGINE engine, HZEKELEM elem) {
    CZEKEngine* e = EngineOf(engine);
    return e ? e->GetPrevElem(AsElem(elem)) : nullptr;
}

// ELEM_NONE, cast to UINT, is the failure value both for a missing engine and for an element that
// is not live.
UINT ZEKCALL ZEKGetElemType(HZEKENGINE engine, HZEKELEM elem) {
    CZEKEngine* e = EngineOf(engine);
    return static_cast<UINT>(e ? e->GetElemType(AsElem(elem)) : ELEM_NONE);
}

const char* ZEKCALL ZEKGetElemId(HZEKENGINE engine, HZEKELEM elem) {
    CZEKEngine* e = EngineOf(engine);
    return e ? e->GetElemId(AsElem(elem)) : nullptr;
}

BOOL ZEKCALL ZEKSetElemId(HZEKENGINE engine, HZEKELEM elem, const char* id) {
    CZEKEngine* e = EditableEngineOf(engine);
    return Guard<BOOL>(0, [&] { return e ? e->SetElemId(AsElem(elem), id) : 0; });
}

// The unsigned type is compared with ELEM_NONE before the narrowing cast. A huge UINT therefore
// never reaches CreateElem as a negative int32_t. A null parent means the root. On failure the
// engine has already removed any half-made element.
HZEKELEM ZEKCALL ZEKCreateElem(HZEKENGINE engine, UINT type, HZEKELEM parent, HZEKELEM after) {
    CZEKEngine* e = EditableEngineOf(engine);
    return Guard<HZEKELEM>(nullptr, [&]() -> HZEKELEM {
        CZEKDocElm* created = nullptr;
        if (!e || type >= ELEM_NONE ||
            !e->CreateElem(static_cast<int32_t>(type), AsElem(parent), AsElem(after), &created)) {
            return nullptr;
        }
        return created;
    });
}

// The engine treats a null element as nothing to delete and returns 1. A stale element returns 0.
BOOL ZEKCALL ZEKDeleteElem(HZEKENGINE engine, HZEKELEM elem) {
    CZEKEngine* e = EditableEngineOf(engine);
    return Guard<BOOL>(0, [&] { return e ? e->DeleteElem(AsElem(elem)) : 0; });
}

// The engine refuses to move the root, to move an element into its own subtree, or to place it
// after an element that is not a child of the new parent.
BOOL ZEKCALL ZEKMoveElem(HZEKENGINE engine, HZEKELEM elem, HZEKELEM parent, HZEKELEM after) {
    CZEKEngine* e = EditableEngineOf(engine);
    return Guard<BOOL>(0, [&] { return e ? e->MoveElem(AsElem(elem), AsElem(parent), AsElem(after)) : 0; });
}

// ---- Attributes and rectangles ----------------------------------------------------------------------------

BOOL ZEKCALL ZEKGetElemAttr(HZEKENGINE engine, HZEKELEM elem, void* buffer, DWORD* size) {
    // What *size holds on entry is not read: callers that know their element's record size pass no size, or
    // one they never set, and get the whole record.
    CZEKEngine* e = EngineOf(engine);
    return e ? e->GetElemAttr(AsElem(elem), buffer, size) : 0;
}

// size is only checked to be no smaller than the element's record size. A larger buffer is
// accepted.
BOOL ZEKCALL ZEKSetElemAttr(HZEKENGINE engine, HZEKELEM elem, const void* record, DWORD size) {
    CZEKEngine* e = EditableEngineOf(engine);
    return Guard<BOOL>(0, [&] { return e ? e->SetElemAttr(AsElem(elem), record, size) : 0; });
}

BOOL ZEKCALL ZEKGetElemRect(HZEKENGINE engine, HZEKELEM elem, RECT* rect) {
    CZEKEngine* e = EngineOf(engine);
    return e ? e->GetElemRect(AsElem(elem), rect) : 0;
}

// A rectangle change can move descendants too, so the engine refreshes the views of the whole
// subtree, not just this element.
BOOL ZEKCALL ZEKSetElemRect(HZEKENGINE engine, HZEKELEM elem, RECT* rect) {
    CZEKEngine* e = EditableEngineOf(engine);
    return Guard<BOOL>(0, [&] { return e ? e->SetElemRect(AsElem(elem), rect) : 0; });
}

// ---- Geometry ---------------------------------------------------------------------------------------------

BOOL ZEKCALL ZEKGetRefSize(HZEKENGINE engine, SIZE* size) {
    CZEKEngine* e = EngineOf(engine);
    if (!e || !size) {
        return 0;
    }
    *size = e->GetRefSize();
    return 1;
}

// The new size is written into the document, so show-only handles are refused. Reading it with
// ZEKGetRefSize is open to them.
BOOL ZEKCALL ZEKSetRefSize(HZEKENGINE engine, const SIZE* size) {
    CZEKEngine* e = EditableEngineOf(engine);
    return Guard<BOOL>(0, [&] { return e && size ? e->SetRefSize(*size) : 0; });
}

BOOL ZEKCALL ZEKGetZEKRect(HZEKENGINE engine, RECT* rect) {
    CZEKEngine* e = EngineOf(engine);
    if (!e || !rect) {
        return 0;
    }
    *rect = e->GetZEKRect();
    return 1;
}

// The rectangle is stored unchecked. Draw and ZEKGetDrawGraphRect test it later and fail while its
// sides are not positive, exceed kMaxTargetSide, or its corner lies outside the views' range.
BOOL ZEKCALL ZEKSetZEKRect(HZEKENGINE engine, const RECT* rect) {
    CZEKEngine* e = EngineOf(engine);
    if (!e || !rect) {
        return 0;
    }
    e->SetZEKRect(*rect);
    return 1;
}

// Rotation changes only the views and the engine's reference size, never the document, so
// show-only handles may rotate. The engine returns 0 while no view tree is built.
BOOL ZEKCALL ZEKRotate(HZEKENGINE engine, int degrees) {
    CZEKEngine* e = EngineOf(engine);
    return Guard<BOOL>(0, [&] { return e ? e->Rotate(degrees) : 0; });
}

BOOL ZEKCALL ZEKGetDrawGraphRect(HZEKENGINE engine, RECT* rect) {
    CZEKEngine* e = EngineOf(engine);
    return e ? e->GetDrawGraphRect(rect) : 0;
}

// ---- Params, status and blinking --------------------------------------------------------------------------

BOOL ZEKCALL ZEKGetParam(HZEKENGINE engine, int index, DWORD* value) {
    // Params, status and scale values are held by the view alone, so these calls go straight to
    // CZEKView and need no editable engine.
    CZEKEngine* e = EngineOf(engine);
    return e ? e->View().GetParam(index, value) : 0;
}

BOOL ZEKCALL ZEKSetParam(HZEKENGINE engine, int index, DWORD value) {
    CZEKEngine* e = EngineOf(engine);
    return Guard<BOOL>(0, [&] { return e ? e->View().SetParam(index, value) : 0; });
}

BOOL ZEKCALL ZEKGetStatus(HZEKENGINE engine, DWORD* status) {
    CZEKEngine* e = EngineOf(engine);
    return e ? e->View().GetStatus(status) : 0;
}

BOOL ZEKCALL ZEKSetStatus(HZEKENGINE engine, DWORD status) {
    CZEKEngine* e = EngineOf(engine);
    return Guard<BOOL>(0, [&] { return e ? e->View().SetStatus(status) : 0; });
}

BOOL ZEKCALL ZEKSetBlinkState(HZEKENGINE engine, DWORD state) {
    CZEKEngine* e = EngineOf(engine);
    return Guard<BOOL>(0, [&] { return e ? e->SetBlinkState(state) : 0; });
}

// A return of 0 here stands both for a missing engine and for a view that reports 0.
DWORD ZEKCALL ZEKParamsSupported(HZEKENGINE engine) {
    CZEKEngine* e = EngineOf(engine);
    return e ? e->View().ParamsSupported() : 0;
}

const char* ZEKCALL ZEKGetName(HZEKENGINE engine) {
    CZEKEngine* e = EngineOf(engine);
    const char* name = nullptr;
    return e && e->View().GetName(&name) ? name : nullptr;
}

// The two failures can be told apart: -1 means there is no engine, and 3 means the engine's view
// could not report its type.
int ZEKCALL ZEKGetType(HZEKENGINE engine) {
    CZEKEngine* e = EngineOf(engine);
    return e ? e->GetType() : -1;
}

// ---- Scales and meters ------------------------------------------------------------------------------------

BOOL ZEKCALL ZEKGetScaleParam(HZEKENGINE engine, DWORD id, DWORD index, DWORD* value) {
    CZEKEngine* e = EngineOf(engine);
    return e ? e->View().GetScaleParam(id, index, value) : 0;
}

BOOL ZEKCALL ZEKSetScaleParam(HZEKENGINE engine, DWORD id, DWORD index, DWORD value) {
    CZEKEngine* e = EngineOf(engine);
    return Guard<BOOL>(0, [&] { return e ? e->View().SetScaleParam(id, index, value) : 0; });
}

BOOL ZEKCALL ZEKGetScaleStatus(HZEKENGINE engine, DWORD id, DWORD* value) {
    CZEKEngine* e = EngineOf(engine);
    return e ? e->View().GetScaleStatus(id, value) : 0;
}

BOOL ZEKCALL ZEKSetScaleStatus(HZEKENGINE engine, DWORD id, DWORD value) {
    CZEKEngine* e = EngineOf(engine);
    return Guard<BOOL>(0, [&] { return e ? e->View().SetScaleStatus(id, value) : 0; });
}

BOOL ZEKCALL ZEKGetScaleParamf(HZEKENGINE engine, DWORD id, DWORD index, float* value) {
    CZEKEngine* e = EngineOf(engine);
    return e ? e->View().GetScaleParamf(id, index, value) : 0;
}

BOOL ZEKCALL ZEKSetScaleParamf(HZEKENGINE engine, DWORD id, DWORD index, float value) {
    CZEKEngine* e = EngineOf(engine);
    return Guard<BOOL>(0, [&] { return e ? e->View().SetScaleParamf(id, index, value) : 0; });
}

BOOL ZEKCALL ZEKGetScaleStatusf(HZEKENGINE engine, DWORD id, float* value) {
    CZEKEngine* e = EngineOf(engine);
    return e ? e->View().GetScaleStatusf(id, value) : 0;
}

BOOL ZEKCALL ZEKSetScaleStatusf(HZEKENGINE engine, DWORD id, float value) {
    CZEKEngine* e = EngineOf(engine);
    return Guard<BOOL>(0, [&] { return e ? e->View().SetScaleStatusf(id, value) : 0; });
}

// ---- Drawing ----------------------------------------------------------------------------------------------

BOOL ZEKCALL ZEKDraw(HZEKENGINE engine, HDC dc, const RECT* update, DWORD flags) {
    // The engine draws nothing and returns 0 when update misses the target rectangle. For example,
    // a target of {0,0,50,50} and an update of {60,60,80,80} do not intersect, so the result is 0.
    CZEKEngine* e = EngineOf(engine);
    return Guard<BOOL>(0, [&] { return e && dc && update ? e->Draw(dc, *update, flags) : 0; });
}

// ---- Gradient brushes and curves (no engine) --------------------------------------------------------------

HZEKGRADIENT ZEKCALL ZEKCreateGradientDescriptor(const RECT* rect, int type, COLORREF colour1,
                                                 COLORREF colour2) {
    // Gradients and curves work without an engine. The descriptor this returns is released through
    // ZEKCloseGradientDescriptor.
    return Guard<HZEKGRADIENT>(
        nullptr, [&] { return CreateGradientDescriptorFromRect(rect, type, colour1, colour2); });
}

BOOL ZEKCALL ZEKCloseGradientDescriptor(HZEKGRADIENT gradient) {
    return FreeGradientDescriptor(static_cast<GradientDescriptor*>(gradient));
}

HBRUSH ZEKCALL ZEKGetGradientBrush(HZEKGRADIENT gradient) {
    return GetGradientBrush(static_cast<const GradientDescriptor*>(gradient));
}

BOOL ZEKCALL ZEKDrawBezier(HDC dc, const POINT* points, int count) {
    return Guard<BOOL>(0, [&] { return DrawBezier(dc, points, count); });
}

// A fixed 1.0f is passed as DrawCurve's last argument.
BOOL ZEKCALL ZEKDrawCurve(HDC dc, const POINT* points, int count) {
    return Guard<BOOL>(0, [&] { return DrawCurve(dc, points, count, 1.0f); });
}

} // extern "C"
