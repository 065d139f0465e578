// PGX: "PG ML|LM [+|-]depth width height" and a line end, then one grey sample per pixel of 1, 2 or 4
// bytes (by depth), most significant byte first for ML.
#include "bytereader.h"
#include "decoders.h"

#include <algorithm>

namespace mavo2qx::imaging {

namespace {

// Reads one unsigned decimal after spaces and tabs only, so every header number must sit on the
// first line. It is false when no digit comes first or when the value passes 32 bits. The cap
// keeps value * 10 + 9 within 64 bits.
bool ReadNumber(std::span<const std::uint8_t> bytes, std::size_t& pos, std::uint64_t& value) {
    while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t'))
        ++pos;
    if (pos >= bytes.size() || bytes[pos] < '0' || bytes[pos] > '9')
        return false;
    value = 0;
    while (pos < bytes.size() && bytes[pos] >= '0' && bytes[pos] <= '9') {
        value = value * 10 + (bytes[pos++] - '0');
        if (value > 0xFFFFFFFFu)
            return false;
    }
    return true;
}

} // namespace

DecodeResult DecodePgx(std::span<const std::uint8_t> bytes) {
    // Parsing starts after the two signature letters.
    std::size_t pos = 2;
    while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t'))
        ++pos;
    // At least two bytes must remain for the byte order letters.
    if (bytes.size() - pos < 2)
        return DecodeResult::Fail("the PGX header is cut off");
    bool bigEndian = false;
    if (bytes[pos] == 'M' && bytes[pos + 1] == 'L')
        bigEndian = true;
    else if (!(bytes[pos] == 'L' && bytes[pos + 1] == 'M'))
        return DecodeResult::Fail("the PGX byte order is neither ML nor LM");
    pos += 2;
    while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t'))
        ++pos;
    bool sign = false;
    if (pos < bytes.size() && (bytes[pos] == '+' || bytes[pos] == '-')) {
        sign = bytes[pos] == '-';
        ++pos;
    }
    std::uint64_t depth = 0;
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    if (!ReadNumber(bytes, pos, depth) || !ReadNumber(bytes, pos, width) || !ReadNumber(bytes, pos, height))
        return DecodeResult::Fail("the PGX header is damaged");
    // Trailing blanks and a carriage return are allowed, so a header ended by CR LF is accepted.
    while (pos < bytes.size() && (bytes[pos] == ' ' || bytes[pos] == '\t' || bytes[pos] == '\r'))
        ++pos;
    if (pos >= bytes.size() || bytes[pos] != '\n')
        return DecodeResult::Fail("the PGX header does not end its line");
    ++pos;
    // A depth of 0 would make max 0, which is the divisor of the final scaling. Above 32 a sample
    // no longer fits the widest 4-byte read.
    if (depth < 1 || depth > 32)
        return DecodeResult::Fail("a PGX depth of " + std::to_string(depth) + " bits is not supported");
    std::string error;
    // Checked here because the length test below divides by width and needs it nonzero.
    if (!PictureSizeAllowed(width, height, error))
        return DecodeResult::Fail(error);
    // Depths 1 to 8 take one byte, 9 to 16 take two, 17 to 32 take four.
    const std::uint64_t sampleBytes = depth <= 8 ? 1 : depth <= 16 ? 2 : 4;
    // Divides instead of multiplying, so nothing overflows. Example: 100 bytes left with 2-byte
    // samples and width 10 hold 5 rows, so a height of 6 fails.
    if ((bytes.size() - pos) / sampleBytes / width < height)
        return DecodeResult::Fail("the PGX file ends before its last pixel row");
    std::optional<Picture> picture = NewPicture(width, height, error);
    if (!picture)
        return DecodeResult::Fail(error);

    const std::int64_t max = (std::int64_t{1} << depth) - 1;
    // Signed samples are shifted up by half the range: at depth 8, -128 becomes 0 and 127 becomes
    // 255.
    const std::int64_t offset = sign ? std::int64_t{1} << (depth - 1) : 0;
    ByteReader in(bytes, pos);
    for (std::int32_t y = 0; y < picture->height; ++y) {
        for (std::int32_t x = 0; x < picture->width; ++x) {
            std::uint32_t raw = 0;
            if (sampleBytes == 1)
                raw = in.U8();
            else if (sampleBytes == 2)
                raw = bigEndian ? in.U16Be() : in.U16Le();
            else
                raw = bigEndian ? in.U32Be() : in.U32Le();
            // Only the low depth bits count; a 12-bit sample stored in two bytes loses its top
            // four bits.
            std::int64_t value = raw & static_cast<std::uint32_t>(max);
            if (sign && (value & (std::int64_t{1} << (depth - 1))))
                value -= std::int64_t{1} << depth; // two's complement within `depth` bits
            value = std::clamp<std::int64_t>(value + offset, 0, max);
            std::uint8_t* p = picture->Pixel(x, y);
            // Rounds to the nearest 8-bit level. At depth 12, max is 4095 and value 2048 gives
            // (522240 + 2047) / 4095 = 128.
            p[0] = p[1] = p[2] = static_cast<std::uint8_t>((value * 255 + max / 2) / max);
        }
    }
    return DecodeResult::Ok(std::move(*picture));
}

} // namespace mavo2qx::imaging
