// Pictures of the drawing layer's 32-bit BGRA pixels as files: PNG (8-bit RGBA) and the raw BGRA words.
// Each file is written whole under a temporary name of its own in the same folder and then renamed into
// place, so that a reader never sees half a picture and no file of another name is touched.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>

namespace mavo::gdi {

// `bgra` holds `height` rows of `width` pixels, top row first. False when the file cannot be written.
bool WritePng(const std::filesystem::path& file, std::span<const uint32_t> bgra, int width, int height);
bool WriteRaw(const std::filesystem::path& file, std::span<const uint32_t> bgra);

} // namespace mavo::gdi
