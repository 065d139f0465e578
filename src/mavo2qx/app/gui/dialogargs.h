// The command line of mavo2qx, read before Qt starts: Qt ends the program when it finds no display, so a
// wrong argument would otherwise never be told.
#pragma once

#include <span>
#include <string>

struct DialogArguments {
    enum class Command { Open, Help, Version, UsageError };
    Command command = Command::Open;
    bool verbose = false;
    // For a usage error: the one line the program prints on stderr.
    std::string errorLine;
};

// Reads the arguments after the program name: the program's own options (--help or -h, wherever it stands,
// --version and --verbose) and the options Qt takes itself, with their values, which are left for Qt. Any
// other argument is a usage error: a project file is chosen in the dialog, not on the command line.
DialogArguments ParseDialogArguments(std::span<const char* const> args);
