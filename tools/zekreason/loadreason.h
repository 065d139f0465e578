// Why a ZEK drawing could not be read, in the words the drawing tools print after the file's name.
#pragma once

#include "document/document.h"

#include <string>

// "cannot be read: No such file or directory", "not a ZEK drawing: ...", "not read: ...".
std::string DescribeLoadFailure(const ZEKLoadFailure& failure);

// Loads the drawing into `doc`; on failure, the reason as DescribeLoadFailure says it (memory that ran out
// as well).
bool LoadDrawing(CZEKDocument& doc, const char* path, std::string& reason);
