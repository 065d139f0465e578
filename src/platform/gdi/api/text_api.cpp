// Text output. Glyph drawing comes with the font layer; until a face is found these report failure.
#include "gdi/api/context.h"

extern "C" {

BOOL WINAPI TextOutA(HDC, int, int, LPCSTR, int) {
    return FALSE;
}

BOOL WINAPI GetTextExtentPoint32A(HDC, LPCSTR, int, LPSIZE) {
    return FALSE;
}

int WINAPI DrawTextA(HDC, LPCSTR, int, LPRECT, UINT) {
    return 0;
}

} // extern "C"
