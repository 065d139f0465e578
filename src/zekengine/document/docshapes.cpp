/*
 * Implements each shape kind's geometry: its default block, the bounding rectangle taken from it,
 * moving the block from one rectangle onto another, and converting between the block and the "crd"
 * text. The box kinds share one code path driven by m_nWords. The round rectangle and circle have
 * their own paths. Polyline and polygon keep a point count in word 0, which each of their methods
 * checks with CheckPointCount before it touches the points. ParseCrd and SetGeometry replace the
 * block, GetRect reads it, and MapRect rewrites it in place through a RectMap built from the two
 * rectangles.
 */
#include "document/docshapes.h"

#include "document/attr_text.h"
#include "document/rectmap.h"

#include <cstring>

namespace {

// Puts the four edges in order, so a geometry stored with right < left or bottom < top still
// yields a rectangle with left <= right and top <= bottom.
RECT NormalRect(int32_t l, int32_t t, int32_t r, int32_t b) {
    RECT rc = {l, t, r, b};
    NormalizeRect(rc);
    return rc;
}

} // namespace

// Box kinds: text, rect, ellipse, line, and the arc kinds.

CZEKDocBoxShape::CZEKDocBoxShape(XmlHandlePtr* ppXml, int32_t nType, int nWords)
    : CZEKDocShape(ppXml, nType), m_nWords(nWords) {
    // Eight defaults cover the longest box layout, but only the first nWords are copied. The
    // four-word kinds start as 0,0,10,10, and the arc kinds also get start point 0,5 and end point
    // 5,0.
    const int32_t defaults[8] = {0, 0, 10, 10, 0, 5, 5, 0};
    std::memcpy(m_nGeometry, defaults, sizeof(int32_t) * static_cast<size_t>(nWords));
}

BOOL CZEKDocBoxShape::GetRect(RECT* pRect) {
    if (pRect == nullptr) {
        return FALSE;
    }
    *pRect = NormalRect(m_nGeometry[0], m_nGeometry[1], m_nGeometry[2], m_nGeometry[3]);
    return TRUE;
}

BOOL CZEKDocBoxShape::MapRect(const RECT* pFrom, const RECT* pTo) {
    if (pFrom == nullptr || pTo == nullptr) {
        return FALSE;
    }
    const RectMap map(*pFrom, *pTo);
    // Even words are x coordinates, odd words y; without a width (height) every second point of a pair
    // collapses onto the first.
    for (int i = 0; i < m_nWords; i += 4) {
        // Each group of four words holds two points. With i = 0 the group is w0..w3. For the arc
        // kinds, i = 4 covers the start point (w4, w5) and the end point (w6, w7), so w6 is the
        // second x paired with w4.
        int32_t* w = m_nGeometry + i;
        w[0] = map.MapX(w[0]);
        w[2] = map.scaleX ? map.MapX(w[2]) : w[0];
        w[1] = map.MapY(w[1]);
        w[3] = map.scaleY ? map.MapY(w[3]) : w[1];
    }
    return TRUE;
}

BOOL CZEKDocBoxShape::ParseCrd(const char* pszCrd) {
    return ParseWords(pszCrd, m_nWords);
}

BOOL CZEKDocBoxShape::FormatCrd(std::string& crd) {
    FormatWords(crd, m_nWords);
    return TRUE;
}

BOOL CZEKDocBoxShape::SetGeometry(const int32_t* pGeometry) {
    if (pGeometry == nullptr) {
        return FALSE;
    }
    // Copies the whole block of kShapeGeometryWords words, not only the m_nWords this kind uses.
    std::memcpy(m_nGeometry, pGeometry, sizeof m_nGeometry);
    return TRUE;
}

std::unique_ptr<CZEKDocElm> CZEKDocText::CreateInstance() const {
    return MakeElem<CZEKDocText>(HandleRef());
}

BOOL CZEKDocText::GetRect(RECT* pRect) {
    CZEKDocBoxShape::GetRect(pRect);
    return FALSE;
}

