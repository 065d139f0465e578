// A decoded picture of the picture library: 8-bit red, green, blue and alpha per pixel, top row first. Every
// decoder produces this one form, and the PNG writer takes it.
//
// Source pictures come from project folders and are hostile input: a header may claim any size. No decoder
// allocates pixels before NewPicture has checked the size against the limits below, and the decoders of
// uncompressed formats also check that the file holds the pixels it claims.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace mavo2qx::imaging {

// A picture of an operator panel's library is at most a few screens large; these limits are far above any
// real one and keep a lying header from taking more than 128 MiB of pixels.
inline constexpr std::uint32_t kMaxPictureSide = 16384;
inline constexpr std::uint64_t kMaxPicturePixels = std::uint64_t{1} << 25;
// The most scans a progressive JPEG may have. Encoders write about ten; each scan is a pass over the whole
// picture, so a file of thousands of tiny scans would hold the converter for minutes.
inline constexpr int kMaxJpegScans = 100;

struct Picture {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> rgba; // width * height * 4 bytes

    std::span<std::uint8_t> Row(std::int32_t y) {
        return std::span(rgba).subspan(static_cast<std::size_t>(y) * static_cast<std::size_t>(width) * 4,
                                       static_cast<std::size_t>(width) * 4);
    }
    std::uint8_t* Pixel(std::int32_t x, std::int32_t y) {
        return rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    }
    const std::uint8_t* Pixel(std::int32_t x, std::int32_t y) const {
        return rgba.data() + (static_cast<std::size_t>(y) * static_cast<std::size_t>(width) + x) * 4;
    }
};

// Whether a picture of that size may be made; `error` says why not.
bool PictureSizeAllowed(std::uint64_t width, std::uint64_t height, std::string& error);

// A picture of that size, every pixel opaque black; nothing (and `error` set) for a size that is empty or
// beyond the limits. The size is checked before anything is allocated.
std::optional<Picture> NewPicture(std::uint64_t width, std::uint64_t height, std::string& error);

// The outcome of a decoder: the picture, or why there is none.
struct DecodeResult {
    std::optional<Picture> picture;
    std::string error;

    static DecodeResult Fail(std::string why) { return {std::nullopt, std::move(why)}; }
    static DecodeResult Ok(Picture picture) { return {std::move(picture), {}}; }
    explicit operator bool() const { return picture.has_value(); }
};

} // namespace mavo2qx::imaging
