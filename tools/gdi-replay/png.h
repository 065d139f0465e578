// Writing pictures: PNG (8-bit RGBA) and raw BGRA words, each written whole to a temporary name and then
// renamed into place.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace gdireplay {

bool write_png(const std::filesystem::path& file, std::span<const uint32_t> bgra, int width, int height);
bool write_raw(const std::filesystem::path& file, std::span<const uint32_t> bgra);

} // namespace gdireplay
