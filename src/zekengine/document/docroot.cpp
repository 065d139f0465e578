/*
 * Implements the attribute, copy and persistence methods of the root, container, status and
 * draw-region elements. Each element keeps its values in fields: GetAttr packs them into a fixed
 * record, and SetAttr checks a record before taking from it. Load reads the same values from the
 * element's XML attributes after the base Load. Save writes most of them only when they differ
 * from the field defaults. Duplicate lets the base class make the copy and then sets the subclass
 * fields on it. Only the draw region has a rectangle of its own, which MapRect carries from one
 * frame to another.
 */
#include "document/docroot.h"

#include "document/attr_text.h"
#include "document/rectmap.h"

// Root.

CZEKDocZEK::CZEKDocZEK(XmlHandlePtr* ppXml) : CZEKDocElm(ppXml, ELEM_ZEK) {}

std::unique_ptr<CZEKDocElm> CZEKDocZEK::CreateInstance() const {
    return MakeElem<CZEKDocZEK>(HandleRef());
}

BOOL CZEKDocZEK::Duplicate(CZEKDocElm* pNewParent, CZEKDocElm** ppCopy) {
    // The base Duplicate has to succeed first because it is what fills *ppCopy; on failure the
    // subclass fields are never touched.
    if (!CZEKDocElm::Duplicate(pNewParent, ppCopy)) {
        return FALSE;
    }
    auto* copy = static_cast<CZEKDocZEK*>(*ppCopy);
    copy->m_nDrawType = m_nDrawType;
    copy->m_nWidth = m_nWidth;
    copy->m_nHeight = m_nHeight;
    copy->m_nLstRotate = m_nLstRotate;
    return TRUE;
}

BOOL CZEKDocZEK::GetAttrSize(DWORD* pSize) {
    return RecordSize<RootAttr>(pSize);
}

BOOL CZEKDocZEK::GetAttr(void* pAttr) {
    if (pAttr == nullptr) {
        return FALSE;
    }
    RootAttr r = {};
    r.size = sizeof(RootAttr);
    // The version is always this constant, whatever record was last given to SetAttr, which never
    // reads it.
    r.version = 0x10000;
    r.type = m_nDrawType;
    r.width = m_nWidth;
    r.height = m_nHeight;
    r.lst_rotate = m_nLstRotate;
    WriteRecord(pAttr, r);
    return TRUE;
}

BOOL CZEKDocZEK::SetAttr(const void* pAttr) {
    if (pAttr == nullptr) {
        return FALSE;
    }
    const auto r = ReadRecord<RootAttr>(pAttr);
    // Only a record of exactly this size is accepted, and the type must be 0, 1 or 2; width and
    // height are taken unchecked, so zero or negative sizes are stored.
    if (r.size != sizeof(RootAttr) || r.type < 0 || r.type > 2) {
        return FALSE;
    }
    m_nDrawType = r.type;
    m_nWidth = r.width;
    m_nHeight = r.height;
    // Only kept and returned: nothing gives the stored rotation a meaning, so any value is stored as given.
    m_nLstRotate = r.lst_rotate;
    return TRUE;
}

BOOL CZEKDocZEK::Load() {
    if (!CZEKDocElm::Load()) {
        return FALSE;
    }
    if (const char* v = ReadAttr(ATTR_TYPE)) {
        const int32_t type = ReadDecimal(v);
        // Unlike SetAttr, which refuses a bad type, Load falls back to 0: a stored type of 7 loads
        // as 0.
        m_nDrawType = type >= 0 && type <= 2 ? type : 0;
    }
    if (const char* v = ReadAttr(ATTR_WIDTH)) {
        m_nWidth = ReadDecimal(v);
    }
    if (const char* v = ReadAttr(ATTR_HEIGHT)) {
        m_nHeight = ReadDecimal(v);
    }
    if (const char* v = ReadAttr(ATTR_LST_ROTATE)) {
        m_nLstRotate = ReadDecimal(v);
    }
    return TRUE;
}

