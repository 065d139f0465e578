// The eleven shape kinds. They differ only in their geometry: what "crd" holds, the bounding rectangle
// that follows from it, and how it moves onto another rectangle.
//
//   text, rect, ellipse, line    w0..w3: left, top, right, bottom (a line's two end points)
//   chord, pie, arc              w0..w3: the ellipse's bounding rectangle; w4, w5 start and w6, w7 end point
//   rndrect                      w0..w3 and w4, w5: width and height of the corner ellipse
//   circle                       w0, w1 centre, w2 radius (unsigned)
//   polyline, polygon            w0 point count (2..16), then the points' x and y from w1
#pragma once

#include "document/docshape.h"

// Kinds whose geometry is a fixed list of words, each moving as an x or a y coordinate.
class CZEKDocBoxShape : public CZEKDocShape {
public:
    BOOL GetRect(RECT* pRect) override;
    BOOL MapRect(const RECT* pFrom, const RECT* pTo) override;
    BOOL ParseCrd(const char* pszCrd) override;
    BOOL FormatCrd(std::string& crd) override;
    BOOL SetGeometry(const int32_t* pGeometry) override;

protected:
    CZEKDocBoxShape(XmlHandlePtr* ppXml, int32_t nType, int nWords);

private:
    int m_nWords; // 4, or 8 for the arc kinds
};

class CZEKDocText : public CZEKDocBoxShape {
public:
    explicit CZEKDocText(XmlHandlePtr* ppXml = nullptr) : CZEKDocBoxShape(ppXml, ELEM_TEXT, 4) {}
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
    // Fills in the text rectangle but reports failure: a text has no rectangle for its callers, so a
    // container leaves it out and SetRect does not move it.
    BOOL GetRect(RECT* pRect) override;
};

class CZEKDocRect : public CZEKDocBoxShape {
public:
    explicit CZEKDocRect(XmlHandlePtr* ppXml = nullptr) : CZEKDocBoxShape(ppXml, ELEM_RECT, 4) {}
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
};

class CZEKDocEllipse : public CZEKDocBoxShape {
public:
    explicit CZEKDocEllipse(XmlHandlePtr* ppXml = nullptr) : CZEKDocBoxShape(ppXml, ELEM_ELLIPSE, 4) {}
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
};

class CZEKDocLine : public CZEKDocBoxShape {
public:
    explicit CZEKDocLine(XmlHandlePtr* ppXml = nullptr) : CZEKDocBoxShape(ppXml, ELEM_LINE, 4) {}
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
};

class CZEKDocChord : public CZEKDocBoxShape {
public:
    explicit CZEKDocChord(XmlHandlePtr* ppXml = nullptr) : CZEKDocBoxShape(ppXml, ELEM_CHORD, 8) {}
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
};

class CZEKDocPie : public CZEKDocBoxShape {
public:
    explicit CZEKDocPie(XmlHandlePtr* ppXml = nullptr) : CZEKDocBoxShape(ppXml, ELEM_PIE, 8) {}
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
};

class CZEKDocArc : public CZEKDocBoxShape {
public:
    explicit CZEKDocArc(XmlHandlePtr* ppXml = nullptr) : CZEKDocBoxShape(ppXml, ELEM_ARC, 8) {}
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
};

class CZEKDocRoundRect : public CZEKDocShape {
public:
    explicit CZEKDocRoundRect(XmlHandlePtr* ppXml = nullptr);
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
    BOOL GetRect(RECT* pRect) override;
    BOOL MapRect(const RECT* pFrom, const RECT* pTo) override;
    BOOL ParseCrd(const char* pszCrd) override;
    BOOL FormatCrd(std::string& crd) override;
    BOOL SetGeometry(const int32_t* pGeometry) override;
};

class CZEKDocCircle : public CZEKDocShape {
public:
    explicit CZEKDocCircle(XmlHandlePtr* ppXml = nullptr);
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
    BOOL GetRect(RECT* pRect) override;
    BOOL MapRect(const RECT* pFrom, const RECT* pTo) override;
    BOOL ParseCrd(const char* pszCrd) override;
    BOOL FormatCrd(std::string& crd) override;
    BOOL SetGeometry(const int32_t* pGeometry) override;
};

// polyline and polygon: a point count of 2..16 and the points.
class CZEKDocPolyShape : public CZEKDocShape {
public:
    BOOL GetRect(RECT* pRect) override;
    BOOL MapRect(const RECT* pFrom, const RECT* pTo) override;
    BOOL ParseCrd(const char* pszCrd) override;
    BOOL FormatCrd(std::string& crd) override;
    BOOL SetGeometry(const int32_t* pGeometry) override;

protected:
    CZEKDocPolyShape(XmlHandlePtr* ppXml, int32_t nType);
};

class CZEKDocPolyline : public CZEKDocPolyShape {
public:
    explicit CZEKDocPolyline(XmlHandlePtr* ppXml = nullptr) : CZEKDocPolyShape(ppXml, ELEM_POLYLINE) {}
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
};

class CZEKDocPolygon : public CZEKDocPolyShape {
public:
    explicit CZEKDocPolygon(XmlHandlePtr* ppXml = nullptr) : CZEKDocPolyShape(ppXml, ELEM_POLYGON) {}
    std::unique_ptr<CZEKDocElm> CreateInstance() const override;
};

// A point count a polygon or polyline can hold.
inline bool CheckPointCount(int32_t n) {
    return n >= 2 && n <= kMaxPolyPoints;
}
