/*
 * Implements the part common to all shapes: style, colours, line settings, geometry words, a text
 * and a flag. SetAttr hands the record's geometry to SetGeometry, Load hands the crd attribute to
 * ParseCrd, and Save asks FormatCrd for the crd text. ParseWords and FormatWords convert a given
 * number of geometry words to and from text, with an optional per-word format. The text sits in a
 * fixed buffer that every copy passes through CopyText. Load takes the text from the element's XML
 * text content, not from an attribute.
 */
#include "document/docshape.h"

#include "document/attr_text.h"
#include "document/dbcs.h"
#include "document/xml.h"

#include <cstring>

namespace {

// At most 255 bytes of a text, never ending in a cut two-byte character.
void CopyText(char (&dst)[kShapeTextSize], const char* src, size_t maxSrc) {
    size_t len = 0;
    // Counting stops at the first NUL, at maxSrc, or one short of the buffer size, so there is
    // always room for a terminator.
    while (len < maxSrc && len < kShapeTextSize - 1 && src[len] != '\0') {
        ++len;
    }
    // The length may shrink here so that a two-byte character is never split at the cut.
    len = DbcsSafeLength(src, len);
    std::memcpy(dst, src, len);
    // The rest of the buffer is zero-filled, which terminates the text and clears bytes left from
    // a longer earlier text.
    std::memset(dst + len, 0, kShapeTextSize - len);
}

} // namespace

CZEKDocShape::CZEKDocShape(XmlHandlePtr* ppXml, int32_t nType) : CZEKDocElm(ppXml, nType) {}

BOOL CZEKDocShape::Duplicate(CZEKDocElm* pNewParent, CZEKDocElm** ppCopy) {
    if (!CZEKDocElm::Duplicate(pNewParent, ppCopy)) {
        return FALSE;
    }
    auto* copy = static_cast<CZEKDocShape*>(*ppCopy);
    std::memcpy(copy->m_nGeometry, m_nGeometry, sizeof m_nGeometry);
    copy->m_dwStyle = m_dwStyle;
    copy->m_nDr = m_nDr;
    copy->m_crFg = m_crFg;
    copy->m_crBg = m_crBg;
    copy->m_crClr = m_crClr;
    copy->m_nLnStyle = m_nLnStyle;
    copy->m_nLnWid = m_nLnWid;
    std::memcpy(copy->m_szText, m_szText, sizeof m_szText);
    copy->m_dwFlag = m_dwFlag;
    return TRUE;
}

BOOL CZEKDocShape::GetAttrSize(DWORD* pSize) {
    return RecordSize<ShapeAttr>(pSize);
}

BOOL CZEKDocShape::GetAttr(void* pAttr) {
    if (pAttr == nullptr) {
        return FALSE;
    }
    ShapeAttr r = {};
    r.size = sizeof(ShapeAttr);
    r.style = m_dwStyle;
    r.dr = m_nDr;
    r.fg = m_crFg;
    r.bg = m_crBg;
    r.clr = m_crClr;
    r.lnstyle = m_nLnStyle;
    r.lnwid = m_nLnWid;
    std::memcpy(r.geometry, m_nGeometry, sizeof r.geometry);
    // The record's text goes through the same bounded copy, so the caller always receives a
    // terminated text.
    CopyText(r.text, m_szText, sizeof m_szText);
    r.flag = m_dwFlag;
    WriteRecord(pAttr, r);
    return TRUE;
}

BOOL CZEKDocShape::SetAttr(const void* pAttr) {
    if (pAttr == nullptr) {
        return FALSE;
    }
    const auto r = ReadRecord<ShapeAttr>(pAttr);
    if (r.size != sizeof(ShapeAttr)) {
        return FALSE;
    }
    m_dwStyle = r.style;
    m_nDr = r.dr;
    m_crFg = r.fg;
    m_crBg = r.bg;
    m_crClr = r.clr;
    m_nLnStyle = r.lnstyle;
    m_nLnWid = r.lnwid;
    // If SetGeometry fails, the style, colour and line fields are already taken, while the text
    // and flag are left unchanged.
    if (!SetGeometry(r.geometry)) {
        return FALSE;
    }
    CopyText(m_szText, r.text, sizeof r.text);
    m_dwFlag = r.flag;
    return TRUE;
}

