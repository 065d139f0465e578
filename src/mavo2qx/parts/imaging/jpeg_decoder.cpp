// JPEG through libjpeg (turbo). Its error handler must not return, so it longjmps back into the step that
// failed; as with PNG, each such step is a function whose frame holds nothing with a destructor.
#include "decoders.h"
#include "libraryfailure.h"

#include <csetjmp>
#include <cstdio>
#include <vector>
// jpeglib.h needs FILE and size_t declared first.
#include <jpeglib.h>

namespace mavo2qx::imaging {

namespace {

struct ErrorManager {
    jpeg_error_mgr base;
    std::jmp_buf jump;
    CLibraryFailure failure{"the JPEG data is damaged"};
};

void OnError(j_common_ptr cinfo) {
    auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
    char message[JMSG_LENGTH_MAX];
    (*cinfo->err->format_message)(cinfo, message);
    err->failure.Note(message);
    std::longjmp(err->jump, 1);
}

void OnMessage(j_common_ptr) {}

// Called by libjpeg as it takes in the data; it stops a file of too many scans when the next scan begins.
void OnProgress(j_common_ptr cinfo) {
    const auto* decompress = reinterpret_cast<j_decompress_ptr>(cinfo);
    if (decompress->input_scan_number > kMaxJpegScans) {
        auto* err = reinterpret_cast<ErrorManager*>(cinfo->err);
        char message[64];
        std::snprintf(message, sizeof message, "the JPEG has more than %d scans", kMaxJpegScans);
        err->failure.Note(message);
        std::longjmp(err->jump, 1);
    }
}

// The decompressor's own memory is taken as it is made, which fails as every other step does.
bool Create(jpeg_decompress_struct* cinfo, ErrorManager* err) {
    if (setjmp(err->jump))
        return false;
    jpeg_create_decompress(cinfo);
    return true;
}

bool ReadHeader(jpeg_decompress_struct* cinfo, ErrorManager* err, const std::uint8_t* data,
                unsigned long size) {
    if (setjmp(err->jump))
        return false;
    jpeg_mem_src(cinfo, data, size);
    jpeg_read_header(cinfo, TRUE);
    // CMYK and YCCK come out as CMYK and are turned into RGB here; everything else libjpeg gives as RGB.
    if (cinfo->jpeg_color_space == JCS_CMYK || cinfo->jpeg_color_space == JCS_YCCK)
        cinfo->out_color_space = JCS_CMYK;
    else
        cinfo->out_color_space = JCS_RGB;
    jpeg_calc_output_dimensions(cinfo);
    return true;
}

// Decodes every scanline into `picture`, through `line` (one output row of the decoder's own form).
bool ReadLines(jpeg_decompress_struct* cinfo, ErrorManager* err, Picture* picture, JSAMPLE* line) {
    if (setjmp(err->jump))
        return false;
    jpeg_start_decompress(cinfo);
    const bool cmyk = cinfo->out_color_space == JCS_CMYK;
    const std::size_t components = static_cast<std::size_t>(cinfo->output_components);
    while (cinfo->output_scanline < cinfo->output_height) {
        const auto y = static_cast<std::int32_t>(cinfo->output_scanline);
        JSAMPROW rows[1] = {line};
        jpeg_read_scanlines(cinfo, rows, 1);
        for (std::int32_t x = 0; x < picture->width; ++x) {
            const JSAMPLE* s = line + static_cast<std::size_t>(x) * components;
            std::uint8_t* p = picture->Pixel(x, y);
            if (cmyk) {
                // Adobe writes CMYK inverted: each byte is already 255 - ink.
                const unsigned k = s[3];
                p[0] = static_cast<std::uint8_t>(s[0] * k / 255);
                p[1] = static_cast<std::uint8_t>(s[1] * k / 255);
                p[2] = static_cast<std::uint8_t>(s[2] * k / 255);
            } else {
                p[0] = s[0];
                p[1] = s[1];
                p[2] = s[2];
            }
        }
    }
    jpeg_finish_decompress(cinfo);
    return true;
}

} // namespace

DecodeResult DecodeJpeg(std::span<const std::uint8_t> bytes) {
    jpeg_decompress_struct cinfo{};
    ErrorManager err{};
    cinfo.err = jpeg_std_error(&err.base);
    err.base.error_exit = OnError;
    err.base.output_message = OnMessage;
    jpeg_progress_mgr progress{};
    progress.progress_monitor = OnProgress;
    struct Cleanup {
        jpeg_decompress_struct* cinfo;
        ~Cleanup() { jpeg_destroy_decompress(cinfo); }
    } cleanup{&cinfo};
    if (!Create(&cinfo, &err))
        return err.failure.Failed();
    cinfo.progress = &progress;

    if (!ReadHeader(&cinfo, &err, bytes.data(), static_cast<unsigned long>(bytes.size())))
        return err.failure.Failed();
    std::string error;
    std::optional<Picture> picture = NewPicture(cinfo.output_width, cinfo.output_height, error);
    if (!picture)
        return DecodeResult::Fail(error);
    std::vector<JSAMPLE> line(static_cast<std::size_t>(cinfo.output_width) *
                              static_cast<std::size_t>(cinfo.out_color_components));
    if (!ReadLines(&cinfo, &err, &*picture, line.data()))
        return err.failure.Failed();
    return DecodeResult::Ok(std::move(*picture));
}

} // namespace mavo2qx::imaging
