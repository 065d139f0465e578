// Turning a caller's wide-character file path into the narrow form the file system takes.
#pragma once

#include <optional>
#include <string>

// The narrow path, or nothing for a null path, one that does not convert (a character the narrow encoding
// cannot hold, an invalid code point) or one too long for a path. On Windows the narrow form is the calling
// thread's ANSI code page and at most 259 bytes; elsewhere file names are UTF-8 and at most PATH_MAX - 1
// bytes.
std::optional<std::string> NarrowPath(const wchar_t* path);
