// Qt ends the program with lines of its own and an abort when its platform does not start: on a machine
// without a display that would be the first thing a user sees. While the application object is made, a
// watch keeps Qt's messages instead; should the platform fail, the program says why in one line of its own
// and ends with status 1. Once the application stands, what Qt said meanwhile goes to stderr as before.
#pragma once

#include <functional>
#include <memory>
#include <string>

// Why Qt's platform did not start.
struct PlatformFailure {
    // No display could be reached: none was named, or the one named does not answer.
    bool noDisplay = false;
    // The display Qt tried (":99", "wayland-1"); empty when none was named.
    std::string display;
    // Otherwise Qt's own first word on what failed, in one line.
    std::string qtReason;
};

class CPlatformStartWatch {
public:
    // The program's one line for a failure, without the program's name.
    using FailureLine = std::function<std::string(const PlatformFailure&)>;

    // Watches Qt's messages from now until the watch ends; only one watch at a time.
    explicit CPlatformStartWatch(FailureLine line);
    ~CPlatformStartWatch();
    CPlatformStartWatch(const CPlatformStartWatch&) = delete;
    CPlatformStartWatch& operator=(const CPlatformStartWatch&) = delete;

    struct State;

private:
    std::unique_ptr<State> m_state;
};
