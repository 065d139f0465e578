// Copies of the sample project damaged as an attacker or an unlucky user would damage them, each converted
// by mavo2qx-cli as a user runs it, under a time limit. Every case must end within the limit with exit status
// 0 and the damage reported, or 1 and the reason; the process must stay within a memory bound; and no file
// outside the project (a decoy picture and screen beside it) may ever be opened: the kernel's file
// notifications on the decoys say so, and the decoy picture's file never appears in the new project.
#include "foundation/readlimits.h"
#include "support/convtest.h"
#include "support/manyscans.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <functional>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <spawn.h>
#include <string>
#include <sys/inotify.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace fs = std::filesystem;

namespace {

const fs::path kSample = fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine";

// Far beyond any one conversion of the sample, which ends in a few seconds in the sanitizer build and took
// half a minute there with the machine loaded eight times over: a case that reaches it hangs.
constexpr auto kTimeLimit = std::chrono::seconds(600);
// The sanitizer build converts the sample in well under this; a read without bound (a picture of
// /dev/zero, a gigabyte file) goes far beyond it.
constexpr long kMemoryBoundKiB = 1024L * 1024L;

struct CliRun {
    bool finished = false; // false: killed at the time limit
    int status = -1;
    long maxRssKiB = 0;
    std::string err;
};

// Runs the program with `args`, its output to files in `folder`, and waits at most kTimeLimit.
CliRun RunCli(const std::vector<std::string>& args, const fs::path& folder) {
    std::vector<char*> argv;
    std::string program = MAVO2QX_CLI;
    argv.push_back(program.data());
    std::vector<std::string> copies = args;
    for (std::string& arg : copies)
        argv.push_back(arg.data());
    argv.push_back(nullptr);
    const fs::path out = folder / "stdout.txt";
    const fs::path err = folder / "stderr.txt";
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    CliRun run;
    if (spawned != 0)
        return run;
    const auto deadline = std::chrono::steady_clock::now() + kTimeLimit;
    int status = 0;
    rusage usage{};
    for (;;) {
        const pid_t done = wait4(pid, &status, WNOHANG, &usage);
        if (done == pid) {
            run.finished = true;
            break;
        }
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            wait4(pid, &status, 0, &usage);
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    run.maxRssKiB = usage.ru_maxrss;
    run.err = convtest::ReadText(err);
    return run;
}

// Converts the copy of the sample in `project` into the folder "out" of `temp`, in English, with the data
// folder beside the program and the state folder in `temp`.
CliRun ConvertCopy(const convtest::TempFolder& temp, const fs::path& project) {
    const fs::path out = temp.Path() / "out";
    fs::create_directory(out);
    setenv("XDG_STATE_HOME", (temp.Path() / "state").c_str(), 1);
    unsetenv("MAVO2QX_DATA_DIR");
    return RunCli(
        {"convert", (project / "FillingLine.hmp").string(), "--out-dir", out.string(), "--lang", "en"},
        temp.Path());
}

// Watches files for being opened; an open of any of them is noted by the kernel, whoever opens them.
class OpenWatch {
public:
    OpenWatch() : m_fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC)) {}
    ~OpenWatch() {
        if (m_fd >= 0)
            close(m_fd);
    }
    OpenWatch(const OpenWatch&) = delete;
    OpenWatch& operator=(const OpenWatch&) = delete;

    bool Watch(const fs::path& file) {
        return m_fd >= 0 && inotify_add_watch(m_fd, file.c_str(), IN_OPEN) >= 0;
    }

    // Whether a watched file was opened since the watch began.
    bool Opened() const {
        alignas(inotify_event) char buffer[4096];
        return read(m_fd, buffer, sizeof buffer) > 0;
    }

private:
    int m_fd;
};

// The report's items as (display kind, caption).
std::vector<std::pair<int, std::string>> ReportItems(const fs::path& project) {
    std::vector<std::pair<int, std::string>> items;
    pugi::xml_document report;
    if (!report.load_file((project / "ReportFile" / "Report.xml").c_str()))
        return items;
    for (const pugi::xpath_node& node : report.select_nodes("//*[@caption]"))
        items.emplace_back(node.node().attribute("ErrorType").as_int(),
                           node.node().attribute("caption").value());
    return items;
}

