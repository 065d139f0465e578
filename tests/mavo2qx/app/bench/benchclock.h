// What the conversion benchmarks share: the clocks of one measurement and the lists on their command lines.
#pragma once

#include <chrono>
#include <ctime>
#include <string_view>
#include <vector>

namespace bench {

struct Times {
    double wall = 0.0; // seconds
    double cpu = 0.0;  // seconds of this process, user and system
};

inline Times Now() {
    timespec cpu{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &cpu);
    return {std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(),
            static_cast<double>(cpu.tv_sec) + static_cast<double>(cpu.tv_nsec) * 1e-9};
}

// The items of a list like "1,4,16".
inline std::vector<std::string_view> SplitList(std::string_view text) {
    std::vector<std::string_view> items;
    while (!text.empty()) {
        const std::size_t comma = text.find(',');
        items.push_back(text.substr(0, comma));
        text = comma == std::string_view::npos ? std::string_view() : text.substr(comma + 1);
    }
    return items;
}

} // namespace bench
