/*
 * Writes a ZEK drawing of `elements` sibling rect elements into `work` without timing it. It then
 * times only the engine's create, open, last-child check, close and destroy, and writes wall and
 * CPU times to `out`. The process always ends here: status 2 if the file cannot be written or
 * opened, 3 on a short write, 0 otherwise.
 */
#include "siblingdrawing.h"

#include "benchclock.h"
#include "zekengine.h"

#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

namespace bench {

long long SiblingDrawingElements(int scale) {
    return 6000LL * scale;
}

void MeasureSiblingDrawing(long long elements, const std::filesystem::path& work, int out) {
    const std::filesystem::path file = work / "siblings.zek";
    {
        std::ofstream drawing(file, std::ios::binary);
        drawing
            << "<?xml version=\"1.0\" encoding=\"gb2312\"?>\n<zek type=\"3\" width=\"200\" height=\"200\">\n";
        for (long long i = 0; i < elements; ++i) {
            // x cycles through 0..189 and y steps once every 190 elements, wrapping at 190; for
            // example, i=381 gives x=1, y=2, so every rect stays inside the 200x200 drawing.
            const long long x = i % 190;
            const long long y = (i / 190) % 190;
            drawing << "  <rect crd=\"" << x << ' ' << y << ' ' << x + 10 << ' ' << y + 10
                    << "\" style=\"0x1\" dr=\"1\" fg=\"0x" << std::hex << (i * 2654435761LL & 0xffffff)
                    << std::dec << "\" clr=\"0x0\"/>\n";
        }
        drawing << "</zek>\n";
        if (!drawing.flush()) {
            std::fprintf(stderr, "the drawing cannot be written: %s\n", file.c_str());
            std::_Exit(2);
        }
    }

    const Times start = Now();
    const HZEKENGINE engine = CreateZEKEngine();
    const bool opened = engine != nullptr && ZEKOpenFile(engine, file.c_str()) != 0;
    // The root's last child is the last element of the file: the whole tree was built.
    const bool whole = opened && ZEKGetLastChild(engine, ZEKGetRootElem(engine)) != nullptr;
    if (engine != nullptr) {
        ZEKCloseFile(engine);
        DestroyZEKEngine(engine);
    }
    const Times end = Now();
    if (!whole) {
        std::fprintf(stderr, "the drawing does not open: %s\n", file.c_str());
        std::_Exit(2);
    }
    const std::string wall = std::to_string(end.wall - start.wall);
    const std::string cpu = std::to_string(end.cpu - start.cpu);
    // The wall and CPU pair is repeated and the remaining seven fields are zero.
    const std::string line = wall + " " + cpu + " " + wall + " " + cpu + " 0 0 0 0 0 0 0\n";
    if (write(out, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
        std::_Exit(3);
    std::_Exit(0);
}

} // namespace bench
