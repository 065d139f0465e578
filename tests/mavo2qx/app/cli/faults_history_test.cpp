// mavo2qx-cli and its state folder: the conversion history and its lock. Conversions that run at once keep
// every record, with and without the file system's locks; a record that cannot be saved, or whose lock cannot
// be had, is said in one line; a state folder that takes nothing writes nothing elsewhere.
#include "app/core/historylock.h"
#include "faultsfixture.h"

namespace faultstest {
namespace {

// What a run is started under to be traced by strace with `options` that stop it (a signal injected): without
// the seccomp filter, which loses the signal of a run of several threads.
std::string TracedToStop(const std::string& options) {
    return "env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq " + options +
           " ";
}

// The process that a trace of strace (-o `trace`) says was stopped, for the shell.
std::string StoppedIn(const fs::path& trace) {
    return "$(sed -n 's/ --- stopped by SIGSTOP ---//p' " + Quote(trace.string()) + " | head -n 1)";
}

// The process that the trace of the fault injection (`trace`) says sent itself a signal, for the shell.
std::string SignalledIn(const fs::path& trace) {
    return "$(sed -n 's/^signal [0-9]* to \\([0-9]*\\) .*/\\1/p' " + Quote(trace.string()) + " | head -n 1)";
}

// A run of `command` (what a run is started under, then the program and its arguments), with a time limit.
CliRun Started(const std::string& command, const fs::path& err) {
    return Shell(kHangLimit + command + " 2>" + Quote(err.string()), err);
}

// The pid of the first line of a trace of strace -f that holds `text`; 0 when there is none.
long PidOfLine(const fs::path& trace, const std::string& text) {
    std::istringstream lines(convtest::ReadText(trace));
    for (std::string line; std::getline(lines, line);)
        if (line.find(text) != std::string::npos)
            return std::atol(line.c_str());
    return 0;
}

// A state folder that takes no files (read-only, or full) leaves the run without its log file and its
// record, and says so in the program's own lines: none of the logging library's.
TEST_F(FaultsTest, AStateFolderThatTakesNothingIsToldInTheProgramsWords) {
    const bool tmpfs = std::system("unshare --user --map-root-user --mount true >/dev/null 2>&1") == 0;
    struct Case {
        const char* what;
        bool full; // else read-only
        const char* reason;
    } const cases[] = {
        {"a read-only state folder", false, "Read-only file system"},
        {"a full state folder", true, "No space left on device"},
    };
    const fs::path err = temp.Path() / "stderr.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        const fs::path folder = state / "mavo2qx";
        fs::create_directories(folder);
        std::optional<convtest::ReadOnlyFolder> readOnly;
        std::string command =
            kHangLimit + Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " 2>" + Quote(err.string());
        if (c.full) {
            if (!tmpfs) {
                ADD_FAILURE() << "no user namespace for a file system of its own";
                continue;
            }
            // A small file system of its own, filled before the run.
            command = "unshare --user --map-root-user --mount sh -c " +
                      Quote("mount -t tmpfs -o size=64k tmpfs " + Quote(folder.string()) +
                            " && { dd if=/dev/zero of=" + Quote((folder / "filler").string()) +
                            " bs=4k 2>/dev/null; true; } && " + command);
        } else {
            readOnly.emplace(folder);
            ASSERT_EQ(readOnly->Failure(), "");
        }
        const CliRun run = Shell(command, err);
        readOnly.reset();
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Names(parent), std::vector<std::string>{"Line1_QX_1"});
        EXPECT_EQ(run.err.find("log4cplus"), std::string::npos) << run.err;
        std::istringstream lines(run.err);
        int told = 0;
        for (std::string line; std::getline(lines, line);) {
            if (line.starts_with("progress "))
                continue;
            EXPECT_TRUE(line.starts_with("mavo2qx-cli: ")) << line;
            told += line.find("history") != std::string::npos;
        }
        EXPECT_EQ(told, 1) << run.err;
        EXPECT_NE(run.err.find(c.reason), std::string::npos) << run.err;
    }
}

// The entries below `folder` (a folder as "/"), each with what a file holds.
std::map<std::string, std::string> Snapshot(const fs::path& folder) {
    std::map<std::string, std::string> entries;
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
        entries[entry.path().lexically_relative(folder).string()] =
            entry.is_directory() ? "/" : convtest::ReadText(entry.path());
    return entries;
}

// Without a state folder ($XDG_STATE_HOME/mavo2qx is a file) no log file is written anywhere, also with the
// program's own log configuration, which names its files after the state folder: run from inside the source
// project, a conversion leaves the source folder as it was, and says so in one line on stderr.
TEST_F(FaultsTest, NoStateFolderWritesNothingElsewhere) {
    fs::copy_file(fs::path(MAVO_SOURCE_DIR) / "data" / "log4cplus.cfg", data / "log4cplus.cfg");
    fs::create_directories(state);
    std::ofstream(state / "mavo2qx") << "not a folder";
    const fs::path folder = source.parent_path();
    const std::map<std::string, std::string> before = Snapshot(folder);
    const fs::path err = temp.Path() / "stderr.txt";
    const CliRun run =
        Shell("cd " + Quote(folder.string()) + " && timeout 60 " + Quote(MAVO2QX_CLI) + " convert " +
                  Quote(source.filename().string()) + " --out-dir " + Quote(parent.string()) +
                  " --data-dir " + Quote(data.string()) + " --lang en 2>" + Quote(err.string()),
              err);
    EXPECT_EQ(run.status, 0) << run.err;
    // Beside the progress, which goes to stderr as it always does, that one line.
    std::vector<std::string> said;
    std::istringstream lines(run.err);
    for (std::string line; std::getline(lines, line);)
        if (line.rfind("progress ", 0) != 0)
            said.push_back(line);
    EXPECT_EQ(said, std::vector<std::string>{"mavo2qx-cli: no state folder (" + (state / "mavo2qx").string() +
                                             ": not a folder); running without a log file and without the "
                                             "history of conversions"});
    EXPECT_EQ(Snapshot(folder), before);
    EXPECT_EQ(Names(parent), std::vector<std::string>{"Line1_QX_1"});
    EXPECT_EQ(convtest::ReadText(state / "mavo2qx"), "not a folder");
}

