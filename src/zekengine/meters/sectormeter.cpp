/*
 * Draws a pie chart. The setters copy up to 32 integer or float values. DrawFill sums the values
 * of the sectors in use, stores each sector's share in m_fSectorShares, and draws one sector per
 * share clockwise round the circle. DrawValueText writes each sector's number and text at angles
 * taken from those stored shares, so it shows what the last fill computed. The integer and float
 * paths keep separate values and totals but share the shares array.
 */
#include "meters/sectormeter.h"

#include "document/geometry.h"
#include "meters/metertext.h"
#include "views/gdiobj.h"

#include <algorithm>
#include <cmath>
#include <cstring>

// Sector i is filled with entry i of this table.
const COLORREF CSectorMeter::SectorPalette[kMaxSectors] = {
    0x66FFFF, 0xFF33FF, 0x33CCFF, 0x009900, 0x6633CC, 0x669933, 0x000099, 0x999900,
    0x6600CC, 0xFF0000, 0xCCFFFF, 0x009966, 0xFFFF00, 0x0000FF, 0x339999, 0x6633FF,
    0xFF3333, 0x66CC66, 0x33FF33, 0x663300, 0x3300FF, 0xCCCCFF, 0x9966CC, 0x999999,
    0x6699CC, 0x996633, 0xFFCC00, 0x663399, 0xFF0033, 0xFF00CC, 0x663366, 0x666699};

namespace {

// The point at an angle on a circle, as the dial's angle points are made but without their radius bound.
POINT SectorPoint(POINT c, int32_t r, float a) {
    // The angles are in degrees, as the factor of 360 applied to the shares shows; angle 0 falls
    // straight below the centre and 90 to its left, so with c = (100, 100), r = 50 and a = 90 the
    // point is (50, 100).
    return POINT{MeterCoord(double(c.x) + std::trunc(SinDeg(-a) * r)),
                 MeterCoord(double(c.y) + std::trunc(CosDeg(-a) * r))};
}

} // namespace

CSectorMeter::CSectorMeter(int32_t radius, int32_t closedDial)
    : CArcMeter(radius, closedDial ? 0.0f : 30.0f, closedDial ? 360.0f : 330.0f, 0.0f) {}

// A null array changes nothing, and slots at or beyond count keep their earlier values.
void CSectorMeter::SetSectorValues(const int32_t* values, uint32_t count) {
    if (!values) {
        return;
    }
    for (uint32_t i = 0; i < std::min(count, kMaxSectors); ++i) {
        m_nSectorValues[i] = static_cast<uint32_t>(values[i]);
    }
}

void CSectorMeter::SetSectorValuesf(const float* values, uint32_t count) {
    if (!values) {
        return;
    }
    for (uint32_t i = 0; i < std::min(count, kMaxSectors); ++i) {
        m_fSectorValues[i] = values[i];
    }
}

void CSectorMeter::DrawSectors(HDC dc, bool haveTotal) {
    const int64_t w = int64_t(m_rcDraw.right) - m_rcDraw.left;
    const int64_t h = int64_t(m_rcDraw.bottom) - m_rcDraw.top;
    // The pie's radius is half the smaller side of the draw rectangle, so a 200 by 160 rectangle
    // gives 80; the texts use m_nRadius instead.
    const int32_t r = Wrap32(std::min(w, h) / 2);
    const POINT c = m_ptCentre;
    const RECT box = MeterBox(c.x, c.y, r);
    float sum = 0.0f;
    for (uint32_t i = 0; i < Count(); ++i) {
        const float share = m_fSectorShares[i];
        const float a0 = sum * 360;
        sum += share;
        const float a1 = sum * 360;
        const POINT s = SectorPoint(c, r, a0);
        const POINT e = SectorPoint(c, r, a1);
        // Shares of 0.25 and 0.75 give the arcs 0 to 90 and 90 to 360. A share that rounds to a
        // single point is skipped, but a share of nearly 1 still draws, because Pie draws the full
        // ellipse when its two points coincide.
        if (s.x == e.x && s.y == e.y && haveTotal && 1 - share > 0.000001) {
            continue;
        }
        zek::Brush brush(CreateSolidBrush(SectorPalette[i]));
        zek::Selection selected(dc, brush.get());
        // Counter-clockwise from the end to the start: the sector from a0 clockwise to a1, outlined with the
        // context's pen.
        Pie(dc, box.left, box.top, box.right, box.bottom, e.x, e.y, s.x, s.y);
    }
}

