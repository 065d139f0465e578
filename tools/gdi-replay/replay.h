// Runs a replay script through the GDI calls of this build: ours on Linux, the system's on Windows.
#pragma once

#include "script.h"

#include <string>
#include <vector>

namespace gdireplay {

struct Replay {
    std::vector<uint32_t> pixels; // width * height BGRA words, top row first
    std::string log;              // one line per call with its result, when asked for
    std::string error;            // a call the script got wrong; pixels then hold what was drawn before it
};

Replay replay(const Script& script, bool log_results);

} // namespace gdireplay