void MakeFifo(const fs::path& path) {
    fs::remove(path);
    ASSERT_EQ(mkfifo(path.c_str(), 0644), 0) << path;
}

void MakeLink(const fs::path& path, const fs::path& target) {
    fs::remove(path);
    fs::create_symlink(target, path);
}

void Write(const fs::path& file, const std::string& bytes) {
    fs::remove(file);
    std::ofstream(file, std::ios::binary) << bytes;
}

// The recipe of the copy with `levels` elements nested in one another inside its root, after its records:
// the file nests levels + 1 deep.
void NestInRecipe(const fs::path& project, std::size_t levels) {
    const fs::path file = project / "Recipe/Rep0000.rcp";
    std::string text = convtest::ReadText(file);
    std::string nest;
    nest.reserve(levels * 7);
    for (std::size_t i = 0; i < levels; ++i)
        nest += "<N>";
    for (std::size_t i = 0; i < levels; ++i)
        nest += "</N>";
    text.insert(text.rfind("</Recipe>"), nest);
    Write(file, text);
}

struct Case {
    const char* name;
    // Damages the copy of the sample in `project`; `outside` is the folder beside it that holds the decoys.
    std::function<void(const fs::path& project, const fs::path& outside)> damage;
    int status;                // the exit status the case must end with
    int errorType;             // the display kind of the report item that tells the damage (status 0)
    std::string text;          // in that item's caption (status 0) or in the message on stderr (status 1)
    const char* absentPicture; // a picture file of the new project that must not exist, or nullptr
};

const Case kCases[] = {
    {"picture that is a link to a picture outside the project",
     [](const fs::path& p, const fs::path& o) {
         MakeLink(p / "G_Picture/G_bmplib/logo.bmp", o / "decoy.png");
     },
     0, 1,
     "Picture logo.bmp could not be converted: the file lies outside the project folder and was not read",
     "Bmp101_0.dat"},
    {"picture folder that is a link to a folder outside the project",
     [](const fs::path& p, const fs::path& o) {
         fs::copy_file(o / "decoy.png", o / "pictures" / "tank.png");
         fs::remove_all(p / "G_Picture/G_bmplib");
         fs::create_directory_symlink(o / "pictures", p / "G_Picture/G_bmplib");
     },
     0, 1,
     "Picture tank.png could not be converted: the file lies outside the project folder and was not read",
     "Bmp103_0.dat"},
    {"picture that is a link to /dev/zero",
     [](const fs::path& p, const fs::path&) { MakeLink(p / "G_Picture/G_bmplib/tank.png", "/dev/zero"); }, 0,
     1, "Picture tank.png could not be converted: the file lies outside the project folder and was not read",
     "Bmp103_0.dat"},
    {"picture that is a FIFO",
     [](const fs::path& p, const fs::path&) { MakeFifo(p / "G_Picture/G_bmplib/logo.bmp"); }, 0, 1,
     "Picture logo.bmp could not be converted: the file cannot be read (not a regular file)", "Bmp101_0.dat"},
    {"picture of a gigabyte",
     [](const fs::path& p, const fs::path&) {
         const fs::path file = p / "G_Picture/G_bmplib/tank.png";
         Write(file, "\x89PNG\r\n\x1a\n");
         fs::resize_file(file, std::uintmax_t{1} << 30); // sparse: no disk used
     },
     0, 1, "Picture tank.png could not be converted: the file cannot be read (File too large)",
     "Bmp103_0.dat"},
    {"progressive JPEG of two thousand scans",
     [](const fs::path& p, const fs::path&) {
         Write(p / "G_Picture/G_bmplib/tank.png", testjpeg::ProgressiveJpeg(512, 512, 3, 2000));
     },
     0, 1,
     "Picture tank.png could not be converted: the picture cannot be decoded (the JPEG has more than 100 "
     "scans)",
     "Bmp103_0.dat"},
    {"picture index that is a FIFO",
     [](const fs::path& p, const fs::path&) { MakeFifo(p / "G_Picture/G_Picture.xml"); }, 0, 2,
     "cannot be loaded (not a regular file); the project's pictures were not converted", "Bmp101_0.dat"},
    {"font library that is a FIFO", [](const fs::path& p, const fs::path&) { MakeFifo(p / "Font.hft"); }, 0,
     2, "cannot be read (not a regular file); the fonts were not converted", nullptr},
    {"screen file that is a link to a screen outside the project",
     [](const fs::path& p, const fs::path& o) { MakeLink(p / "screens/3.hsc", o / "decoy.hsc"); }, 0, 2,
     "Screen 3 names the file 3.hsc outside the project folder; the screen was not read", nullptr},
    {"recipe, address mapping and user protocol files that are FIFOs",
     [](const fs::path& p, const fs::path&) {
         MakeFifo(p / "Recipe/Rep0000.rcp");
         MakeFifo(p / "SourAddrToDestAddrInfo_UnBuild.xml");
         MakeFifo(p / "UserProtoInfo.xml");
     },
     0, 0, "", nullptr},
    // A file nested too deeply is a damaged file like any other: the recipe is not converted, and nothing
    // that follows its levels (its indented save) costs more than its size.
    {"recipe nested a level deeper than the bound",
     [](const fs::path& p, const fs::path&) { NestInRecipe(p, kMaxXmlDepth); }, 0, 2,
     "The recipe was not converted: Recipe/Rep0000.rcp cannot be read (Elements nested more than 256 levels "
     "deep, byte ",
     nullptr},
    {"recipe nested a million levels deep",
     [](const fs::path& p, const fs::path&) { NestInRecipe(p, 1000000); }, 0, 2,
     "The recipe was not converted: Recipe/Rep0000.rcp cannot be read (Elements nested more than 256 levels "
     "deep, byte ",
     nullptr},
    {"screen file that is a FIFO", [](const fs::path& p, const fs::path&) { MakeFifo(p / "screens/4.hsc"); },
     1, 0, "screens/4.hsc: not a regular file", nullptr},
    {"font library that is a link out of the project",
     [](const fs::path& p, const fs::path& o) { MakeLink(p / "Font.hft", o / "decoy.png"); }, 1, 0,
     "The Mavo source project could not be loaded", nullptr},
    {"project file that is a FIFO",
     [](const fs::path& p, const fs::path&) { MakeFifo(p / "FillingLine.hmp"); }, 1, 0,
     "mavo2qx-cli: ", nullptr},
};