BOOL CZEKDocZEK::Save() {
    if (!CZEKDocElm::Save()) {
        return FALSE;
    }
    // Each attribute is omitted when it equals its constructor default (type 0, width 50, height
    // 50, rotation 0). An attribute missing at Load leaves the field as it is.
    if (m_nDrawType != 0) {
        WriteAttr(ATTR_TYPE, FormatInt(m_nDrawType));
    }
    if (m_nWidth != 50) {
        WriteAttr(ATTR_WIDTH, FormatInt(m_nWidth));
    }
    if (m_nHeight != 50) {
        WriteAttr(ATTR_HEIGHT, FormatInt(m_nHeight));
    }
    if (m_nLstRotate != 0) {
        WriteAttr(ATTR_LST_ROTATE, FormatInt(m_nLstRotate));
    }
    return TRUE;
}

// Containers.

BOOL CZEKDocContainer::GetAttrSize(DWORD* pSize) {
    return RecordSize<ContainerAttr>(pSize);
}

BOOL CZEKDocContainer::GetAttr(void* pAttr) {
    if (pAttr == nullptr) {
        return FALSE;
    }
    // Containers carry no state of their own, so the record is always zero-filled.
    WriteRecord(pAttr, ContainerAttr{0});
    return TRUE;
}

BOOL CZEKDocContainer::SetAttr(const void* pAttr) {
    // Any non-null record is accepted and its contents are ignored.
    return pAttr != nullptr ? TRUE : FALSE;
}

std::unique_ptr<CZEKDocElm> CZEKDocGroup::CreateInstance() const {
    return MakeElem<CZEKDocGroup>(HandleRef());
}

std::unique_ptr<CZEKDocElm> CZEKDocFrame::CreateInstance() const {
    return MakeElem<CZEKDocFrame>(HandleRef());
}

std::unique_ptr<CZEKDocElm> CZEKDocPattern::CreateInstance() const {
    return MakeElem<CZEKDocPattern>(HandleRef());
}

// Status.

std::unique_ptr<CZEKDocElm> CZEKDocStatus::CreateInstance() const {
    return MakeElem<CZEKDocStatus>(HandleRef());
}

BOOL CZEKDocStatus::Duplicate(CZEKDocElm* pNewParent, CZEKDocElm** ppCopy) {
    if (!CZEKDocElm::Duplicate(pNewParent, ppCopy)) {
        return FALSE;
    }
    static_cast<CZEKDocStatus*>(*ppCopy)->m_nStx = m_nStx;
    return TRUE;
}

BOOL CZEKDocStatus::GetAttrSize(DWORD* pSize) {
    return RecordSize<StatusAttr>(pSize);
}

BOOL CZEKDocStatus::GetAttr(void* pAttr) {
    if (pAttr == nullptr) {
        return FALSE;
    }
    WriteRecord(pAttr, StatusAttr{m_nStx});
    return TRUE;
}

BOOL CZEKDocStatus::SetAttr(const void* pAttr) {
    if (pAttr == nullptr) {
        return FALSE;
    }
    const auto r = ReadRecord<StatusAttr>(pAttr);
    // A negative stx is clamped to 0 rather than refused, which keeps the field non-negative: -3
    // is stored as 0. No record size is checked here.
    m_nStx = r.stx < 0 ? 0 : r.stx;
    return TRUE;
}

BOOL CZEKDocStatus::Load() {
    if (!CZEKDocElm::Load()) {
        return FALSE;
    }
    if (const char* v = ReadAttr(ATTR_STX)) {
        const int32_t stx = ReadDecimal(v);
        // Same clamp as SetAttr, so a file cannot bring in a negative value either.
        m_nStx = stx < 0 ? 0 : stx;
    }
    return TRUE;
}

BOOL CZEKDocStatus::Save() {
    if (!CZEKDocElm::Save()) {
        return FALSE;
    }
    // Clamping before the write guarantees a negative value never reaches the file. 0 is the
    // default and is left out.
    if (m_nStx < 0) {
        m_nStx = 0;
    }
    if (m_nStx != 0) {
        WriteAttr(ATTR_STX, FormatInt(m_nStx));
    }
    return TRUE;
}

// Draw region.

std::unique_ptr<CZEKDocElm> CZEKDocDrawRgn::CreateInstance() const {
    return MakeElem<CZEKDocDrawRgn>(HandleRef());
}

BOOL CZEKDocDrawRgn::Duplicate(CZEKDocElm* pNewParent, CZEKDocElm** ppCopy) {
    if (!CZEKDocElm::Duplicate(pNewParent, ppCopy)) {
        return FALSE;
    }
    auto* copy = static_cast<CZEKDocDrawRgn*>(*ppCopy);
    copy->m_nStyle = m_nStyle;
    copy->m_rc = m_rc;
    copy->m_dwFlag = m_dwFlag;
    return TRUE;
}

