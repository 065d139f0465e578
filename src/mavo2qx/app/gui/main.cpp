// mavo2qx: the dialog program of the conversion.
#include "app/gui/app.h"
#include "foundation/logsetup.h"
#include "posixfile/standardfds.h"

#include <iostream>
#include <new>
#include <system_error>

int main(int argc, char** argv) {
    mavo::posixfile::OpenClosedStandardDescriptors();
    // Memory that runs out where nothing else handles it (the start: the data folder, the language file)
    // ends the program with one line, not by an abort; a conversion has its own handler.
    int status = 1;
    try {
        CMavo2QXApp app;
        status = app.Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::cerr << "mavo2qx: " << std::make_error_code(std::errc::not_enough_memory).message() << '\n';
    }
    EndLogging();
    return status;
}
