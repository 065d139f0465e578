// The dialog over a data folder whose language file is a FIFO: it does not open, and its one message names
// the file and why, in plain English (there is no text of the table to say it with). The language table is
// loaded once per process, so this runs in a process of its own.
#include "app/gui/maindlg.h"
#include "foundation/datadirs.h"
#include "foundation/language.h"
#include "guitest.h"
#include "support/convtest.h"

#include <QApplication>
#include <cstdlib>
#include <sys/stat.h>

namespace fs = std::filesystem;

TEST(DialogWithoutLanguage, SaysWhichFileDidNotLoadAndDoesNotOpen) {
    const convtest::TempFolder temp;
    const fs::path data = temp.Path() / "data";
    fs::copy(fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx", data, fs::copy_options::recursive);
    const fs::path english = data / "Language" / "English.xml";
    fs::remove(english);
    ASSERT_EQ(::mkfifo(english.c_str(), 0600), 0);
    setenv("XDG_STATE_HOME", (temp.Path() / "state").c_str(), 1);
    ASSERT_TRUE(SetDataDir(data));
    SetProcessLanguage(1);
    int argc = 1;
    char name[] = "mavo_gui_test";
    char* argv[] = {name, nullptr};
    const QApplication app(argc, argv);

    guitest::CTestDlg dlg;
    EXPECT_FALSE(dlg.OnInitDialog());
    ASSERT_EQ(dlg.messages.size(), 1U);
    EXPECT_EQ(dlg.messages[0].text, "The language file did not load, so nothing can be shown or converted: " +
                                        english.string() + ": not a regular file");
    EXPECT_EQ(dlg.messages[0].caption, "Mavo2QX");
}
