// Generator of large Mavo source projects, for benchmarks and load tests: a project file, one screen file
// per screen with a mix of part kinds (labels, channels, geometry, addresses), group parts with a nested
// group, screen scripts, a font library and a picture gallery index; on request the shapes that make a
// converter's cost grow (a picture library, file names in another case, alike-named parts, a large address
// library, system registers left for the address update, a long project script). The output depends only on
// the options.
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
    // The shapes of real projects at scale.
    bool sameNames = false; // every part is named alike, as copy-pasted parts keep their name
    bool otherCase = false; // the project file and the picture index name the files in upper case, while
                            // they are lower case on the disk (as projects made on Windows have them)
    int pictures = 0;    // distinct picture files (24-bit BMP) in G_Picture/G_bmplib, listed in G_Picture.xml
    int pictureUses = 1; // how many entries of the index name each picture file
    int pictureSide = 16; // width and height of each picture in pixels
    int addresses = 0;    // entries of the project file's address library
    // The word parts of every screen address this many system registers (HSW3000 on) that the register table
    // does not map, in turn, in place of data registers: each is left for the user's address update.
    int systemRegisters = 0;
    int projectScriptLines = 0; // lines of the project's initial script, two register references each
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