std::unique_ptr<CZEKDocElm> CZEKDocRect::CreateInstance() const {
    return MakeElem<CZEKDocRect>(HandleRef());
}

std::unique_ptr<CZEKDocElm> CZEKDocEllipse::CreateInstance() const {
    return MakeElem<CZEKDocEllipse>(HandleRef());
}

std::unique_ptr<CZEKDocElm> CZEKDocLine::CreateInstance() const {
    return MakeElem<CZEKDocLine>(HandleRef());
}

std::unique_ptr<CZEKDocElm> CZEKDocChord::CreateInstance() const {
    return MakeElem<CZEKDocChord>(HandleRef());
}

std::unique_ptr<CZEKDocElm> CZEKDocPie::CreateInstance() const {
    return MakeElem<CZEKDocPie>(HandleRef());
}

std::unique_ptr<CZEKDocElm> CZEKDocArc::CreateInstance() const {
    return MakeElem<CZEKDocArc>(HandleRef());
}

// Rounded rectangle.

CZEKDocRoundRect::CZEKDocRoundRect(XmlHandlePtr* ppXml) : CZEKDocShape(ppXml, ELEM_RNDRECT) {
    // Rectangle 0,0,10,10 with a 3 x 3 corner ellipse.
    const int32_t defaults[6] = {0, 0, 10, 10, 3, 3};
    std::memcpy(m_nGeometry, defaults, sizeof defaults);
}

std::unique_ptr<CZEKDocElm> CZEKDocRoundRect::CreateInstance() const {
    return MakeElem<CZEKDocRoundRect>(HandleRef());
}

BOOL CZEKDocRoundRect::GetRect(RECT* pRect) {
    if (pRect == nullptr) {
        return FALSE;
    }
    *pRect = NormalRect(m_nGeometry[0], m_nGeometry[1], m_nGeometry[2], m_nGeometry[3]);
    return TRUE;
}

BOOL CZEKDocRoundRect::MapRect(const RECT* pFrom, const RECT* pTo) {
    if (pFrom == nullptr || pTo == nullptr) {
        return FALSE;
    }
    const RectMap map(*pFrom, *pTo);
    int32_t* w = m_nGeometry;
    // The corner size is a length: it grows with the shape but does not move with it.
    w[0] = map.MapX(w[0]);
    // With no width on the x axis, the right edge falls onto the left and the corner width drops
    // to 0, so a flattened round rectangle keeps no corner wider than itself; the y axis is
    // handled the same way below.
    if (map.scaleX) {
        w[2] = map.MapX(w[2]);
        w[4] = RectMap::Add(w[4], map.gx);
    } else {
        w[2] = w[0];
        w[4] = 0;
    }
    w[1] = map.MapY(w[1]);
    if (map.scaleY) {
        w[3] = map.MapY(w[3]);
        w[5] = RectMap::Add(w[5], map.gy);
    } else {
        w[3] = w[1];
        w[5] = 0;
    }
    return TRUE;
}

BOOL CZEKDocRoundRect::ParseCrd(const char* pszCrd) {
    return ParseWords(pszCrd, 6);
}

BOOL CZEKDocRoundRect::FormatCrd(std::string& crd) {
    FormatWords(crd, 6);
    return TRUE;
}

BOOL CZEKDocRoundRect::SetGeometry(const int32_t* pGeometry) {
    if (pGeometry == nullptr) {
        return FALSE;
    }
    std::memcpy(m_nGeometry, pGeometry, sizeof m_nGeometry);
    return TRUE;
}

// Circle.

CZEKDocCircle::CZEKDocCircle(XmlHandlePtr* ppXml) : CZEKDocShape(ppXml, ELEM_CIRCLE) {
    // Centre 5,5 and radius 5 give the bounding rectangle 0,0,10,10, the same as the box kinds'
    // default.
    m_nGeometry[0] = 5;
    m_nGeometry[1] = 5;
    m_nGeometry[2] = 5;
}

