// The decoders of the source picture formats, each in a file of its own. Each takes the whole file in
// memory and returns the picture or why it cannot be read; none reads outside the bytes, and none allocates
// pixels before the size has passed NewPicture's check. None throws but for memory that runs out, in its
// library too (libraryfailure.h): std::bad_alloc, which is no fault of the file.
#pragma once

#include "picture.h"

#include <cstdint>
#include <span>
#include <string_view>

namespace mavo2qx::imaging {

enum class PictureFormat { Unknown, Bmp, Png, Jpeg, Tiff, Mng, Jng, Jp2, J2k, Pnm, SunRaster, Pgx, Gif };

// The format that the first bytes of a file announce.
PictureFormat DetectPictureFormat(std::span<const std::uint8_t> bytes);
std::string_view PictureFormatName(PictureFormat format);

// Decodes a file of any supported format, the format taken from its contents.
DecodeResult DecodePicture(std::span<const std::uint8_t> bytes);

// Windows bitmaps: core, info, V4 and V5 headers and the OS/2 2.x header; 1, 4, 8, 16, 24 and 32 bits;
// uncompressed, RLE4, RLE8 and bit fields; bottom-up and top-down.
DecodeResult DecodeBmp(std::span<const std::uint8_t> bytes);
DecodeResult DecodePng(std::span<const std::uint8_t> bytes);
DecodeResult DecodeJpeg(std::span<const std::uint8_t> bytes);
DecodeResult DecodeTiff(std::span<const std::uint8_t> bytes);
// MNG and JNG: the first frame.
DecodeResult DecodeMng(std::span<const std::uint8_t> bytes);
// JPEG 2000: the JP2 file format and a bare codestream.
DecodeResult DecodeJpeg2000(std::span<const std::uint8_t> bytes);
// Portable bitmap, graymap and pixmap, plain and raw (P1 to P6).
DecodeResult DecodePnm(std::span<const std::uint8_t> bytes);
// Sun raster: 1, 8, 24 and 32 bits, with or without a colour map, raw or run-length encoded.
DecodeResult DecodeSunRaster(std::span<const std::uint8_t> bytes);
// PGX, the one-component test format of JPEG 2000: up to 16 bits, either byte order, signed or not.
DecodeResult DecodePgx(std::span<const std::uint8_t> bytes);
// GIF 87a and 89a: the first image over the logical screen, its transparent colour index kept as alpha.
DecodeResult DecodeGif(std::span<const std::uint8_t> bytes);

} // namespace mavo2qx::imaging
