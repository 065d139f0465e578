/*
 * Holds a meter element's fields and moves them between three forms: the MeterAttr record of
 * GetAttr and SetAttr, the attribute text of Load and Save, and the rectangles of GetRect, SetRect
 * and MapRect. MeterFamilyOf maps the meter type to one of three families. The family decides how
 * many crd words are read and written, which word is unsigned, and how the geometry is measured
 * and mapped. A type outside every family has no crd in the file, and its GetRect and MapRect
 * fail.
 */
#include "document/docmeter.h"

#include "document/attr_text.h"
#include "document/rectmap.h"

#include <cstring>

namespace {

// "%d" and "%u" conversions of crd by family: the radius of the dial families is unsigned.
const char* CrdFormats(MeterFamily family) {
    // Letter i gives the conversion of crd word i, and only the first CrdWords(family) letters are
    // used, so the Circle family reads "ddudddd".
    return family == MeterFamily::Rect ? "dddd" : "ddudddddd";
}

int CrdWords(MeterFamily family) {
    switch (family) {
    case MeterFamily::Rect:
        return 4;
    case MeterFamily::Circle:
        return 7;
    case MeterFamily::Arc:
        return 9;
    default:
        return 0;
    }
}

// (len * newLen) / oldLen for the far edge of a rect-family meter.
int32_t Stretch(int32_t len, int32_t newLen, int32_t oldLen) {
    // The product is formed in 64 bits before the division; a length of 100 stretched from 200 to
    // 300 gives 150.
    return Wrap32(int64_t{len} * newLen / oldLen);
}

} // namespace

MeterFamily MeterFamilyOf(int32_t mtype) {
    switch (mtype) {
    case 0:
    case 1:
    case 2:
    case 3:
        return MeterFamily::Rect;
    case 4:
    case 7:
    case 8:
    case 10:
        return MeterFamily::Circle;
    case 5:
    case 6:
    case 9:
        return MeterFamily::Arc;
    default:
        return MeterFamily::None;
    }
}

CZEKDocMeter::CZEKDocMeter(XmlHandlePtr* ppXml) : CZEKDocElm(ppXml, ELEM_METER) {}

std::unique_ptr<CZEKDocElm> CZEKDocMeter::CreateInstance() const {
    return MakeElem<CZEKDocMeter>(HandleRef());
}

BOOL CZEKDocMeter::Duplicate(CZEKDocElm* pNewParent, CZEKDocElm** ppCopy) {
    if (!CZEKDocElm::Duplicate(pNewParent, ppCopy)) {
        return FALSE;
    }
    // The base copy comes from CreateInstance, which builds a CZEKDocMeter, so the cast holds. The
    // child copies already exist when these fields are set.
    auto* copy = static_cast<CZEKDocMeter*>(*ppCopy);
    copy->m_dwMtid = m_dwMtid;
    copy->m_nUsc = m_nUsc;
    copy->m_nUpin = m_nUpin;
    copy->m_nMtype = m_nMtype;
    copy->m_nImin = m_nImin;
    copy->m_nImax = m_nImax;
    std::memcpy(copy->m_nCrd, m_nCrd, sizeof m_nCrd);
    copy->m_dwFlag = m_dwFlag;
    return TRUE;
}

BOOL CZEKDocMeter::GetAttrSize(DWORD* pSize) {
    return RecordSize<MeterAttr>(pSize);
}

BOOL CZEKDocMeter::GetAttr(void* pAttr) {
    if (pAttr == nullptr) {
        return FALSE;
    }
    MeterAttr r = {};
    r.size = sizeof(MeterAttr);
    r.mtid = m_dwMtid;
    r.usc = m_nUsc;
    r.upin = m_nUpin;
    r.mtype = m_nMtype;
    r.imax = m_nImax;
    r.imin = m_nImin;
    std::memcpy(r.crd, m_nCrd, sizeof r.crd);
    r.flag = m_dwFlag;
    WriteRecord(pAttr, r);
    return TRUE;
}

BOOL CZEKDocMeter::SetAttr(const void* pAttr) {
    if (pAttr == nullptr) {
        return FALSE;
    }
    const auto r = ReadRecord<MeterAttr>(pAttr);
    // Both bounds must be at least 1 and in order, so imin 1 with imax 0 is refused. A refused
    // record changes nothing.
    if (r.size < sizeof(MeterAttr) || r.imin > r.imax || r.imin < 1 || r.imax < 1) {
        return FALSE;
    }
    m_dwMtid = r.mtid;
    m_nUsc = r.usc;
    m_nUpin = r.upin;
    m_nMtype = r.mtype;
    m_nImin = r.imin;
    m_nImax = r.imax;
    std::memcpy(m_nCrd, r.crd, sizeof m_nCrd);
    m_dwFlag = r.flag;
    return TRUE;
}

