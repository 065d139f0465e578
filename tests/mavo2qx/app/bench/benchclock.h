// What the conversion benchmarks share: the clocks of one measurement and the lists on their command lines.
#pragma once

#include <charconv>
#include <chrono>
#include <ctime>
#include <optional>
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

// A count of at least 1 as given on a command line; nullopt for any other text.
inline std::optional<int> CountOf(std::string_view text) {
    int value = 0;
    if (std::from_chars(text.data(), text.data() + text.size(), value).ec != std::errc() || value < 1)
        return std::nullopt;
    return value;
}

// A list of such counts like "1,4,16"; nullopt when an item is no count.
inline std::optional<std::vector<int>> CountsOf(std::string_view text) {
    std::vector<int> counts;
    for (const std::string_view item : SplitList(text)) {
        const std::optional<int> count = CountOf(item);
        if (!count)
            return std::nullopt;
        counts.push_back(*count);
    }
    return counts;
}

} // namespace bench