// Four conversions at a time, three rounds, all into the same folder: twelve projects, twelve history
// records, each naming its own project, whose report names it as well.
TEST_F(FaultsTest, ConversionsAtOnceKeepEveryRecord) {
    const fs::path err = temp.Path() / "stderr.txt";
    for (int round = 0; round < 3; ++round) {
        std::string command;
        for (int i = 0; i < 4; ++i)
            command += kHangLimit + Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >/dev/null 2>>" +
                       Quote(err.string()) + " & ";
        const CliRun run = Shell(command + "wait", err);
        ASSERT_EQ(run.status, 0) << run.err;
    }
    std::set<std::string> expected;
    for (int n = 1; n <= 12; ++n)
        expected.insert((parent / ("Line1_QX_" + std::to_string(n))).string());
    const std::vector<std::string> names = Names(parent);
    EXPECT_EQ(names.size(), 12U) << ::testing::PrintToString(names);
    pugi::xml_document doc;
    std::set<std::string> recorded;
    for (const pugi::xml_node& record : Records(doc))
        recorded.insert(record.attribute("DstPrjPath").value());
    EXPECT_EQ(recorded, expected);
    for (const std::string& dir : expected) {
        pugi::xml_document report;
        ASSERT_TRUE(report.load_file((fs::path(dir) / "ReportFile" / "Report.xml").c_str())) << dir;
        const pugi::xml_node header = report.child("Report").child("pLevel").next_sibling("pLevel");
        EXPECT_EQ(std::string(header.attribute("caption").value()),
                  "QX project: " + (fs::path(dir) / "HMIProject.qx").string());
    }
}

// Sixteen conversions at once where the file system's locks keep out only the runs of this machine (NFS
// mounted with nolock): the history's lock is its lock file alone, and sixteen projects are each recorded
// once, with nothing of the lock left.
TEST_F(FaultsTest, ConversionsAtOnceOnLockFilesAloneKeepEveryRecord) {
    const fs::path err = temp.Path() / "stderr.txt";
    std::string command;
    std::string waits = "s=0; ";
    for (int i = 0; i < 16; ++i) {
        command += kHangLimit + WithMountLines("nolock") + Quote(MAVO2QX_CLI) + " " + Args(source, parent) +
                   " >/dev/null 2>>" + Quote(err.string()) + " & p" + std::to_string(i) + "=$!; ";
        waits += "wait $p" + std::to_string(i) + " || s=1; ";
    }
    const CliRun run = Shell(command + waits + "exit $s", err);
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err.find("mavo2qx-cli: "), std::string::npos) << run.err;
    std::vector<std::string> expected;
    for (int n = 1; n <= 16; ++n)
        expected.push_back((parent / ("Line1_QX_" + std::to_string(n))).string());
    std::sort(expected.begin(), expected.end());
    pugi::xml_document doc;
    std::vector<std::string> recorded;
    for (const pugi::xml_node& record : Records(doc))
        recorded.push_back(record.attribute("DstPrjPath").value());
    std::sort(recorded.begin(), recorded.end());
    EXPECT_EQ(recorded, expected);
    EXPECT_EQ(Names(parent).size(), 16U);
    EXPECT_EQ(Names(History().parent_path()),
              (std::vector<std::string>{"ConverHistory.xml", "Temp", "mavo2qx.log"}));
}

