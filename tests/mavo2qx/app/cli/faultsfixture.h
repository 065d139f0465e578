// The fixture and helpers of mavo2qx-cli's fault tests, run in the build they are tested in (the sanitizer
// build under CI), each run with a time limit so that a hang fails.
#pragma once

#include "foundation/owntemp.h"
#include "foundation/runmark.h"
#include "support/clirun.h"
#include "support/faultinject/faultrun.h"
#include "support/readonlyfolder.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <optional>
#include <pugixml.hpp>
#include <regex>
#include <set>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace fs = std::filesystem;

extern char** environ;

namespace faultstest {

using clitest::CliRun;
using clitest::Quote;
using clitest::Shell;
using faultrun::AllocationFault;
using faultrun::CallFault;
using faultrun::CallStop;
using faultrun::FiredFault;
using faultrun::ReadFiredFault;
using faultrun::StoppingAt;
using faultrun::WithFailingAllocation;
using faultrun::WithFailingAllocator;
using faultrun::WithFailingCall;

// The names of a folder's entries, hidden ones included.
inline std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Entries named like a finished project: <project>_QX_<n>.
inline std::vector<std::string> FinishedLooking(const std::vector<std::string>& names) {
    static const std::regex kProject(".*_QX_[0-9]+");
    std::vector<std::string> found;
    for (const std::string& name : names)
        if (std::regex_match(name, kProject))
            found.push_back(name);
    return found;
}

// What a run is started under to be traced by strace with `options`. (The leak checker of a sanitizer build
// cannot work under strace.)
inline std::string Traced(const std::string& options) {
    return "env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq --seccomp-bpf " +
           options + " ";
}

// What a run is started under for its mount lines to say `mode` (see support/mountlines.sh): "nolock", every
// file system's locks keep out only the runs of this machine, and the history's lock is its lock file alone;
// "unreadable", the lines cannot be read.
inline std::string WithMountLines(const std::string& mode) {
    return Quote((fs::path(MAVO_SOURCE_DIR) / "tests" / "mavo2qx" / "support" / "mountlines.sh").string()) +
           " " + mode + " ";
}

// What a run is started under for the file system to refuse every lock: flock fails as it does on NFS
// without its lock daemon, or with a folder opened only for reading. Its mount lines say nolock: the
// history's lock is then the lock file alone, which takes no flock (where they say that the file system
// locks, a run whose every flock is refused records nothing).
inline std::string RefusingLocks(const std::string& error) {
    return Traced("-o /dev/null -e trace=flock -e inject=flock:error=" + error) + WithMountLines("nolock");
}

// The start of a shell command for a run with less memory than a large source needs: in a sanitizer build
// no allocation above `largestMb` (a limit on the data cannot work with the sanitizer's reservations), else
// `dataKb` of data.
inline std::string UnderMemoryLimit(int largestMb, int dataKb) {
#if defined(__SANITIZE_ADDRESS__)
    (void)dataKb;
    return "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_allocation_size_mb=" +
           std::to_string(largestMb) + "\"; ";
#else
    (void)largestMb;
    return "ulimit -d " + std::to_string(dataKb) + "; ";
#endif
}

// Every file below `folder`, by its place in it, with its size: what makes two projects the same here.
inline std::vector<std::string> FilesBelow(const fs::path& folder) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        if (it->is_regular_file())
            files.push_back(it->path().lexically_relative(folder).string() + " " +
                            std::to_string(it->file_size()));
    std::sort(files.begin(), files.end());
    return files;
}

// Whether the run opened a file between the event that armed its fault and the fault: a sweep of a stretch
// of the run that ends at the next file it opens is past it.
inline bool OpensAFileFirst(const FiredFault& fired) {
    return std::any_of(fired.between.begin(), fired.between.end(),
                       [](const std::string& event) { return event.rfind("open ", 0) == 0; });
}

// One run of a sweep (see FaultsTest::Sweep): the fault's position, how the run ended, what the fault
// injection's trace says of its fault, and what the run left in its folders.
struct SweepRun {
    unsigned long nth = 0;
    CliRun run;
    FiredFault fired;
    std::vector<std::string> left;    // in the folder for the new project
    std::vector<std::string> tmpLeft; // in $TMPDIR
    std::vector<std::string> project; // ContentsBelow the project, when one was made
    std::vector<std::string> records; // the history's records: DstPrjPath, Result
};

