// PNG through libpng. libpng reports errors by longjmp: each step that may fail runs in a function of its
// own whose frame holds nothing with a destructor, and the objects the caller owns (the pixel buffer, the
// row pointers) are made before that step and handed in.
#include "decoders.h"
#include "libraryfailure.h"

#include <csetjmp>
#include <cstring>
#include <png.h>
#include <vector>

namespace mavo2qx::imaging {

namespace {

struct Source {
    const std::uint8_t* data;
    std::size_t size;
    std::size_t pos;
    CLibraryFailure failure;
};

void ReadData(png_structp png, png_bytep out, png_size_t length) {
    auto* src = static_cast<Source*>(png_get_io_ptr(png));
    if (src->size - src->pos < length)
        png_error(png, "the file ends before its last chunk");
    std::memcpy(out, src->data + src->pos, length);
    src->pos += length;
}

void OnError(png_structp png, png_const_charp message) {
    static_cast<Source*>(png_get_error_ptr(png))->failure.Note(message);
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Reads up to the image data and sets the transformations to 8-bit RGBA. False after a libpng error.
bool ReadHeader(png_structp png, png_infop info, png_uint_32* width, png_uint_32* height) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_info(png, info);
    png_set_expand(png);
    png_set_strip_16(png);
    png_set_gray_to_rgb(png);
    png_set_add_alpha(png, 0xFF, PNG_FILLER_AFTER);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    *width = png_get_image_width(png, info);
    *height = png_get_image_height(png, info);
    return true;
}

bool ReadRows(png_structp png, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_read_image(png, rows);
    return true;
}

} // namespace

DecodeResult DecodePng(std::span<const std::uint8_t> bytes) {
    Source src{bytes.data(), bytes.size(), 0, CLibraryFailure("the PNG data is damaged")};
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, &src, OnError, OnWarning);
    if (png == nullptr) {
        src.failure.Note("libpng cannot start");
        return src.failure.Failed();
    }
    png_infop info = png_create_info_struct(png);
    struct Cleanup {
        png_structp* png;
        png_infop* info;
        ~Cleanup() { png_destroy_read_struct(png, info, nullptr); }
    } cleanup{&png, &info};
    if (info == nullptr) {
        src.failure.Note("libpng cannot start");
        return src.failure.Failed();
    }
    png_set_read_fn(png, &src, ReadData);
    // Refused inside libpng before it allocates anything for the rows.
    png_set_user_limits(png, kMaxPictureSide, kMaxPictureSide);

    png_uint_32 width = 0;
    png_uint_32 height = 0;
    if (!ReadHeader(png, info, &width, &height))
        return src.failure.Failed();
    std::string error;
    std::optional<Picture> picture = NewPicture(width, height, error);
    if (!picture)
        return DecodeResult::Fail(error);
    if (png_get_rowbytes(png, info) != static_cast<std::size_t>(width) * 4)
        return DecodeResult::Fail("the PNG does not decode to 8-bit RGBA");
    std::vector<png_bytep> rows(height);
    for (png_uint_32 y = 0; y < height; ++y)
        rows[y] = picture->Row(static_cast<std::int32_t>(y)).data();
    if (!ReadRows(png, rows.data()))
        return src.failure.Failed();
    return DecodeResult::Ok(std::move(*picture));
}

} // namespace mavo2qx::imaging
