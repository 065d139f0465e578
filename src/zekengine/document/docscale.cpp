/*
 * Implements the scale element's record exchange, rectangle, mapping and XML persistence. The
 * scale type decides how many crd words are meaningful, and each method follows that count.
 * SetAttr, Load and Save copy or write only those words. GetRect and MapRect read the words as a
 * rectangle for rulers, or as a centre and radii for dial types. Both also involve the children:
 * GetRect widens its result to cover them, and MapRect maps each child with the same frames.
 */
#include "document/docscale.h"

#include "document/attr_text.h"
#include "document/rectmap.h"

#include <cstring>

namespace {

// crd words a scale type uses; 0 for a type outside 0..5.
int CrdWords(int32_t sctype) {
    if (sctype >= 0 && sctype <= 3) {
        return 4;
    }
    // Type 4 uses five words and type 5 seven. Every other value, negative ones included, gives 0,
    // which SetAttr treats as an invalid type.
    return sctype == 4 ? 5 : sctype == 5 ? 7 : 0;
}

} // namespace

CZEKDocScale::CZEKDocScale(XmlHandlePtr* ppXml) : CZEKDocElm(ppXml, ELEM_SCALE) {}

std::unique_ptr<CZEKDocElm> CZEKDocScale::CreateInstance() const {
    return MakeElem<CZEKDocScale>(HandleRef());
}

BOOL CZEKDocScale::Duplicate(CZEKDocElm* pNewParent, CZEKDocElm** ppCopy) {
    if (!CZEKDocElm::Duplicate(pNewParent, ppCopy)) {
        return FALSE;
    }
    auto* copy = static_cast<CZEKDocScale*>(*ppCopy);
    copy->m_nHidesc = m_nHidesc;
    copy->m_nSctype = m_nSctype;
    copy->m_dwStyle = m_dwStyle;
    copy->m_nMax = m_nMax;
    copy->m_nMin = m_nMin;
    copy->m_nPin = m_nPin;
    std::memcpy(copy->m_nCrd, m_nCrd, sizeof m_nCrd);
    return TRUE;
}

BOOL CZEKDocScale::GetAttrSize(DWORD* pSize) {
    return RecordSize<ScaleAttr>(pSize);
}

BOOL CZEKDocScale::GetAttr(void* pAttr) {
    if (pAttr == nullptr) {
        return FALSE;
    }
    ScaleAttr r = {};
    r.size = sizeof(ScaleAttr);
    r.scid = m_dwScid;
    r.hidesc = m_nHidesc;
    r.sctype = m_nSctype;
    r.style = m_dwStyle;
    r.max = m_nMax;
    r.min = m_nMin;
    r.pin = m_nPin;
    // All crd words are copied into the record, including those the current type does not use.
    std::memcpy(r.crd, m_nCrd, sizeof r.crd);
    WriteRecord(pAttr, r);
    return TRUE;
}

BOOL CZEKDocScale::SetAttr(const void* pAttr) {
    if (pAttr == nullptr) {
        return FALSE;
    }
    const auto r = ReadRecord<ScaleAttr>(pAttr);
    if (r.size != sizeof(ScaleAttr)) {
        return FALSE;
    }
    m_dwScid = r.scid;
    m_nHidesc = r.hidesc;
    if (CrdWords(r.sctype) == 0) {
        return FALSE;
    }
    m_nSctype = r.sctype;
    if (static_cast<int32_t>(r.style) < 0) {
        return FALSE;
    }
    m_dwStyle = r.style;
    if (r.max < 1) {
        return FALSE;
    }
    m_nMax = r.max;
    if (r.min < 1) {
        return FALSE;
    }
    m_nMin = r.min;
    m_nPin = r.pin;
    // Only the words the new type uses are overwritten. For type 4, five words are copied and
    // words 5 and 6 keep their earlier values.
    std::memcpy(m_nCrd, r.crd, sizeof(int32_t) * static_cast<size_t>(CrdWords(m_nSctype)));
    return TRUE;
}

BOOL CZEKDocScale::GetRect(RECT* pRect) {
    if (pRect == nullptr) {
        return FALSE;
    }
    RECT rc;
    if (m_nSctype >= 0 && m_nSctype <= 3) {
        rc = RECT{m_nCrd[0], m_nCrd[1], m_nCrd[2], m_nCrd[3]};
    } else {
        // Centre plus or minus radius is computed in 64 bits so it cannot overflow before Wrap32
        // brings it back to 32 bits. Centre (5, 5) with radius 5 gives {0, 0, 10, 10}.
        const int64_t cx = m_nCrd[0], cy = m_nCrd[1], r = m_nCrd[2];
        rc = RECT{Wrap32(cx - r), Wrap32(cy - r), Wrap32(cx + r), Wrap32(cy + r)};
    }
    NormalizeRect(rc);
    // The result is widened to cover the children's rectangles, so moving the scale's rectangle
    // involves them too.
    UniteChildRects(rc);
    *pRect = rc;
    return TRUE;
}

BOOL CZEKDocScale::SetRect(RECT* pRect) {
    return FitIntoRect(pRect);
}

