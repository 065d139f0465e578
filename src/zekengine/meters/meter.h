// The base of every meter object: the settings all meters share (value range, label range, range bands,
// ticks, decimals, one switch per part, reversal, the value drawn last) and the fixed order in which a meter
// draws its parts. Each part is a virtual operation that a meter kind implements or leaves as a stub.
//
// A meter object belongs to its meter view, which builds it, sets its fields, asks it to draw the current
// value and deletes it through the virtual destructor. Meter objects come from the C heap.
#pragma once

#include "win32/winapi.h"

#include <cstddef>
#include <cstdint>
#include <new>

// Draw flags: bit 0 says that the meter's area has just been repainted, so the old pointer need not be
// erased.
constexpr DWORD kMeterRepainted = 0x1;

class CMeter {
public:
    // Tick counts above this draw no ticks and no labels: a dial or bar cannot show more, and walking
    // billions of ticks would hang the draw.
    static constexpr uint32_t kMaxTickCount = 10000;

    static void* operator new(size_t size);
    static void operator delete(void* p) noexcept;

    CMeter(const CMeter&) = delete;
    CMeter& operator=(const CMeter&) = delete;
    virtual ~CMeter() = default;

    // The parts, in the slot order every meter kind keeps. Each returns nonzero when it drew (or had nothing
    // to draw) and 0 when its part could not be drawn. The value is the value as shown (reversal applied).
    virtual int DrawScale(HDC dc) = 0;
    virtual int DrawAxis(HDC dc) = 0;
    virtual int DrawMarks(HDC dc) = 0;
    virtual int DrawPointer(HDC dc, float value, DWORD flags) = 0;
    virtual int DrawPointer(HDC dc, int32_t value, DWORD flags) = 0;
    virtual int ErasePointer(HDC dc, float value, DWORD flags) = 0;
    virtual int ErasePointer(HDC dc, int32_t value, DWORD flags) = 0;
    virtual int DrawFill(HDC dc, float value, DWORD flags) = 0;
    virtual int DrawFill(HDC dc, int32_t value, DWORD flags) = 0;
    virtual int DrawRanges(HDC dc) = 0;
    virtual int DrawFrame(HDC dc) = 0;
    virtual int DrawValueText(HDC dc, float value) = 0;
    virtual int DrawValueText(HDC dc, int32_t value) = 0;
    // Draws every part whose switch is on, in the fixed order (fill, erase of the old pointer, range bands,
    // axis, frame, value text, ticks, labels, pointer), and remembers the value. Returns 1.
    virtual int Draw(HDC dc, float value, DWORD flags);
    virtual int Draw(HDC dc, int32_t value, DWORD flags);

    // The text of a value with the configured decimals: the value counts the smallest unit, so 1234 with 2
    // decimals reads 12.34; a value with a fraction of at least 0.05 gets one decimal more. The text is cut
    // to fit `size` bytes (terminator included). Returns 1.
    int FormatMeterValue(char* out, size_t size, float value) const;
    // Font cell (width, height) of labels and value texts: by the label font size index, or by `reference`
    // when the index is 0 (automatic).
    void GetMarkFontSize(uint32_t reference, int32_t* width, int32_t* height) const;
    // The same rule for a given index.
    static void MarkFontSize(int32_t index, uint32_t reference, int32_t* width, int32_t* height);

    // The last value as shown.
    int32_t GetLastValue() const;
    int32_t GetMin() const { return m_nMin; }
    int32_t GetMax() const { return m_nMax; }
    uint32_t GetTickCount() const { return m_nTickCount; }
    uint32_t GetMajorStep() const { return m_nMajorStep; }
    uint32_t GetDecimals() const { return m_nDecimals; }

