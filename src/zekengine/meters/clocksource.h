// Where the clock meter reads the time: the computer's clock, or a clock that a test sets.
#pragma once

namespace zek::meters {

// A time of day as the clock gives it: hour 0..23, minute and second 0..59.
struct ClockTime {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

class CClockSource {
public:
    virtual ~CClockSource() = default;
    // The local time (GetLocalTime on Windows).
    virtual ClockTime LocalTime() const = 0;
    // Coordinated universal time (GetSystemTime on Windows).
    virtual ClockTime UniversalTime() const = 0;
};

// The computer's clock.
const CClockSource& SystemClock();

// A clock that stands still at the times it was given.
class CFixedClock final : public CClockSource {
public:
    CFixedClock(ClockTime local, ClockTime universal) : m_local(local), m_universal(universal) {}
    ClockTime LocalTime() const override { return m_local; }
    ClockTime UniversalTime() const override { return m_universal; }

private:
    ClockTime m_local;
    ClockTime m_universal;
};

} // namespace zek::meters