std::unique_ptr<CZEKDocElm> CZEKDocCircle::CreateInstance() const {
    return MakeElem<CZEKDocCircle>(HandleRef());
}

BOOL CZEKDocCircle::GetRect(RECT* pRect) {
    if (pRect == nullptr) {
        return FALSE;
    }
    // The radius is unsigned; the edges are taken in 32 bits, as the drawing code always has.
    const int64_t r = static_cast<uint32_t>(m_nGeometry[2]);
    const int64_t cx = m_nGeometry[0];
    const int64_t cy = m_nGeometry[1];
    *pRect = NormalRect(Wrap32(cx - r), Wrap32(cy - r), Wrap32(cx + r), Wrap32(cy + r));
    return TRUE;
}

BOOL CZEKDocCircle::MapRect(const RECT* pFrom, const RECT* pTo) {
    if (pFrom == nullptr || pTo == nullptr) {
        return FALSE;
    }
    // The circle is mapped through its bounding rectangle rather than through its centre, and
    // GetRect cannot fail here because the argument is not null.
    RECT rc;
    GetRect(&rc);
    const RectMap map(*pFrom, *pTo);
    rc.left = map.MapX(rc.left);
    rc.right = map.scaleX ? map.MapX(rc.right) : rc.left;
    rc.top = map.MapY(rc.top);
    rc.bottom = map.scaleY ? map.MapY(rc.bottom) : rc.top;
    // The new radius is half the shorter side, so the circle stays round. A mapped rectangle of
    // 0,0,20,10 gives radius 5 and centre 10,5.
    const int64_t w = int64_t{rc.right} - rc.left;
    const int64_t h = int64_t{rc.bottom} - rc.top;
    m_nGeometry[2] = Wrap32((w < h ? w : h) / 2);
    m_nGeometry[0] = Wrap32((int64_t{rc.left} + rc.right) / 2);
    m_nGeometry[1] = Wrap32((int64_t{rc.top} + rc.bottom) / 2);
    return TRUE;
}

BOOL CZEKDocCircle::ParseCrd(const char* pszCrd) {
    // The 'u' in "ddu" reads and writes the radius with %u, which matches GetRect's unsigned
    // reading of it.
    return ParseWords(pszCrd, 3, "ddu");
}

BOOL CZEKDocCircle::FormatCrd(std::string& crd) {
    FormatWords(crd, 3, "ddu");
    return TRUE;
}

BOOL CZEKDocCircle::SetGeometry(const int32_t* pGeometry) {
    if (pGeometry == nullptr) {
        return FALSE;
    }
    std::memcpy(m_nGeometry, pGeometry, sizeof m_nGeometry);
    return TRUE;
}

// Polyline and polygon.

CZEKDocPolyShape::CZEKDocPolyShape(XmlHandlePtr* ppXml, int32_t nType) : CZEKDocShape(ppXml, nType) {
    // Two points, 0,0 and 10,10, which is the smallest count CheckPointCount accepts.
    const int32_t defaults[5] = {2, 0, 0, 10, 10};
    std::memcpy(m_nGeometry, defaults, sizeof defaults);
}

BOOL CZEKDocPolyShape::GetRect(RECT* pRect) {
    // The count is checked first so the loop never reads past the block; a stored count outside
    // 2..kMaxPolyPoints makes the shape report no rectangle.
    if (pRect == nullptr || !CheckPointCount(m_nGeometry[0])) {
        return FALSE;
    }
    // Starts from the first point and widens for each further point: the points 0,0 and 10,10 give
    // 0,0,10,10.
    RECT rc = {m_nGeometry[1], m_nGeometry[2], m_nGeometry[1], m_nGeometry[2]};
    for (int i = 1; i < m_nGeometry[0]; ++i) {
        const int32_t x = m_nGeometry[1 + 2 * i];
        const int32_t y = m_nGeometry[2 + 2 * i];
        rc.left = x < rc.left ? x : rc.left;
        rc.right = x > rc.right ? x : rc.right;
        rc.top = y < rc.top ? y : rc.top;
        rc.bottom = y > rc.bottom ? y : rc.bottom;
    }
    *pRect = rc;
    return TRUE;
}

