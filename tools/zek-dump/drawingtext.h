// A drawing keeps its texts (ids, shape texts) as the bytes of its file, in the Chinese ANSI code page
// (CP936); the terminal reads UTF-8.
#pragma once

#include <string>
#include <string_view>

std::string DrawingTextToUtf8(std::string_view cp936);
