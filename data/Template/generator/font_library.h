// The font library (Font.hft) of a new QX project: the six records of the default font that the conversion
// also appends, numbered 1 to 6, so that the file is exactly what a conversion of a project without fonts
// writes over it.
#pragma once

#include "output.h"

#include <array>

namespace qxtemplate {

// Cell heights of the default font, in record order.
inline constexpr std::array<int, 6> kDefaultFontHeights = {14, 20, 26, 30, 36, 46};

inline constexpr std::size_t kFontRecordSize = 160;

// Header (record count) and the six records; little-endian, names in UTF-16.
Bytes BuildFontLibrary();

} // namespace qxtemplate
