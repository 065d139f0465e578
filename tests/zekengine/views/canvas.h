// A device context over a pixel buffer for the tests that draw, and reference drawing: the calls a view is
// expected to make, issued directly, so that a test compares what a view drew with what those calls draw.
#pragma once

#include "gdi/gdi_ext.h"

#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

// Rectangles compare and print in test expectations.
inline bool operator==(const RECT& a, const RECT& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}
inline std::ostream& operator<<(std::ostream& os, const RECT& r) {
    return os << "{" << r.left << ", " << r.top << ", " << r.right << ", " << r.bottom << "}";
}

namespace zektest {

class Canvas {
public:
    Canvas(int w, int h, uint32_t fill = 0x00FE01FE) : m_w(w), m_h(h), m_pixels(size_t(w) * size_t(h), fill) {
        m_dc = mavo::gdi::CreateBufferDC(m_pixels.data(), w, h, w * 4);
    }
    ~Canvas() { DeleteDC(m_dc); }
    Canvas(const Canvas&) = delete;
    Canvas& operator=(const Canvas&) = delete;

    HDC dc() const { return m_dc; }
    int width() const { return m_w; }
    int height() const { return m_h; }
    RECT rect() const { return RECT{0, 0, m_w, m_h}; }
    uint32_t at(int x, int y) const { return m_pixels[size_t(y) * size_t(m_w) + size_t(x)]; }
    // The pixel as a COLORREF (alpha dropped).
    COLORREF rgb(int x, int y) const {
        const uint32_t p = at(x, y);
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    const std::vector<uint32_t>& pixels() const { return m_pixels; }
    // Rows as text: '#' where the pixel has the colour, '.' elsewhere.
    std::string picture(COLORREF colour) const {
        std::string s;
        for (int y = 0; y < m_h; ++y) {
            for (int x = 0; x < m_w; ++x) {
                s += rgb(x, y) == colour ? '#' : '.';
            }
            s += '\n';
        }
        return s;
    }
    // How many pixels differ from another canvas of the same size.
    size_t differences(const Canvas& other) const {
        size_t n = 0;
        for (size_t i = 0; i < m_pixels.size(); ++i) {
            n += m_pixels[i] != other.m_pixels[i];
        }
        return n;
    }

private:
    int m_w;
    int m_h;
    std::vector<uint32_t> m_pixels;
    HDC m_dc;
};

// Live GDI objects of every kind the views create, to check that a draw releases what it made.
inline size_t LiveGdiObjects() {
    return mavo::gdi::LiveObjects(OBJ_PEN) + mavo::gdi::LiveObjects(OBJ_BRUSH) +
           mavo::gdi::LiveObjects(OBJ_FONT) + mavo::gdi::LiveObjects(OBJ_REGION) +
           mavo::gdi::LiveObjects(OBJ_BITMAP);
}

} // namespace zektest
