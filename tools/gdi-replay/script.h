// Replay scripts (gdi/replayscript.h): one GDI call a line, in the form anyone can write by hand and the
// drawing layer's recording mode writes.
//   canvas W H 0xAARRGGBB           first line: a W x H canvas filled with that pixel value
//   Ellipse 5 5 50 40               a call: the Windows name and its arguments without the DC
//   # ...                           a comment
// Numbers are decimal, negative or 0x-hex; strings are in double quotes with C escapes, their bytes in
// CP936. Objects made by the script are numbered from 1 in script order (0 is NULL).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

namespace gdireplay {

using Arg = std::variant<int64_t, std::string>;

struct Call {
    int line = 0;
    std::string name;
    std::vector<Arg> args;
};

struct Script {
    int width = 0;
    int height = 0;
    uint32_t canvas = 0; // 0xAARRGGBB
    std::vector<Call> calls;
};

struct ParseResult {
    std::optional<Script> script;
    std::string error; // "line N: ..." when script is empty
};

ParseResult parse_script(std::string_view text);

} // namespace gdireplay