BOOL CZEKDocPolyShape::MapRect(const RECT* pFrom, const RECT* pTo) {
    if (pFrom == nullptr || pTo == nullptr || !CheckPointCount(m_nGeometry[0])) {
        return FALSE;
    }
    const RectMap map(*pFrom, *pTo);
    for (int i = 0; i < m_nGeometry[0]; ++i) {
        m_nGeometry[1 + 2 * i] = map.MapX(m_nGeometry[1 + 2 * i]);
        m_nGeometry[2 + 2 * i] = map.MapY(m_nGeometry[2 + 2 * i]);
    }
    return TRUE;
}

// Pairs are read one after the other. After each pair the read position moves on twice, each time to the
// first space of the rest of the text (to the first tab only when the rest holds no space) and past the
// blanks and tabs there, exactly as drawings have always been read: a text mixing tabs and spaces can
// therefore skip numbers.
BOOL CZEKDocPolyShape::ParseCrd(const char* pszCrd) {
    if (pszCrd == nullptr) {
        return FALSE;
    }
    // Pairs are gathered in a local buffer and copied into the geometry only once the count passes
    // CheckPointCount, so a failed parse leaves the geometry unchanged.
    int32_t points[2 * kMaxPolyPoints];
    int count = 0;
    const char* pos = pszCrd;
    while (true) {
        // Reading stops at the first place where two numbers cannot be read, and the pairs read so
        // far are kept.
        if (ScanNumbers(pos, points + 2 * count, 2) != 2) {
            break;
        }
        if (++count == kMaxPolyPoints) {
            break;
        }
        bool found = true;
        for (int move = 0; move < 2 && found; ++move) {
            // For "0 0 10 10", the first pair read is 0,0. The two moves land on "0 10 10" and
            // then on "10 10", and the second pair is 10,10. The next first move finds a space,
            // but the second finds neither a space nor a tab, which ends the loop with two points.
            const char* sep = std::strchr(pos, ' ');
            if (sep == nullptr) {
                sep = std::strchr(pos, '\t');
            }
            found = sep != nullptr;
            if (found) {
                pos = sep;
                while (*pos == ' ' || *pos == '\t') {
                    ++pos;
                }
            }
        }
        if (!found) {
            break;
        }
    }
    // Fewer than two pairs, as with an empty text, fail here.
    if (!CheckPointCount(count)) {
        return FALSE;
    }
    m_nGeometry[0] = count;
    std::memcpy(m_nGeometry + 1, points, sizeof(int32_t) * 2 * static_cast<size_t>(count));
    return TRUE;
}

BOOL CZEKDocPolyShape::FormatCrd(std::string& crd) {
    if (!CheckPointCount(m_nGeometry[0])) {
        return FALSE;
    }
    crd.clear();
    for (int i = 0; i < m_nGeometry[0]; ++i) {
        if (i != 0) {
            crd.push_back(' ');
        }
        crd += FormatInt(m_nGeometry[1 + 2 * i]) + " " + FormatInt(m_nGeometry[2 + 2 * i]);
    }
    return TRUE;
}

BOOL CZEKDocPolyShape::SetGeometry(const int32_t* pGeometry) {
    // Only the count in word 0 is checked; the rest of the block is copied as it stands.
    if (pGeometry == nullptr || !CheckPointCount(pGeometry[0])) {
        return FALSE;
    }
    std::memcpy(m_nGeometry, pGeometry, sizeof m_nGeometry);
    return TRUE;
}

std::unique_ptr<CZEKDocElm> CZEKDocPolyline::CreateInstance() const {
    return MakeElem<CZEKDocPolyline>(HandleRef());
}

std::unique_ptr<CZEKDocElm> CZEKDocPolygon::CreateInstance() const {
    return MakeElem<CZEKDocPolygon>(HandleRef());
}
