#include "font_library.h"

#include <string>

namespace qxtemplate {

namespace {

void PutInt32(Bytes& out, std::size_t at, std::int32_t value) {
    const auto u = static_cast<std::uint32_t>(value);
    for (int i = 0; i < 4; ++i) {
        out[at + i] = static_cast<std::uint8_t>(u >> (8 * i));
    }
}

// A name field of 32 UTF-16 units; the names written here are in the Basic Multilingual Plane.
void PutName(Bytes& out, std::size_t at, const std::u16string& name) {
    for (std::size_t i = 0; i < name.size() && i < 32; ++i) {
        out[at + 2 * i] = static_cast<std::uint8_t>(name[i] & 0xFF);
        out[at + 2 * i + 1] = static_cast<std::uint8_t>(name[i] >> 8);
    }
}

std::u16string Digits(int value) {
    std::u16string s;
    for (char c : std::to_string(value)) {
        s.push_back(static_cast<char16_t>(c));
    }
    return s;
}

} // namespace

Bytes BuildFontLibrary() {
    const std::u16string face = u"\u5B8B\u4F53"; // the default face, 宋体
    Bytes out(4 + kFontRecordSize * kDefaultFontHeights.size(), 0);
    PutInt32(out, 0, static_cast<std::int32_t>(kDefaultFontHeights.size()));
    for (std::size_t i = 0; i < kDefaultFontHeights.size(); ++i) {
        const std::size_t rec = 4 + i * kFontRecordSize;
        const int height = kDefaultFontHeights[i];
        PutInt32(out, rec, static_cast<std::int32_t>(i + 1)); // font number
        PutName(out, rec + 4, face + u"_" + Digits(height));  // font name, e.g. 宋体_14
        PutInt32(out, rec + 68, height);                      // lfHeight
        PutInt32(out, rec + 84, 400);                         // lfWeight: FW_NORMAL
        out[rec + 68 + 23] = 1;                               // lfCharSet: DEFAULT_CHARSET
        PutName(out, rec + 96, face);                         // lfFaceName
    }
    return out;
}

} // namespace qxtemplate
