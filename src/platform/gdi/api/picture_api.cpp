// Pictures for programs of their own: a pixel block, a device context over it, and its PNG file.
#include "gdi/gdi_ext.h"
#include "gdi/picture/pngfile.h"
#include "mavogdi.h"
#include "win32/winapi.h"

#include <cstdint>
#include <new>
#include <vector>

// width, height and pixels are fixed at creation, and dc is made over pixels.data(), so the vector
// must stay unresized for as long as dc lives.
struct MAVOPICTURE__ {
    int width = 0;
    int height = 0;
    std::vector<uint32_t> pixels;
    HDC dc = nullptr;
};

namespace {

constexpr int kMaxSide = 32767;
constexpr int64_t kMaxPixels = int64_t{1} << 26;

} // namespace

extern "C" {

HMAVOPICTURE MavoCreatePicture(int width, int height) {
    // Each side must be from 1 to kMaxSide, and the area at most kMaxPixels, so 32767 × 32767
    // passes the side checks but is refused by the area one.
    if (width < 1 || height < 1 || width > kMaxSide || height > kMaxSide ||
        int64_t{width} * int64_t{height} > kMaxPixels) {
        return nullptr;
    }
    auto* picture = new (std::nothrow) MAVOPICTURE__;
    if (picture == nullptr) {
        return nullptr;
    }
    try {
        picture->pixels.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        delete picture;
        return nullptr;
    }
    picture->width = width;
    picture->height = height;
    // The stride is width × 4 bytes, one uint32_t a pixel with no padding; if no context can be
    // made, the picture is freed and null returned.
    picture->dc = mavo::gdi::CreateBufferDC(picture->pixels.data(), width, height, width * 4);
    if (picture->dc == nullptr) {
        delete picture;
        return nullptr;
    }
    return picture;
}

BOOL MavoDestroyPicture(HMAVOPICTURE picture) {
    if (picture == nullptr) {
        return FALSE;
    }
    // The device context is deleted before the pixels it draws into are freed with the picture.
    DeleteDC(picture->dc);
    delete picture;
    return TRUE;
}

HDC MavoPictureDC(HMAVOPICTURE picture) {
    return picture != nullptr ? picture->dc : nullptr;
}

// Either size pointer may be null; the pixels returned belong to the picture and go with
// MavoDestroyPicture.
const uint32_t* MavoPicturePixels(HMAVOPICTURE picture, int* width, int* height) {
    if (picture == nullptr) {
        return nullptr;
    }
    if (width != nullptr) {
        *width = picture->width;
    }
    if (height != nullptr) {
        *height = picture->height;
    }
    return picture->pixels.data();
}

BOOL MavoSavePicturePng(HMAVOPICTURE picture, const char* path) {
    if (picture == nullptr || path == nullptr || *path == '\0') {
        return FALSE;
    }
    try {
        return mavo::gdi::WritePng(path, picture->pixels, picture->width, picture->height) ? TRUE : FALSE;
    } catch (...) {
        return FALSE; // a path the file system library refuses, or no memory
    }
}

} // extern "C"