// Conversions at once where the flock of the history's lock is refused for some runs a few times (a passing
// ENOLCK on a file system that locks) and for the others not, while another holds the lock: the test takes
// it before they start, and saves a record of its own under it once each of them has found it held (its
// trace shows a flock that would block, after its refusals for a refused one). The refused runs ask again
// and wait: every record is kept, none says that it is not recorded, and nothing of the lock or of a save is
// left in the state folder.
TEST_F(FaultsTest, RunsWhoseFlockIsRefusedAWhileBesideRunsThatLockKeepEveryRecord) {
    struct Case {
        const char* what;
        std::vector<bool> refused; // of the runs that start at once, those whose flock is refused
    } const cases[] = {
        {"one of four refused", {true, false, false, false}},
        {"three of four refused", {true, true, false, true}},
        {"every other refused", {false, true, false, true, false, true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        const fs::path lock = History().string() + ".lock";
        fs::create_directories(History().parent_path());
        std::ofstream(History()) << "<historyTable filever=\"2.0\"/>";
        CHistoryLock::Waits kernel;
        kernel.Kind = LockKind::Kernel;
        std::error_code ec;
        std::optional<CHistoryLock> held = CHistoryLock::Take(lock, kernel, ec);
        ASSERT_TRUE(held) << ec.message();
        const auto traceOf = [this](std::size_t n) {
            return temp.Path() / ("trace." + std::to_string(n) + ".txt");
        };
        std::string command;
        std::string waits = "s=0; ";
        for (std::size_t i = 0; i < c.refused.size(); ++i) {
            const std::string n = std::to_string(i);
            command +=
                kHangLimit +
                Traced("-o " + Quote(traceOf(i).string()) + " -P " + Quote(lock.string()) +
                       " -e trace=flock" + (c.refused[i] ? " -e inject=flock:error=ENOLCK:when=1..3" : "")) +
                Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >/dev/null 2>" +
                Quote((temp.Path() / ("stderr." + n + ".txt")).string()) + " & p" + n + "=$!; ";
            waits += "wait $p" + n + " || s=1; ";
        }
        CliRun run;
        std::thread runs([&] { run = Shell(command + waits + "exit $s", temp.Path() / "stderr.txt"); });
        const auto allWaiting = [&] {
            for (std::size_t i = 0; i < c.refused.size(); ++i)
                if (convtest::ReadText(traceOf(i)).find("EAGAIN") == std::string::npos)
                    return false;
            return true;
        };
        for (int i = 0; i < 1200 && !allWaiting(); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_TRUE(allWaiting());
        {
            pugi::xml_document doc;
            EXPECT_TRUE(doc.load_file(History().c_str()));
            doc.child("historyTable").append_child("Prj").append_attribute("DateTime") = "holder";
            EXPECT_TRUE(doc.save_file(History().c_str()));
        }
        held.reset();
        runs.join();
        ASSERT_EQ(run.status, 0);
        std::set<std::string> made;
        for (std::size_t n = 1; n <= c.refused.size(); ++n)
            made.insert((parent / ("Line1_QX_" + std::to_string(n))).string());
        pugi::xml_document doc;
        std::multiset<std::string> recorded;
        int holder = 0;
        for (const pugi::xml_node& record : Records(doc)) {
            if (std::string_view(record.attribute("DateTime").value()) == "holder")
                ++holder;
            else
                recorded.insert(record.attribute("DstPrjPath").value());
        }
        EXPECT_EQ(holder, 1);
        EXPECT_EQ(std::set<std::string>(recorded.begin(), recorded.end()), made);
        EXPECT_EQ(recorded.size(), made.size());
        for (std::size_t n = 0; n < c.refused.size(); ++n) {
            // The refusals were injected into the flocks of the lock file.
            const std::string trace = convtest::ReadText(traceOf(n));
            std::size_t refusals = 0;
            for (std::size_t at = trace.find("ENOLCK"); at != std::string::npos;
                 at = trace.find("ENOLCK", at + 1))
                ++refusals;
            EXPECT_EQ(refusals, c.refused[n] ? 3U : 0U) << trace;
            const std::string said =
                convtest::ReadText(temp.Path() / ("stderr." + std::to_string(n) + ".txt"));
            EXPECT_EQ(said.find("mavo2qx-cli: "), std::string::npos) << said;
        }
        EXPECT_EQ(Names(History().parent_path()),
                  (std::vector<std::string>{"ConverHistory.xml", "Temp", "mavo2qx.log"}));
    }
}

// A run whose every flock is refused saves the history while a run of a file system that locks sweeps the
// state folder for what killed runs left: the saving run's temporary file, which no flock holds, is its own
// all the same (it is written in a folder marked as its run's), and is not taken. The saving run's lock is
// its lock file alone (its mount lines say nolock); it stops itself at the rename that saves the history,
// its temporary file whole. The sweeping run then starts, is stopped when it has swept the state folder (at
// its open of the folder's Temp) and killed there: it never takes the history's lock, whose kind is another
// where its mount lines are the real ones. The saving run, let go, saves.
TEST_F(FaultsTest, ALiveRunsTemporaryFileIsNeverSwept) {
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path stateDir = History().parent_path();
    Fresh();
    ASSERT_EQ(Cli(Args(source, parent) + ">/dev/null").status, 0);
    const fs::path errA = temp.Path() / "stderr.a.txt";
    const fs::path faultsA = temp.Path() / "faults.a.txt";
    const fs::path traceB = temp.Path() / "trace.b.txt";
    const std::string first =
        kHangLimit + RefusingLocks("ENOLCK") +
        WithFailingCall({"main:*", "rename", 1, History().string(), 0, SIGSTOP}, faultsA, ":detect_leaks=0") +
        Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >/dev/null 2>" + Quote(errA.string());
    const std::string second =
        kHangLimit +
        TracedToStop("-o " + Quote(traceB.string()) + " -P " + Quote((stateDir / "Temp").string()) +
                     " -e trace=openat -e inject=openat:signal=SIGSTOP:when=1") +
        Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >/dev/null 2>/dev/null";
    const std::string tempFile = "find " + Quote(stateDir.string()) + " -name '.ConverHistory.xml.mavo2qx-*'";
    const CliRun run =
        Shell(first + " & a=$!; " + ShellWaitUntil("grep -q '^signal ' " + Quote(faultsA.string())) + second +
                  " & b=$!; " + ShellWaitUntil("grep -q 'stopped by SIGSTOP' " + Quote(traceB.string())) +
                  tempFile + " > " + Quote((temp.Path() / "after.txt").string()) + "; kill -KILL " +
                  StoppedIn(traceB) + "; wait $b; kill -CONT " + SignalledIn(faultsA) + "; wait $a; echo $?",
              err);
    EXPECT_EQ(run.out, "0\n") << convtest::ReadText(errA);
    // The sweep ran while the saving run's temporary file stood, in a folder of its own, and left it.
    const std::string after = convtest::ReadText(temp.Path() / "after.txt");
    EXPECT_NE(after.find("/.writing.mavo2qx-"), std::string::npos) << after;
    EXPECT_GT(PidOfLine(traceB, "stopped by SIGSTOP"), 0);
    EXPECT_EQ(ReadFiredFault(faultsA).file, History().string()) << convtest::ReadText(faultsA);
    EXPECT_EQ(convtest::ReadText(errA).find("not recorded"), std::string::npos) << convtest::ReadText(errA);
    pugi::xml_document doc;
    std::set<std::string> recorded;
    for (const pugi::xml_node& record : Records(doc))
        recorded.insert(record.attribute("DstPrjPath").value());
    EXPECT_EQ(recorded,
              (std::set<std::string>{(parent / "Line1_QX_1").string(), (parent / "Line1_QX_2").string()}));
    EXPECT_EQ(Names(stateDir), (std::vector<std::string>{"ConverHistory.xml", "Temp", "mavo2qx.log"}));
}

// The line of a run whose conversion is not recorded in the history, for `why`.
std::string NotRecordedLine(const std::string& why) {
    return "mavo2qx-cli: The conversion is not recorded in the conversion history (" + why + ")\n";
}

// An I/O error on a read of the history's lock file, on each read in turn and on every read, where the file
// system locks and where the lock file alone is the lock, with the lock file of a run that has ended in the
// way and without: the run ends, and its conversion is recorded, or it says in one line that it is not, and
// why, and the history keeps what it held; it never waits for itself, and leaves no lock of its own. The Nth
// read of the lock file fails in the Nth run, until a run makes fewer reads than that.
TEST_F(FaultsTest, ReadErrorsOnTheHistoryLockNeverHoldARunUp) {
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path lock = History().string() + ".lock";
    const std::string ended = RunOwnerText(EndedRun()) + "lock=0123456789abcdef\n";
    for (const bool alone : {false, true})
        for (const bool left : {false, true}) {
            SCOPED_TRACE(std::string(alone ? "the lock file alone" : "locks") +
                         (left ? ", the lock of an ended run left" : ""));
            const auto prepare = [&] {
                Fresh();
                fs::create_directories(History().parent_path());
                // A record saved before: the run's own save is not its first.
                std::ofstream(History()) << "<historyTable filever=\"2.0\"><Prj DateTime=\"1\" "
                                            "SrcPrjPath=\"a\" DstPrjPath=\"A\"/></historyTable>";
                if (left)
                    std::ofstream(lock) << ended;
            };
            // Only the calls on the lock file are traced (and failed).
            const std::string strace = "-P " + Quote(lock.string()) + " -e trace=flock,read,pread64 ";
            const std::string cli = (alone ? WithMountLines("nolock") : std::string()) + Quote(MAVO2QX_CLI);
            const fs::path trace = temp.Path() / "trace.txt";
            // 0: every read.
            for (int nth = 0;; ++nth) {
                SCOPED_TRACE(nth == 0 ? "every read" : "read " + std::to_string(nth));
                ASSERT_LT(nth, 64) << "reads of the lock file without end";
                prepare();
                const std::string when = nth == 0 ? "" : ":when=" + std::to_string(nth);
                const CliRun run = Shell(kHangLimit +
                                             Traced("-o " + Quote(trace.string()) + " " + strace +
                                                    "-e inject=read,pread64:error=EIO" + when) +
                                             cli + " " + Args(source, parent) + " 2>" + Quote(err.string()),
                                         err);
                const bool fired = convtest::ReadText(trace).find("(INJECTED)") != std::string::npos;
                if (nth > 0 && !fired) {
                    // The lock file of the ended run is read to judge it where the lock file alone is the
                    // lock.
                    if (alone && left) {
                        EXPECT_GT(nth, 1);
                    }
                    ASSERT_EQ(run.status, 0) << run.err;
                    break;
                }
                ASSERT_EQ(run.status, 0) << run.err;
                pugi::xml_document doc;
                const std::vector<pugi::xml_node> records = Records(doc);
                // Said at most once, and for the error that was injected.
                const std::size_t said = run.err.find("not recorded");
                if (said == std::string::npos) {
                    ASSERT_EQ(records.size(), 2U);
                    EXPECT_EQ(fs::path(records[1].attribute("DstPrjPath").value()), parent / "Line1_QX_1");
                } else {
                    EXPECT_NE(run.err.find(NotRecordedLine(lock.string() + ": Input/output error")),
                              std::string::npos)
                        << run.err;
                    EXPECT_EQ(run.err.find("not recorded", said + 1), std::string::npos) << run.err;
                    EXPECT_EQ(records.size(), 1U);
                }
                // No lock of this run is left: only the ended run's, where it was not taken over.
                if (fs::exists(lock)) {
                    EXPECT_TRUE(left);
                    EXPECT_EQ(convtest::ReadText(lock), ended);
                }
            }
        }
}

// Where something other than a regular file stands at the name of the history's lock file, no lock can be
// had: of eight conversions at once, each makes its project and says in one line that it is not recorded,
// and why; the history is not touched, and what stands there stays as it was.
TEST_F(FaultsTest, ConversionsAtOnceWithoutALockFileSaySo) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& lock);
        fs::file_type type;
        const char* reason;
    } const cases[] = {
        {"a folder", [](const fs::path& lock) { fs::create_directory(lock); }, fs::file_type::directory,
         "Is a directory"},
        {"a FIFO", [](const fs::path& lock) { ASSERT_EQ(::mkfifo(lock.c_str(), 0600), 0); },
         fs::file_type::fifo, "not a regular file"},
    };
    constexpr int kRuns = 8;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        fs::create_directories(History().parent_path());
        const fs::path lock = History().string() + ".lock";
        c.make(lock);
        std::string command;
        std::string waits = "s=0; ";
        for (int i = 0; i < kRuns; ++i) {
            const fs::path err = temp.Path() / ("stderr." + std::to_string(i) + ".txt");
            command += kHangLimit + Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >/dev/null 2>" +
                       Quote(err.string()) + " & p" + std::to_string(i) + "=$!; ";
            waits += "wait $p" + std::to_string(i) + " || s=1; ";
        }
        const fs::path err = temp.Path() / "stderr.txt";
        const CliRun run = Shell(command + waits + "exit $s", err);
        EXPECT_EQ(run.status, 0);
        for (int i = 0; i < kRuns; ++i) {
            const std::string said =
                convtest::ReadText(temp.Path() / ("stderr." + std::to_string(i) + ".txt"));
            EXPECT_NE(said.find(NotRecordedLine(lock.string() + ": " + c.reason)), std::string::npos) << said;
        }
        EXPECT_EQ(Names(parent).size(), static_cast<std::size_t>(kRuns));
        EXPECT_FALSE(fs::exists(History()));
        EXPECT_EQ(fs::symlink_status(lock).type(), c.type);
    }
}