BOOL CZEKDocMeter::GetRect(RECT* pRect) {
    const MeterFamily family = MeterFamilyOf(m_nMtype);
    if (pRect == nullptr || family == MeterFamily::None) {
        return FALSE;
    }
    RECT rc;
    if (family == MeterFamily::Rect) {
        rc = RECT{m_nCrd[0], m_nCrd[1], m_nCrd[2], m_nCrd[3]};
    } else {
        // The radius word is read as unsigned and the sums are done in 64 bits: centre (100, 50)
        // with radius 20 gives (80, 30, 120, 70).
        const int64_t x = m_nCrd[0], y = m_nCrd[1], r = static_cast<uint32_t>(m_nCrd[2]);
        rc = RECT{Wrap32(x - r), Wrap32(y - r), Wrap32(x + r), Wrap32(y + r)};
    }
    NormalizeRect(rc);
    // The children's rectangles are then added to the meter's own.
    UniteChildRects(rc);
    *pRect = rc;
    return TRUE;
}

BOOL CZEKDocMeter::SetRect(RECT* pRect) {
    return FitIntoRect(pRect);
}

// A meter's geometry follows its own formulas: the edge shift (new - old) * new / old does not depend on
// the edge's position, and the far edge is stretched from the shifted near edge. Stored drawings and the
// meter view depend on these numbers, not on a proportional mapping.
BOOL CZEKDocMeter::MapRect(const RECT* pFrom, const RECT* pTo) {
    if (pFrom == nullptr || pTo == nullptr) {
        return FALSE;
    }
    const RectMap map(*pFrom, *pTo);
    const MeterFamily family = MeterFamilyOf(m_nMtype);
    int32_t* c = m_nCrd;
    if (family == MeterFamily::Rect) {
        // Both x edges take the offset first. Without horizontal scaling, the right edge is put on
        // the left one and the width becomes 0.
        c[0] = RectMap::Add(c[0], map.dx);
        c[2] = RectMap::Add(c[2], map.dx);
        if (!map.scaleX) {
            c[2] = c[0];
        } else {
            c[0] = RectMap::Add(c[0], map.gx);
            // The right edge is rebuilt from the moved left edge by stretching the old width by w2
            // / w1.
            c[2] = RectMap::Add(c[0], Stretch(Wrap32(int64_t{c[2]} - c[0]), map.w2, map.w1));
        }
        c[1] = RectMap::Add(c[1], map.dy);
        c[3] = RectMap::Add(c[3], map.dy);
        if (!map.scaleY) {
            c[3] = c[1];
        } else {
            c[1] = RectMap::Add(c[1], map.gy);
            c[3] = RectMap::Add(c[1], Stretch(Wrap32(int64_t{c[3]} - c[1]), map.h2, map.h1));
        }
    } else if (family != MeterFamily::None) {
        // The clip rectangle (words 3..6) follows the growth but not the offset.
        c[0] = RectMap::Add(c[0], map.dx);
        if (!map.scaleX) {
            // Without scaling on an axis the radius becomes 0, while the centre still takes the
            // offset.
            c[2] = 0;
        } else {
            c[0] = RectMap::Add(c[0], map.gx);
            // Half the growth moves the clip's near corner, and its far corner is rebuilt by
            // stretching the clip width.
            c[3] = RectMap::Add(c[3], map.gx / 2);
            c[5] = RectMap::Add(c[3], Stretch(Wrap32(int64_t{c[5]} - c[3]), map.w2, map.w1));
        }
        c[1] = RectMap::Add(c[1], map.dy);
        if (!map.scaleY) {
            c[2] = 0;
        } else {
            c[1] = RectMap::Add(c[1], map.gy);
            c[4] = RectMap::Add(c[4], map.gy / 2);
            c[6] = RectMap::Add(c[4], Stretch(Wrap32(int64_t{c[6]} - c[4]), map.h2, map.h1));
        }
        if (map.scaleX && map.scaleY) {
            // The radius grows only when both axes scale, by Grow of the larger old side and the
            // larger new side.
            const int32_t m0 = map.w1 > map.h1 ? map.w1 : map.h1;
            const int32_t m1 = map.w2 > map.h2 ? map.w2 : map.h2;
            c[2] = RectMap::Add(c[2], RectMap::Grow(m0, m1));
        }
    }
    // Every child is mapped whatever its result; only the meter's own family decides the return
    // value.
    for (CZEKDocElm* child = GetFirstChild(); child != nullptr; child = child->GetNext()) {
        child->MapRect(pFrom, pTo);
    }
    return family != MeterFamily::None ? TRUE : FALSE;
}

