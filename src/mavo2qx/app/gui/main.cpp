// mavo2qx: the dialog program of the conversion.
#include "app/gui/app.h"

int main(int argc, char** argv) {
    CMavo2QXApp app;
    return app.Run(argc, argv);
}