// A conversion whose record cannot be written ends as it would have: it says so in one line on stderr,
// with why, after how it ended.
TEST_F(FaultsTest, ConversionsThatCannotBeRecordedSaySo) {
    // A history of one record, which a run that cannot read it leaves as it is.
    const std::string kept = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<historyTable filever=\"2.0\">\n"
                             "\t<Prj DateTime=\"2024-01-02 03:04:05\" SrcPrjPath=\"/p/A/A.hmp\" "
                             "DstPrjPath=\"/p/A_QX_1\" />\n</historyTable>\n";
    // The calls on the history's path that fail, with `error`.
    const auto failing = [this](const std::string& call, const std::string& error) {
        return Traced("-o /dev/null -P " + Quote(History().string()) + " -e trace=" + call +
                      " -e inject=" + call + ":error=" + error);
    };
    struct Case {
        const char* what;
        bool ioError = false;  // the rename that saves the history fails with an I/O error
        bool readOnly = false; // the state folder is read-only
        std::string foreign{}; // the history holds this instead of a history
        bool failing = false;  // the conversion fails (a screen file is missing)
        std::string reason{};  // why it is not recorded
        std::string prefix{};  // what the run is started under
    } const cases[] = {
        // A history that cannot be read is no damaged history: it is neither set aside nor written over.
        {"an I/O error opening the history", false, false, kept, false,
         History().string() + ": Input/output error", failing("openat", "EIO")},
        {"no permission to open the history", false, false, kept, false,
         History().string() + ": Permission denied", failing("openat", "EACCES")},
        {"no descriptor left to open the history", false, false, kept, false,
         History().string() + ": Too many open files", failing("openat", "EMFILE")},
        {"an I/O error reading the history", false, false, kept, false,
         History().string() + ": Input/output error", failing("read", "EIO")},
        {"no memory for reading the history", false, false, kept, false,
         History().string() + ": Cannot allocate memory", failing("read", "ENOMEM")},
        {"a failed conversion and a history that cannot be read", false, false, kept, true,
         History().string() + ": Input/output error", failing("read", "EIO")},
        {"an I/O error on the history's rename", true, false, "", false,
         History().string() + ": Input/output error"},
        {"a read-only state folder", false, true, "", false,
         History().string() + ".lock: Read-only file system"},
        {"a history that is no history", false, false, "<other/>", false,
         History().string() + " is no conversion history"},
        {"a failed conversion and a history that is no history", false, false, "<other/>", true,
         History().string() + " is no conversion history"},
    };
    const fs::path err = temp.Path() / "stderr.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string prefix = c.prefix;
        const fs::path faults = temp.Path() / "faults.txt";
        fs::remove(faults);
        if (c.ioError)
            prefix = WithFailingCall({"main:*", "rename", 1, History().string(), EIO}, faults);
        Fresh();
        fs::create_directories(History().parent_path());
        if (!c.foreign.empty())
            std::ofstream(History()) << c.foreign;
        if (c.failing)
            fs::remove(source.parent_path() / "screens" / "3.hsc");
        std::optional<convtest::ReadOnlyFolder> readOnly;
        if (c.readOnly) {
            readOnly.emplace(History().parent_path());
            ASSERT_EQ(readOnly->Failure(), "");
        }
        const CliRun run = Shell(kHangLimit + prefix + Quote(MAVO2QX_CLI) + " " + Args(source, parent) +
                                     " 2>" + Quote(err.string()),
                                 err);
        readOnly.reset();
        if (c.ioError) {
            EXPECT_EQ(ReadFiredFault(faults).file, History().string()) << convtest::ReadText(faults);
        }
        EXPECT_EQ(run.status, c.failing ? 1 : 0) << run.err;
        EXPECT_EQ(Names(parent),
                  c.failing ? std::vector<std::string>{} : std::vector<std::string>{"Line1_QX_1"});
        const std::string line =
            "mavo2qx-cli: The conversion is not recorded in the conversion history (" + c.reason + ")\n";
        const std::size_t at = run.err.find(line);
        EXPECT_NE(at, std::string::npos) << run.err;
        EXPECT_EQ(run.err.find("mavo2qx-cli: ", at + line.size()), std::string::npos)
            << "the last line: " << run.err;
        if (!c.foreign.empty()) {
            EXPECT_EQ(convtest::ReadText(History()), c.foreign);
        }
        EXPECT_FALSE(fs::exists(History().string() + ".bad"));
    }
}