    DWORD IsPointerOn() const { return m_bPointerOn; }
    DWORD IsScaleOn() const { return m_bScaleOn; }
    DWORD IsAxisOn() const { return m_bAxisOn; }
    DWORD IsMarksOn() const { return m_bMarksOn; }
    DWORD IsFillOn() const { return m_bFillOn; }
    DWORD IsRangesOn() const { return m_bRangesOn; }
    DWORD IsFrameOn() const { return m_bFrameOn; }
    int32_t IsValueTextOn() const { return m_nValueTextMode; }

    void SetMin(int32_t v) { m_nMin = v; }
    void SetMax(int32_t v) { m_nMax = v; }
    void SetMarkMax(int32_t v) { m_nMarkMax = v; }
    void SetMarkMin(int32_t v) { m_nMarkMin = v; }
    void SetRangeLow(int32_t v) { m_nRangeLow = v; }
    void SetRangeHigh(int32_t v) { m_nRangeHigh = v; }
    void SetTickCount(uint32_t v) { m_nTickCount = v; }
    void SetMajorStep(uint32_t v) { m_nMajorStep = v; }
    void SetLastValue(int32_t v) { m_nLastValue = v; }
    void SetDecimals(uint32_t v) { m_nDecimals = v; }
    void SetPointerOn(DWORD v) { m_bPointerOn = v; }
    void SetScaleOn(DWORD v) { m_bScaleOn = v; }
    void SetAxisOn(DWORD v) { m_bAxisOn = v; }
    void SetMarksOn(DWORD v) { m_bMarksOn = v; }
    void SetFillOn(DWORD v) { m_bFillOn = v; }
    void SetRangesOn(DWORD v) { m_bRangesOn = v; }
    void SetReversed(DWORD v) { m_bReversed = v; }
    void SetBaseValue(int32_t v) { m_nBaseValue = v; }
    void SetBaseOn(DWORD v) { m_bBaseOn = v; }
    void SetBaseValuef(float v) { m_fBaseValue = v; }
    void SetFillOnly(DWORD v) { m_bFillOnly = v; }
    void SetFrameOn(DWORD v) { m_bFrameOn = v; }
    void SetBarStyle(int32_t v) { m_nBarStyle = v; }
    void SetValueTextMode(int32_t v) { m_nValueTextMode = v; }
    void SetMarkFontSize(int32_t v) { m_nMarkFontSize = v; }

protected:
    CMeter() = default;

    // Ticks are numbered 0 to m_nTickCount; a part that walks them needs at least one interval and no more
    // than kMaxTickCount.
    bool HasDrawableTicks() const { return m_nTickCount != 0 && m_nTickCount <= kMaxTickCount; }
    bool IsMajorTick(uint32_t tick) const { return m_nMajorStep != 0 && tick % m_nMajorStep == 0; }
    // The number written at a tick: from the label value at the scale start to the one at its end (swapped
    // when reversed), the step product in 32-bit integers and the rest in floating point.
    float LabelValue(uint32_t tick) const;

    int32_t m_nMin = 0;
    int32_t m_nMax = 10;
    int32_t m_nMarkMax = 10;
    int32_t m_nMarkMin = 0;
    int32_t m_nRangeLow = 0;
    int32_t m_nRangeHigh = 10;
    uint32_t m_nTickCount = 10;
    uint32_t m_nMajorStep = 5;
    int32_t m_nLastValue = 0;
    uint32_t m_nDecimals = 0;
    DWORD m_bPointerOn = 0;
    DWORD m_bScaleOn = 0;
    DWORD m_bAxisOn = 0;
    DWORD m_bMarksOn = 0;
    DWORD m_bFillOn = 0;
    DWORD m_bRangesOn = 0;
    DWORD m_bReversed = 0;
    int32_t m_nBaseValue = 0;
    DWORD m_bBaseOn = 0;
    float m_fBaseValue = 0.0f;
    DWORD m_bFillOnly = 0;
    DWORD m_bFrameOn = 0;
    int32_t m_nBarStyle = 0;
    int32_t m_nValueTextMode = 0;
    int32_t m_nMarkFontSize = 0;

private:
    template <typename Value>
    void DrawParts(HDC dc, Value shown, DWORD flags);
};
