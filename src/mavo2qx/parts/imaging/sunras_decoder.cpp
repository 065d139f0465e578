// Sun raster files: a header of eight big-endian words, an optional colour map of equal red, green and blue
// planes, and rows padded to 16 bits, raw or run-length encoded (0x80 escapes).
#include "bytereader.h"
#include "decoders.h"

#include <array>
#include <vector>

namespace mavo2qx::imaging {

namespace {

// The four type codes accepted below. Only kTypeRle goes through Unpack, old and standard files
// are read raw, and only kTypeRgb keeps 24- and 32-bit pixels in red-green-blue order.
constexpr std::uint32_t kTypeOld = 0;
constexpr std::uint32_t kTypeStandard = 1;
constexpr std::uint32_t kTypeRle = 2;
constexpr std::uint32_t kTypeRgb = 3;
// A map of type kMapRgb is split into red, green and blue planes; a kMapNone file with a nonzero
// map length has those bytes skipped.
constexpr std::uint32_t kMapNone = 0;
constexpr std::uint32_t kMapRgb = 1;

// Expands the run-length data into exactly `out.size()` bytes; false when it ends before.
bool Unpack(std::span<const std::uint8_t> data, std::vector<std::uint8_t>& out) {
    // o counts the bytes written so far; the loop ends as soon as out is full, so any input left
    // after that is never read.
    std::size_t o = 0;
    ByteReader in(data);
    while (o < out.size()) {
        const std::uint8_t b = in.U8();
        if (!in.Ok())
            return false;
        if (b != 0x80) {
            out[o++] = b;
            continue;
        }
        // After the 0x80 escape, a count of 0 stands for one literal 0x80 byte. Any other count
        // repeats the following byte count + 1 times, so 0x80 0x04 0x41 gives five bytes of 0x41.
        const std::uint8_t count = in.U8();
        if (count == 0) {
            out[o++] = 0x80;
            continue;
        }
        const std::uint8_t value = in.U8();
        if (!in.Ok())
            return false;
        // A run that reaches past the end of out is cut off there and is not treated as an error.
        for (int i = 0; i <= count && o < out.size(); ++i)
            out[o++] = value;
    }
    return true;
}

} // namespace

DecodeResult DecodeSunRaster(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    // The first of the eight big-endian header words must be the Sun raster magic number.
    if (in.U32Be() != 0x59A66A95)
        return DecodeResult::Fail("not a Sun raster file");
    const std::uint32_t width = in.U32Be();
    const std::uint32_t height = in.U32Be();
    const std::uint32_t depth = in.U32Be();
    in.Skip(4); // the length of the pixel data, often 0 in old files
    const std::uint32_t type = in.U32Be();
    const std::uint32_t mapType = in.U32Be();
    const std::uint32_t mapLength = in.U32Be();
    if (!in.Ok())
        return DecodeResult::Fail("the Sun raster header is cut off");
    // The size is checked before anything is allocated or indexed from width and height.
    std::string error;
    if (!PictureSizeAllowed(width, height, error))
        return DecodeResult::Fail(error);
    if (depth != 1 && depth != 8 && depth != 24 && depth != 32)
        return DecodeResult::Fail("a Sun raster of depth " + std::to_string(depth) + " is not supported");
    if (type != kTypeOld && type != kTypeStandard && type != kTypeRle && type != kTypeRgb)
        return DecodeResult::Fail("Sun raster type " + std::to_string(type) + " is not supported");
    if (mapType != kMapNone && mapType != kMapRgb)
        return DecodeResult::Fail("Sun raster colour map type " + std::to_string(mapType) +
                                  " is not supported");

    std::vector<std::array<std::uint8_t, 3>> palette;
    // The three planes are equal in length. For example, a 768-byte map gives 256 entries, with
    // red at i, green at 256 + i and blue at 512 + i.
    if (mapType == kMapRgb && mapLength > 0) {
        const std::span<const std::uint8_t> map = in.Bytes(mapLength);
        if (!in.Ok() || mapLength % 3 != 0)
            return DecodeResult::Fail("the Sun raster colour map is damaged");
        const std::size_t n = mapLength / 3;
        for (std::size_t i = 0; i < n; ++i)
            palette.push_back({map[i], map[n + i], map[2 * n + i]});
    } else {
        // This branch is reached for a map of type kMapNone, or for kMapRgb with length 0; in both
        // cases the map bytes are skipped.
        in.Skip(mapLength);
    }
    if (!in.Ok())
        return DecodeResult::Fail("the Sun raster colour map is cut off");
    // Without a map, depth 1 gets two entries, index 0 white and index 1 black, and depth 8 gets a
    // grey ramp where entry i is (i, i, i).
    if (depth <= 8 && palette.empty()) { // grey levels, or black and white
        for (int i = 0; i < (1 << depth); ++i) {
            const auto v = static_cast<std::uint8_t>(depth == 1 ? (i ? 0 : 0xFF) : i);
            palette.push_back({v, v, v});
        }
    }
    // Padding the palette to 256 entries lets any 8-bit index be looked up. Indices beyond a short
    // colour map read black instead of running past the vector.
    palette.resize(256, {0, 0, 0});

    // Each row is rounded up to a multiple of 16 bits. A width of 10 at depth 1 gives (10 + 15) /
    // 16 * 2 = 2 bytes, and a width of 3 at depth 24 gives 87 / 16 * 2 = 10 bytes, which is 9
    // bytes of pixels and one pad byte.
    const std::uint64_t rowBytes = (static_cast<std::uint64_t>(width) * depth + 15) / 16 * 2;
    const std::uint64_t dataBytes = rowBytes * height;
    const std::span<const std::uint8_t> data = bytes.subspan(in.Pos());
    std::vector<std::uint8_t> unpacked;
    std::span<const std::uint8_t> pixels;
    if (type == kTypeRle) {
        // A run of three bytes gives at most 256: a file far too short for its size is refused unread.
        if (data.size() * 86 < dataBytes)
            return DecodeResult::Fail("the Sun raster file ends before its last pixel row");
        // The buffer is exactly the size of the raw image, so the row arithmetic below works the
        // same on unpacked and raw data.
        unpacked.resize(static_cast<std::size_t>(dataBytes));
        if (!Unpack(data, unpacked))
            return DecodeResult::Fail("the Sun raster file ends before its last pixel row");
        pixels = unpacked;
    } else {
        if (data.size() < dataBytes)
            return DecodeResult::Fail("the Sun raster file ends before its last pixel row");
        // Raw pixels are read in place from the input; any bytes after the last row are ignored.
        pixels = data;
    }

    std::optional<Picture> picture = NewPicture(width, height, error);
    if (!picture)
        return DecodeResult::Fail(error);
    const bool rgbOrder = type == kTypeRgb;
    for (std::int32_t y = 0; y < picture->height; ++y) {
        const std::uint8_t* row = pixels.data() + static_cast<std::size_t>(y) * rowBytes;
        for (std::int32_t x = 0; x < picture->width; ++x) {
            std::uint8_t* p = picture->Pixel(x, y);
            if (depth <= 8) {
                // At depth 1, pixels run from the most significant bit first. For x = 10, the bit
                // is byte 1 shifted right by 7 - 2 = 5.
                const std::uint8_t index = depth == 1 ? (row[x / 8] >> (7 - x % 8)) & 1 : row[x];
                p[0] = palette[index][0];
                p[1] = palette[index][1];
                p[2] = palette[index][2];
            } else {
                // 32-bit pixels lead with a pad byte; colours are blue-green-red but in RGB files.
                const std::uint8_t* s =
                    row + static_cast<std::size_t>(x) * (depth / 8) + (depth == 32 ? 1 : 0);
                // At x = 2, a 24-bit pixel starts at row + 6, and a 32-bit pixel starts at row +
                // 9, which is 8 plus the pad byte.
                p[0] = rgbOrder ? s[0] : s[2];
                p[1] = s[1];
                p[2] = rgbOrder ? s[2] : s[0];
            }
        }
    }
    return DecodeResult::Ok(std::move(*picture));
}

} // namespace mavo2qx::imaging