// Two runs where the file system locks. The first one's flock of the history's lock is refused once (a
// passing ENOLCK), and it is stopped right there, having made the lock file. The second then takes the lock
// and stops itself in its save, at its first write of its temporary file. The refused run, let go, takes no
// other kind of lock: it finds the lock held and waits (or, were it to save meanwhile, it would end before
// the holder is let go, and the holder would write over its record). Both records are kept, the holder's
// first.
TEST_F(FaultsTest, ARunWhoseFlockIsRefusedWaitsForTheHolder) {
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path lock = History().string() + ".lock";
    const fs::path errA = temp.Path() / "stderr.a.txt";
    const fs::path errB = temp.Path() / "stderr.b.txt";
    const fs::path traceA = temp.Path() / "trace.a.txt";
    const fs::path faultsB = temp.Path() / "faults.b.txt";
    fs::create_directories(History().parent_path());
    std::ofstream(History()) << "<historyTable filever=\"2.0\"/>";
    const std::string first =
        kHangLimit +
        TracedToStop("-y -o " + Quote(traceA.string()) + " -P " + Quote(lock.string()) +
                     " -e trace=flock -e inject=flock:error=ENOLCK:signal=SIGSTOP:when=1") +
        Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >/dev/null 2>" + Quote(errA.string());
    const std::string second =
        kHangLimit +
        WithFailingCall({"main:*", "write", 1,
                         History().parent_path().string() + "/.ConverHistory.xml.mavo2qx-*", 0, SIGSTOP},
                        faultsB) +
        Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >/dev/null 2>" + Quote(errB.string());
    const auto stopped = [](const fs::path& trace) {
        return "grep -q 'stopped by SIGSTOP' " + Quote(trace.string());
    };
    const CliRun run = Shell(
        first + " & a=$!; " + ShellWaitUntil(stopped(traceA)) + second + " & b=$!; " +
            ShellWaitUntil("grep -q '^signal ' " + Quote(faultsB.string())) + "find " +
            Quote(History().parent_path().string()) + " -name '.ConverHistory.xml.mavo2qx-*' > " +
            Quote((temp.Path() / "saving.txt").string()) + "; kill -CONT " + StoppedIn(traceA) + "; " +
            // The refused run finds the lock held (its flock would block), or ends.
            ShellWaitUntil("grep -q EAGAIN " + Quote(traceA.string()) + " || ! kill -0 $a 2>/dev/null") +
            "kill -CONT " + SignalledIn(faultsB) + "; wait $a; a=$?; wait $b; echo $a $?",
        err);
    EXPECT_EQ(run.out, "0 0\n") << convtest::ReadText(errA) << convtest::ReadText(errB);
    // The flock that was refused is the lock's, and the holder was stopped in its save.
    EXPECT_NE(convtest::ReadText(traceA).find(lock.string() + ">, LOCK_EX|LOCK_NB) = -1 ENOLCK"),
              std::string::npos)
        << convtest::ReadText(traceA);
    EXPECT_NE(convtest::ReadText(temp.Path() / "saving.txt"), "");
    EXPECT_TRUE(
        ReadFiredFault(faultsB).file.starts_with(History().parent_path().string() + "/.ConverHistory"))
        << convtest::ReadText(faultsB);
    pugi::xml_document doc;
    std::vector<std::string> recorded;
    for (const pugi::xml_node& record : Records(doc))
        recorded.push_back(record.attribute("DstPrjPath").value());
    EXPECT_EQ(recorded,
              (std::vector<std::string>{(parent / "Line1_QX_2").string(), (parent / "Line1_QX_1").string()}));
    for (const fs::path& said : {errA, errB}) {
        EXPECT_EQ(convtest::ReadText(said).find("mavo2qx-cli: "), std::string::npos)
            << convtest::ReadText(said);
    }
    EXPECT_FALSE(fs::exists(lock));
}

// One error of the making of the history's lock file; where the file system locks, or where the lock file
// alone is the lock.
struct LockMakingFault {
    bool alone;
    int error;
    const char* reason;
    bool passes; // an error that may pass
};

// The fault as the test's name gives it: "LocksEMFILE", "LockFileAloneEIO".
void PrintTo(const LockMakingFault& fault, std::ostream* out) {
    *out << (fault.alone ? "LockFileAlone" : "Locks") << ::strerrorname_np(fault.error);
}

class LockMakingFaultsTest : public FaultsTest, public ::testing::WithParamInterface<LockMakingFault> {};

