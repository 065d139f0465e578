// Pictures of the drawing layer's 32-bit BGRA pixels as files: PNG (8-bit RGBA) and the raw BGRA words, and
// the other files the drawing tools write beside them (replay scripts). Each file is written whole under a
// temporary name of its own in the same folder and then renamed into place, so that a reader never sees
// half a picture and no file of another name is touched. A write that fails leaves errno saying why.
#pragma once

#include <cstdint>
#include <filesystem>
#include <span>
#include <string_view>

namespace mavo::gdi {

// `bgra` holds `height` rows of `width` pixels, top row first. False when the file cannot be written.
bool WritePng(const std::filesystem::path& file, std::span<const uint32_t> bgra, int width, int height);
bool WriteRaw(const std::filesystem::path& file, std::span<const uint32_t> bgra);
bool WriteBytes(const std::filesystem::path& file, std::string_view bytes);

} // namespace mavo::gdi
