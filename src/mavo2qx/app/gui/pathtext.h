// Paths as the dialog shows them. A folder made on Chinese Windows and unpacked here keeps its name in CP936
// bytes, which Qt would show as replacement characters: the text shown is decoded, while every file
// operation keeps using the path as it is on the disk.
#pragma once

#include "foundation/strconv.h"

#include <QString>
#include <string>

inline QString PathText(const std::string& path) {
    return QString::fromStdString(MixedToUtf8(path));
}