// A run whose making (or opening) of the history's lock file fails while another run holds the lock, stopped
// in its save, never saves beside it. The holder stops itself at its first write of its temporary history;
// the other run's first making of the lock file (where the lock file alone is the lock, of the file it links
// to the lock's name) then fails with each error in turn. One that may pass is tried again: the run opens the
// lock file and waits for the holder, which the test then lets go on, and both records are kept, the
// holder's first. Any other ends the run's taking at once: the run ends while the holder is still stopped,
// saying that its conversion is not recorded, and why; the holder's record is the only one. Each error is a
// test of its own.
TEST_P(LockMakingFaultsTest, ARunWhoseLockFileCannotBeMadeNeverSavesBesideTheHolder) {
    const LockMakingFault& c = GetParam();
    const fs::path lock = History().string() + ".lock";
    const fs::path stateDir = History().parent_path();
    const fs::path errA = temp.Path() / "stderr.a.txt";
    const fs::path errB = temp.Path() / "stderr.b.txt";
    const fs::path faultsA = temp.Path() / "faults.a.txt";
    const fs::path faultsB = temp.Path() / "faults.b.txt";
    const fs::path doneB = temp.Path() / "done.b.txt";
    fs::create_directories(stateDir);
    std::ofstream(History()) << "<historyTable filever=\"2.0\"/>";
    const std::string under = kHangLimit + (c.alone ? WithMountLines("nolock") : std::string());
    const std::string holder =
        under +
        WithFailingCall(
            {"main:*", "write", 1, stateDir.string() + "/.ConverHistory.xml.mavo2qx-*", 0, SIGSTOP},
            faultsA) +
        Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >/dev/null 2>" + Quote(errA.string());
    const std::string other =
        under + WithFailingCall({"main:*", "create", 1, "*ConverHistory.xml.lock*", c.error}, faultsB) +
        Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >/dev/null 2>" + Quote(errB.string());
    const CliRun run = Shell(
        holder + " & a=$!; " + ShellWaitUntil("grep -qs '^signal ' " + Quote(faultsA.string())) + "( " +
            other + "; echo $? >" + Quote(doneB.string()) + " ) & " +
            ShellWaitUntil("grep -qs '^open .*/ConverHistory.xml.lock$' " + Quote(faultsB.string()) +
                           " || [ -s " + Quote(doneB.string()) + " ]") +
            "if [ -s " + Quote(doneB.string()) + " ]; then echo ended; else echo waiting; fi; kill -CONT " +
            SignalledIn(faultsA) + "; wait $a; a=$?; wait; echo $a $(cat " + Quote(doneB.string()) + ")",
        temp.Path() / "stderr.txt");
    EXPECT_EQ(run.out, std::string(c.passes ? "waiting" : "ended") + "\n0 0\n")
        << convtest::ReadText(errA) << convtest::ReadText(errB);
    // The holder was stopped in its save, and the other run's making of the lock file failed.
    EXPECT_TRUE(ReadFiredFault(faultsA).file.starts_with(stateDir.string() + "/.ConverHistory.xml.mavo2qx-"))
        << convtest::ReadText(faultsA);
    const FiredFault fired = ReadFiredFault(faultsB);
    EXPECT_TRUE(fired.line.starts_with("failed create 1 after main")) << convtest::ReadText(faultsB);
    EXPECT_TRUE(
        fired.file.starts_with(c.alone ? stateDir.string() + "/.ConverHistory.xml.lock.new-" : lock.string()))
        << fired.file;
    pugi::xml_document doc;
    std::vector<std::string> recorded;
    for (const pugi::xml_node& record : Records(doc))
        recorded.push_back(record.attribute("DstPrjPath").value());
    std::vector<std::string> expected{(parent / "Line1_QX_1").string()};
    if (c.passes)
        expected.push_back((parent / "Line1_QX_2").string());
    EXPECT_EQ(recorded, expected);
    EXPECT_EQ(convtest::ReadText(errA).find("mavo2qx-cli: "), std::string::npos) << convtest::ReadText(errA);
    const std::string said = convtest::ReadText(errB);
    if (c.passes) {
        EXPECT_EQ(said.find("mavo2qx-cli: "), std::string::npos) << said;
    } else {
        EXPECT_NE(said.find(NotRecordedLine(lock.string() + ": " + c.reason)), std::string::npos) << said;
    }
    EXPECT_EQ(Names(parent).size(), 2U);
    EXPECT_EQ(Names(stateDir), (std::vector<std::string>{"ConverHistory.xml", "Temp", "mavo2qx.log"}));
}

INSTANTIATE_TEST_SUITE_P(
    Errors, LockMakingFaultsTest,
    ::testing::Values(LockMakingFault{false, EINTR, "Interrupted system call", true},
                      LockMakingFault{false, EAGAIN, "Resource temporarily unavailable", true},
                      LockMakingFault{false, ESTALE, "Stale file handle", true},
                      LockMakingFault{false, EMFILE, "Too many open files", true},
                      LockMakingFault{false, ENFILE, "Too many open files in system", true},
                      LockMakingFault{false, ENOMEM, "Cannot allocate memory", true},
                      LockMakingFault{false, EIO, "Input/output error", false},
                      LockMakingFault{false, EACCES, "Permission denied", false},
                      LockMakingFault{false, ENOSPC, "No space left on device", false},
                      LockMakingFault{true, EMFILE, "Too many open files", true},
                      LockMakingFault{true, ESTALE, "Stale file handle", true},
                      LockMakingFault{true, EIO, "Input/output error", false},
                      LockMakingFault{true, ENOSPC, "No space left on device", false}),
    [](const ::testing::TestParamInfo<LockMakingFault>& info) {
        return ::testing::PrintToString(info.param);
    });

