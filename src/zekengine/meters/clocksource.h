// Where the clock meter reads the time: the computer's clock, or a clock that stands still.
#pragma once

#include <ctime>
#include <optional>
#include <string_view>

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
    // The local time (GetLocalTime on Windows). Hour, minute and second all come from the one reading, so
    // that a zone whose offset is not a whole number of hours shows its own minute.
    virtual ClockTime LocalTime() const = 0;
};

// The computer's clock. Where the environment variable ZEKENGINE_CLOCK holds a time "HH:MM:SS" when a clock
// is first drawn, the clock stands at that local time instead for the rest of the process (the library's
// header documents it): pictures of clock meters that must not change from one run to the next set it.
const CClockSource& SystemClock();

// "HH:MM:SS" with hour 0..23 and minute and second 0..59; nothing for any other text.
std::optional<ClockTime> ParseClockTime(std::string_view text);

#if !defined(_WIN32)
// The local time of an instant in the process's time zone (TZ); a leap second reads as 59.
ClockTime LocalTimeAt(std::time_t instant);
#endif

// A clock that stands still at the time it was given.
class CFixedClock final : public CClockSource {
public:
    explicit CFixedClock(ClockTime local) : m_local(local) {}
    ClockTime LocalTime() const override { return m_local; }

private:
    ClockTime m_local;
};

} // namespace zek::meters
