// The document side of the eleven drawable kinds: the attributes they share (fill and draft style, three
// colours, pen style and width, text, param flags) and a geometry block whose layout belongs to the kind.
// The shared attributes travel as the 424-byte ShapeAttr record.
#pragma once

#include "document/docelm.h"
#include "document/records.h"

#include <string>

class CZEKDocShape : public CZEKDocElm {
public:
    CZEKDocShape(XmlHandlePtr* ppXml, int32_t nType);

    BOOL Duplicate(CZEKDocElm* pNewParent, CZEKDocElm** ppCopy) override;
    BOOL GetAttrSize(DWORD* pSize) override;
    BOOL GetAttr(void* pAttr) override;
    // Takes style, dr, colours, pen style and width without checks, then the geometry through the kind's
    // SetGeometry; when the kind refuses it, fails with those seven fields already taken and text and
    // flag unchanged.
    BOOL SetAttr(const void* pAttr) override;
    // The same for every kind: fits the geometry from its bounding rectangle into `pRect`, which is first
    // put in order (left <= right, top <= bottom) in the caller's storage. Fails when GetRect fails.
    BOOL SetRect(RECT* pRect) override;
    BOOL Load() override;
    BOOL Save() override;

    // The "crd" text into the geometry; on failure the geometry is unchanged.
    virtual BOOL ParseCrd(const char* pszCrd) = 0;
    // The geometry as "crd" text.
    virtual BOOL FormatCrd(std::string& crd) = 0;
    // A whole geometry block of kShapeGeometryWords words.
    virtual BOOL SetGeometry(const int32_t* pGeometry) = 0;

protected:
    // "crd" of a fixed number of words; `formats` marks "%u" conversions with 'u' (else "%d").
    BOOL ParseWords(const char* pszCrd, int count, const char* formats = nullptr);
    void FormatWords(std::string& crd, int count, const char* formats = nullptr) const;

    int32_t m_nGeometry[kShapeGeometryWords] = {};
    uint32_t m_dwStyle = 0;
    int32_t m_nDr = 0;
    uint32_t m_crFg = 0xFFFFFF;
    uint32_t m_crBg = 0;
    uint32_t m_crClr = 0xFFFFFF;
    int32_t m_nLnStyle = 0;
    int32_t m_nLnWid = 1;
    char m_szText[kShapeTextSize] = {};
    uint32_t m_dwFlag = 0;
};
