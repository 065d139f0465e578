/*
 * Encodes a Picture as PNG bytes in a std::string through libpng. EncodePng checks the buffer size
 * and creates the write and info structs, which a scope guard frees. It then points libpng's
 * output at a Sink that appends to the string and picks RGB or RGBA by scanning alpha. Next it
 * sets row pointers into the RGBA buffer and runs Write under one setjmp. A libpng error reaches
 * OnError, which notes the message in the Sink's CLibraryFailure and jumps back, so Write returns
 * false. The partial output is then cleared before the error message is taken.
 */
#include "png_writer.h"

#include "libraryfailure.h"

#include <algorithm>
#include <csetjmp>
#include <png.h>
#include <vector>

namespace mavo2qx::imaging {

namespace {

// One object serves as both libpng's output pointer and its error pointer.
struct Sink {
    std::string* out;
    CLibraryFailure failure;
};

// Called within libpng, through whose frames nothing may be thrown: the growing output that runs out of
// memory stops libpng as its own failures do.
void WriteData(png_structp png, png_bytep data, png_size_t length) {
    auto* sink = static_cast<Sink*>(png_get_io_ptr(png));
    // The flag lets png_error, which does not return, run after the try block has ended rather
    // than inside the handler.
    bool appended = false;
    try {
        sink->out->append(reinterpret_cast<const char*>(data), length);
        appended = true;
    } catch (const std::bad_alloc&) {
    }
    if (!appended)
        png_error(png, "the PNG data does not fit in memory");
}

// Output goes to memory, so there is nothing to flush.
void Flush(png_structp) {}

void OnError(png_structp png, png_const_charp message) {
    static_cast<Sink*>(png_get_error_ptr(png))->failure.Note(message);
    // Jumps back to the setjmp in Write.
    png_longjmp(png, 1);
}

void OnWarning(png_structp, png_const_charp) {}

// Every call that may fail, behind one setjmp; nothing in this frame has a destructor.
bool Write(png_structp png, png_infop info, const Picture* picture, bool alpha, png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)))
        return false;
    png_set_IHDR(png, info, static_cast<png_uint_32>(picture->width),
                 static_cast<png_uint_32>(picture->height), 8,
                 alpha ? PNG_COLOR_TYPE_RGB_ALPHA : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // Rows always hold four bytes per pixel; for RGB the filler setting lets libpng drop the alpha
    // byte.
    if (!alpha)
        png_set_filler(png, 0, PNG_FILLER_AFTER); // drops the fourth byte of every pixel
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    return true;
}

} // namespace

bool EncodePng(const Picture& picture, std::string& png, std::string& error) {
    png.clear();
    // The buffer must match width * height * 4 before row pointers are taken into it.
    if (picture.width <= 0 || picture.height <= 0 ||
        picture.rgba.size() !=
            static_cast<std::size_t>(picture.width) * static_cast<std::size_t>(picture.height) * 4) {
        error = "the picture has no pixels";
        return false;
    }
    Sink sink{&png, CLibraryFailure("libpng failed")};
    png_structp writer = png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, OnError, OnWarning);
    if (writer == nullptr) {
        sink.failure.Note("libpng cannot start");
        sink.failure.ThrowIfOutOfMemory();
        error = sink.failure.Message();
        return false;
    }
    png_infop info = png_create_info_struct(writer);
    struct Cleanup {
        png_structp* png;
        png_infop* info;
        // Runs on every return once the write struct exists and frees both structs.
        ~Cleanup() { png_destroy_write_struct(png, info); }
    } cleanup{&writer, &info};
    if (info == nullptr) {
        sink.failure.Note("libpng cannot start");
        sink.failure.ThrowIfOutOfMemory();
        error = sink.failure.Message();
        return false;
    }
    png_set_write_fn(writer, &sink, WriteData, Flush);

    bool alpha = false;
    // Stops at the first pixel that is not fully opaque. A fully opaque picture is written as RGB.
    for (std::size_t i = 3; i < picture.rgba.size() && !alpha; i += 4)
        alpha = picture.rgba[i] != 0xFF;
    std::vector<png_bytep> rows(static_cast<std::size_t>(picture.height));
    for (std::int32_t y = 0; y < picture.height; ++y)
        rows[static_cast<std::size_t>(y)] = const_cast<png_bytep>(
            picture.rgba.data() + static_cast<std::size_t>(y) * static_cast<std::size_t>(picture.width) * 4);
    if (!Write(writer, info, &picture, alpha, rows.data())) {
        // Drops any bytes written before the failure.
        png.clear();
        sink.failure.ThrowIfOutOfMemory();
        error = sink.failure.Message();
        return false;
    }
    return true;
}

} // namespace mavo2qx::imaging