// Where the lock file alone is the lock, a lock file in the making goes with the next taking, whoever made
// it. A run sends itself a signal at its first write of the lock file it makes (made, empty, it names no
// run), and another run records its conversion meanwhile. Killed there, the run leaves nothing that the other
// run does not remove; stopped, and let go when the other run has ended, it finds its file gone, makes
// another and records its conversion too.
TEST_F(FaultsTest, ALockFileInTheMakingGoesWithTheNextTaking) {
    const fs::path stateDir = History().parent_path();
    const fs::path errA = temp.Path() / "stderr.a.txt";
    const fs::path errB = temp.Path() / "stderr.b.txt";
    const fs::path faultsA = temp.Path() / "faults.a.txt";
    const fs::path making = temp.Path() / "making.txt";
    for (const int signal : {SIGKILL, SIGSTOP}) {
        SCOPED_TRACE(signal == SIGKILL ? "killed" : "stopped");
        Fresh();
        fs::remove(faultsA);
        fs::create_directories(stateDir);
        const std::string under = kHangLimit + WithMountLines("nolock");
        const std::string first =
            under +
            WithFailingCall(
                {"main:*", "write", 1, stateDir.string() + "/.ConverHistory.xml.lock.new-*", 0, signal},
                faultsA) +
            Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >/dev/null 2>" + Quote(errA.string());
        const std::string second =
            under + Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >/dev/null 2>" + Quote(errB.string());
        const CliRun run =
            Shell(first + " & a=$!; " + ShellWaitUntil("grep -qs '^signal ' " + Quote(faultsA.string())) +
                      "find " + Quote(stateDir.string()) + " -name '.ConverHistory.xml.lock.new-*' >" +
                      Quote(making.string()) + "; " + second + "; b=$?; " +
                      (signal == SIGSTOP ? "kill -CONT " + SignalledIn(faultsA) + "; " : std::string()) +
                      "wait $a; echo $? $b",
                  temp.Path() / "stderr.txt");
        EXPECT_EQ(run.out, signal == SIGKILL ? "137 0\n" : "0 0\n")
            << convtest::ReadText(errA) << convtest::ReadText(errB);
        EXPECT_NE(convtest::ReadText(making), "");
        EXPECT_TRUE(
            ReadFiredFault(faultsA).file.starts_with(stateDir.string() + "/.ConverHistory.xml.lock.new-"))
            << convtest::ReadText(faultsA);
        pugi::xml_document doc;
        std::vector<std::string> recorded;
        for (const pugi::xml_node& record : Records(doc))
            recorded.push_back(record.attribute("DstPrjPath").value());
        std::vector<std::string> expected{(parent / "Line1_QX_2").string()};
        if (signal == SIGSTOP)
            expected.push_back((parent / "Line1_QX_1").string());
        EXPECT_EQ(recorded, expected);
        EXPECT_EQ(Names(stateDir), (std::vector<std::string>{"ConverHistory.xml", "Temp", "mavo2qx.log"}));
    }
}

// A live run's claim on a lock file (taken where the lock file alone is the lock: the test holds it) is
// none of the leftovers that the sweep at the start of another run removes, nor does that run's lock take
// it.
TEST_F(FaultsTest, ALiveRunsClaimSurvivesAnotherRunsStart) {
    fs::create_directories(History().parent_path());
    const fs::path lock = History().string() + ".lock";
    std::ofstream(lock) << RunOwnerText(EndedRun()) << "lock=0123456789abcdef\n";
    const fs::path claim = CHistoryLock::ClaimOn(lock);
    ASSERT_EQ(claim.parent_path(), lock.parent_path());
    CHistoryLock::Waits waits;
    waits.Kind = LockKind::LockFile;
    std::error_code ec;
    const std::optional<CHistoryLock> held = CHistoryLock::Take(claim, waits, ec);
    ASSERT_TRUE(held) << ec.message();
    const std::string text = convtest::ReadText(claim);
    const CliRun run = Cli(Args(source, parent) + ">/dev/null");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(convtest::ReadText(claim), text);
    EXPECT_EQ(held->Held(ec), CHistoryLock::Holding::Yes);
    pugi::xml_document doc;
    EXPECT_EQ(Records(doc).size(), 1U);
}

// Where the lock file alone is the lock, a run that takes over the lock file of a run that has ended through
// its claim, and whose release of the claim cannot look at it (an I/O error on its first look at the
// claim's name), leaves the claim; the next run that takes the lock removes it, for its run has ended.
TEST_F(FaultsTest, AClaimItsReleaseCouldNotLookAtGoesWithTheNextTaking) {
    fs::create_directories(History().parent_path());
    const fs::path lock = History().string() + ".lock";
    std::ofstream(lock) << RunOwnerText(EndedRun()) << "lock=0123456789abcdef\n";
    const fs::path claim = CHistoryLock::ClaimOn(lock);
    ASSERT_FALSE(claim.empty());
    const fs::path trace = temp.Path() / "trace.txt";
    const fs::path err = temp.Path() / "stderr.txt";
    const CliRun first = Started(Traced("-o " + Quote(trace.string()) + " -P " + Quote(claim.string()) +
                                        " -e trace=newfstatat -e inject=newfstatat:error=EIO:when=1") +
                                     WithMountLines("nolock") + Quote(MAVO2QX_CLI) + " " +
                                     Args(source, parent) + " >/dev/null",
                                 err);
    EXPECT_EQ(first.status, 0) << first.err;
    EXPECT_NE(convtest::ReadText(trace).find("EIO (Input/output error) (INJECTED)"), std::string::npos)
        << convtest::ReadText(trace);
    ASSERT_TRUE(fs::exists(claim));
    const CliRun second = Started(
        WithMountLines("nolock") + Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >/dev/null", err);
    EXPECT_EQ(second.status, 0) << second.err;
    EXPECT_FALSE(fs::exists(claim));
    EXPECT_EQ(Names(History().parent_path()),
              (std::vector<std::string>{"ConverHistory.xml", "Temp", "mavo2qx.log"}));
    pugi::xml_document doc;
    EXPECT_EQ(Records(doc).size(), 2U);
}

// Passing errors of a network file system while the history's lock is taken: a look at the lock file that
// finds it removed by another machine (ESTALE on NFS, where a local file system says ENOENT or a link count
// of 0) is the lock handed over, and the run looks again. The run records its conversion with the lock, says
// nothing of it, and leaves no lock behind.
TEST_F(FaultsTest, PassingErrorsOfANetworkFileSystemLeaveNoRunWithoutItsLock) {
    const fs::path lock = History().string() + ".lock";
    const fs::path stateDir = History().parent_path();
    struct Case {
        const char* what;
        bool alone;        // the lock file alone is the lock
        bool left;         // the lock file of a run that has ended stands in the way
        fs::path traced;   // the calls on this path are traced
        const char* calls; // what strace traces and injects
        const char* fired; // what the injected call's line holds
    } const cases[] = {
        // The first look at the lock file is the one at the file whose flock was granted.
        {"the file locked removed", false, false, lock,
         "-e trace=newfstatat -e inject=newfstatat:error=ESTALE:when=1", "AT_EMPTY_PATH"},
        // Looked at by name first, then as opened, then read.
        {"the lock file of an ended run removed as it is opened", true, true, lock,
         "-e trace=newfstatat -e inject=newfstatat:error=ESTALE:when=2", "AT_EMPTY_PATH"},
        {"the lock file of an ended run removed as it is read", true, true, lock,
         "-e trace=newfstatat -e inject=newfstatat:error=ESTALE:when=3", "AT_EMPTY_PATH"},
    };
    const fs::path trace = temp.Path() / "trace.txt";
    const fs::path err = temp.Path() / "stderr.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        fs::create_directories(stateDir);
        if (c.left)
            std::ofstream(lock) << RunOwnerText(EndedRun()) << "lock=0123456789abcdef\n";
        const CliRun run = Started(
            Traced("-y -o " + Quote(trace.string()) + " -P " + Quote(c.traced.string()) + " " + c.calls) +
                (c.alone ? WithMountLines("nolock") : std::string()) + Quote(MAVO2QX_CLI) + " " +
                Args(source, parent) + " >/dev/null",
            err);
        EXPECT_EQ(run.status, 0) << run.err;
        std::string injected;
        std::istringstream lines(convtest::ReadText(trace));
        for (std::string line; injected.empty() && std::getline(lines, line);)
            if (line.find("(INJECTED)") != std::string::npos)
                injected = line;
        EXPECT_NE(injected.find(c.fired), std::string::npos) << convtest::ReadText(trace);
        EXPECT_EQ(run.err.find("not recorded"), std::string::npos) << run.err;
        pugi::xml_document doc;
        const std::vector<pugi::xml_node> records = Records(doc);
        ASSERT_EQ(records.size(), 1U);
        EXPECT_EQ(fs::path(records[0].attribute("DstPrjPath").value()), parent / "Line1_QX_1");
        EXPECT_FALSE(fs::exists(lock));
    }
}

