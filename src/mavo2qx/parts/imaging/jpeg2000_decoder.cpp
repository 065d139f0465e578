// JPEG 2000 through OpenJPEG, read from memory: the JP2 file format and a bare codestream. The header is read
// first and its size and components are checked before OpenJPEG decodes (and allocates) anything.
#include "decoders.h"
#include "libraryfailure.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <openjpeg.h>

namespace mavo2qx::imaging {

namespace {

struct Source {
    std::span<const std::uint8_t> bytes;
    std::size_t pos = 0;
    // The allocation watch starts when Source is built, at the start of DecodeJpeg2000, before any
    // OpenJPEG call.
    CLibraryFailure failure{"the JPEG 2000 data is damaged"};
};

// Returns -1 once the position is at the end, as OpenJPEG's signal that the stream has ended;
// otherwise copies up to `n` bytes.
OPJ_SIZE_T Read(void* buffer, OPJ_SIZE_T n, void* user) {
    auto* src = static_cast<Source*>(user);
    if (src->pos >= src->bytes.size())
        return static_cast<OPJ_SIZE_T>(-1);
    const std::size_t take = std::min<std::size_t>(n, src->bytes.size() - src->pos);
    std::memcpy(buffer, src->bytes.data() + src->pos, take);
    src->pos += take;
    return take;
}

// Refuses backward skips and skips past the end with -1, leaving the position unchanged.
OPJ_OFF_T Skip(OPJ_OFF_T n, void* user) {
    auto* src = static_cast<Source*>(user);
    if (n < 0 || static_cast<std::uint64_t>(n) > src->bytes.size() - src->pos)
        return -1;
    src->pos += static_cast<std::size_t>(n);
    return n;
}

// Any offset from 0 to the size is accepted; the size itself puts the position at the end.
OPJ_BOOL Seek(OPJ_OFF_T at, void* user) {
    auto* src = static_cast<Source*>(user);
    if (at < 0 || static_cast<std::uint64_t>(at) > src->bytes.size())
        return OPJ_FALSE;
    src->pos = static_cast<std::size_t>(at);
    return OPJ_TRUE;
}

// Formats the message into a fixed buffer, cut to 255 characters, and strips trailing newlines
// before it replaces any earlier note.
void OnError(const char* text, void* user) {
    char message[256];
    std::snprintf(message, sizeof message, "OpenJPEG: %s", text);
    for (std::size_t end = std::strlen(message); end > 0 && message[end - 1] == '\n'; --end)
        message[end - 1] = '\0';
    static_cast<Source*>(user)->failure.Note(message);
}

// Warnings and information are dropped; only errors become the failure's message.
void Quiet(const char*, void*) {}

// Signed samples are shifted up by half the range first, then scaled to 0..255 with rounding; with
// 12 bits unsigned, 2048 becomes (2048*255 + 2047) / 4095 = 128, and with 8 bits signed, -128
// becomes 0 and 127 becomes 255.
std::uint8_t To8Bits(OPJ_INT32 value, const opj_image_comp_t& comp) {
    std::int64_t v = value;
    if (comp.sgnd)
        v += std::int64_t{1} << (comp.prec - 1);
    const std::int64_t max = (std::int64_t{1} << comp.prec) - 1;
    v = std::clamp<std::int64_t>(v, 0, max);
    return static_cast<std::uint8_t>((v * 255 + max / 2) / max);
}

// Adding 0.5 before the truncating cast rounds to nearest, e.g. 254.6 becomes 255 and -3.0 becomes
// 0.
std::uint8_t Clamp8(double v) {
    return static_cast<std::uint8_t>(std::clamp(v + 0.5, 0.0, 255.0));
}

} // namespace

DecodeResult DecodeJpeg2000(std::span<const std::uint8_t> bytes) {
    Source src{bytes};
    // Files announcing the JP2 format are read as JP2; anything else is read as a bare codestream.
    const bool jp2 = DetectPictureFormat(bytes) == PictureFormat::Jp2;
    opj_codec_t* codec = opj_create_decompress(jp2 ? OPJ_CODEC_JP2 : OPJ_CODEC_J2K);
    opj_stream_t* stream = opj_stream_create(64 * 1024, OPJ_TRUE);
    opj_image_t* image = nullptr;
    // Holds the address of `image` so it also destroys the image that opj_read_header makes later;
    // null members are skipped.
    struct Cleanup {
        opj_codec_t* codec;
        opj_stream_t* stream;
        opj_image_t** image;
        ~Cleanup() {
            if (*image)
                opj_image_destroy(*image);
            if (stream)
                opj_stream_destroy(stream);
            if (codec)
                opj_destroy_codec(codec);
        }
    } cleanup{codec, stream, &image};
    if (codec == nullptr || stream == nullptr) {
        src.failure.Note("OpenJPEG cannot start");
        return src.failure.Failed();
    }
    opj_set_error_handler(codec, OnError, &src);
    opj_set_warning_handler(codec, Quiet, nullptr);
    opj_set_info_handler(codec, Quiet, nullptr);
    opj_stream_set_read_function(stream, Read);
    opj_stream_set_skip_function(stream, Skip);
    opj_stream_set_seek_function(stream, Seek);
    opj_stream_set_user_data(stream, &src, nullptr);
    opj_stream_set_user_data_length(stream, bytes.size());
    opj_dparameters_t parameters;
    opj_set_default_decoder_parameters(&parameters);
    // The failure carries the last OnError message, or the fallback when OpenJPEG said nothing.
    if (!opj_setup_decoder(codec, &parameters) || !opj_read_header(stream, codec, &image) || image == nullptr)
        return src.failure.Failed();

    std::string error;
    // Checked before the unsigned subtraction below, which would otherwise wrap for x1 < x0.
    if (image->x1 <= image->x0 || image->y1 <= image->y0)
        return DecodeResult::Fail("the JPEG 2000 picture has no pixels");
    const std::uint64_t width = image->x1 - image->x0;
    const std::uint64_t height = image->y1 - image->y0;
    if (!PictureSizeAllowed(width, height, error))
        return DecodeResult::Fail(error);
    // At most four components, since each is written into the four-entry `v` below.
    if (image->numcomps < 1 || image->numcomps > 4)
        return DecodeResult::Fail("a JPEG 2000 picture of " + std::to_string(image->numcomps) +
                                  " components is not supported");
    // A precision of 1 to 31 keeps To8Bits' shifts in range and its `max` nonzero; everything here
    // is checked before opj_decode allocates the component data.
    for (OPJ_UINT32 i = 0; i < image->numcomps; ++i)
        if (image->comps[i].prec < 1 || image->comps[i].prec > 31 || image->comps[i].dx == 0 ||
            image->comps[i].dy == 0)
            return DecodeResult::Fail("a JPEG 2000 component has an unsupported depth or sampling");

    if (!opj_decode(codec, stream, image) || !opj_end_decompress(codec, stream))
        return src.failure.Failed();
    // The per-pixel loop indexes up to comp.w - 1 and comp.h - 1 of `data`, so each component
    // needs data and a nonzero size.
    for (OPJ_UINT32 i = 0; i < image->numcomps; ++i)
        if (image->comps[i].data == nullptr || image->comps[i].w == 0 || image->comps[i].h == 0) {
            src.failure.Note("a JPEG 2000 component was not decoded");
            return src.failure.Failed();
        }

    std::optional<Picture> picture = NewPicture(width, height, error);
    if (!picture)
        return DecodeResult::Fail(error);
    const OPJ_UINT32 n = image->numcomps;
    const bool sycc = n >= 3 && image->color_space == OPJ_CLRSPC_SYCC;
    for (std::int32_t y = 0; y < picture->height; ++y) {
        for (std::int32_t x = 0; x < picture->width; ++x) {
            // Subsampled components are read at the nearest sample.
            std::uint8_t v[4] = {0, 0, 0, 0xFF};
            for (OPJ_UINT32 c = 0; c < n; ++c) {
                const opj_image_comp_t& comp = image->comps[c];
                // Scales the picture position to the component's own grid; for a width of 100 and
                // comp.w of 50, x = 99 reads sample 49.
                const auto cx =
                    std::min<std::uint64_t>(static_cast<std::uint64_t>(x) * comp.w / width, comp.w - 1);
                const auto cy =
                    std::min<std::uint64_t>(static_cast<std::uint64_t>(y) * comp.h / height, comp.h - 1);
                v[c] = To8Bits(comp.data[cy * comp.w + cx], comp);
            }
            std::uint8_t* p = picture->Pixel(x, y);
            // One component is grey; a second one becomes alpha.
            if (n <= 2) {
                p[0] = p[1] = p[2] = v[0];
                p[3] = n == 2 ? v[1] : 0xFF;
            } else if (sycc) {
                const double luma = v[0];
                const double cb = v[1] - 128.0;
                const double cr = v[2] - 128.0;
                // The full-range YCbCr to RGB conversion, with Cb and Cr centred on 128.
                p[0] = Clamp8(luma + 1.402 * cr);
                p[1] = Clamp8(luma - 0.344136 * cb - 0.714136 * cr);
                p[2] = Clamp8(luma + 1.772 * cb);
                p[3] = n == 4 ? v[3] : 0xFF;
            } else {
                p[0] = v[0];
                p[1] = v[1];
                p[2] = v[2];
                p[3] = n == 4 ? v[3] : 0xFF;
            }
        }
    }
    return DecodeResult::Ok(std::move(*picture));
}

} // namespace mavo2qx::imaging
