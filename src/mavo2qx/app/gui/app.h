// The application object of mavo2qx: logging, the crash reporter, then the main dialog until it closes.
#pragma once

class CMavo2QXApp {
public:
    // Runs the program; the exit code of the process.
    int Run(int argc, char** argv);
};
