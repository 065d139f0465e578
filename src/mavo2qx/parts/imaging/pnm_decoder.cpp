// Portable bitmaps, graymaps and pixmaps (P1 to P6). Small enough to read ourselves; the file must be able to
// hold every sample its header claims before the picture is allocated.
#include "bytereader.h"
#include "decoders.h"

namespace mavo2qx::imaging {

namespace {

// Reads the text parts of a PNM file: header numbers after blanks and # comments, and the samples
// of the plain formats.
class PnmText {
public:
    explicit PnmText(std::span<const std::uint8_t> bytes, std::size_t pos) : m_bytes(bytes), m_pos(pos) {}

    // The next decimal number after blanks and comments; false at the end or on anything else. A plain
    // bitmap (P1) may write its bits without blanks between them: `single` reads one digit.
    bool Number(std::uint64_t& value, bool single = false) {
        SkipBlanks();
        if (m_pos >= m_bytes.size() || m_bytes[m_pos] < '0' || m_bytes[m_pos] > '9')
            return false;
        value = 0;
        while (m_pos < m_bytes.size() && m_bytes[m_pos] >= '0' && m_bytes[m_pos] <= '9') {
            value = value * 10 + (m_bytes[m_pos++] - '0');
            // The cap keeps value * 10 + 9 within 64 bits.
            if (value > 0xFFFFFFFFu)
                return false;
            // With single, "0110" in a P1 file gives four samples.
            if (single)
                break;
        }
        return true;
    }
    std::size_t Pos() const { return m_pos; }
    // The bytes not yet read.
    std::size_t Left() const { return m_bytes.size() - m_pos; }
    // The raw samples start after exactly one blank following the header.
    bool SkipOneBlank() {
        // Returns false when no blank follows the header.
        if (m_pos >= m_bytes.size() || !IsBlank(m_bytes[m_pos]))
            return false;
        ++m_pos;
        return true;
    }

private:
    static bool IsBlank(std::uint8_t c) {
        return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f';
    }
    void SkipBlanks() {
        while (m_pos < m_bytes.size()) {
            if (IsBlank(m_bytes[m_pos])) {
                ++m_pos;
            } else if (m_bytes[m_pos] == '#') {
                // A comment runs to its line end; the line end itself is then skipped as a blank.
                while (m_pos < m_bytes.size() && m_bytes[m_pos] != '\n' && m_bytes[m_pos] != '\r')
                    ++m_pos;
            } else {
                break;
            }
        }
    }

    std::span<const std::uint8_t> m_bytes;
    std::size_t m_pos;
};

} // namespace

DecodeResult DecodePnm(std::span<const std::uint8_t> bytes) {
    if (bytes.size() < 2 || bytes[0] != 'P' || bytes[1] < '1' || bytes[1] > '6')
        return DecodeResult::Fail("not a PNM file");
    // kind is 1 to 6. P1 to P3 are text and P4 to P6 are raw bytes; 1 and 4 are bitmaps, 3 and 6
    // are colour.
    const int kind = bytes[1] - '0';
    const bool bitmap = kind == 1 || kind == 4;
    const bool color = kind == 3 || kind == 6;
    const bool raw = kind >= 4;
    PnmText text(bytes, 2);
    std::uint64_t width = 0;
    std::uint64_t height = 0;
    // Bitmaps have no maximum value in their header, so 1 stands for them.
    std::uint64_t maxval = 1;
    if (!text.Number(width) || !text.Number(height) || (!bitmap && !text.Number(maxval)))
        return DecodeResult::Fail("the PNM header is damaged");
    if (maxval < 1 || maxval > 65535)
        return DecodeResult::Fail("the PNM maximum value is out of range");
    std::string error;
    if (!PictureSizeAllowed(width, height, error))
        return DecodeResult::Fail(error);
    const std::uint64_t channels = color ? 3 : 1;
    // Maximum values above 255 take two bytes per sample, high byte first, as the raw loop reads
    // them.
    const std::uint64_t sampleBytes = maxval > 255 ? 2 : 1;
    // P4 packs eight pixels into a byte and pads each row to a whole byte, so width 10 takes 2
    // bytes. P6 with width 10 and maximum 65535 takes 10 * 3 * 2 = 60 bytes.
    const std::uint64_t rowBytes = kind == 4 ? (width + 7) / 8 : width * channels * sampleBytes;
    if (raw) {
        // Divides instead of multiplying, so nothing overflows; rowBytes is nonzero because width
        // is at least 1.
        if (!text.SkipOneBlank() || text.Left() / rowBytes < height)
            return DecodeResult::Fail("the PNM file ends before its last pixel row");
    } else if (text.Left() < width * height * channels) { // every plain sample takes a character at least
        return DecodeResult::Fail("the PNM file ends before its last pixel");
    }
    std::optional<Picture> picture = NewPicture(width, height, error);
    if (!picture)
        return DecodeResult::Fail(error);

    auto scale = [maxval](std::uint64_t v) {
        // Samples above maxval are clamped, and the scaling rounds to the nearest 8-bit level.
        // With maxval 1023, a sample of 512 gives (130560 + 511) / 1023 = 128.
        return static_cast<std::uint8_t>((std::min(v, maxval) * 255 + maxval / 2) / maxval);
    };
    // For raw formats this starts just past the single blank; text formats read through text
    // instead.
    ByteReader in(bytes, text.Pos());
    for (std::int32_t y = 0; y < picture->height; ++y) {
        std::span<const std::uint8_t> row;
        // For text formats row stays empty.
        if (raw)
            row = in.Bytes(static_cast<std::size_t>(rowBytes));
        for (std::int32_t x = 0; x < picture->width; ++x) {
            std::uint8_t* p = picture->Pixel(x, y);
            std::uint64_t sample[3] = {0, 0, 0};
            if (kind == 4) {
                // The leftmost pixel is the most significant bit, so x = 9 reads byte 1, shifted
                // right by 6.
                sample[0] = (row[static_cast<std::size_t>(x / 8)] >> (7 - x % 8)) & 1;
            } else if (raw) {
                for (std::uint64_t c = 0; c < channels; ++c) {
                    const std::size_t at = static_cast<std::size_t>(
                        (static_cast<std::uint64_t>(x) * channels + c) * sampleBytes);
                    sample[c] = sampleBytes == 2 ? std::uint64_t{row[at]} << 8 | row[at + 1] : row[at];
                }
            } else {
                for (std::uint64_t c = 0; c < channels; ++c)
                    if (!text.Number(sample[c], kind == 1))
                        return DecodeResult::Fail("the PNM file ends before its last pixel");
            }
            if (bitmap) {
                // In a bitmap any nonzero sample is black and 0 is white.
                p[0] = p[1] = p[2] = sample[0] != 0 ? 0 : 0xFF; // 1 is black
            } else if (color) {
                p[0] = scale(sample[0]);
                p[1] = scale(sample[1]);
                p[2] = scale(sample[2]);
            } else {
                p[0] = p[1] = p[2] = scale(sample[0]);
            }
        }
    }
    return DecodeResult::Ok(std::move(*picture));
}

} // namespace mavo2qx::imaging