// The test names and failure messages name the case, not its bytes.
void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class HostileInputs : public ::testing::TestWithParam<Case> {};

TEST_P(HostileInputs, EndInTimeWithTheDamageReportedAndNothingOutsideRead) {
    const Case& c = GetParam();
    convtest::TempFolder temp;
    const fs::path project = temp.Copy(kSample);
    const fs::path outside = temp.Path() / "outside";
    fs::create_directories(outside / "pictures");
    // The decoys: a picture that would convert, and a screen that would load.
    fs::copy_file(kSample / "G_Picture/G_bmplib/tank.png", outside / "decoy.png");
    fs::copy_file(kSample / "screens/3.hsc", outside / "decoy.hsc");
    c.damage(project, outside);
    OpenWatch watch;
    ASSERT_TRUE(watch.Watch(outside / "decoy.png"));
    ASSERT_TRUE(watch.Watch(outside / "decoy.hsc"));
    if (fs::exists(outside / "pictures" / "tank.png")) {
        ASSERT_TRUE(watch.Watch(outside / "pictures" / "tank.png"));
    }
    const CliRun run = ConvertCopy(temp, project);
    ASSERT_TRUE(run.finished) << "still running after " << kTimeLimit.count() << " s";
    EXPECT_EQ(run.status, c.status) << run.err;
    EXPECT_LT(run.maxRssKiB, kMemoryBoundKiB);
    EXPECT_FALSE(watch.Opened()) << "a file outside the project was opened";
    // A sanitizer's report ends the program with another status; its text would be on stderr.
    EXPECT_EQ(run.err.find("Sanitizer"), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("runtime error"), std::string::npos) << run.err;

    const fs::path converted = temp.Path() / "out" / "FillingLine_QX_1";
    if (c.status == 1) {
        EXPECT_NE(run.err.find(c.text), std::string::npos) << run.err;
        return;
    }
    const std::vector<std::pair<int, std::string>> items = ReportItems(converted);
    ASSERT_FALSE(items.empty());
    if (!c.text.empty()) {
        const bool reported = std::any_of(items.begin(), items.end(), [&](const auto& item) {
            return item.first == c.errorType && item.second.find(c.text) != std::string::npos;
        });
        EXPECT_TRUE(reported) << "no item of kind " << c.errorType << " saying: " << c.text;
    }
    if (c.absentPicture != nullptr) {
        EXPECT_FALSE(fs::exists(converted / "G_Picture/G_bmplib" / c.absentPicture));
    }
}

