// A source project generated for a test of the dialog (prjgen), chosen in the dialog with a folder for the
// new project.
#pragma once

#include "app/gui/maindlg.h"
#include "prjgen.h"

#include <filesystem>
#include <gtest/gtest.h>
#include <string>

namespace guitest {

// Generates a project of `screens` screens of `partsPerScreen` parts in `root`/`name` (the new project is
// named after that folder) and chooses it in `dlg`, with `root`/out as the folder for the new project.
// Returns the project file; empty, with a test failure, when it cannot be written.
inline std::filesystem::path ChooseGeneratedProject(CMavo2QXDlg& dlg, const std::filesystem::path& root,
                                                    const std::string& name, int screens,
                                                    int partsPerScreen) {
    PrjGenOptions options;
    options.screens = screens;
    options.partsPerScreen = partsPerScreen;
    options.outDir = root / name;
    options.projectName = name;
    PrjGenResult generated;
    std::string error;
    if (!GenerateMavoProject(options, generated, error)) {
        ADD_FAILURE() << "the project was not generated: " << error;
        return {};
    }
    std::filesystem::create_directories(root / "out");
    dlg.ApplySourceFile(generated.projectFile.string());
    dlg.ApplyTargetFolder((root / "out").string());
    return generated.projectFile;
}

} // namespace guitest
