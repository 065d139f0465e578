// mavo2qx-cli and what runs leave behind: what a run killed at any step left is removed by a later run,
// and nothing of the user's that looks alike; a run that cannot be looked at is not an ended one; names
// taken by strangers, long names and special files in the state folder end in a clear result.
#include "faultsfixture.h"

namespace faultstest {
namespace {

// The entries of `folder` whose names begin with `prefix`.
std::vector<fs::path> Named(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const std::string& name : Names(folder))
        if (name.rfind(prefix, 0) == 0)
            found.push_back(folder / name);
    return found;
}

// kill -9 in the middle of a conversion of the sample: nothing is named like a finished project and the
// history has no record of it. What it left (its hidden folder, its private temporary folder) and the
// temporary files of killed writes in the state folder are removed by the next conversion into the folder;
// the user's own files there stay, however much their names look like temporary ones.
TEST_F(FaultsTest, KilledConversionsLeftoversAreRemovedByALaterRun) {
    const fs::path sample = SampleWithOwnTmp();
    const fs::path tmp = temp.Path() / "tmp";
    const std::string program = MAVO2QX_CLI;
    const std::string src = sample.string();
    const std::string out = parent.string();
    // Killed at its first look at Recipe in its project, before it makes that folder: it is mid-run for
    // certain, and its hidden folder and its copy of the rescaled font library (the sample's panel is smaller
    // than the target's) are there, each carrying the run's mark.
    const fs::path faults = temp.Path() / "faults.txt";
    const fs::path killedErr = temp.Path() / "killed-stderr.txt";
    const CliRun killed =
        Shell(kHangLimit +
                  WithFailingCall({"main:*", "stat", 1,
                                   out + "/.FillingLine_QX_converting.mavo2qx-*/project/Recipe", 0, SIGKILL},
                                  faults) +
                  Quote(program) + " convert " + Quote(src) + " --out-dir " + Quote(out) + " 2>" +
                  Quote(killedErr.string()),
              killedErr);
    EXPECT_EQ(ReadFiredFault(faults).line.rfind("signal " + std::to_string(SIGKILL) + " to ", 0), 0U)
        << "the conversion was not killed at its look at Recipe: " << killed.err
        << convtest::ReadText(faults);
    ASSERT_NE(killed.status, 0);
    const std::vector<fs::path> fonts = Named(tmp, "mavo2qx-font.mavo2qx-");
    ASSERT_EQ(fonts.size(), 1U) << ::testing::PrintToString(Names(tmp));
    EXPECT_TRUE(fs::exists(fonts[0] / kRunMarkName));
    EXPECT_TRUE(fs::exists(fonts[0] / "FontTemp.hft"));

    std::vector<std::string> names = Names(parent);
    EXPECT_TRUE(FinishedLooking(names).empty()) << ::testing::PrintToString(names);
    ASSERT_EQ(names.size(), 1U);
    EXPECT_EQ(names[0].rfind(".FillingLine_QX_converting.mavo2qx-", 0), 0U);
    EXPECT_TRUE(fs::exists(parent / names[0] / kRunMarkName));
    pugi::xml_document doc;
    EXPECT_TRUE(Records(doc).empty());
    // Temporary files of writes that were killed (a killed writer's file is unlocked), beside the user's,
    // some of which are named much like them.
    const fs::path stateDir = state / "mavo2qx";
    fs::create_directories(stateDir / "Temp");
    const std::vector<fs::path> users = {
        stateDir / ".ConverHistory.xml.k1ll3dabcd", stateDir / ".mynotes.2024052301",
        stateDir / "Temp" / ".Report.xml.0123456789", stateDir / "Temp" / "notes.txt",
        stateDir / ".ConverHistory.xml.backup"};
    for (const fs::path& file : users)
        std::ofstream(file) << "the user's";
    for (const fs::path& file :
         {stateDir / ".ConverHistory.xml.mavo2qx-k1ll3d", stateDir / "Temp" / ".Report.xml.mavo2qx-0a1b2c"})
        std::ofstream(file) << "partial";

    const fs::path err = temp.Path() / "stderr.txt";
    const CliRun again = Shell(kHangLimit + Quote(program) + " convert " + Quote(src) + " --out-dir " +
                                   Quote(out) + " 2>" + Quote(err.string()),
                               err);
    unsetenv("TMPDIR");
    ASSERT_EQ(again.status, 0) << again.err;
    EXPECT_EQ(Names(parent), std::vector<std::string>{"FillingLine_QX_1"});
    EXPECT_TRUE(Names(tmp).empty()) << ::testing::PrintToString(Names(tmp));
    EXPECT_EQ(Names(stateDir / "Temp"),
              (std::vector<std::string>{".Report.xml.0123456789", "Report.xml", "notes.txt"}));
    EXPECT_FALSE(fs::exists(stateDir / ".ConverHistory.xml.mavo2qx-k1ll3d"));
    for (const fs::path& file : users)
        EXPECT_EQ(convtest::ReadText(file), "the user's") << file;
    const std::vector<pugi::xml_node> records = Records(doc);
    ASSERT_EQ(records.size(), 1U);
    EXPECT_EQ(fs::path(records[0].attribute("DstPrjPath").value()), parent / "FillingLine_QX_1");
}

// Folders of the user's named like the hidden folder of a conversion: without the tag of the program's
// temporary names, and with it but without a mark.
constexpr const char* kUsersLeftoverLookalikes[] = {
    ".Line1_QX_converting-backup", ".Line1_QX_converting-a1b2c3", ".Line1_QX_converting.mavo2qx-a1b2c3"};

// The log of a run whose locks were refused says that it went on without them; the history's lock needs
// none, and holds.
void ExpectLocksRefused(FaultsTest& t, const CliRun&) {
    const std::string log = convtest::ReadText(t.History().parent_path() / "mavo2qx.log");
    EXPECT_EQ(log.find("the history is used without its lock"), std::string::npos) << log;
    EXPECT_NE(log.find("the folder is marked without a lock"), std::string::npos) << log;
}

// What a stranger, the user or bad luck put in the way: each conversion ends with status 0 and a project,
// within the time limit, and what was in the way is as it was.
TEST_F(FaultsTest, HostileStateAndNames) {
    std::string chinese;
    for (int i = 0; i < 84; ++i)
        chinese += "工";
    std::string cut;
    for (int i = 0; i < 75; ++i)
        cut += "工";
    struct Case {
        const char* what;
        void (*make)(FaultsTest& t, fs::path& src);
        std::string project;  // the name of the new project's folder
        fs::file_type aside;  // what is kept as ConverHistory.xml.bad (not_found: nothing)
        std::string prefix{}; // what the program runs under
        void (*check)(FaultsTest& t, const CliRun& run) = nullptr;
    } const cases[] = {
        {"a FIFO as the history",
         [](FaultsTest& t, fs::path&) {
             fs::create_directories(t.History().parent_path());
             ASSERT_EQ(::mkfifo(t.History().c_str(), 0600), 0);
         },
         "Line1_QX_1", fs::file_type::fifo},
        {"a link to /dev/zero as the history",
         [](FaultsTest& t, fs::path&) {
             fs::create_directories(t.History().parent_path());
             fs::create_symlink("/dev/zero", t.History());
         },
         "Line1_QX_1", fs::file_type::symlink},
        // Into a synced folder: it stays a link, and the file it leads to holds the record. A run killed
        // while it saved the history left its temporary file beside the file the link leads to (unlocked,
        // as a killed writer's is): it is removed there, and the user's files named alike stay.
        {"a history that is a link",
         [](FaultsTest& t, fs::path&) {
             fs::create_directories(t.History().parent_path());
             fs::create_directories(t.temp.Path() / "synced");
             fs::create_symlink(t.temp.Path() / "synced" / "history.xml", t.History());
             std::ofstream(t.temp.Path() / "synced" / ".history.xml.mavo2qx-k1ll3d") << "partial";
             std::ofstream(t.temp.Path() / "synced" / ".history.xml.backup") << "the user's";
         },
         "Line1_QX_1", fs::file_type::not_found, "",
         [](FaultsTest& t, const CliRun&) {
             EXPECT_TRUE(fs::is_symlink(t.History()));
             EXPECT_TRUE(fs::is_regular_file(t.temp.Path() / "synced" / "history.xml"));
             EXPECT_EQ(Names(t.temp.Path() / "synced"),
                       (std::vector<std::string>{".history.xml.backup", "history.xml"}));
             EXPECT_EQ(convtest::ReadText(t.temp.Path() / "synced" / ".history.xml.backup"), "the user's");
         }},
        // A FIFO that nobody reads would hold every run at open for ever.
        {"a FIFO at the log file's path",
         [](FaultsTest& t, fs::path&) {
             fs::create_directories(t.History().parent_path());
             ASSERT_EQ(::mkfifo((t.History().parent_path() / "mavo2qx.log").c_str(), 0600), 0);
         },
         "Line1_QX_1", fs::file_type::not_found, "",
         [](FaultsTest& t, const CliRun& run) {
             const std::string line = "mavo2qx-cli: the log file " +
                                      (t.History().parent_path() / "mavo2qx.log").string() +
                                      " cannot be used (not a regular file); running without a log file\n";
             const std::size_t at = run.err.find(line);
             EXPECT_NE(at, std::string::npos) << run.err;
             EXPECT_EQ(run.err.find(line, at + 1), std::string::npos) << "said more than once: " << run.err;
             EXPECT_EQ(fs::status(t.History().parent_path() / "mavo2qx.log").type(), fs::file_type::fifo);
         }},
        // 84 characters of 3 bytes: <project>_QX_1 would take 257 bytes, more than a name may have.
        {"a source folder of a long name",
         [](FaultsTest& t, fs::path& src) {
             std::string name;
             for (int i = 0; i < 84; ++i)
                 name += "工";
             const fs::path folder = t.temp.Path() / name;
             fs::rename(src.parent_path(), folder);
             src = folder / "Line1.hmp";
         },
         cut + "_QX_1", fs::file_type::not_found},
        // A name of 250 bytes leaves no room for the ending of a temporary name beside it.
        {"a screen file of a 250-byte name",
         [](FaultsTest&, fs::path& src) {
             const std::string name = std::string(246, 's') + ".hsc";
             fs::rename(src.parent_path() / "screens" / "3.hsc", src.parent_path() / "screens" / name);
             std::string project = convtest::ReadText(src);
             project.replace(project.find("ScrnFile=\"3.hsc\""), 16, "ScrnFile=\"" + name + "\"");
             std::ofstream(src) << project;
         },
         "Line1_QX_1", fs::file_type::not_found, "",
         [](FaultsTest& t, const CliRun&) {
             EXPECT_TRUE(
                 fs::is_regular_file(t.parent / "Line1_QX_1" / "screens" / (std::string(246, 's') + ".hsc")));
         }},
        {"names taken by a dangling link, a file and a link to a folder",
         [](FaultsTest& t, fs::path&) {
             fs::create_symlink(t.temp.Path() / "decoy", t.parent / "Line1_QX_1");
             std::ofstream(t.parent / "Line1_QX_2") << "squatter";
             fs::create_directory_symlink(t.temp.Path(), t.parent / "Line1_QX_3");
         },
         "Line1_QX_4", fs::file_type::not_found, "",
         [](FaultsTest& t, const CliRun&) {
             EXPECT_FALSE(fs::exists(t.temp.Path() / "decoy"));
             EXPECT_EQ(convtest::ReadText(t.parent / "Line1_QX_2"), "squatter");
             EXPECT_TRUE(fs::is_symlink(t.parent / "Line1_QX_3"));
         }},
        // Folders of the user's named like the hidden folder of a conversion, however old, are never taken
        // for what a killed conversion left.
        {"the user's folders named like leftovers",
         [](FaultsTest& t, fs::path&) {
             for (const char* name : kUsersLeftoverLookalikes) {
                 fs::create_directories(t.parent / name / "screens");
                 std::ofstream(t.parent / name / "screens" / "1.hsc") << "the user's";
                 fs::last_write_time(t.parent / name,
                                     fs::file_time_type::clock::now() - std::chrono::hours(24 * 30));
             }
         },
         "Line1_QX_1", fs::file_type::not_found, "",
         [](FaultsTest& t, const CliRun&) {
             for (const char* name : kUsersLeftoverLookalikes)
                 EXPECT_EQ(convtest::ReadText(t.parent / name / "screens" / "1.hsc"), "the user's") << name;
         }},
        // A leftover copied to another file system, where it has the same inode: its mark names the folder
        // on the device it was made on, and the copy is the user's, with what the user put into it.
        {"a copy of a leftover with its inode on another device",
         [](FaultsTest& t, fs::path&) {
             const fs::path copy = t.parent / ".Line1_QX_converting.mavo2qx-c0py01";
             fs::create_directory(copy);
             std::ofstream(copy / "my-notes.txt") << "the user's";
             struct stat st {};
             ASSERT_EQ(::lstat(copy.c_str(), &st), 0);
             std::ofstream(copy / kRunMarkName) << "mavo2qx run mark\n" + RunOwnerText(EndedRun()) +
                                                       "folder=" + copy.filename().string() +
                                                       "\ndevice=" + std::to_string(st.st_dev + 1) +
                                                       "\ninode=" + std::to_string(st.st_ino) + "\n";
         },
         "Line1_QX_1", fs::file_type::not_found, "",
         [](FaultsTest& t, const CliRun&) {
             EXPECT_EQ(convtest::ReadText(t.parent / ".Line1_QX_converting.mavo2qx-c0py01" / "my-notes.txt"),
                       "the user's");
         }},
        {"a file system that refuses locks (EBADF)", [](FaultsTest&, fs::path&) {}, "Line1_QX_1",
         fs::file_type::not_found, RefusingLocks("EBADF"), ExpectLocksRefused},
        {"a file system that refuses locks (ENOLCK)", [](FaultsTest&, fs::path&) {}, "Line1_QX_1",
         fs::file_type::not_found, RefusingLocks("ENOLCK"), ExpectLocksRefused},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(temp.Path() / "data");
        fs::remove_all(parent);
        fs::remove_all(state);
        for (const fs::directory_entry& entry : fs::directory_iterator(temp.Path()))
            if (entry.path().extension() != ".txt" && entry.path().filename() != kRunMarkName)
                fs::remove_all(entry.path());
        SetUp();
        fs::path src = source;
        c.make(*this, src);
        const fs::path err = temp.Path() / "stderr.txt";
        const CliRun run = Shell(kHangLimit + c.prefix + Quote(MAVO2QX_CLI) + " " +
                                     Args(src, parent, "--json") + " 2>" + Quote(err.string()),
                                 err);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_NE(run.out.find("\"project_dir\":\"" + (parent / c.project).string() + "\""),
                  std::string::npos)
            << run.out;
        EXPECT_TRUE(fs::is_regular_file(parent / c.project / "HMIProject.qx"));
        EXPECT_FALSE(fs::exists(parent / c.project / kRunMarkName));
        pugi::xml_document doc;
        const std::vector<pugi::xml_node> records = Records(doc);
        ASSERT_EQ(records.size(), 1U);
        EXPECT_EQ(fs::path(records[0].attribute("DstPrjPath").value()), parent / c.project);
        EXPECT_EQ(fs::symlink_status(state / "mavo2qx" / "ConverHistory.xml.bad").type(), c.aside);
        if (c.check != nullptr)
            c.check(*this, run);
    }
}

// A conversion killed between any two steps of making its hidden folder, marking it, building the project in
// it, naming the project and removing what is left of the hidden folder (killed as the step's call is made,
// which is not made), or whose last steps of that removal fail: whatever it left is removed by the next
// conversion into the folder, which ends with only whole projects there and no mark in any of them. The
// user's folders named like the hidden folder stay as they were. Each step is the first call of its kind on
// its file after the hidden folder is made, or after the project takes its name.
TEST_F(FaultsTest, WhatARunKilledAtAnyStepOfItsFolderLeftIsRemovedByALaterRun) {
    const std::string hidden = parent.string() + "/.Line1_QX_converting.mavo2qx-";
    const std::string made = "mkdir:" + hidden + "*";
    const std::string named = "rename:" + (parent / "Line1_QX_1").string();
    const std::string aside = parent.string() + "/.removing.mavo2qx-";
    const std::string markInTheMaking = hidden + "*/.mavo2qx-run.mavo2qx-*";
    struct Step {
        const char* what;
        CallFault fault;
        bool named;             // the killed run's project had its name by then
        bool completed = false; // the hidden folder held the whole project
    } const steps[] = {
        {"the folder made, its mark not begun", {made, "create", 1, markInTheMaking, 0, SIGKILL}, false},
        {"the mark made, not locked", {made, "flock", 1, markInTheMaking, 0, SIGKILL}, false},
        {"the mark locked, not written", {made, "write", 1, markInTheMaking, 0, SIGKILL}, false},
        {"the mark written, not named", {made, "rename", 1, hidden + "*/.mavo2qx-run", 0, SIGKILL}, false},
        {"the folder marked, the project's folder not made",
         {made, "mkdir", 1, hidden + "*/project", 0, SIGKILL},
         false},
        {"the project complete, not named",
         {made, "rename", 1, (parent / "Line1_QX_1").string(), 0, SIGKILL},
         false,
         true},
        {"the project named, the hidden folder not moved aside",
         {named, "rename", 1, aside + "*", 0, SIGKILL},
         true},
        {"the hidden folder moved aside, its mark not removed",
         {named, "unlink", 1, aside + "*/.mavo2qx-run", 0, SIGKILL},
         true},
        {"the hidden folder emptied, not removed", {named, "rmdir", 1, aside + "*", 0, SIGKILL}, true},
        {"the removal of the mark failing", {named, "unlink", 1, aside + "*/.mavo2qx-run", EIO}, true},
        {"the last rmdir failing", {named, "rmdir", 1, aside + "*", EIO}, true},
    };
    // The user's folders named like the hidden one, and an empty folder of the user's without the tag.
    const auto putUsersFolders = [this] {
        for (const char* name : kUsersLeftoverLookalikes) {
            fs::create_directories(parent / name / "screens");
            std::ofstream(parent / name / "screens" / "1.hsc") << "the user's";
        }
        fs::create_directory(parent / ".Line1_QX_converting-empty");
    };
    std::vector<std::string> users(std::begin(kUsersLeftoverLookalikes), std::end(kUsersLeftoverLookalikes));
    users.push_back(".Line1_QX_converting-empty");

    // What the killed runs leave in their temporary folder stays in the test's own.
    const fs::path tmp = temp.Path() / "tmp";
    setenv("TMPDIR", tmp.c_str(), 1);
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path faults = temp.Path() / "faults.txt";
    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Fresh();
        fs::remove_all(tmp);
        fs::create_directory(tmp);
        putUsersFolders();
        fs::remove(faults);
        const CliRun faulted = Shell(kHangLimit + WithFailingCall(step.fault, faults) + Quote(MAVO2QX_CLI) +
                                         " " + Args(source, parent) + " 2>" + Quote(err.string()),
                                     err);
        // Fired at the step's call, on its file (the hidden folder's, or what is left of it, by itself).
        const FiredFault fired = ReadFiredFault(faults);
        EXPECT_NE(fired.line.find(" " + step.fault.call + " 1 after " +
                                  step.fault.after.substr(0, step.fault.after.find(':')) + " "),
                  std::string::npos)
            << "the fault did not fire:\n"
            << convtest::ReadText(faults);
        if (step.fault.call == "rmdir") {
            EXPECT_EQ(fired.file.find('/', aside.size()), std::string::npos) << fired.file;
        }
        if (step.fault.signal != 0) {
            EXPECT_NE(faulted.status, 0);
        } else {
            EXPECT_EQ(faulted.status, 0) << faulted.err;
        }
        std::vector<std::string> left;
        for (const std::string& name : Names(parent))
            if (std::find(users.begin(), users.end(), name) == users.end())
                left.push_back(name);
        std::vector<std::string> projects;
        if (step.named)
            projects.push_back("Line1_QX_1");
        // What the faulted run left: its project if named, and one hidden folder of the program's (named
        // with a "." first, it comes first).
        ASSERT_EQ(left.size(), projects.size() + 1) << ::testing::PrintToString(left);
        EXPECT_TRUE(IsOwnTempName(left.front())) << left.front();
        if (step.completed) {
            // Completed: the report page that names the project's final folder is written.
            EXPECT_NE(convtest::ReadText(parent / left.front() / "project" / "ReportFile" / "data.js")
                          .find("Line1_QX_1"),
                      std::string::npos);
        }

        const CliRun again = Cli(Args(source, parent));
        ASSERT_EQ(again.status, 0) << again.err;
        projects.push_back(step.named ? "Line1_QX_2" : "Line1_QX_1");
        std::vector<std::string> expected = projects;
        expected.insert(expected.end(), users.begin(), users.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(Names(parent), expected);
        for (const std::string& project : projects) {
            EXPECT_TRUE(fs::is_regular_file(parent / project / "HMIProject.qx")) << project;
            EXPECT_FALSE(fs::exists(parent / project / kRunMarkName)) << project;
        }
        for (const char* name : kUsersLeftoverLookalikes)
            EXPECT_EQ(convtest::ReadText(parent / name / "screens" / "1.hsc"), "the user's") << name;
    }
    unsetenv("TMPDIR");
}

// The state of process `pid` as /proc shows it ('T' stopped, ...); 0 when it cannot be read.
char ProcessStateOf(pid_t pid) {
    const std::string stat = convtest::ReadText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '\0' : stat[close + 2];
}

// The line of the trace of the fault injection that says that the run stopped itself ("signal <SIGSTOP> to
// <pid> at <call> <N> after <event>: <file>"), wherever in the trace; empty when it did not.
const std::string kSelfStop = "signal " + std::to_string(SIGSTOP) + " to ";
std::string SelfStopIn(const fs::path& trace) {
    std::istringstream lines(convtest::ReadText(trace));
    for (std::string line; std::getline(lines, line);)
        if (line.rfind(kSelfStop, 0) == 0)
            return line;
    return {};
}

// A conversion of the sample into the test's folder for new projects, started by the shell in the background
// under `prefix`, which makes it stop itself (SIGSTOP) at a call of its own, traced into `trace` (see
// faultrun.h): held there for certain, whatever the machine's speed. Waited for until it has stopped.
struct StoppedRun {
    pid_t shell = -1;   // what was started, which ends with the run
    pid_t program = -1; // the run's own process
    fs::path err;

