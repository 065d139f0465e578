/* libmavogdi: the drawing layer under the drawing library, for programs of their own (C or C++).
 *
 * A picture is a block of 32-bit pixels with a device context that draws into it: ZEKDraw renders a
 * drawing into the picture's device context, and the picture is then read or saved as a PNG file. This is
 * what zek-render does for every drawing it renders:
 *
 *   HMAVOPICTURE picture = MavoCreatePicture(64, 64);
 *   RECT target = {0, 0, 64, 64};
 *   ZEKSetZEKRect(engine, &target);
 *   ZEKDraw(engine, MavoPictureDC(picture), &target, ZEK_DRAW_FULL);
 *   MavoSavePicturePng(picture, "lamp.png");
 *   MavoDestroyPicture(picture);
 *
 * Link with both libraries: cc prog.c $(pkg-config --cflags --libs zekengine). Every function returns
 * nonzero for success and 0 for failure or a null handle, and nothing is thrown across it. A picture may be
 * used from one thread at a time.
 */
#ifndef MAVOGDI_MAVOGDI_H
#define MAVOGDI_MAVOGDI_H

#include <stdint.h>
#include <zekengine.h>

#if defined(_WIN32)
#error "mavogdi.h belongs to the Linux build; a Windows build draws through the system's GDI"
#endif

#define MAVOPICTUREAPI __attribute__((visibility("default")))

#ifdef __cplusplus
extern "C" {
#endif

struct MAVOPICTURE__;
typedef struct MAVOPICTURE__* HMAVOPICTURE;

/* A new picture of width x height pixels, each 0 (transparent black) until drawn; 0 for a side below 1 or
 * above 32767, more than 2^26 pixels, or no memory. */
MAVOPICTUREAPI HMAVOPICTURE MavoCreatePicture(int width, int height);
/* Frees the picture and its device context. */
MAVOPICTUREAPI BOOL MavoDestroyPicture(HMAVOPICTURE picture);
/* The device context that draws into the picture, owned by it: never passed to DeleteDC. */
MAVOPICTUREAPI HDC MavoPictureDC(HMAVOPICTURE picture);
/* The picture's pixels: height rows of width words, top row first, each 0xAARRGGBB. A pixel the layer drew
 * has alpha 255; the others keep what they held. Valid until the picture is destroyed. */
MAVOPICTUREAPI const uint32_t* MavoPicturePixels(HMAVOPICTURE picture, int* width, int* height);
/* Writes the picture as an 8-bit RGBA PNG file, whole or not at all (a temporary file beside it is
 * renamed into place). */
MAVOPICTUREAPI BOOL MavoSavePicturePng(HMAVOPICTURE picture, const char* path);

#ifdef __cplusplus
}
#endif

#endif