BOOL CZEKDocMeter::Load() {
    if (!CZEKDocElm::Load()) {
        return FALSE;
    }
    if (const char* v = ReadAttr(ATTR_MTID)) {
        // A value that does not scan leaves its field as it was, here and for each number below.
        ScanUInt(v, m_dwMtid);
    }
    const struct {
        AttrKeywordId id;
        int32_t* field;
    } numbers[] = {{ATTR_USC, &m_nUsc}, {ATTR_UPIN, &m_nUpin}, {ATTR_IMIN, &m_nImin}, {ATTR_IMAX, &m_nImax}};
    for (const auto& f : numbers) {
        if (const char* v = ReadAttr(f.id)) {
            ScanInt(v, *f.field);
        }
    }
    if (const char* v = ReadAttr(ATTR_MTYPE)) {
        const int32_t mtype = FindIdByKeyword(g_MeterTypeKeywords, v);
        // An unknown type word reads as type 0, which is in the Rect family.
        m_nMtype = mtype < 0 ? 0 : mtype;
    }
    const MeterFamily family = MeterFamilyOf(m_nMtype);
    if (const char* v = ReadAttr(ATTR_CRD); v != nullptr && family != MeterFamily::None) {
        int32_t crd[kMeterCrdWords];
        const int words = CrdWords(family);
        // The words are read into a local array first, so a short crd leaves m_nCrd untouched
        // except in the Arc case below.
        const int read = ScanNumbers(v, crd, words, CrdFormats(family));
        if (read == words) {
            std::memcpy(m_nCrd, crd, sizeof(int32_t) * static_cast<size_t>(words));
        } else if (family == MeterFamily::Arc && read >= 7) {
            // The angles may be left out: the dial then runs the whole circle.
            std::memcpy(m_nCrd, crd, sizeof(int32_t) * static_cast<size_t>(read));
            // For an Arc, "1 2 3 4 5 6 7" gives word 7 = 0 and word 8 = 360. With eight words, the
            // eighth is kept and only word 8 becomes 360.
            m_nCrd[8] = 360;
            if (read == 7) {
                m_nCrd[7] = 0;
            }
        }
    }
    uint32_t hex = 0;
    // ScanHex fails both on a null attribute and on text without the "0x" prefix; in either case
    // the flag keeps its value.
    if (ScanHex(ReadAttr(ATTR_FLAG), hex)) {
        m_dwFlag = hex;
    }
    return TRUE;
}

BOOL CZEKDocMeter::Save() {
    if (!CZEKDocElm::Save()) {
        return FALSE;
    }
    // A zero mtid, upin or flag is left out of the file, and Load then keeps the field's current
    // value for it.
    if (m_dwMtid != 0) {
        WriteAttr(ATTR_MTID, FormatUInt(m_dwMtid));
    }
    if (m_nUsc == 0) {
        WriteAttr(ATTR_USC, FormatInt(m_nUsc));
    }
    if (m_nUpin != 0) {
        WriteAttr(ATTR_UPIN, FormatInt(m_nUpin));
    }
    const MeterFamily family = MeterFamilyOf(m_nMtype);
    if (family != MeterFamily::None) {
        WriteAttr(ATTR_MTYPE, FindKeywordById(g_MeterTypeKeywords, m_nMtype));
    }
    // Bounds are written as they are, also when out of range: a bound left out would come back as its
    // default, and the file would no longer say what the drawing holds.
    WriteAttr(ATTR_IMIN, FormatInt(m_nImin));
    WriteAttr(ATTR_IMAX, FormatInt(m_nImax));
    if (family != MeterFamily::None) {
        std::string crd;
        for (int i = 0; i < CrdWords(family); ++i) {
            crd += i != 0 ? " " : "";
            // The unsigned radius is written with FormatUInt, so a stored -1 becomes "4294967295",
            // which the 'u' conversion in Load reads back as -1.
            crd += CrdFormats(family)[i] == 'u' ? FormatUInt(static_cast<uint32_t>(m_nCrd[i]))
                                                : FormatInt(m_nCrd[i]);
        }
        WriteAttr(ATTR_CRD, crd);
    }
    if (m_dwFlag != 0) {
        WriteAttr(ATTR_FLAG, FormatHex(m_dwFlag));
    }
    return TRUE;
}