// Where the state folder is on NFS (as statfs says) and the mount lines cannot be read, nothing tells which
// kind of lock the other runs take: the run takes none, leaves the history as it is, and says that its
// conversion is not recorded, and why.
TEST_F(FaultsTest, OnNfsWithoutItsMountLinesNothingIsRecorded) {
    const fs::path stateDir = History().parent_path();
    fs::create_directories(stateDir);
    const std::string kept = "<historyTable filever=\"2.0\"/>";
    std::ofstream(History()) << kept;
    const fs::path trace = temp.Path() / "trace.txt";
    const fs::path err = temp.Path() / "stderr.txt";
    // statfs of the state folder says NFS (its type, 0x6969, is the first field of what it fills).
    const CliRun run = Started(Traced("-o " + Quote(trace.string()) + " -P " + Quote(stateDir.string()) +
                                      " -e trace=statfs -e inject=statfs:poke_exit=@arg2=6969000000000000") +
                                   WithMountLines("unreadable") + Quote(MAVO2QX_CLI) + " " +
                                   Args(source, parent) + " >/dev/null",
                               err);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(convtest::ReadText(trace).find("f_type=NFS_SUPER_MAGIC"), std::string::npos)
        << convtest::ReadText(trace);
    EXPECT_NE(run.err.find("mavo2qx-cli: The conversion is not recorded in the conversion history (" +
                           History().string() + ".lock: No locks available)\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(convtest::ReadText(History()), kept);
    EXPECT_EQ(Names(parent), std::vector<std::string>{"Line1_QX_1"});
    EXPECT_FALSE(fs::exists(History().string() + ".lock"));
}

// A history that is damaged (read whole, it does not parse) is set aside for a new one, and the run says so
// on stderr, naming the file it is kept as; the conversion is recorded in the new history.
TEST_F(FaultsTest, ADamagedHistorySetAsideIsSaid) {
    fs::create_directories(History().parent_path());
    std::ofstream(History()) << "<historyTable><Prj";
    const CliRun run = Cli(Args(source, parent) + ">/dev/null");
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_NE(run.err.find("mavo2qx-cli: The conversion history is damaged: it is kept as " +
                           History().string() + ".bad, and a new history begins\n"),
              std::string::npos)
        << run.err;
    EXPECT_EQ(convtest::ReadText(History().string() + ".bad"), "<historyTable><Prj");
    pugi::xml_document doc;
    EXPECT_EQ(Records(doc).size(), 1U);
}

// An allocation that fails inside the XML library while the history is made, loaded, edited or saved, which
// the library hides (a node it could not add is left out), leaves the history as it was: the run says that
// its conversion is not recorded, and why. Every allocation of the XML library after the history's lock was
// made fails in turn, until none is left to fail and the record is added; with no history yet, and with one.
TEST_F(FaultsTest, MemoryThatRunsOutWhileTheHistoryIsEditedLeavesItAsItWas) {
    const std::string one = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<historyTable filever=\"2.0\">\n"
                            "\t<Prj DateTime=\"2024-01-02 03:04:05\" SrcPrjPath=\"/p/A/A.hmp\" "
                            "DstPrjPath=\"/p/A_QX_1\" />\n</historyTable>\n";
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path trace = temp.Path() / "trace.txt";
    for (const std::optional<std::string>& kept :
         {std::optional<std::string>(), std::optional<std::string>(one)}) {
        SCOPED_TRACE(kept ? "a history of one record" : "no history");
        unsigned long fired = 0;
        for (unsigned long nth = 1; nth < 100; ++nth) {
            SCOPED_TRACE(nth);
            Fresh();
            fs::create_directories(History().parent_path());
            if (kept)
                std::ofstream(History()) << *kept;
            fs::remove(trace);
            const AllocationFault fault("open:" + History().string() + ".lock", nth, "object:libpugixml");
            const CliRun run = Shell(kHangLimit + WithFailingAllocation(fault, trace) + Quote(MAVO2QX_CLI) +
                                         " " + Args(source, parent) + " >/dev/null 2>" + Quote(err.string()),
                                     err);
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_EQ(Names(parent), std::vector<std::string>{"Line1_QX_1"});
            pugi::xml_document doc;
            if (ReadFiredFault(trace).line.empty()) {
                EXPECT_EQ(Records(doc).size(), kept ? 2U : 1U) << convtest::ReadText(History());
                break;
            }
            ++fired;
            if (kept)
                EXPECT_EQ(convtest::ReadText(History()), *kept);
            else
                EXPECT_FALSE(fs::exists(History())) << convtest::ReadText(History());
            EXPECT_NE(run.err.find("mavo2qx-cli: The conversion is not recorded in the conversion history (" +
                                   History().string() + ": Cannot allocate memory)\n"),
                      std::string::npos)
                << run.err;
        }
        EXPECT_GT(fired, 0U);
    }
}

} // namespace
} // namespace faultstest
