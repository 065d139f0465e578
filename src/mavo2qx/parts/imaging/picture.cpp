/*
 * Checks a claimed picture size against the limits and makes a picture of that size. Decoders call
 * PictureSizeAllowed before testing whether the file holds the pixels. NewPicture checks the size
 * again and fills every pixel with opaque black.
 */
#include "picture.h"

namespace mavo2qx::imaging {

bool PictureSizeAllowed(std::uint64_t width, std::uint64_t height, std::string& error) {
    if (width == 0 || height == 0) {
        error = "the picture has no pixels";
        return false;
    }
    // A side over the limit fails before the product is taken, so the product of two sides of at
    // most 16384 fits easily. 16384 x 2048 is exactly the pixel limit and passes; 16384 x 16384
    // fails.
    if (width > kMaxPictureSide || height > kMaxPictureSide || width * height > kMaxPicturePixels) {
        error = "the picture claims " + std::to_string(width) + " x " + std::to_string(height) +
                " pixels, more than a picture may have";
        return false;
    }
    return true;
}

std::optional<Picture> NewPicture(std::uint64_t width, std::uint64_t height, std::string& error) {
    if (!PictureSizeAllowed(width, height, error))
        return std::nullopt;
    Picture picture;
    // Sides are at most 16384 here, so they fit std::int32_t.
    picture.width = static_cast<std::int32_t>(width);
    picture.height = static_cast<std::int32_t>(height);
    picture.rgba.assign(static_cast<std::size_t>(width * height) * 4, 0);
    // Byte 3 of every pixel is its alpha; the colour bytes stay 0.
    for (std::size_t i = 3; i < picture.rgba.size(); i += 4)
        picture.rgba[i] = 0xFF;
    return picture;
}

} // namespace mavo2qx::imaging