BOOL CZEKDocScale::MapRect(const RECT* pFrom, const RECT* pTo) {
    if (pFrom == nullptr || pTo == nullptr) {
        return FALSE;
    }
    const RectMap map(*pFrom, *pTo);
    BOOL result = TRUE;
    if (m_nSctype >= 0 && m_nSctype <= 3) {
        m_nCrd[0] = map.MapX(m_nCrd[0]);
        // As for the draw region, an axis without scaling collapses the far edge onto the near
        // one.
        m_nCrd[2] = map.scaleX ? map.MapX(m_nCrd[2]) : m_nCrd[0];
        m_nCrd[1] = map.MapY(m_nCrd[1]);
        m_nCrd[3] = map.scaleY ? map.MapY(m_nCrd[3]) : m_nCrd[1];
    } else if (m_nSctype == 4 || m_nSctype == 5) {
        m_nCrd[0] = map.MapX(m_nCrd[0]);
        m_nCrd[1] = map.MapY(m_nCrd[1]);
        // A mapping that does not scale both axes zeroes the three radii. The angle words 5 and 6
        // are never mapped.
        if (!map.scaleX || !map.scaleY) {
            m_nCrd[2] = m_nCrd[3] = m_nCrd[4] = 0;
        } else {
            // The radius growth is derived from the larger side of each frame, and the same amount
            // is added to all three radii.
            const int32_t m1 = map.w1 > map.h1 ? map.w1 : map.h1;
            const int32_t m2 = map.w2 > map.h2 ? map.w2 : map.h2;
            const int32_t g = RectMap::Grow(m1, m2);
            for (int i = 2; i <= 4; ++i) {
                m_nCrd[i] = RectMap::Add(m_nCrd[i], g);
            }
        }
    } else {
        // An unknown type makes the result FALSE, but the children below are still mapped.
        result = FALSE;
    }
    for (CZEKDocElm* child = GetFirstChild(); child != nullptr; child = child->GetNext()) {
        child->MapRect(pFrom, pTo);
    }
    return result;
}

BOOL CZEKDocScale::Load() {
    if (!CZEKDocElm::Load()) {
        return FALSE;
    }
    if (const char* v = ReadAttr(ATTR_SCID)) {
        ScanUInt(v, m_dwScid);
    }
    const struct {
        AttrKeywordId id;
        int32_t* field;
    } numbers[] = {{ATTR_HIDESC, &m_nHidesc}, {ATTR_MAX, &m_nMax}, {ATTR_MIN, &m_nMin}, {ATTR_PIN, &m_nPin}};
    for (const auto& f : numbers) {
        if (const char* v = ReadAttr(f.id)) {
            ScanInt(v, *f.field);
        }
    }
    // The type has to be read before crd because it fixes how many crd words are expected.
    if (const char* v = ReadAttr(ATTR_SCTYPE)) {
        const int32_t sctype = FindIdByKeyword(g_ScaleTypeKeywords, v);
        // An unknown keyword gives a negative id, which loads as type 0, a ruler.
        m_nSctype = sctype < 0 ? 0 : sctype;
    }
    uint32_t hex = 0;
    if (ScanHex(ReadAttr(ATTR_STYLE), hex)) {
        m_dwStyle = hex;
    }
    // The words of the type are reset to the type's defaults first, so a short or missing crd reads as them.
    static const int32_t kRuler[4] = {0, 0, 10, 10};
    static const int32_t kDial[7] = {5, 5, 5, 3, 2, 0, 90};
    const int words = CrdWords(m_nSctype);
    std::memcpy(m_nCrd, m_nSctype <= 3 ? kRuler : kDial, sizeof(int32_t) * static_cast<size_t>(words));
    if (const char* v = ReadAttr(ATTR_CRD)) {
        int32_t crd[kScaleCrdWords];
        // A crd with too few numbers is discarded whole and the type defaults stand. For type 4
        // those are the first five dial defaults, {5, 5, 5, 3, 2}.
        if (ScanNumbers(v, crd, words) == words) {
            std::memcpy(m_nCrd, crd, sizeof(int32_t) * static_cast<size_t>(words));
        }
    }
    return TRUE;
}

BOOL CZEKDocScale::Save() {
    if (!CZEKDocElm::Save()) {
        return FALSE;
    }
    if (m_dwScid != 0) {
        WriteAttr(ATTR_SCID, FormatUInt(m_dwScid));
    }
    if (m_nHidesc != 0) {
        WriteAttr(ATTR_HIDESC, FormatInt(m_nHidesc));
    }
    // Type 1 and style 1 are the defaults and are omitted. A type with no keyword in the table
    // writes nothing either.
    if (m_nSctype != 1) {
        if (const char* keyword = FindKeywordById(g_ScaleTypeKeywords, m_nSctype)) {
            WriteAttr(ATTR_SCTYPE, keyword);
        }
    }
    if (m_dwStyle != 1) {
        WriteAttr(ATTR_STYLE, FormatHex(m_dwStyle));
    }
    if (m_nMax != 100) {
        WriteAttr(ATTR_MAX, FormatInt(m_nMax));
    }
    if (m_nMin != 1) {
        WriteAttr(ATTR_MIN, FormatInt(m_nMin));
    }
    if (m_nPin != 0) {
        WriteAttr(ATTR_PIN, FormatInt(m_nPin));
    }
    std::string crd;
    // The used words are joined with single spaces, so crd is empty only for a type whose word
    // count is 0.
    for (int i = 0; i < CrdWords(m_nSctype); ++i) {
        crd += (i != 0 ? " " : "") + FormatInt(m_nCrd[i]);
    }
    if (!crd.empty()) {
        WriteAttr(ATTR_CRD, crd);
    }
    return TRUE;
}