// A picture index that does not load converts none of the project's pictures, which the report says as an
// error; the parts that show those pictures keep their own numbers (the logo of screen 1 is picture 1, the
// fan of screen 2 picture 2: 101 and 102 in the new project), and no rendered drawing takes such a number.
TEST(PictureIndexThatDoesNotLoad, IsAnErrorAndNoPartShowsAnotherPicture) {
    convtest::TempFolder temp;
    const fs::path project = temp.Copy(kSample);
    Write(project / "G_Picture/G_Picture.xml", "<G_Picture><G_bmplib");
    const CliRun run = ConvertCopy(temp, project);
    ASSERT_TRUE(run.finished);
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path converted = temp.Path() / "out" / "FillingLine_QX_1";

    const std::vector<std::pair<int, std::string>> items = ReportItems(converted);
    const std::string expected =
        "The picture index " + (project / "G_Picture/G_Picture.xml").string() + " cannot be loaded (";
    EXPECT_TRUE(std::any_of(items.begin(), items.end(), [&](const auto& item) {
        return item.first == 2 && item.second.starts_with(expected);
    })) << expected;

    pugi::xml_document index;
    ASSERT_TRUE(index.load_file((converted / "G_Picture/G_Picture.xml").c_str()));
    int rendered = 0;
    for (const pugi::xpath_node& bmp : index.select_nodes("//G_bmp")) {
        const int id = bmp.node().attribute("nId").as_int();
        EXPECT_TRUE(id <= 14 || id > 102) << id; // the template's own, or a rendered drawing
        rendered += id > 102 ? 1 : 0;
    }
    EXPECT_GT(rendered, 0);
    pugi::xml_document screen1;
    ASSERT_TRUE(screen1.load_file((converted / "screens/1.hsc").c_str()));
    EXPECT_STREQ(
        screen1.select_node("//PartInfo[General/@Desc='logo']/General/@BmpIndex").attribute().value(), "101");
}

// A recipe nested as deep as a source file may be converts with its nesting kept, and saved again it stays
// within a small factor of its size, indented or, deeper than an indentation is given, not (each level
// indented makes a file grow with the square of its depth).
TEST(RecipeNestedToTheBound, IsConvertedAndWrittenNoLargerThanRead) {
    for (const std::size_t levels : {std::size_t{10}, kMaxXmlDepth - 1}) {
        SCOPED_TRACE(levels);
        convtest::TempFolder temp;
        const fs::path project = temp.Copy(kSample);
        NestInRecipe(project, levels);
        const CliRun run = ConvertCopy(temp, project);
        ASSERT_TRUE(run.finished);
        ASSERT_EQ(run.status, 0) << run.err;
        const fs::path source = project / "Recipe/Rep0000.rcp";
        const fs::path target = temp.Path() / "out" / "FillingLine_QX_1" / "Recipe/Rep0000.rcp";
        ASSERT_TRUE(fs::exists(target));
        EXPECT_LE(fs::file_size(target), 2 * fs::file_size(source));
        pugi::xml_document recipe;
        ASSERT_TRUE(recipe.load_file(target.c_str()));
        EXPECT_TRUE(recipe.child("Recipe").child("DataStyle"));
        std::size_t depth = 0;
        for (pugi::xml_node n = recipe.child("Recipe").child("N"); n; n = n.child("N"))
            ++depth;
        EXPECT_EQ(depth, levels);
    }
}

INSTANTIATE_TEST_SUITE_P(DamagedSampleCopies, HostileInputs, ::testing::ValuesIn(kCases),
                         [](const ::testing::TestParamInfo<Case>& info) {
                             std::string name = info.param.name;
                             for (char& ch : name)
                                 if (!std::isalnum(static_cast<unsigned char>(ch)))
                                     ch = '_';
                             return name;
                         });

} // namespace
