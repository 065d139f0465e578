// TIFF through libtiff, read from memory. libtiff's RGBA interface turns every photometric kind, bit depth
// and compression it supports into 8-bit RGBA; the first directory is the picture.
#include "decoders.h"
#include "libraryfailure.h"

#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <tiffio.h>
#include <vector>

namespace mavo2qx::imaging {

namespace {

// The in-memory file that every libtiff callback reaches through its handle. pos is the shared
// cursor, and failure gathers the messages that OnError notes.
struct Source {
    std::span<const std::uint8_t> bytes;
    toff_t pos = 0;
    CLibraryFailure failure{"the TIFF data is damaged"};
};

// Copies at most the bytes left after pos. A cursor at or past the end yields 0, which libtiff
// sees as a short read.
tmsize_t Read(thandle_t handle, void* buffer, tmsize_t size) {
    auto* src = static_cast<Source*>(handle);
    if (size <= 0 || src->pos >= src->bytes.size())
        return 0;
    const auto n = std::min<std::uint64_t>(static_cast<std::uint64_t>(size), src->bytes.size() - src->pos);
    std::memcpy(buffer, src->bytes.data() + src->pos, n);
    src->pos += n;
    return static_cast<tmsize_t>(n);
}

// Nothing is ever written, because the file is opened for reading only.
tmsize_t Write(thandle_t, void*, tmsize_t) {
    return 0;
}

// SEEK_SET takes base 0. A position past the end is accepted, and Read then returns 0 there. An
// offset that would overflow 64 bits returns all ones, which is libtiff's seek error.
toff_t Seek(thandle_t handle, toff_t offset, int whence) {
    auto* src = static_cast<Source*>(handle);
    std::uint64_t base = 0;
    if (whence == SEEK_CUR)
        base = src->pos;
    else if (whence == SEEK_END)
        base = src->bytes.size();
    if (offset > UINT64_MAX - base)
        return static_cast<toff_t>(-1);
    src->pos = base + offset;
    return src->pos;
}

int Close(thandle_t) {
    return 0;
}

toff_t Size(thandle_t handle) {
    return static_cast<Source*>(handle)->bytes.size();
}

// Refusing to map makes libtiff read through Read; the "m" in the open mode also turns mapping
// off.
int Map(thandle_t, void**, toff_t*) {
    return 0;
}

void Unmap(thandle_t, void*, toff_t) {}

// The message is cut to fit the buffers and prefixed with the module, or with "libtiff" when none
// is given. It is noted in src.failure so that a later Failed() can report it.
int OnError(TIFF*, void* user, const char* module, const char* format, va_list args) {
    char text[200];
    std::vsnprintf(text, sizeof text, format, args);
    char message[256];
    std::snprintf(message, sizeof message, "%s: %s", module ? module : "libtiff", text);
    static_cast<Source*>(user)->failure.Note(message);
    return 1;
}

// Warnings are dropped.
int OnWarning(TIFF*, void*, const char*, const char*, va_list) {
    return 1;
}

} // namespace

DecodeResult DecodeTiff(std::span<const std::uint8_t> bytes) {
    // tif holds &src through the callbacks. cleanup is declared after src, so TIFFClose runs
    // before src is destroyed on every return.
    Source src{bytes};
    TIFFOpenOptions* options = TIFFOpenOptionsAlloc();
    if (options == nullptr) {
        src.failure.Note("libtiff cannot start");
        return src.failure.Failed();
    }
    TIFFOpenOptionsSetErrorHandlerExtR(options, OnError, &src);
    TIFFOpenOptionsSetWarningHandlerExtR(options, OnWarning, &src);
    // No single allocation of libtiff's own (strips, tiles, tables) may exceed what a whole picture takes.
    TIFFOpenOptionsSetMaxSingleMemAlloc(options, static_cast<tmsize_t>(kMaxPicturePixels * 4));
    TIFF* tif = TIFFClientOpenExt("picture", "rm", &src, Read, Write, Seek, Close, Size, Map, Unmap, options);
    // The options are only needed during the open and may be freed right after it.
    TIFFOpenOptionsFree(options);
    if (tif == nullptr)
        return src.failure.Failed();
    struct Cleanup {
        TIFF* tif;
        ~Cleanup() { TIFFClose(tif); }
    } cleanup{tif};

    std::uint32_t width = 0;
    std::uint32_t height = 0;
    if (!TIFFGetField(tif, TIFFTAG_IMAGEWIDTH, &width) || !TIFFGetField(tif, TIFFTAG_IMAGELENGTH, &height))
        return DecodeResult::Fail("the TIFF has no picture size");
    std::string error;
    if (!PictureSizeAllowed(width, height, error))
        return DecodeResult::Fail(error);
    // TIFFRGBAImageOK writes its reason into this 1024-byte buffer.
    char why[1024] = "";
    if (!TIFFRGBAImageOK(tif, why)) {
        // A failure that came from memory running out is thrown, so it is not reported as an
        // unreadable TIFF.
        src.failure.ThrowIfOutOfMemory();
        return DecodeResult::Fail(std::string("libtiff cannot read this TIFF: ") + why);
    }
    // width * height was already limited by PictureSizeAllowed, so this allocation is bounded.
    std::vector<std::uint32_t> raster(static_cast<std::size_t>(width) * height);
    // ORIENTATION_TOPLEFT puts the top row first, which matches the picture's row order for the
    // copy below.
    if (!TIFFReadRGBAImageOriented(tif, width, height, raster.data(), ORIENTATION_TOPLEFT, 0))
        return src.failure.Failed();
    std::optional<Picture> picture = NewPicture(width, height, error);
    if (!picture)
        return DecodeResult::Fail(error);
    // raster[i] and pixel i line up, because both run row by row over width * height pixels.
    for (std::size_t i = 0; i < raster.size(); ++i) {
        std::uint8_t* p = picture->rgba.data() + i * 4;
        p[0] = static_cast<std::uint8_t>(TIFFGetR(raster[i]));
        p[1] = static_cast<std::uint8_t>(TIFFGetG(raster[i]));
        p[2] = static_cast<std::uint8_t>(TIFFGetB(raster[i]));
        p[3] = static_cast<std::uint8_t>(TIFFGetA(raster[i]));
    }
    return DecodeResult::Ok(std::move(*picture));
}

} // namespace mavo2qx::imaging
