// Which decoder reads a file is decided by its first bytes, never by its name: the picture library's file
// names say nothing reliable about the format.
#include "decoders.h"

#include <algorithm>
#include <array>

namespace mavo2qx::imaging {

namespace {

// False for input shorter than the signature, so an empty or tiny file matches nothing and ends as
// Unknown.
bool StartsWith(std::span<const std::uint8_t> bytes, std::initializer_list<std::uint8_t> magic) {
    return bytes.size() >= magic.size() && std::equal(magic.begin(), magic.end(), bytes.begin());
}

} // namespace

// The tests run in a fixed order and the first match wins. The bare two-byte BMP test comes after
// the longer signatures.
PictureFormat DetectPictureFormat(std::span<const std::uint8_t> bytes) {
    if (StartsWith(bytes, {0x89, 'P', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return PictureFormat::Png;
    if (StartsWith(bytes, {0x8A, 'M', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return PictureFormat::Mng;
    if (StartsWith(bytes, {0x8B, 'J', 'N', 'G', 0x0D, 0x0A, 0x1A, 0x0A}))
        return PictureFormat::Jng;
    if (StartsWith(bytes, {0xFF, 0xD8, 0xFF}))
        return PictureFormat::Jpeg;
    // Covers both TIFF byte orders: II with 42 in the first of the two bytes, MM with 42 in the
    // second.
    if (StartsWith(bytes, {'I', 'I', 42, 0}) || StartsWith(bytes, {'M', 'M', 0, 42}))
        return PictureFormat::Tiff;
    // This is the JP2 signature box; a bare codestream is tested just below.
    if (StartsWith(bytes, {0, 0, 0, 0x0C, 'j', 'P', ' ', ' ', 0x0D, 0x0A, 0x87, 0x0A}))
        return PictureFormat::Jp2;
    if (StartsWith(bytes, {0xFF, 0x4F, 0xFF, 0x51}))
        return PictureFormat::J2k;
    if (StartsWith(bytes, {'G', 'I', 'F', '8'}))
        return PictureFormat::Gif;
    if (StartsWith(bytes, {0x59, 0xA6, 0x6A, 0x95}))
        return PictureFormat::SunRaster;
    if (StartsWith(bytes, {'B', 'M'}))
        return PictureFormat::Bmp;
    // PG alone is not enough: a space or tab must follow, which is how the PGX header starts.
    if (StartsWith(bytes, {'P', 'G'}) && bytes.size() > 2 && (bytes[2] == ' ' || bytes[2] == '\t'))
        return PictureFormat::Pgx;
    // Matches P followed by a digit from 1 to 6; the PNM decoder repeats this test itself.
    if (bytes.size() >= 2 && bytes[0] == 'P' && bytes[1] >= '1' && bytes[1] <= '6')
        return PictureFormat::Pnm;
    return PictureFormat::Unknown;
}

// Gives the format's name for messages. Unknown, and any value outside the enumerators, gives
// "unknown".
std::string_view PictureFormatName(PictureFormat format) {
    switch (format) {
    case PictureFormat::Bmp:
        return "BMP";
    case PictureFormat::Png:
        return "PNG";
    case PictureFormat::Jpeg:
        return "JPEG";
    case PictureFormat::Tiff:
        return "TIFF";
    case PictureFormat::Mng:
        return "MNG";
    case PictureFormat::Jng:
        return "JNG";
    case PictureFormat::Jp2:
        return "JP2";
    case PictureFormat::J2k:
        return "JPEG 2000 codestream";
    case PictureFormat::Pnm:
        return "PNM";
    case PictureFormat::SunRaster:
        return "Sun raster";
    case PictureFormat::Pgx:
        return "PGX";
    case PictureFormat::Gif:
        return "GIF";
    case PictureFormat::Unknown:
        break;
    }
    return "unknown";
}

// Each decoder gets the whole file, signature included, and parses its own header.
DecodeResult DecodePicture(std::span<const std::uint8_t> bytes) {
    switch (DetectPictureFormat(bytes)) {
    case PictureFormat::Bmp:
        return DecodeBmp(bytes);
    case PictureFormat::Png:
        return DecodePng(bytes);
    case PictureFormat::Jpeg:
        return DecodeJpeg(bytes);
    case PictureFormat::Tiff:
        return DecodeTiff(bytes);
    case PictureFormat::Mng:
    case PictureFormat::Jng:
        // MNG and JNG go to one decoder.
        return DecodeMng(bytes);
    case PictureFormat::Jp2:
    case PictureFormat::J2k:
        // The JP2 container and the bare codestream go to one decoder.
        return DecodeJpeg2000(bytes);
    case PictureFormat::Pnm:
        return DecodePnm(bytes);
    case PictureFormat::SunRaster:
        return DecodeSunRaster(bytes);
    case PictureFormat::Pgx:
        return DecodePgx(bytes);
    case PictureFormat::Gif:
        return DecodeGif(bytes);
    case PictureFormat::Unknown:
        break;
    }
    // Reached only for Unknown or a value outside the enumerators.
    return DecodeResult::Fail("the file is of no known picture format");
}

} // namespace mavo2qx::imaging
