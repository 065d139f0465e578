// The drawable side of one opened drawing: the view tree, its factory, the registry of dynamic elements
// (status, scale and meter lists; the frame, pattern and draw-region slots), the four params and the current
// status, the draw entry with its fast path, and the dispatch of scale parameters to scales and meters by id.
// The view knows nothing of the document: the engine keeps the two trees in step.
#pragma once

#include "views/viewelm.h"

#include <array>
#include <memory>
#include <string_view>
#include <vector>

class CZEKViewZEK;
class CZEKViewStatus;
class CZEKViewScale;
class CZEKViewMeter;
class CZEKViewFrame;
class CZEKViewPattern;
class CZEKViewDrawRgn;

class CZEKView {
public:
    enum ParamIndex : int { kFrameColor = 0, kDraftStyle = 1, kFgColor = 2, kBgColor = 3 };
    enum SpecialSlot : int { kFrameSlot = 0, kPatternSlot = 1, kDrawRgnSlot = 2 };

    CZEKView();
    ~CZEKView();
    CZEKView(const CZEKView&) = delete;
    CZEKView& operator=(const CZEKView&) = delete;

    // A new root (type 0) with the reference size, after clearing the view.
    int Init(SIZE refSize);
    // Empties the registry and destroys the tree; params and reference size stay.
    int Clear();
    int SetRefSize(SIZE size);
    SIZE GetRefSize() const { return m_refSize; }

    // An unlinked element of the view class for the type, with the view's reference size; null for the types
    // without a view class (12 to 14, 22 and more) or when out of memory. Type 0 is only made as the root.
    CZEKViewElm* NewElemOfType(int32_t type) const;
    // A new element linked as the last child of parent, or behind `after` when given. Type 0 is refused.
    int CreateElem(CZEKViewElm* parent, CZEKViewElm* after, int32_t type, CZEKViewElm** out);
    // Unlinks and deletes the element with its subtree (clearing the root when it is the root). The caller
    // has unregistered what the subtree held.
    int DestroyElem(CZEKViewElm* elem);
    int MoveElem(CZEKViewElm* elem, CZEKViewElm* parent, CZEKViewElm* after);
    // The element's record; for the root its width and height become the whole tree's reference size.
    int SetElemAttr(CZEKViewElm* elem, const void* record, size_t size);

    CZEKViewElm* GetRootElem() const;
    int GetName(const char** name) const;
    int SetName(std::string_view name);
    int GetType(DWORD* type) const;
    int OffsetX(CZEKViewElm* elem, int d);
    int OffsetY(CZEKViewElm* elem, int d);
    int Rotate(CZEKViewElm* elem, const POINT& centre, int degrees);
    int SetBlinkState(CZEKViewElm* elem, DWORD state);
    DWORD ParamsSupported() const;
    int GetDrawGraphRect(const RECT& target, RECT* out) const;

    // Registry. Adding refuses a null element, one already listed and one of another type.
    int AddStatus(CZEKViewElm* elem);
    int AddScale(CZEKViewElm* elem);
    int AddMeter(CZEKViewElm* elem);
    int RemoveStatus(CZEKViewElm* elem);
    int RemoveScale(CZEKViewElm* elem);
    int RemoveMeter(CZEKViewElm* elem);
    int SetSpecialElem(int index, CZEKViewElm* elem);
    int GetSpecialElem(int index, CZEKViewElm** out) const;

    // Params: the registered frame (param 0) or pattern and draw region (params 1 to 3) take the value and
    // report whether they did; the value also reaches every element of the tree by its own rule.
    int SetParam(int index, DWORD value);
    int GetParam(int index, DWORD* value) const;
    int SetFrameColor(DWORD colour);
    int SetDraftStyle(DWORD style);
    int SetFgColor(DWORD colour);
    int SetBgColor(DWORD colour);
    int SetStatus(DWORD status);
    int GetStatus(DWORD* status) const;

    CZEKViewScale* FindScale(DWORD id) const;
    CZEKViewMeter* FindMeter(DWORD id) const;
    int SetScaleParam(DWORD id, DWORD index, DWORD value);
    int GetScaleParam(DWORD id, DWORD index, DWORD* value) const;
    int SetScaleStatus(DWORD id, DWORD value) { return SetScaleParam(id, 6, value); }
    int GetScaleStatus(DWORD id, DWORD* value) const { return GetScaleParam(id, 6, value); }
    int SetScaleParamf(DWORD id, DWORD index, float value);
    int GetScaleParamf(DWORD id, DWORD index, float* value) const;
    int SetScaleStatusf(DWORD id, float value) { return SetScaleParamf(id, 6, value); }
    int GetScaleStatusf(DWORD id, float* value) const { return GetScaleParamf(id, 6, value); }

    // Draws the element (null: the root). Without the full-redraw flag, and while no scale and no
    // always-redrawn meter is registered, the root repaints only its status and meter elements.
    int Draw(CZEKViewElm* elem, HDC dc, const RECT* target, DWORD flags);
    bool HasRedrawAlwaysMeter() const;

private:
    CZEKViewFrame* Frame() const;
    CZEKViewPattern* Pattern() const;
    CZEKViewDrawRgn* DrawRgn() const;

    std::unique_ptr<CZEKViewZEK> m_root;
    SIZE m_refSize{50, 50};
    std::array<CZEKViewElm*, 3> m_special{};
    std::vector<CZEKViewScale*> m_scales;
    std::vector<CZEKViewStatus*> m_statuses;
    std::vector<CZEKViewMeter*> m_meters;
    std::array<DWORD, 4> m_params{0xFFFFFF, 0, 0xFFFFFF, 0};
};