// Every file below `folder`, by its place in it, with its size and a digest of its content in which `own` (a
// folder of the run's own, which the report names) reads as one word: what makes the projects of two runs
// in folders of their own the same, to the byte.
inline std::vector<std::string> ContentsBelow(const fs::path& folder, const std::string& own) {
    std::vector<std::string> files;
    std::error_code ec;
    for (fs::recursive_directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        if (!it->is_regular_file())
            continue;
        std::string content = convtest::ReadText(it->path());
        for (std::size_t at = 0; (at = content.find(own, at)) != std::string::npos;)
            content.replace(at, own.size(), "<own>");
        files.push_back(it->path().lexically_relative(folder).string() + " " +
                        std::to_string(content.size()) + " " +
                        std::to_string(std::hash<std::string>{}(content)));
    }
    std::sort(files.begin(), files.end());
    return files;
}

// What a run is started under for a hang to end it: a run that takes more than ten minutes is one. Under
// the sanitizer, on a machine ten times slower than one at rest or loaded with the whole suite, a conversion
// of the sample takes a minute or more: a hang is told from that by far.
inline const std::string kHangLimit = "timeout 600 ";

// A shell loop that waits until `condition` holds, or for as long as kHangLimit lets a run take: what the
// test then finds tells which of the two ended it.
inline std::string ShellWaitUntil(const std::string& condition) {
    return "i=0; until " + condition + " || [ $i -ge 12000 ]; do sleep 0.05; i=$((i+1)); done; ";
}

class FaultsTest : public ::testing::Test {
public:
    convtest::TempFolder temp;
    fs::path data;
    fs::path source;
    fs::path parent;
    fs::path state;

    void SetUp() override {
        data = temp.Path() / "data";
        fs::copy(convtest::FixtureData(), data, fs::copy_options::recursive);
        fs::copy(fs::path(MAVO_SOURCE_DIR) / "data" / "Language", data / "Language",
                 fs::copy_options::recursive);
        source = temp.Copy(convtest::Fixtures() / "projects" / "Line1") / "Line1.hmp";
        parent = temp.Path() / "out";
        fs::create_directory(parent);
        state = temp.Path() / "state";
        setenv("XDG_STATE_HOME", state.c_str(), 1);
    }

    fs::path History() const { return state / "mavo2qx" / "ConverHistory.xml"; }

