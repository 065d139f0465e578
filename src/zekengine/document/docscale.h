// "scale": a measuring scale drawn into a drawing - a vertical or horizontal ruler, a full dial or an arc
// of a dial. Its rectangle covers its children and moving it moves them.
//
// crd by sctype: 0..3 (rulers) left, top, right, bottom; 4 "round" centre x, y, outer radius, inner radius,
// centre-disc radius; 5 "Arc" as "round" and then start and end angle in degrees.
#pragma once

#include "document/docelm.h"
#include "document/records.h"

class CZEKDocScale : public CZEKDocElm {
public:
    explicit CZEKDocScale(XmlHandlePtr* ppXml = nullptr);
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
    // Copies everything but the scale id: the copy has scid 0.
    BOOL Duplicate(CZEKDocElm* pNewParent, CZEKDocElm** ppCopy) override;
    BOOL GetAttrSize(DWORD* pSize) override;
    BOOL GetAttr(void* pAttr) override;
    // Takes scid and hidesc, then checks and takes sctype (0..5), style (not negative), max (>= 1), min
    // (>= 1), pin; a failed check ends with failure, the fields before it already taken. Then the crd
    // words the new sctype uses.
    BOOL SetAttr(const void* pAttr) override;
    BOOL GetRect(RECT* pRect) override;
    BOOL SetRect(RECT* pRect) override;
    BOOL MapRect(const RECT* pFrom, const RECT* pTo) override;
    BOOL Load() override;
    BOOL Save() override;

private:
    uint32_t m_dwScid = 0;
    int32_t m_nHidesc = 0;
    int32_t m_nSctype = 1;
    uint32_t m_dwStyle = 1;
    int32_t m_nMax = 100;
    int32_t m_nMin = 1;
    int32_t m_nPin = 0;
    int32_t m_nCrd[kScaleCrdWords] = {0, 0, 10, 10, 0, 0, 0};
};
