// The views that hold other views: the root of a drawing, groups, status sets (one state shown at a time),
// frames (which recolour the shapes below them with param 0) and patterns (which give the shapes below them
// the draft style and colours of params 1 to 3).
#pragma once

#include "views/viewelm.h"

#include <array>
#include <string_view>

class CZEKViewZEK : public CZEKViewElm {
public:
    static constexpr UINT kRecordSize = 24;
    static constexpr size_t kNameMax = 255;

    CZEKViewZEK(LONG cx = 50, LONG cy = 50) : CZEKViewElm(ELEM_ZEK, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const override;
    int GetAttrSize(UINT* size) const override;
    // The root's record is not handed out by its view (the document holds it).
    int GetAttr(void*) const override { return 0; }
    // Takes the drawing's type and its width and height as the reference size of the whole tree.
    int SetAttr(const void* record, size_t size) override;

    DWORD GetRootType() const { return m_rootType; }
    const char* GetName() const { return m_name.data(); }
    // Copies the name, cut to 255 bytes.
    void SetName(std::string_view name);

private:
    DWORD m_rootType = 0;
    std::array<char, kNameMax + 1> m_name{};
};

class CZEKViewGroup : public CZEKViewElm {
public:
    CZEKViewGroup(LONG cx = 50, LONG cy = 50) : CZEKViewElm(ELEM_G, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int GetAttrSize(UINT* size) const override;
    int GetAttr(void* record) const override;
    int SetAttr(const void* record, size_t size) override;
};

class CZEKViewStatus : public CZEKViewElm {
public:
    // Shows every state.
    static constexpr DWORD kAllStates = 0xFFFFFFFF;

    CZEKViewStatus(LONG cx = 50, LONG cy = 50) : CZEKViewElm(ELEM_STATUS, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const override;
    // Draws the children, as a full redraw, while the current status selects this element's value.
    int Draw(HDC dc, const RECT* target, DWORD flags) override;
    int GetAttrSize(UINT* size) const override;
    int GetAttr(void* record) const override;
    int SetAttr(const void* record, size_t size) override;

    LONG GetValue() const { return m_value; }
    DWORD GetCurrentStatus() const { return m_current; }
    void SetCurrentStatus(DWORD status) { m_current = status; }

private:
    // -1 until a record is applied: never drawn.
    LONG m_value = -1;
    DWORD m_current = 0;
};

class CZEKViewFrame : public CZEKViewParam {
public:
    CZEKViewFrame(LONG cx = 50, LONG cy = 50) : CZEKViewParam(ELEM_FRAME, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const override;
    int GetAttrSize(UINT* size) const override;
    int GetAttr(void* record) const override;
    int SetAttr(const void* record, size_t size) override;
    // Stores param 0 and gives it to every shape below: its foreground colour, and its outline colour when it
    // is not filled.
    int SetFrameColor(DWORD colour) override;
    DWORD GetParamsSupported() const override { return zek::kTakesFrameColor; }
    DWORD GetFrameColor() const { return m_colour; }

private:
    DWORD m_colour = 0;
};

class CZEKViewPattern : public CZEKViewParam {
public:
    CZEKViewPattern(LONG cx = 50, LONG cy = 50) : CZEKViewParam(ELEM_PATTERN, cx, cy) {}
    CZEKViewElm* CreateInstance() const override;
    int Duplicate(CZEKViewElm* newParent, CZEKViewElm** out) const override;
    int GetAttrSize(UINT* size) const override;
    int GetAttr(void* record) const override;
    int SetAttr(const void* record, size_t size) override;
    DWORD GetParamsSupported() const override { return zek::kTakesDraft; }

    // Params 1 to 3 reach a pattern only as the drawing's registered pattern; each is pushed into every shape
    // below it. A draft style of 38 or more is refused and the stored one pushed again.
    int PushDraftStyle(DWORD style);
    int PushFgColor(DWORD colour);
    int PushBgColor(DWORD colour);
    DWORD GetDraftParam() const { return m_draft; }
    DWORD GetFgParam() const { return m_fg; }
    DWORD GetBgParam() const { return m_bg; }

private:
    DWORD m_draft = 0;
    DWORD m_fg = 0;
    DWORD m_bg = 0;
};
