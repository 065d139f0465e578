// The application object of mavo2qx: logging, the crash reporter, then the main dialog until it closes.
#pragma once

// What mavo2qx --help prints.
extern const char* const kDialogUsage;

class CMavo2QXApp {
public:
    // Runs the program; the exit code of the process. --help and --version are answered before anything
    // else, Qt included, so that they need no display.
    int Run(int argc, char** argv);
};
