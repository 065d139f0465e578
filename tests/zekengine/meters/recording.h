// The GDI calls that drawing code makes, as the drawing layer's recording mode writes them (one line per
// call: the call's name and its arguments, numbers in decimal, colours in hex, texts quoted).
#pragma once

#include "canvas.h"
#include "gdi/gdi_ext.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace zektest {

struct Call {
    std::string name;
    std::vector<std::string> args;

    // Argument i as a number (decimal or 0x hex).
    int64_t n(size_t i) const { return i < args.size() ? std::stoll(args[i], nullptr, 0) : INT64_MIN; }
    // Every argument as a number (texts as 0).
    std::vector<int64_t> numbers() const {
        std::vector<int64_t> v;
        for (const std::string& a : args) {
            v.push_back(a.empty() || a[0] == '"' ? 0 : std::stoll(a, nullptr, 0));
        }
        return v;
    }
    // Argument i as a text without its quotes (escapes left as written).
    std::string text(size_t i) const {
        return i < args.size() && args[i].size() >= 2 ? args[i].substr(1, args[i].size() - 2) : std::string();
    }
};

// Records the calls made on this thread from construction to Stop.
class Recording {
public:
    Recording() { mavo::gdi::StartRecording(); }
    ~Recording() {
        if (!m_stopped) {
            mavo::gdi::StopRecording();
        }
    }
    Recording(const Recording&) = delete;
    Recording& operator=(const Recording&) = delete;

    std::vector<Call> Stop() {
        m_stopped = true;
        return Parse(mavo::gdi::StopRecording());
    }

    static std::vector<Call> Parse(const std::string& script) {
        std::vector<Call> calls;
        size_t pos = 0;
        while (pos < script.size()) {
            size_t end = script.find('\n', pos);
            if (end == std::string::npos) {
                end = script.size();
            }
            const std::string_view line(script.data() + pos, end - pos);
            pos = end + 1;
            Call call;
            size_t i = 0;
            while (i < line.size()) {
                if (line[i] == ' ') {
                    ++i;
                    continue;
                }
                size_t j = i;
                if (line[i] == '"') {
                    for (++j; j < line.size() && line[j] != '"'; ++j) {
                        if (line[j] == '\\') {
                            ++j;
                        }
                    }
                    ++j;
                } else {
                    while (j < line.size() && line[j] != ' ') {
                        ++j;
                    }
                }
                std::string token(line.substr(i, j - i));
                if (call.name.empty()) {
                    call.name = std::move(token);
                } else {
                    call.args.push_back(std::move(token));
                }
                i = j;
            }
            if (!call.name.empty()) {
                calls.push_back(std::move(call));
            }
        }
        return calls;
    }

private:
    bool m_stopped = false;
};

// The calls that `draw` makes into a fresh canvas of w x h.
template <typename Draw>
std::vector<Call> Recorded(Draw draw, int w = 200, int h = 200) {
    Canvas c(w, h);
    Recording rec;
    draw(c.dc());
    return rec.Stop();
}

inline std::vector<Call> Only(const std::vector<Call>& calls, std::string_view name) {
    std::vector<Call> out;
    for (const Call& c : calls) {
        if (c.name == name) {
            out.push_back(c);
        }
    }
    return out;
}

inline std::vector<std::string> Texts(const std::vector<Call>& calls) {
    std::vector<std::string> out;
    for (const Call& c : Only(calls, "TextOutA")) {
        out.push_back(c.text(2));
    }
    return out;
}

} // namespace zektest
