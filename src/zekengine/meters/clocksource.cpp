#include "meters/clocksource.h"

#include "win32/winapi.h"

#if !defined(_WIN32)
#include <ctime>
#endif

namespace zek::meters {

namespace {

class CSystemClock final : public CClockSource {
public:
#if defined(_WIN32)
    ClockTime LocalTime() const override {
        SYSTEMTIME t;
        GetLocalTime(&t);
        return ClockTime{t.wHour, t.wMinute, t.wSecond};
    }
    ClockTime UniversalTime() const override {
        SYSTEMTIME t;
        GetSystemTime(&t);
        return ClockTime{t.wHour, t.wMinute, t.wSecond};
    }
#else
    ClockTime LocalTime() const override {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        localtime_r(&now, &t);
        return Of(t);
    }
    ClockTime UniversalTime() const override {
        const std::time_t now = std::time(nullptr);
        std::tm t{};
        gmtime_r(&now, &t);
        return Of(t);
    }

private:
    // A leap second (60) reads as 59, as the Windows clock never shows it.
    static ClockTime Of(const std::tm& t) {
        return ClockTime{t.tm_hour, t.tm_min, t.tm_sec > 59 ? 59 : t.tm_sec};
    }
#endif
};

} // namespace

const CClockSource& SystemClock() {
    static const CSystemClock clock;
    return clock;
}

} // namespace zek::meters
