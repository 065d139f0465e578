/* A program of someone else's, built against the installed zekengine.h and libzekengine.so alone: it opens
 * a drawing, walks its element tree, saves it, opens the copy and prints what it found, one fact a line. */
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

int main(int argc, char** argv) {
    HZEKENGINE engine;
    DWORD status = 0;
    if (argc != 3) {
        fprintf(stderr, "usage: zekengine_user DRAWING.zek COPY.zek\n");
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
    printf("destroy %d\n", DestroyZEKEngine(engine) != 0);
    printf("null handle %d\n", ZEKCloseFile(0));
    return 0;
}
