// Scoped ownership of GDI objects and of what a drawing step selects into a caller's device context.
// Every view creates its pens, brushes, fonts and regions for one drawing operation; these wrappers delete
// them and put back the displaced objects and modes on every path out of the operation, in reverse order of
// declaration (declare the object first, then the selection, so the selection is undone before the delete).
#pragma once

#include "win32/winapi.h"

#include <utility>

namespace zek {

// An owned GDI object (pen, brush, font, region), deleted at scope end.
template <typename H>
class GdiObject {
public:
    GdiObject() = default;
    explicit GdiObject(H h) : m_h(h) {}
    GdiObject(const GdiObject&) = delete;
    GdiObject& operator=(const GdiObject&) = delete;
    GdiObject(GdiObject&& o) noexcept : m_h(std::exchange(o.m_h, nullptr)) {}
    GdiObject& operator=(GdiObject&& o) noexcept {
        if (this != &o) {
            reset(std::exchange(o.m_h, nullptr));
        }
        return *this;
    }
    ~GdiObject() { reset(); }

    H get() const { return m_h; }
    explicit operator bool() const { return m_h != nullptr; }
    // Hands the object to the caller, who deletes it.
    H release() { return std::exchange(m_h, nullptr); }
    void reset(H h = nullptr) {
        if (m_h) {
            DeleteObject(m_h);
        }
        m_h = h;
    }

private:
    H m_h = nullptr;
};

using Pen = GdiObject<HPEN>;
using Brush = GdiObject<HBRUSH>;
using Font = GdiObject<HFONT>;
using Region = GdiObject<HRGN>;

// Selects an object into the device context and selects the displaced one back at scope end. A null object
// selects nothing (the device context keeps what it has), which is what every caller wants after a failed
// creation.
class Selection {
public:
    Selection(HDC dc, HGDIOBJ object) : m_dc(dc), m_old(object ? SelectObject(dc, object) : nullptr) {
        if (m_old == HGDI_ERROR) {
            m_old = nullptr;
        }
    }
    Selection(const Selection&) = delete;
    Selection& operator=(const Selection&) = delete;
    ~Selection() {
        if (m_old) {
            SelectObject(m_dc, m_old);
        }
    }

private:
    HDC m_dc;
    HGDIOBJ m_old;
};

// The background mode, restored at scope end.
class BkModeScope {
public:
    BkModeScope(HDC dc, int mode) : m_dc(dc), m_old(SetBkMode(dc, mode)) {}
    BkModeScope(const BkModeScope&) = delete;
    BkModeScope& operator=(const BkModeScope&) = delete;
    ~BkModeScope() {
        if (m_old) {
            SetBkMode(m_dc, m_old);
        }
    }

private:
    HDC m_dc;
    int m_old;
};

// The background colour, restored at scope end.
class BkColorScope {
public:
    BkColorScope(HDC dc, COLORREF colour) : m_dc(dc), m_old(SetBkColor(dc, colour)) {}
    BkColorScope(const BkColorScope&) = delete;
    BkColorScope& operator=(const BkColorScope&) = delete;
    ~BkColorScope() {
        if (m_old != CLR_INVALID) {
            SetBkColor(m_dc, m_old);
        }
    }

private:
    HDC m_dc;
    COLORREF m_old;
};

// The text colour, restored at scope end.
class TextColorScope {
public:
    TextColorScope(HDC dc, COLORREF colour) : m_dc(dc), m_old(SetTextColor(dc, colour)) {}
    TextColorScope(const TextColorScope&) = delete;
    TextColorScope& operator=(const TextColorScope&) = delete;
    ~TextColorScope() {
        if (m_old != CLR_INVALID) {
            SetTextColor(m_dc, m_old);
        }
    }

private:
    HDC m_dc;
    COLORREF m_old;
};

// The arc direction, restored at scope end when the call reported the previous one.
class ArcDirectionScope {
public:
    ArcDirectionScope(HDC dc, int direction) : m_dc(dc), m_old(SetArcDirection(dc, direction)) {}
    ArcDirectionScope(const ArcDirectionScope&) = delete;
    ArcDirectionScope& operator=(const ArcDirectionScope&) = delete;
    ~ArcDirectionScope() {
        if (m_old) {
            SetArcDirection(m_dc, m_old);
        }
    }

private:
    HDC m_dc;
    int m_old;
};

// Moves the current position to a starting point and puts the previous position back at scope end, so that
// lines drawn with MoveToEx and LineTo leave the device context's position as they found it.
class PositionScope {
public:
    PositionScope(HDC dc, int x, int y) : m_dc(dc) { m_valid = MoveToEx(dc, x, y, &m_old) != 0; }
    explicit PositionScope(HDC dc) : m_dc(dc) { m_valid = GetCurrentPositionEx(dc, &m_old) != 0; }
    PositionScope(const PositionScope&) = delete;
    PositionScope& operator=(const PositionScope&) = delete;
    ~PositionScope() {
        if (m_valid) {
            MoveToEx(m_dc, m_old.x, m_old.y, nullptr);
        }
    }

private:
    HDC m_dc;
    POINT m_old{};
    bool m_valid = false;
};

} // namespace zek
