// The built-in pictures of a new QX project's picture library: fourteen plain pictures numbered 1 to 14
// (lamps, buttons, switches, arrows, check boxes and a home sign), each a scrambled PNG "Bmp%d_0.dat" in
// G_Picture/G_bmplib, listed in G_Picture/G_Picture.xml. Pictures the conversion brings in are numbered from
// 101.
#pragma once

#include "output.h"

#include <pugixml.hpp>
#include <string>
#include <vector>

namespace qxtemplate {

struct PictureFile {
    std::string name; // file name in G_bmplib
    Bytes bytes;      // scrambled PNG
};

struct PictureLibrary {
    std::vector<PictureFile> files;
    Bytes index; // G_Picture.xml
};

inline constexpr int kBuiltInPictureCount = 14;
inline constexpr int kBuiltInPictureSize = 48;

// Throws std::runtime_error when a picture cannot be encoded.
PictureLibrary BuildPictureLibrary();

} // namespace qxtemplate
