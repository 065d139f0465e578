// Windows bitmaps. No Debian library reads the whole family (core and OS/2 headers, RLE, bit fields), so
// this one is ours. The file must hold every pixel row its header claims before anything is allocated.
#include "bytereader.h"
#include "decoders.h"

#include <array>
#include <bit>
#include <vector>

namespace mavo2qx::imaging {

namespace {

// Compression codes as the bitmap header stores them. Codes not listed here are refused by
// DecodeBmp.
constexpr std::uint32_t kBiRgb = 0;
constexpr std::uint32_t kBiRle8 = 1;
constexpr std::uint32_t kBiRle4 = 2;
constexpr std::uint32_t kBiBitfields = 3;
constexpr std::uint32_t kBiAlphaBitfields = 6;

// One colour channel of a bit-field pixel: its mask, the shift that brings the mask's lowest set
// bit to bit 0, and the channel's width in bits.
struct Channel {
    std::uint32_t mask = 0;
    int shift = 0;
    int bits = 0;

    explicit Channel(std::uint32_t m = 0) : mask(m) {
        if (m != 0) {
            // Example: mask 0xFFFFFF00 gives shift 8 and bits 24, which the cap turns into shift
            // 16 and bits 16, dropping the lowest 8 bits.
            shift = std::countr_zero(m);
            bits = std::popcount(m >> shift);
            if (bits > 16) { // wider channels keep their top 16 bits
                shift += bits - 16;
                bits = 16;
            }
        }
    }
    std::uint8_t Get(std::uint32_t pixel, std::uint8_t absent) const {
        if (mask == 0)
            return absent;
        // Scales the field to 0..255 with rounding. For mask 0x7C00, shift is 10 and bits is 5, so
        // max is 31; a field of 16 gives (16*255+15)/31 = 132, and 31 gives 255. The 16-bit cap
        // keeps v*255 within 32 bits.
        const std::uint32_t max = (std::uint32_t{1} << bits) - 1;
        const std::uint32_t v = ((pixel & mask) >> shift) & max;
        return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
    }
};

// What ReadHeader takes from any of the header layouts, in one form; the masks stay zero unless
// the header or a bit-field block supplies them.
struct Header {
    std::int64_t width = 0;
    std::int64_t height = 0; // negative: rows top-down
    int bpp = 0;
    std::uint32_t compression = kBiRgb;
    std::uint32_t colorsUsed = 0;
    bool core = false;                    // 12-byte header: palette entries of 3 bytes
    std::array<std::uint32_t, 4> masks{}; // red, green, blue, alpha
    // The colour table's offset from the start of the file, past the header and any bit-field
    // block.
    std::size_t paletteAt = 0;
};

// The info header starts at offset 14, after the file header. The 12-byte core layout has 16-bit
// sizes and the others 32-bit ones, and fields beyond the stated size keep their defaults.
bool ReadHeader(ByteReader& in, Header& h, std::string& error) {
    const std::uint32_t size = in.U32Le();
    const std::size_t headerStart = 14;
    if (size == 12) {
        h.core = true;
        h.width = in.U16Le();
        h.height = static_cast<std::int16_t>(in.U16Le());
        // Skips the plane count.
        in.Skip(2);
        h.bpp = in.U16Le();
    } else if (size >= 16 && size <= 124) {
        h.width = in.I32Le();
        h.height = in.I32Le();
        in.Skip(2);
        h.bpp = in.U16Le();
        if (size >= 20)
            h.compression = in.U32Le();
        if (size >= 36) {
            // Skips the image size and both resolutions to reach the used-colour count at offset
            // 32.
            in.Skip(12);
            h.colorsUsed = in.U32Le();
        }
        // Sizes 16 and 64 are taken as OS/2 headers, whose compression codes above 2 are not read
        // as Windows ones.
        const bool os2 = size == 16 || size == 64;
        if (os2 && h.compression != kBiRgb && h.compression != kBiRle8 && h.compression != kBiRle4) {
            error = "OS/2 bitmap compression " + std::to_string(h.compression) + " is not supported";
            return false;
        }
        // Windows headers of 52 bytes or more hold the masks inside themselves at offset 40, with
        // the alpha mask only from 56 bytes on.
        if (!os2 && size >= 52) {
            in.Seek(headerStart + 40);
            for (int i = 0; i < (size >= 56 ? 4 : 3); ++i)
                h.masks[static_cast<std::size_t>(i)] = in.U32Le();
        }
    } else {
        error = "unknown bitmap header size " + std::to_string(size);
        return false;
    }
    // The reads above are checked once here rather than one at a time.
    if (!in.Ok()) {
        error = "the bitmap header is cut off";
        return false;
    }
    std::size_t afterHeader = headerStart + size;
    // A 40-byte header keeps its masks in a block right after it, which moves the palette back by
    // 12 or 16 bytes.
    if (size == 40 && (h.compression == kBiBitfields || h.compression == kBiAlphaBitfields)) {
        in.Seek(afterHeader);
        const int count = h.compression == kBiAlphaBitfields ? 4 : 3;
        for (int i = 0; i < count; ++i)
            h.masks[static_cast<std::size_t>(i)] = in.U32Le();
        afterHeader += static_cast<std::size_t>(count) * 4;
        if (!in.Ok()) {
            error = "the bitmap's bit fields are cut off";
            return false;
        }
    }
    h.paletteAt = afterHeader;
    return true;
}

// The rows of an RLE-compressed bitmap as palette indices, bottom row first as stored.
bool DecodeRle(std::span<const std::uint8_t> data, int bpp, std::int32_t width, std::int32_t height,
               std::vector<std::uint8_t>& indices) {
    ByteReader in(data);
    std::int64_t x = 0;
    std::int64_t y = 0;
    // Pixels that a long run or a delta sends outside the picture are dropped, but x still
    // advances.
    auto put = [&](std::uint8_t index) {
        if (x < width && y < height)
            indices[static_cast<std::size_t>(y * width + x)] = index;
        ++x;
    };
    // Each step reads a count and a value. A nonzero count repeats the value, alternating its high
    // and low nibble for RLE4.
    while (in.Ok() && y < height) {
        const std::uint8_t count = in.U8();
        const std::uint8_t value = in.U8();
        if (!in.Ok())
            break;
        if (count > 0) {
            for (int i = 0; i < count; ++i)
                put(bpp == 8 ? value : static_cast<std::uint8_t>(i % 2 == 0 ? value >> 4 : value & 0x0F));
            continue;
        }
        if (value == 0) { // end of line
            x = 0;
            ++y;
        } else if (value == 1) { // end of bitmap
            return true;
        } else if (value == 2) { // delta
            x += in.U8();
            y += in.U8();
        } else { // absolute run of `value` pixels, padded to a 16-bit boundary
            // Example: an RLE4 absolute run of 5 pixels takes 3 bytes and is read as 4; an RLE8
            // run of 3 takes 3 bytes and is also read as 4.
            const std::size_t bytes = bpp == 8 ? value : (value + 1u) / 2;
            const std::span<const std::uint8_t> run = in.Bytes(bytes + (bytes % 2));
            if (!in.Ok())
                return false;
            for (int i = 0; i < value; ++i)
                put(bpp == 8 ? run[static_cast<std::size_t>(i)]
                             : static_cast<std::uint8_t>(i % 2 == 0
                                                             ? run[static_cast<std::size_t>(i / 2)] >> 4
                                                             : run[static_cast<std::size_t>(i / 2)] & 0x0F));
        }
    }
    // A bitmap whose runs end without the end mark keeps what they gave.
    return true;
}

} // namespace

DecodeResult DecodeBmp(std::span<const std::uint8_t> bytes) {
    ByteReader in(bytes);
    // Skips the signature, the file size and the reserved words, to reach the pixel data offset at
    // byte 10.
    in.Skip(10);
    const std::uint32_t dataAt = in.U32Le();
    Header h;
    std::string error;
    if (!in.Ok())
        return DecodeResult::Fail("the bitmap file header is cut off");
    if (!ReadHeader(in, h, error))
        return DecodeResult::Fail(error);

    // A negative height marks top-down rows, and its magnitude is the row count.
    const bool topDown = h.height < 0;
    const std::int64_t height = topDown ? -h.height : h.height;
    if (h.width <= 0 || height <= 0)
        return DecodeResult::Fail("the bitmap has no pixels");
    if (!PictureSizeAllowed(static_cast<std::uint64_t>(h.width), static_cast<std::uint64_t>(height), error))
        return DecodeResult::Fail(error);
    const auto width = static_cast<std::int32_t>(h.width);
    const auto rows = static_cast<std::int32_t>(height);

    const bool rle = h.compression == kBiRle8 || h.compression == kBiRle4;
    const bool fields = h.compression == kBiBitfields || h.compression == kBiAlphaBitfields;
    // RLE is accepted only for bottom-up bitmaps.
    if (!(h.compression == kBiRgb || (rle && !topDown) || fields))
        return DecodeResult::Fail("bitmap compression " + std::to_string(h.compression) +
                                  " is not supported");
    // The bit depth must be one of six depths and must also match the compression: RLE8 needs 8,
    // RLE4 needs 4, and bit fields need 16 or 32.
    if ((h.compression == kBiRle8 && h.bpp != 8) || (h.compression == kBiRle4 && h.bpp != 4) ||
        (fields && h.bpp != 16 && h.bpp != 32) ||
        (h.bpp != 1 && h.bpp != 4 && h.bpp != 8 && h.bpp != 16 && h.bpp != 24 && h.bpp != 32))
        return DecodeResult::Fail("a bitmap of " + std::to_string(h.bpp) +
                                  " bits per pixel is not supported");

    // The palette of an indexed bitmap; entries beyond it read as black.
    std::vector<std::array<std::uint8_t, 3>> palette;
    if (h.bpp <= 8) {
        const std::uint32_t full = 1u << h.bpp;
        // Example: a 4-bit bitmap with colorsUsed 0 or 20 reads 16 entries. With 5 it reads 5 and
        // the resize below makes the other 11 black, so every index a pixel can hold has an entry.
        const std::uint32_t count = h.colorsUsed == 0 || h.colorsUsed > full ? full : h.colorsUsed;
        const std::size_t entry = h.core ? 3 : 4;
        ByteReader pal(bytes, h.paletteAt);
        for (std::uint32_t i = 0; i < count; ++i) {
            const std::span<const std::uint8_t> bgr = pal.Bytes(entry);
            if (!pal.Ok())
                return DecodeResult::Fail("the bitmap's colour table is cut off");
            // Entries are stored blue, green, red, plus a reserved byte unless the header is core;
            // they are kept as red, green, blue.
            palette.push_back({bgr[2], bgr[1], bgr[0]});
        }
        palette.resize(full, {0, 0, 0});
    }

    // The offset must lie inside the file, so the pixel span is never empty.
    if (dataAt >= bytes.size())
        return DecodeResult::Fail("the bitmap's pixels lie beyond the end of the file");
    const std::span<const std::uint8_t> data = bytes.subspan(dataAt);
    // Rows are padded to 32 bits: width 3 at 24 bits gives (72+31)/32*4 = 12 bytes.
    const std::uint64_t stride =
        (static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(h.bpp) + 31) / 32 * 4;
    // Dividing by stride, rather than multiplying stride by rows, keeps the check from
    // overflowing. RLE data has no fixed row size, so it skips this check.
    if (!rle && data.size() / stride < static_cast<std::uint64_t>(rows))
        return DecodeResult::Fail("the bitmap file ends before its last pixel row");

    std::optional<Picture> picture =
        NewPicture(static_cast<std::uint64_t>(width), static_cast<std::uint64_t>(rows), error);
    if (!picture)
        return DecodeResult::Fail(error);

    if (rle) {
        // Indices start at 0, so pixels that no run reaches take palette entry 0.
        std::vector<std::uint8_t> indices(static_cast<std::size_t>(width) * static_cast<std::size_t>(rows),
                                          0);
        DecodeRle(data, h.bpp, width, rows, indices);
        for (std::int32_t y = 0; y < rows; ++y)
            for (std::int32_t x = 0; x < width; ++x) {
                const auto& c =
                    palette[indices[static_cast<std::size_t>(y) * static_cast<std::size_t>(width) +
                                    static_cast<std::size_t>(x)]];
                // RLE rows are stored bottom row first, so row y lands at rows-1-y.
                std::uint8_t* p = picture->Pixel(x, rows - 1 - y);
                p[0] = c[0];
                p[1] = c[1];
                p[2] = c[2];
            }
        return DecodeResult::Ok(std::move(*picture));
    }

    // Channels keep mask 0 unless the bitmap has bit fields or 16 bits per pixel; they are read
    // only for 16-bit pixels and bit-field 32-bit pixels.
    std::array<Channel, 4> channels;
    if (fields) {
        for (std::size_t i = 0; i < 4; ++i)
            channels[i] = Channel(h.masks[i]);
    } else if (h.bpp == 16) {
        // Plain 16-bit pixels are 5-5-5 with no alpha.
        channels = {Channel(0x7C00), Channel(0x03E0), Channel(0x001F), Channel(0)};
    }
    for (std::int32_t y = 0; y < rows; ++y) {
        const std::uint8_t* row = data.data() + static_cast<std::size_t>(y) * stride;
        const std::int32_t target = topDown ? y : rows - 1 - y;
        for (std::int32_t x = 0; x < width; ++x) {
            std::uint8_t* p = picture->Pixel(x, target);
            if (h.bpp <= 8) {
                // Pixels narrower than 8 bits are packed high bits first: at 1 bit, x=0 uses shift
                // 7; at 4 bits, x=1 uses shift 0, the low nibble.
                const int perByte = 8 / h.bpp;
                const std::uint8_t byte = row[x / perByte];
                const int shift = 8 - h.bpp * (x % perByte + 1);
                const auto& c = palette[static_cast<std::size_t>((byte >> shift) & ((1 << h.bpp) - 1))];
                p[0] = c[0];
                p[1] = c[1];
                p[2] = c[2];
            } else if (h.bpp == 24) {
                const std::uint8_t* s = row + static_cast<std::size_t>(x) * 3;
                p[0] = s[2];
                p[1] = s[1];
                p[2] = s[0];
            } else if (h.bpp == 32 && !fields) {
                // The fourth byte of a plain 32-bit bitmap is unused: Windows draws such bitmaps opaque.
                const std::uint8_t* s = row + static_cast<std::size_t>(x) * 4;
                p[0] = s[2];
                p[1] = s[1];
                p[2] = s[0];
            } else {
                std::uint32_t pixel = 0;
                if (h.bpp == 16) {
                    const std::uint8_t* s = row + static_cast<std::size_t>(x) * 2;
                    // Pixel values are little-endian.
                    pixel = static_cast<std::uint32_t>(s[0] | s[1] << 8);
                } else {
                    const std::uint8_t* s = row + static_cast<std::size_t>(x) * 4;
                    pixel = std::uint32_t{s[0]} | std::uint32_t{s[1]} << 8 | std::uint32_t{s[2]} << 16 |
                            std::uint32_t{s[3]} << 24;
                }
                p[0] = channels[0].Get(pixel, 0);
                p[1] = channels[1].Get(pixel, 0);
                p[2] = channels[2].Get(pixel, 0);
                // Without an alpha mask the pixel is opaque.
                p[3] = channels[3].Get(pixel, 0xFF);
            }
        }
    }
    return DecodeResult::Ok(std::move(*picture));
}

} // namespace mavo2qx::imaging
