/* A program of someone else's, built against the installed zekengine.h, mavogdi.h and libraries alone: it
 * opens a drawing, walks its element tree, saves it, opens the copy, renders it into a picture and saves
 * that as PNG, printing what it found, one fact a line. */
#include <mavogdi.h>
#include <stdio.h>
#include <zekengine.h>

static void PrintDrawing(HZEKENGINE engine) {
    RECT rect = {0, 0, 0, 0};
    HZEKELEM child;
    printf("name %s type %d\n", ZEKGetName(engine), ZEKGetType(engine));
    ZEKGetZEKRect(engine, &rect);
    printf("rect %d %d %d %d\n", (int)rect.left, (int)rect.top, (int)rect.right, (int)rect.bottom);
    printf("children");
    for (child = ZEKGetFirstChild(engine, ZEKGetRootElem(engine)); child != 0;
         child = ZEKGetNextElem(engine, child))
        printf(" %u", (unsigned)ZEKGetElemType(engine, child));
    printf("\n");
}

/* The drawing at its own size, showing state 1, into a new picture saved as `png`. */
static void Render(HZEKENGINE engine, const char* png) {
    RECT target = {0, 0, 80, 40};
    HMAVOPICTURE picture = MavoCreatePicture(80, 40);
    const uint32_t* pixels;
    int width = 0, height = 0;
    printf("picture %d\n", picture != 0);
    ZEKSetZEKRect(engine, &target);
    ZEKSetStatus(engine, 1);
    printf("draw %d\n", ZEKDraw(engine, MavoPictureDC(picture), &target, ZEK_DRAW_FULL) != 0);
    pixels = MavoPicturePixels(picture, &width, &height);
    printf("size %d %d\n", width, height);
    printf("pixel 20 20 %08x\n", (unsigned)pixels[20 * width + 20]);
    printf("pixel 60 20 %08x\n", (unsigned)pixels[20 * width + 60]);
    printf("png %d\n", MavoSavePicturePng(picture, png) != 0);
    printf("png in no folder %d\n", MavoSavePicturePng(picture, "/nonexistent-folder/panel.png"));
    printf("destroy picture %d\n", MavoDestroyPicture(picture) != 0);
    printf("no picture %d %d\n", MavoCreatePicture(0, 40) != 0, MavoSavePicturePng(0, png));
}

int main(int argc, char** argv) {
    HZEKENGINE engine;
    DWORD status = 0;
    if (argc != 4) {
        fprintf(stderr, "usage: zekengine_user DRAWING.zek COPY.zek PICTURE.png\n");
        return 2;
    }
    engine = CreateZEKEngine();
    printf("engine %d\n", engine != 0);
    printf("open %d\n", ZEKOpenFile(engine, argv[1]) != 0);
    PrintDrawing(engine);
    printf("status %d", ZEKSetStatus(engine, 1) != 0);
    ZEKGetStatus(engine, &status);
    printf(" %u\n", (unsigned)status);
    printf("save %d\n", ZEKSaveFile(engine, argv[2]) != 0);
    printf("close %d\n", ZEKCloseFile(engine) != 0);
    printf("reopen %d\n", ZEKOpenFile(engine, argv[2]) != 0);
    PrintDrawing(engine);
    Render(engine, argv[3]);
    printf("destroy %d\n", DestroyZEKEngine(engine) != 0);
    printf("null handle %d\n", ZEKCloseFile(0));
    return 0;
}
