// Data formats of numbers: the source stores a small index, the target a format code. Codes below 200 are
// one-word formats, 200 to 999 two-word formats, 1000 the text format.
#include "driver/converprj.h"

int CConverPrj::GetDataFormatCode(int index) {
    switch (index) {
    case 0:
        return 100;
    case 1:
        return 101;
    case 3:
        return 102;
    case 4:
        return 103;
    case 5:
        return 206;
    case 6:
        return 104;
    case 8:
        return 205;
    case 9:
        return 204;
    case 10:
        return 202;
    case 11:
        return 1000;
    default:
        return 105;
    }
}