BOOL CZEKDocDrawRgn::GetAttrSize(DWORD* pSize) {
    return RecordSize<DrawRgnAttr>(pSize);
}

BOOL CZEKDocDrawRgn::GetAttr(void* pAttr) {
    if (pAttr == nullptr) {
        return FALSE;
    }
    DrawRgnAttr r = {};
    r.size = sizeof(DrawRgnAttr);
    r.style = m_nStyle;
    r.left = m_rc.left;
    r.top = m_rc.top;
    r.right = m_rc.right;
    r.bottom = m_rc.bottom;
    r.flag = m_dwFlag;
    WriteRecord(pAttr, r);
    return TRUE;
}

BOOL CZEKDocDrawRgn::SetAttr(const void* pAttr) {
    if (pAttr == nullptr) {
        return FALSE;
    }
    const auto r = ReadRecord<DrawRgnAttr>(pAttr);
    // Only the style is range-checked; the rectangle is taken as given, even if inverted.
    if (r.size != sizeof(DrawRgnAttr) || r.style < 0) {
        return FALSE;
    }
    m_nStyle = r.style;
    m_rc = RECT{r.left, r.top, r.right, r.bottom};
    m_dwFlag = r.flag;
    return TRUE;
}

BOOL CZEKDocDrawRgn::GetRect(RECT* pRect) {
    if (pRect == nullptr) {
        return FALSE;
    }
    *pRect = m_rc;
    // The caller gets a normalized copy while m_rc keeps its stored corner order.
    NormalizeRect(*pRect);
    return TRUE;
}

BOOL CZEKDocDrawRgn::SetRect(RECT* pRect) {
    return FitIntoRect(pRect);
}

BOOL CZEKDocDrawRgn::MapRect(const RECT* pFrom, const RECT* pTo) {
    if (pFrom == nullptr || pTo == nullptr) {
        return FALSE;
    }
    // RectMap carries coordinates from the pFrom frame into the pTo frame.
    const RectMap map(*pFrom, *pTo);
    m_rc.left = map.MapX(m_rc.left);
    // Without X scaling, right collapses onto the mapped left, giving zero width; the same holds
    // for bottom and top with Y.
    m_rc.right = map.scaleX ? map.MapX(m_rc.right) : m_rc.left;
    m_rc.top = map.MapY(m_rc.top);
    m_rc.bottom = map.scaleY ? map.MapY(m_rc.bottom) : m_rc.top;
    return TRUE;
}

BOOL CZEKDocDrawRgn::Load() {
    if (!CZEKDocElm::Load()) {
        return FALSE;
    }
    uint32_t hex = 0;
    // Style and flag are stored as hexadecimal text; if the text is not scanned, the current value
    // stays.
    if (ScanHex(ReadAttr(ATTR_STYLE), hex)) {
        m_nStyle = static_cast<int32_t>(hex);
    }
    if (const char* v = ReadAttr(ATTR_CRD)) {
        int32_t c[4];
        // The rectangle is replaced only when all four numbers scan; a short crd keeps the
        // previous rectangle.
        if (ScanNumbers(v, c, 4) == 4) {
            m_rc = RECT{c[0], c[1], c[2], c[3]};
        }
    }
    if (ScanHex(ReadAttr(ATTR_FLAG), hex)) {
        m_dwFlag = hex;
    }
    return TRUE;
}

BOOL CZEKDocDrawRgn::Save() {
    if (!CZEKDocElm::Save()) {
        return FALSE;
    }
    if (m_nStyle != 0) {
        WriteAttr(ATTR_STYLE, FormatHex(static_cast<uint32_t>(m_nStyle)));
    }
    // Unlike the other attributes, crd is always written, even when it holds the default {0, 0,
    // 10, 10}.
    WriteAttr(ATTR_CRD, FormatInt(m_rc.left) + " " + FormatInt(m_rc.top) + " " + FormatInt(m_rc.right) + " " +
                            FormatInt(m_rc.bottom));
    if (m_dwFlag != 0) {
        WriteAttr(ATTR_FLAG, FormatHex(m_dwFlag));
    }
    return TRUE;
}