    // A copy of the sample, converted with the installed data, with a temporary folder of the test's own
    // where no other process leaves anything for a run to remove (and log); its project file.
    fs::path SampleWithOwnTmp() {
        const fs::path sample =
            temp.Copy(fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine") / "FillingLine.hmp";
        unsetenv("MAVO2QX_DATA_DIR");
        const fs::path tmp = temp.Path() / "tmp";
        fs::create_directory(tmp);
        setenv("TMPDIR", tmp.c_str(), 1);
        return sample;
    }

    // Each of `files`, already in the picture folder of `sample` (see SampleWithOwnTmp), as a picture of its
    // picture library of its own.
    void AddToPictureLibrary(const fs::path& sample, const std::vector<std::string>& files) {
        const fs::path index = sample.parent_path() / "G_Picture" / "G_Picture.xml";
        std::string text = convtest::ReadText(index);
        std::string entries;
        int id = 3;
        for (const std::string& file : files)
            entries += "\t\t<G_bmp nId=\"" + std::to_string(++id) +
                       "\" nTotalStatus=\"1\" bTransparent=\"0\" cTransColor=\"0\" szFilename=\"" + file +
                       "\" nWidth=\"4\" nHeigth=\"3\" />\n";
        const std::size_t end = text.find("\t</G_bmplib>");
        ASSERT_NE(end, std::string::npos);
        text.insert(end, entries);
        std::ofstream(index, std::ios::binary | std::ios::trunc) << text;
    }

    // The folders made again for the next case.
    void Fresh() {
        fs::remove_all(temp.Path() / "data");
        fs::remove_all(source.parent_path());
        fs::remove_all(parent);
        fs::remove_all(state);
        SetUp();
    }

    // The folders made again for the next case, without the data folder's `file`; its path.
    fs::path FreshWithout(const std::string& file) {
        Fresh();
        fs::remove(data / file);
        return data / file;
    }

    // A conversion of `sample` (see SampleWithOwnTmp) into an empty folder for the new project, with no
    // history yet, started under `under` (kHangLimit and the failing allocator, say); `extra` more
    // options.
    CliRun ConvertAfresh(const fs::path& sample, const std::string& under, const std::string& extra = "") {
        fs::remove_all(parent);
        fs::create_directory(parent);
        fs::remove_all(state);
        const fs::path err = temp.Path() / "stderr.txt";
        return Shell(under + Quote(MAVO2QX_CLI) + " convert " + Quote(sample.string()) + " --out-dir " +
                         Quote(parent.string()) + " --lang en " + extra + " 2>" + Quote(err.string()),
                     err);
    }

    // A conversion of `sample` (see SampleWithOwnTmp) for each fault of a sweep, a few at a time: the run
    // with the fault at `nth`, started under `under(nth, trace)` (kHangLimit and the fault injection
    // tracing into `trace`), for nth = 1, 2, ..., or as `next` steps, until the fault of one did not fire
    // (the sweep has passed the last call it counts) or `past` says that it fired beyond what is swept. Each
    // run has folders of its own (the folder for the new project, the state folder, $TMPDIR), whose paths
    // are as long as those of every other run: two projects differ only by what their runs did. The runs up
    // to the one that ends the sweep (left out), in order of `nth`.
    std::vector<SweepRun> Sweep(
        const fs::path& sample, const std::function<std::string(unsigned long, const fs::path&)>& under,
        const std::string& extra = "",
        const std::function<bool(const FiredFault&)>& past = [](const FiredFault&) { return false; },
        const std::function<unsigned long(unsigned long)>& next = [](unsigned long n) { return n + 1; }) {
        const unsigned width = std::clamp(std::thread::hardware_concurrency() / 2, 1U, 4U);
        std::vector<SweepRun> runs;
        for (unsigned long nth = 1;;) {
            std::vector<SweepRun> batch(width);
            std::vector<std::thread> threads;
            for (unsigned slot = 0; slot < width; ++slot, nth = next(nth)) {
                batch[slot].nth = nth;
                threads.emplace_back(
                    [&, slot] { batch[slot] = SweepOne(sample, slot, batch[slot].nth, under, extra); });
            }
            for (std::thread& thread : threads)
                thread.join();
            for (SweepRun& run : batch) {
                if (run.fired.line.empty() || past(run.fired))
                    return runs;
                runs.push_back(std::move(run));
            }
        }
    }

    // The run of a sweep without a fault, in the folders of the sweep's first runs: its project's files.
    std::vector<std::string> SweepWithout(const fs::path& sample, const std::string& extra = "") {
        const SweepRun run = SweepOne(
            sample, 0, 0, [](unsigned long, const fs::path&) { return kHangLimit; }, extra);
        EXPECT_EQ(run.run.status, 0) << run.run.err;
        EXPECT_FALSE(run.project.empty());
        return run.project;
    }

    // What a run of a sweep must end with: status 0 and the project `whole`, recorded, or, where its fault
    // fired while the history was edited (after the run opened the history's lock), left out of the history
    // with one line that says so and why; or status 1, the reason that memory ran out, and nothing left but
    // a failed record, if any. No file is called damaged, unreadable or missing for it.
    static void ExpectWholeOrNothing(const SweepRun& r, const std::vector<std::string>& whole) {
        SCOPED_TRACE(r.fired.line);
        EXPECT_TRUE(r.tmpLeft.empty()) << ::testing::PrintToString(r.tmpLeft);
        for (const char* misread :
             {"cannot be read", "cannot read", "damaged", "could not be loaded", "missing"})
            EXPECT_EQ(r.run.err.find(misread), std::string::npos) << r.run.err;
        if (r.run.status == 0) {
            EXPECT_EQ(r.left, std::vector<std::string>{"FillingLine_QX_1"});
            EXPECT_EQ(r.project, whole);
            const bool inHistory =
                std::any_of(r.fired.between.begin(), r.fired.between.end(), [](const std::string& event) {
                    return event.rfind("open ", 0) == 0 && event.ends_with("/ConverHistory.xml.lock");
                });
            const std::size_t unrecorded =
                r.run.err.find("mavo2qx-cli: The conversion is not recorded in the conversion history (");
            if (inHistory && unrecorded != std::string::npos) {
                const std::string line = r.run.err.substr(unrecorded);
                EXPECT_TRUE(line.ends_with(": Cannot allocate memory)\n") &&
                            std::count(line.begin(), line.end(), '\n') == 1)
                    << r.run.err;
                EXPECT_TRUE(r.records.empty()) << ::testing::PrintToString(r.records);
                return;
            }
            ASSERT_EQ(r.records.size(), 1U) << r.run.err;
            EXPECT_TRUE(r.records[0].ends_with("/FillingLine_QX_1 ")) << r.records[0];
            return;
        }
        EXPECT_EQ(r.run.status, 1) << r.run.err;
        EXPECT_NE(r.run.err.find("Cannot allocate memory"), std::string::npos) << r.run.err;
        EXPECT_TRUE(r.left.empty()) << ::testing::PrintToString(r.left);
        for (const std::string& record : r.records)
            EXPECT_EQ(record, " failed") << r.run.err;
    }

    // The records of the history file (none when it is missing).
    std::vector<pugi::xml_node> Records(pugi::xml_document& doc) const {
        std::vector<pugi::xml_node> records;
        if (doc.load_file(History().c_str()))
            for (const pugi::xpath_node& prj : doc.select_nodes("/historyTable/Prj"))
                records.push_back(prj.node());
        return records;
    }

    std::string Args(const fs::path& src, const fs::path& out, const std::string& extra = "") const {
        return "convert " + Quote(src.string()) + " --out-dir " + Quote(out.string()) + " --data-dir " +
               Quote(data.string()) + " --lang en " + extra;
    }

    // One run of a sweep, in the folders of `slot`.
    SweepRun SweepOne(const fs::path& sample, unsigned slot, unsigned long nth,
                      const std::function<std::string(unsigned long, const fs::path&)>& under,
                      const std::string& extra) const {
        const fs::path root = temp.Path() / ("sweep" + std::to_string(slot));
        fs::remove_all(root);
        const fs::path out = root / "out";
        const fs::path runState = root / "state";
        const fs::path tmp = root / "tmp";
        fs::create_directories(out);
        fs::create_directories(tmp);
        const fs::path trace = root / "trace.txt";
        const fs::path err = root / "stderr.txt";
        SweepRun r;
        r.nth = nth;
        r.run = Shell("env XDG_STATE_HOME=" + Quote(runState.string()) + " TMPDIR=" + Quote(tmp.string()) +
                          " " + under(nth, trace) + Quote(MAVO2QX_CLI) + " convert " +
                          Quote(sample.string()) + " --out-dir " + Quote(out.string()) + " --lang en " +
                          extra + " 2>" + Quote(err.string()),
                      err);
        r.fired = ReadFiredFault(trace);
        r.left = Names(out);
        r.tmpLeft = Names(tmp);
        if (r.left == std::vector<std::string>{"FillingLine_QX_1"})
            r.project = ContentsBelow(out / "FillingLine_QX_1", root.string());
        pugi::xml_document doc;
        if (doc.load_file((runState / "mavo2qx" / "ConverHistory.xml").c_str()))
            for (const pugi::xpath_node& prj : doc.select_nodes("/historyTable/Prj"))
                r.records.push_back(std::string(prj.node().attribute("DstPrjPath").value()) + " " +
                                    prj.node().attribute("Result").value());
        return r;
    }

    // A run that takes more than a minute is a hang.

    CliRun Cli(const std::string& args) const {
        const fs::path err = temp.Path() / "stderr.txt";
        return Shell(kHangLimit + Quote(MAVO2QX_CLI) + " " + args + " 2>" + Quote(err.string()), err);
    }

    // What a conversion that ran out of memory once it had begun its project folder must end with: status
    // 1, the line that says so, nothing left, and the failed record.
    void ExpectFailedForWantOfMemory(const CliRun& run) {
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("mavo2qx-cli: The conversion failed: Cannot allocate memory"),
                  std::string::npos)
            << run.err;
        ExpectNothingLeft(Names(parent), true, run.err);
    }

    // What a failed conversion must leave: nothing in the folder for the new project, and in the history
    // no record of a project; a conversion that began its project folder is recorded as failed, with the
    // reason the run gave on stderr.
    void ExpectNothingLeft(const std::vector<std::string>& names, bool recorded, const std::string& err) {
        EXPECT_TRUE(names.empty()) << ::testing::PrintToString(names);
        pugi::xml_document doc;
        const std::vector<pugi::xml_node> records = Records(doc);
        ASSERT_EQ(records.size(), recorded ? 1U : 0U);
        for (const pugi::xml_node& record : records) {
            EXPECT_STREQ(record.attribute("DstPrjPath").value(), "");
            EXPECT_STREQ(record.attribute("Result").value(), "failed");
            const std::string reason = record.attribute("Reason").value();
            EXPECT_FALSE(reason.empty());
            EXPECT_NE(err.find(reason), std::string::npos) << reason << "\n" << err;
            EXPECT_EQ(fs::path(record.attribute("SrcPrjPath").value()), source);
        }
    }
};

// A run of this machine that has ended.
inline RunOwner EndedRun() {
    RunOwner run = ThisRun();
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    run.Pid = pid;
    return run;
}

} // namespace faultstest
