// Points compare and print in test expectations.
#pragma once

#include "win32/winapi.h"

#include <ostream>

inline bool operator==(const POINT& a, const POINT& b) {
    return a.x == b.x && a.y == b.y;
}
inline std::ostream& operator<<(std::ostream& os, const POINT& p) {
    return os << "(" << p.x << ", " << p.y << ")";
}
