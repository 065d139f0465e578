// Generator of large Mavo source projects, for benchmarks and load tests: a project file, one screen file
// per screen with a mix of part kinds (labels, channels, geometry, addresses), group parts with a nested
// group, screen scripts, a font library and a picture gallery index. The output depends only on the options.
#pragma once

#include <filesystem>
#include <string>

struct PrjGenOptions {
    int screens = 50;             // screens listed and written
    int partsPerScreen = 100;     // parts per screen, group members included
    int groupsPerScreen = 1;      // group parts per screen (each holds 4 members, one in a nested group)
    int scriptEvery = 10;         // every n-th screen has a screen script; 0 for none
    std::filesystem::path outDir; // created when missing; must not hold a project already
    std::string projectName = "Generated";
    int width = 800; // panel size written into HmiSet
    int height = 480;
};

struct PrjGenResult {
    std::filesystem::path projectFile; // <outDir>/<projectName>.hmp
    long long parts = 0;               // parts written, group members included
    long long bytes = 0;               // bytes of all screen files
};

// Writes the project. Returns false (with the reason in `error`) when a file cannot be written or the
// options make no sense.
bool GenerateMavoProject(const PrjGenOptions& options, PrjGenResult& result, std::string& error);

// The screen number of the i-th generated screen (i from 0): numbers run from 1 and step over the ranges a
// converter treats specially (1000 to 1013 and 5000 to 5999), so every generated screen is converted.
int GeneratedScreenNo(int index);
