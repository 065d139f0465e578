#include "meters/meter.h"

#include "document/geometry.h"
#include "meters/metertext.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

void* CMeter::operator new(size_t size) {
    if (void* p = std::malloc(size)) {
        return p;
    }
    throw std::bad_alloc();
}

void CMeter::operator delete(void* p) noexcept {
    std::free(p);
}

template <typename Value>
void CMeter::DrawParts(HDC dc, Value shown, DWORD flags) {
    // The fill lies under everything; the old pointer goes before anything is drawn over its place; the new
    // pointer comes last, over ticks and labels.
    if (m_bFillOn) {
        DrawFill(dc, shown, flags);
    }
    if (m_bPointerOn) {
        ErasePointer(dc, shown, flags);
    }
    if (m_bRangesOn) {
        DrawRanges(dc);
    }
    if (m_bAxisOn) {
        DrawAxis(dc);
    }
    if (m_bFrameOn) {
        DrawFrame(dc);
    }
    if (m_nValueTextMode) {
        DrawValueText(dc, shown);
    }
    if (m_bScaleOn) {
        DrawScale(dc);
    }
    if (m_bMarksOn) {
        DrawMarks(dc);
    }
    if (m_bPointerOn) {
        DrawPointer(dc, shown, flags);
    }
}

int CMeter::Draw(HDC dc, int32_t value, DWORD flags) {
    DrawParts(dc, m_bReversed ? Wrap32(int64_t(m_nMax) - value + m_nMin) : value, flags);
    m_nLastValue = value;
    return 1;
}

int CMeter::Draw(HDC dc, float value, DWORD flags) {
    DrawParts(dc, m_bReversed ? static_cast<float>(double(m_nMin) + (double(m_nMax) - value)) : value, flags);
    // The erase of the next draw works from this integer value, also for a meter drawn with floats.
    m_nLastValue = TruncToInt32(value);
    return 1;
}

int CMeter::FormatMeterValue(char* out, size_t size, float value) const {
    // A negative value never gets the extra decimal: its fraction is negative.
    const uint32_t extra = double(value - std::trunc(value)) >= 0.05 ? 1 : 0;
    if (m_nDecimals == 0) {
        zek::meters::FormatFixed(out, size, value, extra);
        return 1;
    }
    double shown;
    if (m_nDecimals <= 9) {
        // The power of ten fits in 32 bits; the division is the float one the value is kept in.
        int32_t divisor = 1;
        for (uint32_t i = 0; i < m_nDecimals; ++i) {
            divisor *= 10;
        }
        shown = value / static_cast<float>(divisor);
    } else {
        // Beyond nine decimals a 32-bit power of ten wraps (and reaches 0 from 32 decimals on): divide by the
        // real power of ten instead, which shows the value with that many decimals as far as the text holds.
        shown = double(value) / std::pow(10.0, double(m_nDecimals));
    }
    zek::meters::FormatFixed(out, size, shown,
                             static_cast<uint32_t>(std::min<uint64_t>(uint64_t(m_nDecimals) + extra,
                                                                      zek::meters::kMaxPrintedDecimals)));
    return 1;
}

void CMeter::MarkFontSize(int32_t index, uint32_t reference, int32_t* width, int32_t* height) {
    int32_t w = 6;
    int32_t h = 12;
    switch (index) {
    case 0:
        if (reference >= 16) {
            w = 16, h = 32;
        } else if (reference >= 12) {
            w = 12, h = 24;
        } else if (reference >= 8) {
            w = 8, h = 16;
        }
        break;
    case 2:
        w = 8, h = 16;
        break;
    case 3:
        w = 12, h = 12;
        break;
    case 4:
        w = 16, h = 16;
        break;
    case 5:
        w = 12, h = 24;
        break;
    case 6:
        w = 16, h = 32;
        break;
    case 7:
        w = 24, h = 16;
        break;
    case 8:
        w = 24, h = 24;
        break;
    case 9:
        w = 24, h = 32;
        break;
    case 10:
        w = 32, h = 32;
        break;
    default:
        break;
    }
    if (width) {
        *width = w;
    }
    if (height) {
        *height = h;
    }
}

void CMeter::GetMarkFontSize(uint32_t reference, int32_t* width, int32_t* height) const {
    MarkFontSize(m_nMarkFontSize, reference, width, height);
}

int32_t CMeter::GetLastValue() const {
    return m_bReversed ? Wrap32(int64_t(m_nMin) + m_nMax - m_nLastValue) : m_nLastValue;
}

float CMeter::LabelValue(uint32_t tick) const {
    const int32_t first = m_bReversed ? m_nMarkMax : m_nMarkMin;
    const int32_t last = m_bReversed ? m_nMarkMin : m_nMarkMax;
    if (m_nTickCount == 0) {
        // A single label at the scale start, with no interval to divide.
        return static_cast<float>(first);
    }
    const int32_t product = Wrap32(int64_t(Wrap32(int64_t(last) - first)) * int64_t(tick));
    return static_cast<float>(first + double(product) / m_nTickCount);
}
