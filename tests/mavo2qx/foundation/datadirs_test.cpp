#include "foundation/datadirs.h"
#include "test_folder.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

// Sets an environment variable for the life of the object and restores it afterwards.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const char* value) : m_name(name) {
        if (const char* old = std::getenv(name)) {
            m_old = old;
        }
        value != nullptr ? ::setenv(name, value, 1) : ::unsetenv(name);
    }
    ~ScopedEnv() { m_old ? ::setenv(m_name, m_old->c_str(), 1) : ::unsetenv(m_name); }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

class DataDirsTest : public TestFolder {};

TEST_F(DataDirsTest, DataFolderComesFromCommandLineThenEnvironmentThenBesideTheProgram) {
    fs::create_directories(Root() / "cli");
    fs::create_directories(Root() / "env");
    {
        ScopedEnv env("MAVO2QX_DATA_DIR", (Root() / "env").c_str());
        EXPECT_EQ(FindDataDir(Root() / "cli"), Root() / "cli");
        EXPECT_EQ(FindDataDir(), Root() / "env");
        // A folder named explicitly must exist; the search does not fall back behind the user's back.
        EXPECT_FALSE(FindDataDir(Root() / "missing"));
    }
    {
        ScopedEnv env("MAVO2QX_DATA_DIR", (Root() / "missing").c_str());
        EXPECT_FALSE(FindDataDir());
    }
    ScopedEnv env("MAVO2QX_DATA_DIR", nullptr);
    // Test programs live in <build>/bin; the build tree's share/mavo2qx or this source tree's data/.
    const std::optional<fs::path> found = FindDataDir();
    ASSERT_TRUE(found);
    const fs::path besideProgram = fs::path(MAVO_BINARY_DIR) / "share/mavo2qx";
    EXPECT_EQ(*found, fs::is_directory(besideProgram) ? besideProgram : fs::path(MAVO_SOURCE_DIR) / "data");
}

TEST_F(DataDirsTest, StateFolderFollowsXdgStateHome) {
    {
        ScopedEnv xdg("XDG_STATE_HOME", Root().c_str());
        EXPECT_EQ(GetStateDir(), Root() / "mavo2qx");
        const std::optional<fs::path> made = EnsureStateDir();
        ASSERT_TRUE(made);
        EXPECT_TRUE(fs::is_directory(*made));
        EXPECT_EQ(fs::status(*made).permissions() & fs::perms::all, fs::perms::owner_all);
    }
    ScopedEnv home("HOME", (Root() / "home").c_str());
    {
        ScopedEnv xdg("XDG_STATE_HOME", nullptr);
        EXPECT_EQ(GetStateDir(), Root() / "home/.local/state/mavo2qx");
    }
    ScopedEnv xdg("XDG_STATE_HOME", "relative/dir"); // not absolute: ignored, as the XDG rules say
    EXPECT_EQ(GetStateDir(), Root() / "home/.local/state/mavo2qx");
}

// Only a state folder it makes is made private (0700, whatever the umask); one that is there keeps its mode,
// also behind a link, and a file in its place is no state folder, with the reason.
TEST_F(DataDirsTest, OnlyAStateFolderItMakesIsMadePrivate) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& state, const fs::path& elsewhere);
        fs::perms mode;       // of the folder the state folder's path leads to afterwards
        bool refused = false; // no state folder: the path is not one
    } const cases[] = {
        {"missing", [](const fs::path&, const fs::path&) {}, fs::perms::owner_all},
        {"shared on purpose",
         [](const fs::path& state, const fs::path&) {
             fs::create_directories(state);
             fs::permissions(state, fs::perms::set_gid | fs::perms::owner_all | fs::perms::group_all |
                                        fs::perms::others_read | fs::perms::others_exec);
         },
         fs::perms::set_gid | fs::perms::owner_all | fs::perms::group_all | fs::perms::others_read |
             fs::perms::others_exec},
        {"a link to a folder",
         [](const fs::path& state, const fs::path& elsewhere) {
             fs::create_directories(elsewhere);
             fs::permissions(elsewhere, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                            fs::perms::others_read | fs::perms::others_exec);
             fs::create_directories(state.parent_path());
             fs::create_directory_symlink(elsewhere, state);
         },
         fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
             fs::perms::others_exec},
        {"a file",
         [](const fs::path& state, const fs::path&) {
             fs::create_directories(state.parent_path());
             std::ofstream(state) << "not a folder";
         },
         fs::perms::none, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const fs::path home = Root() / c.what;
        fs::create_directories(home);
        ScopedEnv xdg("XDG_STATE_HOME", home.c_str());
        c.make(home / "mavo2qx", home / "elsewhere");
        std::string why;
        const mode_t umask = ::umask(0277); // a folder made with mode 0700 would get 0500
        const std::optional<fs::path> made = EnsureStateDir(&why);
        ::umask(umask);
        if (c.refused) {
            EXPECT_FALSE(made);
            EXPECT_EQ(why, (home / "mavo2qx").string() + ": not a folder");
            continue;
        }
        ASSERT_TRUE(made) << why;
        EXPECT_EQ(*made, home / "mavo2qx");
        EXPECT_EQ(fs::status(*made).permissions(), c.mode);
    }
}

} // namespace
