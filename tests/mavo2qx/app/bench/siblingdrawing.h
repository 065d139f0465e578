// The drawing shape of shape_bench: a ZEK drawing whose root holds thousands of sibling elements, opened
// through the drawing library's interface as the converter opens a part's drawing. The library builds a
// view element for each document element; each is appended behind its siblings.
#pragma once

#include <filesystem>

namespace bench {

// How many sibling elements the drawing holds at a scale.
long long SiblingDrawingElements(int scale);

// In a measuring child: writes a drawing of `elements` siblings into `work` (not timed), opens and closes it
// through the interface, and prints "wall cpu wall cpu 0 0 0 0 0 0 0" (the times of the opening, as the
// shape bench reads a measurement; no report, project or script) on `out`.
// Ends the process: exit 0 when it opened, 2 when not.
[[noreturn]] void MeasureSiblingDrawing(long long elements, const std::filesystem::path& work, int out);

} // namespace bench
