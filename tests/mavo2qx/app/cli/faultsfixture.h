// The fixture and helpers of mavo2qx-cli's fault tests, run in the build they are tested in (the sanitizer
// build under CI), each run with a time limit so that a hang fails.
#pragma once

#include "foundation/owntemp.h"
#include "foundation/runmark.h"
#include "support/clirun.h"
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

// What a run is started under for the fault injection of the tests (support/faultinject) to be loaded into
// it, which holds the sanitizer's allocator and passes every call it does not fail on; `asanOptions` more
// options of the sanitizer.
inline std::string WithFaultInjection(const std::string& asanOptions = "") {
    return "env LD_PRELOAD=" + Quote(MAVO_FAULTINJECT) +
           " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0" + asanOptions + "\" ";
}

// What a run is started under for its allocations to go through the failing allocator of the tests. A
// sanitizer's allocator returns null where memory runs out, which that allocator throws, instead of ending
// the program.
inline std::string WithFailingAllocator() {
    return WithFaultInjection(":allocator_may_return_null=1");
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

// One allocation made to fail by the failing allocator, picked by an event of the run it fails in: the
// `nth` allocation after the event `after` ("open:<path>", "rename:<new path>", "mkdir:<path>", "main:*",
// "exit:*"; a '*' stands for any text) has happened `occurrence` times, counted among those `in` names: the
// program's own (operator new) when empty, "object:<name>" those of a library, "call:<function>" those made
// within a call.
struct AllocationFault {
    AllocationFault(std::string afterEvent, unsigned long nthAfter = 1, std::string counted = {},
                    unsigned long occurrenceOfEvent = 1)
        : after(std::move(afterEvent)), nth(nthAfter), in(std::move(counted)), occurrence(occurrenceOfEvent) {
    }

    std::string after;
    unsigned long nth;
    std::string in;
    unsigned long occurrence;
};

// What a run is started under for `fault`, the failing allocator tracing into `trace`.
inline std::string WithFailingAllocation(const AllocationFault& fault, const fs::path& trace) {
    return "env MAVO_FAULT_TRACE=" + Quote(trace.string()) + " MAVO_FAIL_AFTER=" + Quote(fault.after) +
           " MAVO_FAIL_AFTER_OCCURRENCE=" + std::to_string(fault.occurrence) +
           " MAVO_FAIL_ALLOCATION=" + std::to_string(fault.nth) +
           (fault.in.empty() ? std::string() : " MAVO_FAIL_IN=" + Quote(fault.in)) + " " +
           WithFailingAllocator();
}

// One call on a file, picked by an event of the run it is made in: the `nth` call of the kind `call`
// ("open", "create", "stat", "lstat", "rename", "mkdir", "unlink", "rmdir", "flock", "write"; see
// support/faultinject) on a file whose whole path matches `pattern` (a '*' stands for any text) after the
// event `after` (as for an allocation) fails with `error`; or, with `signal`, the run sends itself that
// signal as the call is made.
struct CallFault {
    std::string after;
    std::string call;
    unsigned long nth;
    std::string pattern;
    int error = 0;
    int signal = 0;
};

// What a run is started under for `fault`, traced into `trace`; `asanOptions` more options of the sanitizer.
inline std::string WithFailingCall(const CallFault& fault, const fs::path& trace,
                                   const std::string& asanOptions = "") {
    return "env MAVO_FAULT_TRACE=" + Quote(trace.string()) + " MAVO_FAIL_AFTER=" + Quote(fault.after) +
           " MAVO_FAIL_CALL=" + Quote(fault.call + " " + std::to_string(fault.nth) + " " + fault.pattern) +
           (fault.error != 0 ? " MAVO_FAIL_ERROR=" + std::to_string(fault.error) : std::string()) +
           (fault.signal != 0 ? " MAVO_FAIL_SIGNAL=" + std::to_string(fault.signal) : std::string()) + " " +
           WithFaultInjection(asanOptions);
}

// What the trace of the fault injection says of its fault: the line that says it fired ("failed allocation
// <nth> after <event> <where>", "ENOMEM left by allocation <nth> after <event> <where>", "failed <call> <nth>
// after <event>: <file>", "signal <signal> to <pid> at <call> <nth> after <event>: <file>"; empty when it did
// not), the file of a call, and what the run traced
// between the event and it (files opened, names taken, folders made).
struct FiredFault {
    std::string line;
    std::string file;
    std::vector<std::string> between;
};

inline FiredFault ReadFiredFault(const fs::path& trace) {
    FiredFault fired;
    bool armed = false;
    std::istringstream lines(convtest::ReadText(trace));
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("armed by ", 0) == 0) {
            armed = true;
        } else if (line.rfind("failed ", 0) == 0 || line.rfind("signal ", 0) == 0 ||
                   line.rfind("ENOMEM left by ", 0) == 0) {
            fired.line = line;
            if (line.rfind("failed allocation ", 0) != 0 && line.find(": ") != std::string::npos)
                fired.file = line.substr(line.find(": ") + 2);
            break;
        } else if (armed) {
            fired.between.push_back(line);
        }
    }
    return fired;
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
    // history yet, started under `under` ("timeout 300 " and the failing allocator, say); `extra` more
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

    // A run that takes more than a minute is a hang.
    CliRun Cli(const std::string& args) const {
        const fs::path err = temp.Path() / "stderr.txt";
        return Shell("timeout 60 " + Quote(MAVO2QX_CLI) + " " + args + " 2>" + Quote(err.string()), err);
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
