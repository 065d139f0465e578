// What reading and saving drawing files does alike on every system.
#include "document/drawingfile.h"

#include "document/dbcs.h"

#include <random>

std::string TemporaryNameFor(std::string_view name, size_t limit) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::random_device rd;
    uint64_t r = (static_cast<uint64_t>(rd()) << 32) ^ rd();
    std::string suffix = ".";
    for (int i = 0; i < 16; ++i, r >>= 4) {
        suffix.push_back(kHex[r & 15]);
    }
    suffix += ".tmp";
    // A long name gives up its end, never half a character.
    return std::string(DbcsPrefix(name, limit > suffix.size() ? limit - suffix.size() : 0)) + suffix;
}
