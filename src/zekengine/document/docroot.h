// The elements without geometry of their own beyond a rectangle: the root, the containers (g, frame,
// pattern), the status element whose children are the drawing's states, and the draw region.
#pragma once

#include "document/docelm.h"
#include "document/records.h"

// The root ("zek"): the drawing's kind and reference size.
class CZEKDocZEK : public CZEKDocElm {
public:
    explicit CZEKDocZEK(XmlHandlePtr* ppXml = nullptr);
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
    BOOL Duplicate(CZEKDocElm* pNewParent, CZEKDocElm** ppCopy) override;
    BOOL GetAttrSize(DWORD* pSize) override;
    BOOL GetAttr(void* pAttr) override;
    BOOL SetAttr(const void* pAttr) override;
    BOOL Load() override;
    BOOL Save() override;

private:
    int32_t m_nDrawType = 0; // kind of drawing, 0..2
    int32_t m_nWidth = 50;
    int32_t m_nHeight = 50;
    int32_t m_nLstRotate = 0;
};

// "g", "frame" and "pattern" group their children and hold nothing else.
class CZEKDocContainer : public CZEKDocElm {
public:
    CZEKDocContainer(XmlHandlePtr* ppXml, int32_t nType) : CZEKDocElm(ppXml, nType) {}
    BOOL GetAttrSize(DWORD* pSize) override;
    BOOL GetAttr(void* pAttr) override;
    BOOL SetAttr(const void* pAttr) override;
};

class CZEKDocGroup : public CZEKDocContainer {
public:
    explicit CZEKDocGroup(XmlHandlePtr* ppXml = nullptr) : CZEKDocContainer(ppXml, ELEM_G) {}
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
};

class CZEKDocFrame : public CZEKDocContainer {
public:
    explicit CZEKDocFrame(XmlHandlePtr* ppXml = nullptr) : CZEKDocContainer(ppXml, ELEM_FRAME) {}
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
};

class CZEKDocPattern : public CZEKDocContainer {
public:
    explicit CZEKDocPattern(XmlHandlePtr* ppXml = nullptr) : CZEKDocContainer(ppXml, ELEM_PATTERN) {}
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
};

// "status": its children are shown while the drawing's status equals stx.
class CZEKDocStatus : public CZEKDocElm {
public:
    explicit CZEKDocStatus(XmlHandlePtr* ppXml = nullptr) : CZEKDocElm(ppXml, ELEM_STATUS) {}
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
    BOOL Duplicate(CZEKDocElm* pNewParent, CZEKDocElm** ppCopy) override;
    BOOL GetAttrSize(DWORD* pSize) override;
    BOOL GetAttr(void* pAttr) override;
    BOOL SetAttr(const void* pAttr) override;
    BOOL Load() override;
    BOOL Save() override;

private:
    int32_t m_nStx = 0; // never negative
};

// "drawrgn": the area the drawing's content fills, with its own rectangle.
class CZEKDocDrawRgn : public CZEKDocElm {
public:
    explicit CZEKDocDrawRgn(XmlHandlePtr* ppXml = nullptr) : CZEKDocElm(ppXml, ELEM_DRAWRGN) {}
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
    BOOL Duplicate(CZEKDocElm* pNewParent, CZEKDocElm** ppCopy) override;
    BOOL GetAttrSize(DWORD* pSize) override;
    BOOL GetAttr(void* pAttr) override;
    BOOL SetAttr(const void* pAttr) override;
    BOOL GetRect(RECT* pRect) override;
    BOOL SetRect(RECT* pRect) override;
    BOOL MapRect(const RECT* pFrom, const RECT* pTo) override;
    BOOL Load() override;
    BOOL Save() override;

private:
    uint32_t m_dwFlag = 0;
    int32_t m_nStyle = 0;
    RECT m_rc = {0, 0, 10, 10};
};
