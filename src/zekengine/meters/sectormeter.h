// The sector meter (meter type 10, "sector"): a pie chart of up to 32 values, one coloured sector per value
// clockwise from the bottom, with the sector numbers and the values or percentages written into the sectors.
// The value a Draw receives is not used; the sector values are set before each Draw.
#pragma once

#include "meters/arcmeter.h"

#include <array>

class CSectorMeter : public CArcMeter {
public:
    static constexpr uint32_t kMaxSectors = 32;
    // Fill colours of sectors 0 to 31.
    static const COLORREF SectorPalette[kMaxSectors];

    CSectorMeter(int32_t radius, int32_t closedDial);

    // Counts above 32 draw 32 sectors: there are no more values or colours.
    void SetSectorCount(uint32_t count) { m_nSectorCount = count; }
    // Take the first `count` values, at most 32.
    void SetSectorValues(const int32_t* values, uint32_t count);
    void SetSectorValuesf(const float* values, uint32_t count);
    void SetDrawRect(const RECT& rect) { m_rcDraw = rect; }
    void SetFillColor(COLORREF c) { m_crFill = c; }
    void SetEmptyColor(COLORREF c) { m_crEmpty = c; }
    void SetDraftStyle(int32_t style) { m_nDraftStyle = style; }
    float GetSectorShare(uint32_t sector) const {
        return sector < kMaxSectors ? m_fSectorShares[sector] : 0.0f;
    }

    int DrawScale(HDC) override { return 0; }
    int DrawAxis(HDC) override { return 0; }
    int DrawMarks(HDC) override { return 0; }
    int DrawPointer(HDC, float, DWORD) override { return 0; }
    int DrawPointer(HDC, int32_t, DWORD) override { return 0; }
    int ErasePointer(HDC, float, DWORD) override { return 0; }
    int ErasePointer(HDC, int32_t, DWORD) override { return 0; }
    int DrawFill(HDC dc, float value, DWORD flags) override;
    int DrawFill(HDC dc, int32_t value, DWORD flags) override;
    int DrawRanges(HDC) override { return 0; }
    int DrawValueText(HDC dc, float value) override;
    int DrawValueText(HDC dc, int32_t value) override;

private:
    uint32_t Count() const { return m_nSectorCount < kMaxSectors ? m_nSectorCount : kMaxSectors; }
    // The sectors from the shares just computed. With a total to share, a sector whose two ends meet is too
    // thin to show (unless it is the whole circle) and is skipped.
    void DrawSectors(HDC dc, bool haveTotal);
    // Sector numbers and value texts; `valueText(i, buffer)` writes the value text of sector i.
    template <typename ValueText>
    void DrawTexts(HDC dc, int32_t w, int32_t h, ValueText valueText);

    uint32_t m_nSectorCount = 0;
    std::array<uint32_t, kMaxSectors> m_nSectorValues{};
    std::array<float, kMaxSectors> m_fSectorValues{};
    std::array<float, kMaxSectors> m_fSectorShares{};
    int32_t m_nSectorTotal = 0;
    float m_fSectorTotal = 0.0f;
    COLORREF m_crFill = 0xFFFFFF;
    COLORREF m_crEmpty = 0;
    int32_t m_nDraftStyle = 0;
    RECT m_rcDraw = {0, 0, 0, 0};
};
