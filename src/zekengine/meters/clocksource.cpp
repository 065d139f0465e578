#include "meters/clocksource.h"

#include "win32/winapi.h"

#include <cstdlib>

namespace zek::meters {

namespace {

class CSystemClock final : public CClockSource {
public:
    explicit CSystemClock(std::optional<ClockTime> fixed) : m_fixed(fixed) {}

    ClockTime LocalTime() const override {
        if (m_fixed) {
            return *m_fixed;
        }
#if defined(_WIN32)
        SYSTEMTIME t;
        GetLocalTime(&t);
        return ClockTime{t.wHour, t.wMinute, t.wSecond};
#else
        return LocalTimeAt(std::time(nullptr));
#endif
    }

private:
    std::optional<ClockTime> m_fixed;
};

// Two decimal digits no larger than `max`.
std::optional<int> TwoDigits(std::string_view text, int max) {
    if (text.size() != 2 || text[0] < '0' || text[0] > '9' || text[1] < '0' || text[1] > '9') {
        return std::nullopt;
    }
    const int v = (text[0] - '0') * 10 + (text[1] - '0');
    return v <= max ? std::optional<int>(v) : std::nullopt;
}

} // namespace

std::optional<ClockTime> ParseClockTime(std::string_view text) {
    if (text.size() != 8 || text[2] != ':' || text[5] != ':') {
        return std::nullopt;
    }
    const auto h = TwoDigits(text.substr(0, 2), 23);
    const auto m = TwoDigits(text.substr(3, 2), 59);
    const auto s = TwoDigits(text.substr(6, 2), 59);
    if (!h || !m || !s) {
        return std::nullopt;
    }
    return ClockTime{*h, *m, *s};
}

#if !defined(_WIN32)
ClockTime LocalTimeAt(std::time_t instant) {
    std::tm t{};
    localtime_r(&instant, &t);
    // A leap second (60) reads as 59, as the Windows clock never shows it.
    return ClockTime{t.tm_hour, t.tm_min, t.tm_sec > 59 ? 59 : t.tm_sec};
}
#endif

const CClockSource& SystemClock() {
    // The environment is read once, when a clock is first drawn: no draw reads it again, and no other
    // thread's change of the environment can race with a draw.
    static const CSystemClock clock([]() -> std::optional<ClockTime> {
        const char* fixed = std::getenv("ZEKENGINE_CLOCK");
        return fixed ? ParseClockTime(fixed) : std::nullopt;
    }());
    return clock;
}

} // namespace zek::meters