int CSectorMeter::DrawFill(HDC dc, int32_t, DWORD) {
    const uint32_t n = Count();
    if (n == 0) {
        return 1;
    }
    uint32_t total = 0;
    for (uint32_t i = 0; i < n; ++i) {
        total += m_nSectorValues[i];
    }
    m_nSectorTotal = static_cast<int32_t>(total);
    for (uint32_t i = 0; i < n; ++i) {
        // When the total is zero, every sector gets an equal share; for example 4 sectors get 0.25
        // each, and in that case DrawSectors skips none of them.
        m_fSectorShares[i] = m_nSectorTotal != 0
                                 ? static_cast<float>(double(m_nSectorValues[i]) / double(m_nSectorTotal))
                                 : 1.0f / static_cast<float>(n);
    }
    DrawSectors(dc, m_nSectorTotal != 0);
    return 1;
}

int CSectorMeter::DrawFill(HDC dc, float, DWORD) {
    const uint32_t n = Count();
    if (n == 0) {
        return 1;
    }
    m_fSectorTotal = 0.0f;
    for (uint32_t i = 0; i < n; ++i) {
        m_fSectorTotal += m_fSectorValues[i];
    }
    // The float total counts as zero only when it is within 0.00001 of zero, and a negative total
    // still divides.
    const bool haveTotal = std::fabs(m_fSectorTotal) >= 0.00001;
    for (uint32_t i = 0; i < n; ++i) {
        m_fSectorShares[i] = haveTotal ? m_fSectorValues[i] / m_fSectorTotal : 1.0f / static_cast<float>(n);
    }
    DrawSectors(dc, haveTotal);
    return 1;
}

template <typename ValueText>
void CSectorMeter::DrawTexts(HDC dc, int32_t w, int32_t h, ValueText valueText) {
    zek::Font font(zek::meters::CreateMarkFont(w, h));
    zek::Selection selected(dc, font.get());
    zek::BkModeScope mode(dc, TRANSPARENT);
    zek::TextColorScope colour(dc, m_crMark);
    const POINT c = m_ptCentre;
    const double r = m_nRadius;
    float sum = 0.0f;
    for (uint32_t i = 0; i < Count(); ++i) {
        const float share = m_fSectorShares[i];
        // The middle of the sector, from the shares of the fill of the same draw.
        const float m = (2 * sum + share) / 2 * 360;
        sum += share;
        const POINT v{MeterCoord(c.x + std::trunc(SinDeg(-m) * r * 3 / 4)),
                      MeterCoord(c.y + std::trunc(CosDeg(-m) * r * 3 / 4))};
        const POINT n{MeterCoord(c.x + std::trunc(SinDeg(-m) * r * 1 / 4)),
                      MeterCoord(c.y + std::trunc(CosDeg(-m) * r * 1 / 4))};
        // When neither mode 1 nor mode 2 applies, the value text stays empty and only the sector
        // number is drawn; the 3-byte buffer holds the numbers 1 to 32.
        char value[15] = "";
        valueText(i, value, sizeof value);
        char number[3];
        zek::meters::FormatInt(number, sizeof number, i + 1);
        // The value three quarters of the way out, then the number a quarter of the way, centred on their
        // points.
        for (const auto& [p, text] : {std::pair<POINT, const char*>{v, value}, {n, number}}) {
            const int len = static_cast<int>(std::strlen(text));
            if (len > 0) {
                TextOutA(dc, MeterCoord(p.x - double(len) * w / 2), MeterCoord(p.y - h / 2.0), text, len);
            }
        }
    }
}

int CSectorMeter::DrawValueText(HDC dc, int32_t) {
    int32_t w = 0, h = 0;
    GetMarkFontSize(static_cast<uint32_t>(m_nRadius / 7), &w, &h);
    DrawTexts(dc, w, h, [this](uint32_t i, char* out, size_t size) {
        if (m_nValueTextMode == 1) {
            zek::meters::FormatInt(out, size, static_cast<int32_t>(m_nSectorValues[i]));
        } else if (m_nValueTextMode == 2) {
            // One byte is held back for the '%' appended after formatting; a share of 0.25 becomes
            // "25.00%".
            zek::meters::FormatFixed(out, size - 1, double(m_fSectorShares[i] * 100), 2);
            std::strcat(out, "%");
        }
    });
    return 1;
}

int CSectorMeter::DrawValueText(HDC dc, float) {
    // The float texts use a fixed 6 by 12 font rather than one sized from the radius.
    DrawTexts(dc, 6, 12, [this](uint32_t i, char* out, size_t size) {
        if (m_nValueTextMode == 1) {
            zek::meters::FormatFixed(out, size, m_fSectorValues[i], m_nDecimals);
        } else if (m_nValueTextMode == 2) {
            zek::meters::FormatFixed(out, size - 1, double(m_fSectorShares[i] * 100), 2);
            std::strcat(out, "%");
        }
    });
    return 1;
}