    StoppedRun(const FaultsTest& t, const fs::path& sample, const std::string& prefix,
               const fs::path& trace) {
        err = t.temp.Path() / "stopped-stderr.txt";
        const std::string command = "exec " + prefix + Quote(MAVO2QX_CLI) + " convert " +
                                    Quote(sample.string()) + " --out-dir " + Quote(t.parent.string()) +
                                    " >/dev/null 2>" + Quote(err.string());
        const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
        if (posix_spawn(&shell, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0) {
            shell = -1;
            return;
        }
        // A run that ends without stopping is waited for no longer; one that neither stops nor ends hangs
        // (see kHangLimit).
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(10);
        while (!Stopped() && std::chrono::steady_clock::now() < deadline) {
            int status = 0;
            if (::waitpid(shell, &status, WNOHANG) == shell) {
                shell = -1;
                return;
            }
            if (const std::string stop = SelfStopIn(trace); program < 0 && !stop.empty())
                program = static_cast<pid_t>(std::stol(stop.substr(kSelfStop.size())));
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }

    bool Stopped() const {
        return program > 0 && (ProcessStateOf(program) == 'T' || ProcessStateOf(program) == 't');
    }

    // Let go on (SIGCONT) or killed (SIGKILL), and waited for; its exit status (-1: it did not exit by
    // itself).
    int End(int signal) {
        ::kill(program > 0 ? program : shell, signal);
        int status = 0;
        if (shell < 0 || ::waitpid(shell, &status, 0) != shell)
            return -1;
        shell = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    ~StoppedRun() {
        if (shell > 0)
            End(SIGKILL);
    }
};

// Where locks are refused, a run whose process cannot be looked at (its /proc/<pid>/stat cannot be read: out
// of descriptors, refused, a disk's EIO), or whose mark names no start because the run could not read its
// own, is not a run that has ended: a later conversion leaves its hidden folder and its font folder as they
// are, and the run, let go on, finishes its project. Once its process is no more (killed), a later
// conversion removes what it left.
TEST_F(FaultsTest, ARunThatCannotBeLookedAtIsNotEnded) {
    const fs::path sample = SampleWithOwnTmp();
    const fs::path tmp = temp.Path() / "tmp";
    const auto reset = [&] {
        fs::remove_all(parent);
        fs::create_directory(parent);
        fs::remove_all(tmp);
        fs::create_directory(tmp);
        fs::remove_all(state);
    };
    // The run stops itself at its first look at Recipe in its project, before it makes that folder: its
    // hidden folder and its font folder are made and marked by then, and the font library is copied.
    const fs::path faults = temp.Path() / "faults.txt";
    const CallStop atRecipe{"stat", 1,
                            parent.string() + "/.FillingLine_QX_converting.mavo2qx-*/project/Recipe"};
    const std::string stoppedAtRecipe =
        RefusingLocks("ENOLCK") +
        WithFailingCall({"main:*", atRecipe.call, atRecipe.nth, atRecipe.pattern, 0, SIGSTOP}, faults,
                        ":detect_leaks=0");
    // Besides, the open of the run's own /proc/<pid>/stat fails, as it tells who it is to mark its folder:
    // the first after its read of the boot's id.
    const std::string ownReadFails =
        RefusingLocks("ENOLCK") + StoppingAt(atRecipe) +
        WithFailingCall({"open:/proc/sys/kernel/random/boot_id", "open", 1, "/proc/*/stat", EIO}, faults,
                        ":detect_leaks=0");

    struct Case {
        const char* what;
        std::string stopped; // what the stopped run runs under
        const char* error;   // of the later run's read of the stopped run's /proc/<pid>/stat (none: "")
        bool killed;         // the stopped run is killed, not let go on
    } const cases[] = {
        {"out of descriptors", stoppedAtRecipe, "EMFILE", false},
        {"refused", stoppedAtRecipe, "EACCES", false},
        {"an I/O error", stoppedAtRecipe, "EIO", false},
        {"the run's own start unread", ownReadFails, "", false},
        {"the run's own start unread, the run killed", ownReadFails, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        fs::remove(faults);
        StoppedRun stopped(*this, sample, c.stopped, faults);
        ASSERT_TRUE(stopped.Stopped())
            << "the conversion did not stop at its look at Recipe: " << convtest::ReadText(stopped.err)
            << convtest::ReadText(faults);
        const std::vector<fs::path> hiddens = Named(parent, ".FillingLine_QX_converting.mavo2qx-");
        const std::vector<fs::path> fonts = Named(tmp, "mavo2qx-font.mavo2qx-");
        ASSERT_EQ(hiddens.size(), 1U) << ::testing::PrintToString(Names(parent));
        ASSERT_EQ(fonts.size(), 1U) << ::testing::PrintToString(Names(tmp));
        const fs::path hidden = hiddens[0];
        const fs::path font = fonts[0];
        EXPECT_TRUE(SelfStopIn(faults).ends_with(": " + (hidden / "project" / "Recipe").string()))
            << convtest::ReadText(faults);
        EXPECT_TRUE(fs::exists(font / kRunMarkName));
        EXPECT_TRUE(fs::exists(font / "FontTemp.hft"));
        if (*c.error == '\0') {
            EXPECT_EQ(ReadFiredFault(faults).file, "/proc/" + std::to_string(stopped.program) + "/stat")
                << "the fault did not fire at the run's own start:\n"
                << convtest::ReadText(faults);
        }
        const std::optional<RunMarkText> mark = ParseRunMark(convtest::ReadText(hidden / kRunMarkName));
        ASSERT_TRUE(mark);
        // The mark of a run that could not read its start names none.
        EXPECT_EQ(mark->Owner.Start.has_value(), *c.error != '\0');
        const std::string later = *c.error == '\0'
                                      ? std::string()
                                      : Traced("-o /dev/null -P /proc/" + std::to_string(stopped.program) +
                                               "/stat -e trace=openat -e inject=openat:error=" + c.error);
        const fs::path err = temp.Path() / "stderr.txt";
        const CliRun run =
            Shell(kHangLimit + later + Quote(MAVO2QX_CLI) + " convert " + Quote(sample.string()) +
                      " --out-dir " + Quote(parent.string()) + " 2>" + Quote(err.string()),
                  err);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::exists(hidden / kRunMarkName));
        EXPECT_TRUE(fs::exists(font / "FontTemp.hft"));
        std::vector<std::string> projects{"FillingLine_QX_1", "FillingLine_QX_2"};
        if (c.killed) {
            EXPECT_EQ(stopped.End(SIGKILL), -1);
            const CliRun again =
                Cli("convert " + Quote(sample.string()) + " --out-dir " + Quote(parent.string()));
            ASSERT_EQ(again.status, 0) << again.err;
        } else {
            EXPECT_EQ(stopped.End(SIGCONT), 0) << convtest::ReadText(stopped.err);
        }
        EXPECT_EQ(Names(parent), projects);
        for (const std::string& project : projects)
            EXPECT_TRUE(fs::is_regular_file(parent / project / "HMIProject.qx")) << project;
        EXPECT_TRUE(Names(tmp).empty()) << ::testing::PrintToString(Names(tmp));
        pugi::xml_document doc;
        std::vector<std::string> recorded;
        for (const pugi::xml_node& record : Records(doc))
            recorded.push_back(fs::path(record.attribute("DstPrjPath").value()).filename().string());
        std::sort(recorded.begin(), recorded.end());
        EXPECT_EQ(recorded, projects);
    }
    unsetenv("TMPDIR");
}

// The projects `parent` must hold after `runs` conversions of the sample into it, and their records: every
// project there, whole and without a mark, nothing else left there nor in `tmp`, and each recorded once.
void ExpectEveryProjectThereAndRecorded(FaultsTest& t, const fs::path& tmp, int runs) {
    std::vector<std::string> projects;
    for (int n = 1; n <= runs; ++n)
        projects.push_back("FillingLine_QX_" + std::to_string(n));
    std::sort(projects.begin(), projects.end());
    EXPECT_EQ(Names(t.parent), projects);
    for (const std::string& project : projects) {
        EXPECT_TRUE(fs::is_regular_file(t.parent / project / "HMIProject.qx")) << project;
        EXPECT_FALSE(fs::exists(t.parent / project / kRunMarkName)) << project;
    }
    EXPECT_TRUE(Names(tmp).empty()) << ::testing::PrintToString(Names(tmp));
    pugi::xml_document doc;
    std::vector<std::string> recorded;
    for (const pugi::xml_node& record : t.Records(doc)) {
        const fs::path made = record.attribute("DstPrjPath").value();
        EXPECT_EQ(made.parent_path(), t.parent);
        recorded.push_back(made.filename().string());
    }
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(recorded, projects);
}

// A run held between the mkdir of a folder of its own and that folder's mark while another conversion
// starts: the other's sweep of what killed runs left takes the folder, which holds nothing, or nothing but
// a mark in the making that no run holds, as a run killed there leaves it. The held run, let go on, makes
// another and finishes its conversion. So for its hidden folder in the folder of the new project and for
// its font folder in TMPDIR, the run held at its look at the folder right after the mkdir, before it makes
// its mark in the making, and before it locks that: each the first such call after the folder's mkdir.
TEST_F(FaultsTest, AFolderTakenBetweenItsMkdirAndItsMarkIsMadeAgain) {
    const fs::path sample = SampleWithOwnTmp();
    const fs::path tmp = temp.Path() / "tmp";
    const struct Folder {
        const char* what;
        fs::path stem; // the folder's path up to its random ending
    } folders[] = {
        {"the hidden folder", parent / ".FillingLine_QX_converting.mavo2qx-"},
        {"the font folder", tmp / "mavo2qx-font.mavo2qx-"},
    };
    const struct Step {
        const char* what;
        const char* call;
        const char* below; // what in the folder the call is on ("": the folder itself)
    } steps[] = {
        {"the look right after the mkdir", "lstat", ""},
        {"the mark in the making not made", "create", "/.mavo2qx-run.mavo2qx-*"},
        {"the mark in the making not locked", "flock", "/.mavo2qx-run.mavo2qx-*"},
    };
    const fs::path faults = temp.Path() / "faults.txt";
    const fs::path err = temp.Path() / "stderr.txt";
    for (const Folder& folder : folders) {
        for (const Step& step : steps) {
            SCOPED_TRACE(std::string(folder.what) + ", " + step.what);
            fs::remove_all(parent);
            fs::create_directory(parent);
            fs::remove_all(tmp);
            fs::create_directory(tmp);
            fs::remove_all(state);
            fs::remove(faults);
            const std::string stem = folder.stem.string();
            StoppedRun held(
                *this, sample,
                WithFailingCall({"mkdir:" + stem + "*", step.call, 1, stem + "*" + step.below, 0, SIGSTOP},
                                faults),
                faults);
            ASSERT_TRUE(held.Stopped())
                << "the run did not stop: " << convtest::ReadText(held.err) << convtest::ReadText(faults);
            // Stopped at the folder its mkdir made: "... after mkdir <folder>: <file>".
            const FiredFault fired = ReadFiredFault(faults);
            const std::string after = " after mkdir ";
            const std::size_t at = fired.line.find(after);
            ASSERT_NE(at, std::string::npos) << convtest::ReadText(faults);
            const fs::path made =
                fired.line.substr(at + after.size(), fired.line.find(": ", at) - at - after.size());
            EXPECT_EQ(made.string().rfind(stem, 0), 0U) << made;
            if (*step.below == '\0') {
                EXPECT_EQ(fired.file, made.string());
            } else {
                EXPECT_EQ(fired.file.rfind((made / ".mavo2qx-run.mavo2qx-").string(), 0), 0U) << fired.file;
            }
            ASSERT_TRUE(fs::is_directory(made));
            EXPECT_FALSE(fs::exists(made / kRunMarkName));

            const CliRun other =
                Shell(kHangLimit + Quote(MAVO2QX_CLI) + " convert " + Quote(sample.string()) + " --out-dir " +
                          Quote(parent.string()) + " 2>" + Quote(err.string()),
                      err);
            ASSERT_EQ(other.status, 0) << other.err;
            EXPECT_FALSE(fs::exists(made)) << "the other run's start did not take the held run's folder";
            EXPECT_EQ(held.End(SIGCONT), 0) << convtest::ReadText(held.err);
            ExpectEveryProjectThereAndRecorded(*this, tmp, 2);
        }
    }
    unsetenv("TMPDIR");
}

// Thirty-two conversions at once into one folder, with one state folder and one TMPDIR, where the file
// system's lock keeps out every run and where the history's lock is its lock file alone: the start of each
// sweeps the folders the others make their own folders in while they make them, and none is the worse for
// it. Every run ends with status 0, and every project is there and recorded.
TEST_F(FaultsTest, ThirtyTwoConversionsAtOnceEachMakeTheirProjectAndRecordIt) {
    const fs::path sample = SampleWithOwnTmp();
    const fs::path tmp = temp.Path() / "tmp";
    constexpr int kRuns = 32;
    for (const bool alone : {false, true}) {
        SCOPED_TRACE(alone ? "the lock file alone" : "the file system's lock");
        fs::remove_all(parent);
        fs::create_directory(parent);
        fs::remove_all(tmp);
        fs::create_directory(tmp);
        fs::remove_all(state);
        std::string command;
        std::string waits;
        for (int i = 0; i < kRuns; ++i) {
            const std::string n = std::to_string(i);
            command += kHangLimit + (alone ? WithMountLines("nolock") : std::string()) + Quote(MAVO2QX_CLI) +
                       " convert " + Quote(sample.string()) + " --out-dir " + Quote(parent.string()) +
                       " >/dev/null 2>" + Quote((temp.Path() / ("stderr." + n + ".txt")).string()) + " & p" +
                       n + "=$!; ";
            waits += "wait $p" + n + "; echo $?; ";
        }
        const CliRun run = Shell(command + waits, temp.Path() / "stderr.txt");
        std::istringstream statuses(run.out);
        int i = 0;
        for (std::string status; std::getline(statuses, status); ++i)
            EXPECT_EQ(status, "0") << "run " << i << ": "
                                   << convtest::ReadText(temp.Path() /
                                                         ("stderr." + std::to_string(i) + ".txt"));
        EXPECT_EQ(i, kRuns);
        ExpectEveryProjectThereAndRecorded(*this, tmp, kRuns);
    }
    unsetenv("TMPDIR");
}

// A run whose hidden folder was removed while it ran (by hand here, as another run's sweep would) writes
// nothing into a folder of that name again: the conversion fails, is recorded as failed, and leaves nothing.
TEST_F(FaultsTest, ARunWhoseFolderWasTakenFailsAndMakesItNoMore) {
    const fs::path sample = SampleWithOwnTmp();
    // Stopped as it is about to make a folder of its project: its first look at Recipe, before it is made.
    const fs::path faults = temp.Path() / "faults.txt";
    const std::string hidden = parent.string() + "/.FillingLine_QX_converting.mavo2qx-";
    StoppedRun stopped(
        *this, sample,
        WithFailingCall({"main:*", "stat", 1, hidden + "*/project/Recipe", 0, SIGSTOP}, faults), faults);
    ASSERT_TRUE(stopped.Stopped()) << "the conversion was not caught mid-way: "
                                   << convtest::ReadText(stopped.err);
    const std::vector<fs::path> hiddens = Named(parent, ".FillingLine_QX_converting.mavo2qx-");
    ASSERT_EQ(hiddens.size(), 1U) << ::testing::PrintToString(Names(parent));
    EXPECT_EQ(ReadFiredFault(faults).file, (hiddens[0] / "project" / "Recipe").string());
    fs::remove_all(hiddens[0]);
    EXPECT_EQ(stopped.End(SIGCONT), 1);
    const std::string err = convtest::ReadText(stopped.err);
    EXPECT_EQ(Names(parent), std::vector<std::string>{});
    pugi::xml_document doc;
    const std::vector<pugi::xml_node> records = Records(doc);
    ASSERT_EQ(records.size(), 1U);
    EXPECT_STREQ(records[0].attribute("Result").value(), "failed");
    EXPECT_STREQ(records[0].attribute("DstPrjPath").value(), "");
    // The reason the run gave, which names the file it could not write or read.
    const std::string reason = records[0].attribute("Reason").value();
    EXPECT_FALSE(reason.empty());
    EXPECT_NE(err.find(reason), std::string::npos) << reason << "\n" << err;
    EXPECT_NE(reason.find("No such file or directory"), std::string::npos) << reason;
    EXPECT_TRUE(Names(temp.Path() / "tmp").empty());
    unsetenv("TMPDIR");
}

// A clean-up that cannot look at an entry (one EIO from fstatat) does not count the folder as emptied: the
// folder, moved aside for its removal, keeps the entry and its mark, and the next conversion, once that run
// has ended, removes it. So for the font folder in TMPDIR at the end of a conversion, and for the folder of
// a failed conversion in the folder of the new project. The look that fails is the first at an entry of the
// folder after it is moved aside.
TEST_F(FaultsTest, ACleanUpThatCannotLookKeepsItsMark) {
    const fs::path sample = SampleWithOwnTmp();
    const fs::path tmp = temp.Path() / "tmp";
    struct Case {
        const char* what;
        bool failed;       // the conversion fails (a screen file of Line1 missing); else the sample converts
        const char* entry; // the entry of the folder being removed that cannot be looked at ("": any)
    } const cases[] = {
        {"the font folder in TMPDIR", false, "FontTemp.hft"},
        {"a failed conversion's folder", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        fs::remove_all(tmp);
        fs::create_directory(tmp);
        const fs::path screen = source.parent_path() / "screens" / "3.hsc";
        const std::string saved = convtest::ReadText(screen);
        if (c.failed)
            fs::remove(screen);
        const fs::path folder = c.failed ? parent : tmp;
        const std::string args =
            c.failed ? Args(source, parent)
                     : "convert " + Quote(sample.string()) + " --out-dir " + Quote(parent.string());
        const fs::path faults = temp.Path() / "faults.txt";
        const fs::path err = temp.Path() / "stderr.txt";
        fs::remove(faults);
        const std::string aside = folder.string() + "/.removing.mavo2qx-";
        const std::string entry = *c.entry == '\0' ? "*" : c.entry;
        const CliRun run = Shell(
            kHangLimit +
                WithFailingCall({"rename:" + aside + "*", "lstat", 1, aside + "*/" + entry, EIO}, faults) +
                Quote(MAVO2QX_CLI) + " " + args + " 2>" + Quote(err.string()),
            err);
        const FiredFault fired = ReadFiredFault(faults);
        EXPECT_EQ(fired.line.rfind("failed lstat 1 after rename " + aside, 0), 0U)
            << "the fault did not fire:\n"
            << convtest::ReadText(faults);
        EXPECT_TRUE(*c.entry == '\0' ? fired.file.find('/', aside.size()) != std::string::npos
                                     : fired.file.ends_with("/" + std::string(c.entry)))
            << fired.file;
        EXPECT_EQ(run.status, c.failed ? 1 : 0) << run.err;
        const std::vector<fs::path> left = Named(folder, ".removing.mavo2qx-");
        ASSERT_EQ(left.size(), 1U) << ::testing::PrintToString(Names(folder));
        EXPECT_TRUE(fs::exists(left[0] / kRunMarkName));
        // The mark, and what could not be looked at.
        if (*c.entry != '\0') {
            EXPECT_TRUE(fs::exists(left[0] / c.entry));
        } else {
            EXPECT_GE(Names(left[0]).size(), 2U) << ::testing::PrintToString(Names(left[0]));
        }

        if (c.failed)
            std::ofstream(screen, std::ios::binary) << saved;
        const CliRun again = Cli(args);
        ASSERT_EQ(again.status, 0) << again.err;
        EXPECT_TRUE(Named(folder, ".removing.mavo2qx-").empty()) << ::testing::PrintToString(Names(folder));
        EXPECT_TRUE(Names(tmp).empty()) << ::testing::PrintToString(Names(tmp));
        EXPECT_EQ(FinishedLooking(Names(parent)).size(), c.failed ? 1U : 2U)
            << ::testing::PrintToString(Names(parent));
    }
    unsetenv("TMPDIR");
}

} // namespace
} // namespace faultstest
