// The options mavo2qx leaves for Qt are the ones Qt takes: a QApplication made over them, as the program
// makes its own, keeps nothing of them in its arguments. The QApplication is made once per process, so
// this runs in a process of its own, on the offscreen platform. (The X11 platform's own options are taken
// only where it runs, and are not looked at here.)
#include "app/gui/dialogargs.h"

#include <QApplication>
#include <gtest/gtest.h>
#include <string>
#include <vector>

namespace {

TEST(QtOptionsTest, QtTakesEveryOptionTheProgramLeavesForIt) {
    std::vector<std::string> args = {"mavo2qx",
                                     "-platform",
                                     "offscreen",
                                     "--platformpluginpath",
                                     "/nonexistent",
                                     "-platformtheme",
                                     "none",
                                     "-plugin",
                                     "none",
                                     "-qwindowgeometry",
                                     "200x100",
                                     "-qwindowicon",
                                     "none.png",
                                     "--qwindowtitle",
                                     "-title-that-looks-like-an-option",
                                     "-session",
                                     "s1",
                                     "-style",
                                     "Fusion",
                                     "--style=Fusion",
                                     "-stylesheet=none.qss",
                                     "-qmljsdebugger",
                                     "port:3768",
                                     "--qmljsdebugger=port:3769",
                                     "-reverse",
                                     "-testability",
                                     "--widgetcount"};
    std::vector<char*> argv;
    for (std::string& arg : args)
        argv.push_back(arg.data());
    const DialogArguments parsed = ParseDialogArguments(
        std::span<const char* const>(const_cast<const char* const*>(argv.data()) + 1, argv.size() - 1));
    EXPECT_EQ(parsed.command, DialogArguments::Command::Open) << parsed.errorLine;

    argv.push_back(nullptr);
    int argc = static_cast<int>(args.size());
    QApplication application(argc, argv.data());
    EXPECT_EQ(QApplication::arguments(), QStringList{QStringLiteral("mavo2qx")});
}

} // namespace
