// "meter": the document's description of one instrument (bar, tube, dial, clock, pie, sector). The live
// instrument is built by the meter view from this element's record. Its children form the meter's face.
//
// crd by the meter type's family: rect (vert, vert3d, horz, horz3d) left, top, right, bottom; circle
// (round, clock, roundUpgrade, sector) centre x, y, radius (unsigned), clip rectangle; arc (Arc, pie,
// pieUpgrade) as circle and then start and end angle in degrees.
#pragma once

#include "document/docelm.h"
#include "document/records.h"

enum class MeterFamily { None, Rect, Circle, Arc };
MeterFamily MeterFamilyOf(int32_t mtype);

class CZEKDocMeter : public CZEKDocElm {
public:
    explicit CZEKDocMeter(XmlHandlePtr* ppXml = nullptr);
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
    BOOL Duplicate(CZEKDocElm* pNewParent, CZEKDocElm** ppCopy) override;
    BOOL GetAttrSize(DWORD* pSize) override;
    BOOL GetAttr(void* pAttr) override;
    // Refuses, changing nothing, a size below 68, imin > imax, imin < 1 or imax < 1.
    BOOL SetAttr(const void* pAttr) override;
    // Fails for a type outside 0..10.
    BOOL GetRect(RECT* pRect) override;
    BOOL SetRect(RECT* pRect) override;
    BOOL MapRect(const RECT* pFrom, const RECT* pTo) override;
    BOOL Load() override;
    BOOL Save() override;

private:
    uint32_t m_dwMtid = 0;
    int32_t m_nUsc = 1;
    int32_t m_nUpin = 0;
    int32_t m_nMtype = 0;
    int32_t m_nImin = 1;
    int32_t m_nImax = 100;
    int32_t m_nCrd[kMeterCrdWords] = {0, 0, 10, 10, 0, 0, 0, 0, 0};
    uint32_t m_dwFlag = 0;
};