BOOL CZEKDocShape::SetRect(RECT* pRect) {
    return FitIntoRect(pRect);
}

BOOL CZEKDocShape::Load() {
    if (!CZEKDocElm::Load()) {
        return FALSE;
    }
    uint32_t hex = 0;
    if (ScanHex(ReadAttr(ATTR_STYLE), hex)) {
        m_dwStyle = hex;
    }
    if (const char* v = ReadAttr(ATTR_DR)) {
        m_nDr = ReadDecimal(v);
    }
    ParseColorText(ReadAttr(ATTR_FG), m_crFg);
    ParseColorText(ReadAttr(ATTR_BG), m_crBg);
    ParseColorText(ReadAttr(ATTR_CLR), m_crClr);
    if (const char* v = ReadAttr(ATTR_LNSTYLE)) {
        m_nLnStyle = ReadDecimal(v);
    }
    if (const char* v = ReadAttr(ATTR_LNWID)) {
        m_nLnWid = ReadDecimal(v);
    }
    if (const char* v = ReadAttr(ATTR_CRD)) {
        ParseCrd(v);
    }
    // The bound is the full string length; CopyText still cuts it to the buffer size.
    if (const char* text = XmlGetText(Xml())) {
        CopyText(m_szText, text, std::strlen(text));
    }
    if (ScanHex(ReadAttr(ATTR_FLAG), hex)) {
        m_dwFlag = hex;
    }
    return TRUE;
}

BOOL CZEKDocShape::Save() {
    if (!CZEKDocElm::Save()) {
        return FALSE;
    }
    if (m_dwStyle != 0) {
        WriteAttr(ATTR_STYLE, FormatHex(m_dwStyle));
    }
    if (m_nDr != 0) {
        WriteAttr(ATTR_DR, FormatInt(m_nDr));
    }
    // Colours, like the other fields, are written only when they differ from their defaults.
    if (m_crFg != 0xFFFFFF) {
        WriteAttr(ATTR_FG, FormatColorText(m_crFg));
    }
    if (m_crBg != 0) {
        WriteAttr(ATTR_BG, FormatColorText(m_crBg));
    }
    if (m_crClr != 0xFFFFFF) {
        WriteAttr(ATTR_CLR, FormatColorText(m_crClr));
    }
    if (m_nLnStyle != 0) {
        WriteAttr(ATTR_LNSTYLE, FormatInt(m_nLnStyle));
    }
    if (m_nLnWid != 1) {
        WriteAttr(ATTR_LNWID, FormatInt(m_nLnWid));
    }
    std::string crd;
    // crd is written only when FormatCrd succeeds and produces text.
    if (FormatCrd(crd) && !crd.empty()) {
        WriteAttr(ATTR_CRD, crd);
    }
    // An empty text writes nothing to the XML node.
    if (m_szText[0] != '\0') {
        XmlSetText(Xml(), m_szText);
    }
    if (m_dwFlag != 0) {
        WriteAttr(ATTR_FLAG, FormatHex(m_dwFlag));
    }
    return TRUE;
}

BOOL CZEKDocShape::ParseWords(const char* pszCrd, int count, const char* formats) {
    if (pszCrd == nullptr) {
        return FALSE;
    }
    int32_t words[kShapeGeometryWords];
    // Every one of the count words must scan, or m_nGeometry stays as it was. count must not
    // exceed kShapeGeometryWords, the size of the local buffer.
    if (ScanNumbers(pszCrd, words, count, formats) != count) {
        return FALSE;
    }
    std::memcpy(m_nGeometry, words, sizeof(int32_t) * static_cast<size_t>(count));
    return TRUE;
}

void CZEKDocShape::FormatWords(std::string& crd, int count, const char* formats) const {
    crd.clear();
    for (int i = 0; i < count; ++i) {
        if (i != 0) {
            crd.push_back(' ');
        }
        // A 'u' at a word's position writes it unsigned, so -1 appears as 4294967295. With no
        // formats, every word is written signed.
        const bool isUnsigned = formats != nullptr && formats[i] == 'u';
        crd += isUnsigned ? FormatUInt(static_cast<uint32_t>(m_nGeometry[i])) : FormatInt(m_nGeometry[i]);
    }
}
