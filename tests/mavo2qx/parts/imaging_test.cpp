// The picture library's decoders and PNG writer, checked against ImageMagick: every fixture must decode to
// the pixels that ImageMagick reads from the same file, and every PNG we write must read back in
// ImageMagick as the pixels we gave. Hostile files (cut short, lying about their size) must fail cleanly.
#include "magick.h"
#include "parts/imaging/decoders.h"
#include "parts/imaging/picture_scrambler.h"
#include "parts/imaging/png_writer.h"
#include "support/convtest.h"
#include "support/manyscans.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <string>
#include <vector>
#include <zlib.h>

namespace fs = std::filesystem;
using namespace mavo2qx::imaging;

namespace {

fs::path PictureFixture(const std::string& name) {
    return fs::path(MAVO_SOURCE_DIR) / "tests" / "mavo2qx" / "parts" / "fixtures" / "pictures" / name;
}

std::vector<std::uint8_t> Bytes(const std::string& text) {
    return {text.begin(), text.end()};
}

// The largest difference of any channel of any pixel.
int LargestDifference(const std::vector<std::uint8_t>& ours, const std::string& theirs) {
    int largest = 0;
    for (std::size_t i = 0; i < ours.size() && i < theirs.size(); ++i)
        largest = std::max(largest, std::abs(int{ours[i]} - int{static_cast<std::uint8_t>(theirs[i])}));
    return largest;
}

struct FixtureCase {
    const char* file;
    PictureFormat format;
    int tolerance; // lossy codecs and 16-bit samples may round one way or the other
};

// The test names and failure messages name the file, not the bytes of the case.
void PrintTo(const FixtureCase& c, std::ostream* out) {
    *out << c.file;
}

class DecodeFixture : public ::testing::TestWithParam<FixtureCase> {};

TEST_P(DecodeFixture, GivesThePixelsImageMagickReads) {
    const FixtureCase& c = GetParam();
    const fs::path file = PictureFixture(c.file);
    const std::vector<std::uint8_t> bytes = Bytes(convtest::ReadText(file));
    ASSERT_FALSE(bytes.empty()) << file;
    EXPECT_EQ(DetectPictureFormat(bytes), c.format);

    const magick::Picture expected = magick::Read(file);
    ASSERT_GT(expected.width, 0) << "ImageMagick (identify, convert) must be installed";
    ASSERT_EQ(expected.rgba.size(), static_cast<std::size_t>(expected.width * expected.height * 4));

    const DecodeResult decoded = DecodePicture(bytes);
    ASSERT_TRUE(decoded) << decoded.error;
    EXPECT_EQ(decoded.picture->width, expected.width);
    EXPECT_EQ(decoded.picture->height, expected.height);
    ASSERT_EQ(decoded.picture->rgba.size(), expected.rgba.size());
    EXPECT_LE(LargestDifference(decoded.picture->rgba, expected.rgba), c.tolerance);
}

INSTANTIATE_TEST_SUITE_P(
    Imaging, DecodeFixture,
    ::testing::Values(
        FixtureCase{"colors_24.bmp", PictureFormat::Bmp, 0},
        FixtureCase{"colors_8.bmp", PictureFormat::Bmp, 0},
        FixtureCase{"colors_rle8.bmp", PictureFormat::Bmp, 0},
        FixtureCase{"colors_core.bmp", PictureFormat::Bmp, 0},
        FixtureCase{"colors_alpha32.bmp", PictureFormat::Bmp, 0},
        FixtureCase{"mono_1.bmp", PictureFormat::Bmp, 0}, FixtureCase{"colors.png", PictureFormat::Png, 0},
        FixtureCase{"colors_alpha.png", PictureFormat::Png, 0},
        FixtureCase{"colors_palette.png", PictureFormat::Png, 0},
        FixtureCase{"colors_16bit.png", PictureFormat::Png, 0},
        FixtureCase{"colors_interlaced.png", PictureFormat::Png, 0},
        FixtureCase{"colors.tif", PictureFormat::Tiff, 0},
        FixtureCase{"colors_lzw.tif", PictureFormat::Tiff, 0},
        FixtureCase{"colors_zip.tif", PictureFormat::Tiff, 0},
        FixtureCase{"colors.gif", PictureFormat::Gif, 0}, FixtureCase{"colors.mng", PictureFormat::Mng, 0},
        FixtureCase{"flat.jng", PictureFormat::Jng, 2}, FixtureCase{"colors.jp2", PictureFormat::Jp2, 0},
        FixtureCase{"colors.j2k", PictureFormat::J2k, 0},
        FixtureCase{"colors.ras", PictureFormat::SunRaster, 0},
        FixtureCase{"colors_8.ras", PictureFormat::SunRaster, 0},
        FixtureCase{"colors.ppm", PictureFormat::Pnm, 0},
        FixtureCase{"colors_plain.ppm", PictureFormat::Pnm, 0},
        FixtureCase{"gray.pgm", PictureFormat::Pnm, 0}, FixtureCase{"gray_plain.pgm", PictureFormat::Pnm, 0},
        FixtureCase{"gray_16.pgm", PictureFormat::Pnm, 1}, FixtureCase{"mono.pbm", PictureFormat::Pnm, 0},
        FixtureCase{"mono_plain.pbm", PictureFormat::Pnm, 0}, FixtureCase{"gray.pgx", PictureFormat::Pgx, 0},
        FixtureCase{"flat.jpg", PictureFormat::Jpeg, 2},
        FixtureCase{"flat_cmyk.jpg", PictureFormat::Jpeg, 3}),
    [](const ::testing::TestParamInfo<FixtureCase>& info) {
        std::string name = info.param.file;
        for (char& ch : name)
            if (!std::isalnum(static_cast<unsigned char>(ch)))
                ch = '_';
        return name;
    });

// Every prefix of every fixture: a file cut short anywhere either fails with a reason or (where the
// format's own library fills what is missing) gives a picture of the size the header announced. Under the
// sanitizers this also shows that no decoder reads past the bytes it was given.
TEST(DecodeHostile, FilesCutShortFailWithAReason) {
    for (const fs::directory_entry& entry : fs::directory_iterator(PictureFixture(""))) {
        if (entry.path().extension() == ".sh")
            continue;
        const std::vector<std::uint8_t> whole = Bytes(convtest::ReadText(entry.path()));
        const DecodeResult full = DecodePicture(whole);
        ASSERT_TRUE(full) << entry.path() << ": " << full.error;
        for (std::size_t length = 0; length < whole.size(); ++length) {
            const DecodeResult cut = DecodePicture(std::span(whole).first(length));
            if (cut) {
                EXPECT_EQ(cut.picture->width, full.picture->width) << entry.path() << " cut at " << length;
                EXPECT_EQ(cut.picture->height, full.picture->height) << entry.path() << " cut at " << length;
            } else {
                EXPECT_FALSE(cut.error.empty()) << entry.path() << " cut at " << length;
            }
        }
    }
}

// A chunk of a PNG with its CRC.
std::string PngChunk(const std::string& type, const std::string& data) {
    auto be32 = [](std::uint32_t v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    const std::string body = type + data;
    const auto crc = static_cast<std::uint32_t>(
        crc32(0, reinterpret_cast<const Bytef*>(body.data()), static_cast<uInt>(body.size())));
    return be32(static_cast<std::uint32_t>(data.size())) + body + be32(crc);
}

std::string Le16(std::uint32_t v) {
    return {static_cast<char>(v), static_cast<char>(v >> 8)};
}
std::string Le32(std::uint32_t v) {
    return Le16(v) + Le16(v >> 16);
}
std::string Be32(std::uint32_t v) {
    return {static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
            static_cast<char>(v)};
}

// A small file whose header claims a picture far beyond any panel: refused before its pixels are made.
std::vector<std::pair<std::string, std::string>> LyingHeaders() {
    std::vector<std::pair<std::string, std::string>> files;
    // BMP, info header, 24 bits, 60000 x 60000, a few bytes of pixels.
    files.emplace_back("BMP", "BM" + Le32(70) + Le32(0) + Le32(54) + Le32(40) + Le32(60000) + Le32(60000) +
                                  Le16(1) + Le16(24) + Le32(0) + Le32(0) + Le32(2835) + Le32(2835) + Le32(0) +
                                  Le32(0) + std::string(16, '\0'));
    // PNG, 16000 x 16000 (each side allowed, the product not), then a scrap of image data.
    const std::string ihdr = Be32(16000) + Be32(16000) + std::string{8, 2, 0, 0, 0};
    files.emplace_back("PNG", std::string("\x89PNG\r\n\x1a\n", 8) + PngChunk("IHDR", ihdr) +
                                  PngChunk("IDAT", std::string("\x78\x9c\x03\x00\x00\x00\x00\x01", 8)) +
                                  PngChunk("IEND", ""));
    files.emplace_back("PPM", "P6\n100000 100000\n255\n" + std::string(30, 'x'));
    files.emplace_back("PGM 16000", "P5\n16000 16000\n255\n" + std::string(30, 'x'));
    // GIF: a logical screen and an image of 65535 x 65535.
    files.emplace_back("GIF", std::string("GIF89a") + Le16(65535) + Le16(65535) + std::string{0, 0, 0} + "," +
                                  Le16(0) + Le16(0) + Le16(65535) + Le16(65535) +
                                  std::string{0, 2, 2, 0x4C, 1, 0} + ";");
    // Sun raster, 24 bits, 50000 x 50000.
    files.emplace_back("Sun raster", Be32(0x59A66A95) + Be32(50000) + Be32(50000) + Be32(24) + Be32(0) +
                                         Be32(1) + Be32(0) + Be32(0) + std::string(12, '\0'));
    files.emplace_back("PGX", "PG ML + 8 60000 60000\n" + std::string(20, '\0'));
    // JPEG: the flat fixture with its frame header claiming 65000 x 65000.
    std::string jpeg = convtest::ReadText(PictureFixture("flat.jpg"));
    for (std::size_t i = 0; i + 8 < jpeg.size(); ++i) {
        if (static_cast<std::uint8_t>(jpeg[i]) == 0xFF &&
            (static_cast<std::uint8_t>(jpeg[i + 1]) & 0xF0) == 0xC0 &&
            static_cast<std::uint8_t>(jpeg[i + 1]) != 0xC4) {
            jpeg[i + 5] = jpeg[i + 7] = static_cast<char>(0xFD);
            jpeg[i + 6] = jpeg[i + 8] = static_cast<char>(0xE8);
            break;
        }
    }
    files.emplace_back("JPEG", jpeg);
    return files;
}

TEST(DecodeHostile, HeadersClaimingHugePicturesAreRefused) {
    for (const auto& [format, file] : LyingHeaders()) {
        const DecodeResult decoded = DecodePicture(Bytes(file));
        EXPECT_FALSE(decoded) << format;
        EXPECT_FALSE(decoded.error.empty()) << format;
    }
}

TEST(DecodeHostile, ContentDecidesTheFormatNotTheName) {
    EXPECT_EQ(DetectPictureFormat(Bytes("just some text")), PictureFormat::Unknown);
    EXPECT_FALSE(DecodePicture(Bytes("just some text")));
    EXPECT_FALSE(DecodePicture({}));
    // A PNG is a PNG whatever the library's index calls it.
    EXPECT_EQ(DetectPictureFormat(Bytes(convtest::ReadText(PictureFixture("colors.png")))),
              PictureFormat::Png);
}

// A JNG file holding one JPEG stream as its colour data, colour or grey, progressive.
std::string Jng(const std::string& jpeg, std::uint32_t width, std::uint32_t height, int components) {
    const std::string jhdr = Be32(width) + Be32(height) +
                             std::string{static_cast<char>(components == 1 ? 8 : 10), 8, 8, 8, 0, 0, 0, 0};
    return std::string("\x8BJNG\r\n\x1A\n", 8) + PngChunk("JHDR", jhdr) + PngChunk("JDAT", jpeg) +
           PngChunk("IEND", "");
}

// Each scan of a progressive JPEG is a pass over the whole picture: a file of thousands of tiny scans would
// hold the converter for minutes. A JPEG, or the JPEG stream of a JNG, decodes up to the limit of scans
// and is refused, with the reason, beyond it.
TEST(DecodeHostile, ProgressiveJpegsOfTooManyScansAreRefused) {
    struct Case {
        int components;
        int scans;
        bool decodes;
    };
    const Case cases[] = {
        {1, 10, true},    {3, 10, true}, {1, kMaxJpegScans, true}, {1, kMaxJpegScans + 1, false},
        {3, 2000, false},
    };
    for (const Case& c : cases) {
        const std::string jpeg = testjpeg::ProgressiveJpeg(40, 24, c.components, c.scans);
        ASSERT_EQ(testjpeg::CountScans(jpeg), c.scans);
        const std::pair<const char*, std::string> files[] = {{"JPEG", jpeg},
                                                             {"JNG", Jng(jpeg, 40, 24, c.components)}};
        for (const auto& [format, file] : files) {
            SCOPED_TRACE(std::string(format) + ", " + std::to_string(c.components) + " components, " +
                         std::to_string(c.scans) + " scans");
            const DecodeResult decoded = DecodePicture(Bytes(file));
            ASSERT_EQ(static_cast<bool>(decoded), c.decodes) << decoded.error;
            if (decoded) {
                EXPECT_EQ(decoded.picture->width, 40);
                EXPECT_EQ(decoded.picture->height, 24);
            } else {
                EXPECT_NE(decoded.error.find("more than " + std::to_string(kMaxJpegScans) + " scans"),
                          std::string::npos)
                    << decoded.error;
            }
        }
    }
}

TEST(PngWriter, ImageMagickReadsBackThePixelsWritten) {
    std::error_code ec;
    std::optional<CTempDir> dir = CTempDir::Create("imaging-test", ec);
    ASSERT_TRUE(dir) << ec.message();
    struct Case {
        const char* name;
        bool withAlpha;
        int colourType; // byte 25 of the PNG: 2 RGB, 6 RGBA
    };
    for (const Case& c : {Case{"opaque", false, 2}, Case{"transparent", true, 6}}) {
        std::string error;
        std::optional<Picture> picture = NewPicture(5, 3, error);
        ASSERT_TRUE(picture) << error;
        for (std::size_t i = 0; i < picture->rgba.size(); ++i)
            picture->rgba[i] = static_cast<std::uint8_t>(i * 37 + 11);
        for (std::size_t i = 3; i < picture->rgba.size(); i += 4)
            picture->rgba[i] = c.withAlpha && i % 8 == 3 ? 0x40 : 0xFF;
        std::string png;
        ASSERT_TRUE(EncodePng(*picture, png, error)) << error;
        ASSERT_GT(png.size(), 25U);
        EXPECT_EQ(png[25], c.colourType) << c.name;

        const fs::path file = dir->Path() / (std::string(c.name) + ".png");
        { std::ofstream(file, std::ios::binary) << png; }
        const magick::Picture back = magick::Read(file);
        EXPECT_EQ(back.width, 5) << c.name;
        EXPECT_EQ(back.height, 3) << c.name;
        EXPECT_EQ(back.rgba, std::string(picture->rgba.begin(), picture->rgba.end())) << c.name;

        // The same picture always gives the same file: a second conversion writes the same project.
        std::string again;
        ASSERT_TRUE(EncodePng(*picture, again, error));
        EXPECT_EQ(again, png) << c.name;
    }
}

TEST(PictureScrambler, AltersTheFirstFiftyBytesOnly) {
    for (const std::size_t length : {std::size_t{10}, std::size_t{50}, std::size_t{80}}) {
        std::vector<std::uint8_t> bytes(length, 0xF0);
        ScramblePicture(bytes);
        for (std::size_t i = 0; i < length; ++i) {
            const auto expected = i < 50 ? static_cast<std::uint8_t>(0xF0 + (kPictureScrambleTable[i] & 0xFF))
                                         : std::uint8_t{0xF0};
            EXPECT_EQ(bytes[i], expected) << "byte " << i << " of " << length;
        }
        UnscramblePicture(bytes);
        EXPECT_EQ(bytes, std::vector<std::uint8_t>(length, 0xF0));
    }
}

} // namespace
