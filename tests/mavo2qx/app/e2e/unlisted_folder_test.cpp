// Folders of the source project that may be entered but not listed (mode 311), as a project copied from
// another user's share arrives: mavo2qx-cli, run as a user without root (under root the tests give it up),
// converts the screens and pictures that the project files name as the disk spells them, and a name that
// only the listing could have matched (another letter case) is reported with the listing's own reason.
#include "e2e_support.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// The words that run the program as an unprivileged user when the tests run as root; nothing otherwise.
std::string AsUnprivileged(const fs::path& tree) {
    if (geteuid() != 0)
        return {};
    const passwd* nobody = getpwnam("nobody");
    const uid_t uid = nobody != nullptr ? nobody->pw_uid : 65534;
    const gid_t gid = nobody != nullptr ? nobody->pw_gid : 65534;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(tree))
        EXPECT_EQ(lchown(entry.path().c_str(), uid, gid), 0) << entry.path();
    EXPECT_EQ(lchown(tree.c_str(), uid, gid), 0);
    return "setpriv --reuid=" + std::to_string(uid) + " --regid=" + std::to_string(gid) + " --clear-groups ";
}

TEST(UnlistedFolders, ConvertWhatTheProjectNamesAsTheDiskSpellsIt) {
    struct Case {
        const char* what;
        const char* renamed;       // the logo's name on the disk
        const char* absentPicture; // a picture file of the new project that must not exist, or nullptr
        const char* reported;      // an error item that must say this, or nullptr
    } const cases[] = {
        {"every file named as on the disk", "logo.bmp", nullptr, nullptr},
        {"the logo named in another case than on the disk", "LOGO.bmp", "Bmp101_0.dat",
         "Picture logo.bmp could not be converted: the file cannot be read (Permission denied); the new "
         "project "
         "lists it without its file"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        convtest::TempFolder temp;
        const fs::path source = temp.Copy(e2e::kSample);
        fs::rename(source / "G_Picture/G_bmplib/logo.bmp", source / "G_Picture/G_bmplib" / c.renamed);
        fs::create_directory(temp.Path() / "out");
        setenv("XDG_STATE_HOME", (temp.Path() / "state").c_str(), 1);
        unsetenv("MAVO2QX_DATA_DIR");
        ASSERT_EQ(chmod(temp.Path().c_str(), 0755), 0);
        const std::string runner = AsUnprivileged(temp.Path());
        for (const char* folder : {"screens", "G_Picture/G_bmplib"})
            ASSERT_EQ(chmod((source / folder).c_str(), 0311), 0) << folder;

        const e2e::CliRun run =
            e2e::ConvertWithCli(source / "FillingLine.hmp", temp.Path() / "out", temp.Path() / "err", runner);
        ASSERT_EQ(run.status, 0) << run.err;
        const fs::path project = run.json["project_dir"].asString();
        pugi::xml_document report;
        ASSERT_TRUE(report.load_file((project / "ReportFile" / "Report.xml").c_str()));
        std::vector<std::string> pictureItems;
        for (const e2e::ReportEntry& entry : e2e::ReportEntries(report))
            if (entry.caption.starts_with("Picture ") &&
                entry.caption.find(" could not be converted") != std::string::npos)
                pictureItems.push_back(entry.caption);
        EXPECT_EQ(pictureItems,
                  c.reported != nullptr ? std::vector<std::string>{c.reported} : std::vector<std::string>{});
        for (const char* picture : {"Bmp101_0.dat", "Bmp102_0.dat", "Bmp102_1.dat", "Bmp103_0.dat"})
            EXPECT_EQ(fs::exists(project / "G_Picture/G_bmplib" / picture),
                      c.absentPicture == nullptr || std::string(picture) != c.absentPicture)
                << picture;
        for (const char* screen : {"1.hsc", "2.hsc", "3.hsc", "4.hsc"})
            EXPECT_TRUE(fs::exists(project / "screens" / screen)) << screen;
        for (const char* folder : {"screens", "G_Picture/G_bmplib"})
            chmod((source / folder).c_str(), 0755);
    }
}

} // namespace
