// mavo2qx-cli against faults from outside, in the build it is tested in (the sanitizer build under CI), each
// run with a time limit so that a hang fails: conversions that fail or are killed leave no folder that
// looks like a finished project and no history record of one (a failed one is recorded as failed); what a
// killed run left is removed by a later run, and nothing of the user's that looks alike; special files at
// the history's or the log's path, long names, file systems that refuse locks, a file size limit and names
// taken by strangers end in a clear result; conversions that run at once keep every history record.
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

namespace {

using clitest::CliRun;
using clitest::Quote;
using clitest::Shell;

// The names of a folder's entries, hidden ones included.
std::vector<std::string> Names(const fs::path& folder) {
    std::vector<std::string> names;
    std::error_code ec;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec))
        names.push_back(it->path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

// Entries named like a finished project: <project>_QX_<n>.
std::vector<std::string> FinishedLooking(const std::vector<std::string>& names) {
    static const std::regex kProject(".*_QX_[0-9]+");
    std::vector<std::string> found;
    for (const std::string& name : names)
        if (std::regex_match(name, kProject))
            found.push_back(name);
    return found;
}

// What a run is started under to be traced by strace with `options`. (The leak checker of a sanitizer build
// cannot work under strace.)
std::string Traced(const std::string& options) {
    return "env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq --seccomp-bpf " +
           options + " ";
}

// What a run is started under for the file system to refuse every lock: flock fails as it does on NFS
// without its lock daemon, or with a folder opened only for reading.
std::string RefusingLocks(const std::string& error) {
    return Traced("-o /dev/null -e trace=flock -e inject=flock:error=" + error);
}

// Which call of its kind (counted from 1 in the process that made it, as strace counts for `when`) is the
// first `call` whose arguments, in a trace of strace -f -y -s 4096, `picks`; 0 when there is none.
int NthCall(const std::string& trace, const std::string& call,
            const std::function<bool(const std::string& args)>& picks) {
    std::map<std::string, int> counts; // by process
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        // "<process> <call>(<arguments>) = <result>", the process padded to a width.
        const std::size_t space = line.find(' ');
        const std::size_t at = line.find_first_not_of(' ', space);
        if (at == std::string::npos || line.compare(at, call.size() + 1, call + "(") != 0)
            continue;
        const int nth = ++counts[line.substr(0, space)];
        if (picks(line.substr(at + call.size() + 1)))
            return nth;
    }
    return 0;
}

// The first `call` ("write", "rename", "mkdir") made on a file named `name` below `folder` (see NthCall): a
// write by the path of its descriptor (the file is written under a temporary name that holds its own), a
// rename by the name it gives, a mkdir by the folder it makes.
int NthCallOn(const std::string& trace, const std::string& call, const fs::path& folder,
              const std::string& name) {
    return NthCall(trace, call, [&](const std::string& args) {
        fs::path file;
        if (call == "write") {
            const std::size_t open = args.find('<');
            const std::size_t close = args.find(">, ");
            if (open == std::string::npos || close == std::string::npos)
                return false;
            file = args.substr(open + 1, close - open - 1);
            if (file.filename().string().find(name) == std::string::npos)
                return false;
        } else if (call == "mkdir") {
            file = args.substr(1, args.find('"', 1) - 1);
            if (file.filename() != name)
                return false;
        } else {
            const std::size_t to = args.find("\", \"");
            if (to == std::string::npos)
                return false;
            file = args.substr(to + 4, args.find('"', to + 4) - to - 4);
            if (file.filename() != name)
                return false;
        }
        return file.string().rfind(folder.string() + "/", 0) == 0;
    });
}

// What a run is started under for its allocations to go through the failing allocator of the tests
// (support/failalloc): MAVO_FAIL_ALLOCATION picks the allocations that fail, MAVO_ALLOCATION_TRACE where it
// tells what the run did after how many. A sanitizer's allocator returns null where memory runs out, which
// that allocator throws, instead of ending the program.
std::string WithFailingAllocator() {
    return "env LD_PRELOAD=" + Quote(MAVO_FAILALLOC) +
           " ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}verify_asan_link_order=0:allocator_may_return_"
           "null=1\" ";
}

// The start of a shell command for a run with less memory than a large source needs: in a sanitizer build
// no allocation above `largestMb` (a limit on the data cannot work with the sanitizer's reservations), else
// `dataKb` of data.
std::string UnderMemoryLimit(int largestMb, int dataKb) {
#if defined(__SANITIZE_ADDRESS__)
    (void)dataKb;
    return "export ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}max_allocation_size_mb=" +
           std::to_string(largestMb) + "\"; ";
#else
    (void)largestMb;
    return "ulimit -d " + std::to_string(dataKb) + "; ";
#endif
}

// What the trace of the failing allocator says a run did: a file opened or a name taken, after `count`
// allocations.
struct AllocationEvent {
    std::string kind; // "open", "rename", "total"
    unsigned long count = 0;
    fs::path path;
};

std::vector<AllocationEvent> ReadAllocationTrace(const fs::path& trace) {
    std::vector<AllocationEvent> events;
    std::istringstream lines(convtest::ReadText(trace));
    for (std::string line; std::getline(lines, line);) {
        std::istringstream fields(line);
        AllocationEvent event;
        fields >> event.kind >> event.count;
        std::string path;
        std::getline(fields >> std::ws, path);
        event.path = path;
        events.push_back(std::move(event));
    }
    return events;
}

// The count of the first (or last) event of its kind whose path `picks` (the first from the count `from`);
// 0 when there is none.
unsigned long FirstEvent(const std::vector<AllocationEvent>& events, const std::string& kind,
                         const std::function<bool(const fs::path&)>& picks, unsigned long from = 0) {
    for (const AllocationEvent& event : events)
        if (event.kind == kind && event.count >= from && picks(event.path))
            return event.count;
    return 0;
}

unsigned long LastEvent(const std::vector<AllocationEvent>& events, const std::string& kind,
                        const std::function<bool(const fs::path&)>& picks) {
    for (auto it = events.rbegin(); it != events.rend(); ++it)
        if (it->kind == kind && picks(it->path))
            return it->count;
    return 0;
}

// Every file below `folder`, by its place in it, with its size: what makes two projects the same here.
std::vector<std::string> FilesBelow(const fs::path& folder) {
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

    // Which rename of a run saves the history, counted in a run traced with `trace` (strace's -e options,
    // tracing rename); 0, after a failed expectation, when the run failed or saved nothing.
    int HistorySavingRename(const std::string& trace) const {
        const fs::path err = temp.Path() / "stderr.txt";
        const fs::path file = temp.Path() / "trace.txt";
        const CliRun traced = Shell(
            "timeout 60 " + Traced("-s 4096 -o " + Quote(file.string()) + " " + trace) + Quote(MAVO2QX_CLI) +
                " " + Args(source, parent) + " >/dev/null 2>" + Quote(err.string()),
            err);
        EXPECT_EQ(traced.status, 0) << traced.err;
        const int nth =
            NthCallOn(convtest::ReadText(file), "rename", History().parent_path(), "ConverHistory.xml");
        EXPECT_GT(nth, 0);
        return traced.status == 0 ? nth : 0;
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

// Conversions that fail after their folder was begun, by a fault from outside: each ends with status 1 and
// a message that names the reason, and leaves nothing.
TEST_F(FaultsTest, FailedConversionLeavesNothing) {
    struct Case {
        const char* what;
        void (*make)(FaultsTest& t);
        const char* message;
        bool recorded = false; // failed after its project folder was begun
    } const cases[] = {
        {"a screen file missing",
         [](FaultsTest& t) { fs::remove(t.source.parent_path() / "screens" / "3.hsc"); },
         "mavo2qx-cli: The Mavo source project could not be loaded", true},
        // Refused before the folder is begun, naming the template it lacks.
        {"no project template", [](FaultsTest& t) { fs::remove_all(t.data / "Template"); },
         "mavo2qx-cli: No project template for 800x480 in "},
        // Refused before the folder is begun, naming the report page it lacks.
        {"no report page", [](FaultsTest& t) { fs::remove_all(t.data / "HMI_Report"); },
         "mavo2qx-cli: No report page in the data folder "},
        {"a report page without its index.html",
         [](FaultsTest& t) { fs::remove(t.data / "HMI_Report" / "index.html"); },
         "HMI_Report/index.html is missing"},
        {"a report page whose index.html is a FIFO",
         [](FaultsTest& t) {
             fs::remove(t.data / "HMI_Report" / "index.html");
             ASSERT_EQ(mkfifo((t.data / "HMI_Report" / "index.html").c_str(), 0644), 0);
         },
         "cannot be read: HMI_Report/index.html is not a regular file"},
        // A file of the report page that cannot be copied: the project would lack it.
        {"a report page file that is a FIFO",
         [](FaultsTest& t) {
             fs::remove(t.data / "HMI_Report" / "Report.xml");
             ASSERT_EQ(mkfifo((t.data / "HMI_Report" / "Report.xml").c_str(), 0644), 0);
         },
         "mavo2qx-cli: The project template or the report viewer could not be copied: ", true},
        // The report page's data cannot be written (a folder stands where data.js goes): the project is
        // not named, and the failure names the file and why.
        {"a report page whose data.js cannot be written",
         [](FaultsTest& t) {
             fs::remove(t.data / "HMI_Report" / "data.js");
             fs::create_directories(t.data / "HMI_Report" / "data.js" / "in the way");
         },
         "ReportFile/data.js: Is a directory", true},
        {"a template without its project file",
         [](FaultsTest& t) {
             fs::remove(t.data / "Template" / "EN" / "Nomal" / "800_480" / "HMIProject.qx");
         },
         "HMIProject.qx cannot be read (No such file or directory)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(temp.Path() / "data");
        fs::remove_all(source.parent_path());
        fs::remove_all(state);
        SetUp();
        c.make(*this);
        const CliRun run = Cli(Args(source, parent));
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(run.err.find(c.message), std::string::npos) << run.err;
        ExpectNothingLeft(Names(parent), c.recorded, run.err);
    }
}

// A FIFO or a folder in place of a file of the data folder the conversion cannot do without: the run ends at
// once with status 1 and one line that names the file and why it was not read, and nothing is made for the
// new project. The texts are those of English.xml (and, for a language file that did not load, the program's
// own).
TEST_F(FaultsTest, DataFolderWithoutAFileIsRefusedUpFront) {
    const std::string table =
        "mavo2qx-cli: A table of the data folder cannot be read, so nothing can be converted: ";
    const std::string language =
        "mavo2qx-cli: The language file did not load, so nothing can be shown or converted: ";
    const std::string fifo = "not a regular file";
    const std::string folder = "Is a directory";
    const std::string templateDir = "Template/EN/Nomal/800_480/";
    struct Case {
        std::string file;  // below the data folder
        bool fifo;         // else a folder
        std::string line;  // before the file's path
        std::string after; // after it
    };
    std::vector<Case> cases;
    for (const char* file : {"ConHmiType.xml", "InitData.xml", "Register.xml", "PartsMapping.xml",
                             "PLCConverTable.xml", "AddrAttrib/AddrAttrib_EN.xml", "ZEKPath.xml"}) {
        cases.push_back({file, true, table, ": " + fifo});
        cases.push_back({file, false, table, ": " + folder});
    }
    for (const char* file : {"Language/Language.xml", "Language/English.xml"}) {
        cases.push_back({file, true, language, ": " + fifo});
        cases.push_back({file, false, language, ": " + folder});
    }
    cases.push_back({templateDir + "HMIProject.qx", true, "mavo2qx-cli: The project file ",
                     " cannot be read (" + fifo + ")"});
    cases.push_back({templateDir + "HMIProject.qx", false, "mavo2qx-cli: The project file ",
                     " cannot be read (" + folder + ")"});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file + (c.fifo ? " (FIFO)" : " (folder)"));
        const fs::path file = FreshWithout(c.file);
        if (c.fifo)
            ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        else
            fs::create_directory(file);
        const CliRun run = Cli(Args(source, parent));
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err, c.line + file.string() + c.after + "\n");
        EXPECT_TRUE(run.out.empty()) << run.out;
        ExpectNothingLeft(Names(parent), false, run.err);
    }
}

// A folder for the new project that cannot be written refuses the project when its folder is made there:
// one line names the folder and why, status 1, nothing is left, and the attempt is recorded as failed.
TEST_F(FaultsTest, AFolderThatRefusesTheNewProjectIsOneLine) {
    const convtest::ReadOnlyFolder readOnly(parent);
    ASSERT_EQ(readOnly.Failure(), "");
    const CliRun run = Cli(Args(source, parent));
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "mavo2qx-cli: The new project folder cannot be created in " + parent.string() + ": " +
                           readOnly.Error().message() + "\n");
    EXPECT_TRUE(run.out.empty()) << run.out;
    ExpectNothingLeft(Names(parent), true, run.err);
}

// A FIFO elsewhere in the template or the report viewer is refused by the copy, which names it; a FIFO in
// place of the log configuration, which the program can do without, holds nothing up.
TEST_F(FaultsTest, SpecialFilesCopiedOrSkippedEndAtOnce) {
    struct Case {
        const char* file;
        int status;
        const char* line; // the run's last line names the FIFO after it
    } const cases[] = {
        {"Template/EN/Nomal/800_480/screens/1000.hsc", 1,
         "mavo2qx-cli: The project template or the report viewer could not be copied: "},
        {"HMI_Report/Report.xml", 1,
         "mavo2qx-cli: The project template or the report viewer could not be copied: "},
        {"log4cplus.cfg", 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const fs::path file = FreshWithout(c.file);
        ASSERT_EQ(::mkfifo(file.c_str(), 0600), 0);
        const CliRun run = Cli(Args(source, parent));
        EXPECT_EQ(run.status, c.status) << run.err;
        if (c.line == nullptr)
            continue;
        EXPECT_NE(run.err.find(std::string(c.line) + file.string() + ": not a regular file (" +
                               source.string() + " -> " + parent.string() + ")\n"),
                  std::string::npos)
            << run.err;
        ExpectNothingLeft(Names(parent), true, run.err);
    }
    unsetenv("TMPDIR");
}

// A disk that fills up: a small file system of its own (tmpfs in a user namespace) is the folder for the new
// project. Every run that fails says "No space left on device" and leaves nothing there; where no namespace
// can be made, the limit on the size of a file a process may write stands in for the full disk.
TEST_F(FaultsTest, FullDiskNamesItsReasonAndLeavesNothing) {
    const bool tmpfs = std::system("unshare --user --map-root-user --mount true >/dev/null 2>&1") == 0;
    const std::string reason = tmpfs ? "No space left on device" : "File too large";
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path listing = temp.Path() / "listing.txt";
    int failed = 0;
    for (const int kib : {4, 16, 32, 48}) {
        SCOPED_TRACE(kib);
        std::string command = "timeout 60 " + Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " 2>" +
                              Quote(err.string()) + "; status=$?; ls -A " + Quote(parent.string()) + " >" +
                              Quote(listing.string()) + "; exit $status";
        command = tmpfs ? "unshare --user --map-root-user --mount sh -c " +
                              Quote("mount -t tmpfs -o size=" + std::to_string(kib) + "k tmpfs " +
                                    Quote(parent.string()) + " && " + command)
                        : "sh -c " + Quote("ulimit -f " + std::to_string(kib * 2) + "; " + command);
        const CliRun run = Shell(command, err);
        ASSERT_TRUE(run.status == 0 || run.status == 1) << run.status << run.err;
        std::vector<std::string> names;
        std::istringstream lines(convtest::ReadText(listing));
        for (std::string name; std::getline(lines, name);)
            names.push_back(name);
        if (run.status == 0) {
            EXPECT_EQ(names, std::vector<std::string>{"Line1_QX_1"});
            continue;
        }
        ++failed;
        EXPECT_NE(run.err.find(reason), std::string::npos) << run.err;
        EXPECT_TRUE(names.empty()) << ::testing::PrintToString(names);
        pugi::xml_document doc;
        const std::vector<pugi::xml_node> records = Records(doc);
        ASSERT_EQ(records.size(), static_cast<std::size_t>(failed));
        EXPECT_STREQ(records.back().attribute("Result").value(), "failed");
        EXPECT_STREQ(records.back().attribute("DstPrjPath").value(), "");
    }
    EXPECT_GT(failed, 0);
}

// A conversion that finished, but whose result stdout cannot take (a full device, or no stdout at all), ends
// with a status of its own: the project stands and is recorded, and the one line on stderr names it in
// place of stdout.
TEST_F(FaultsTest, AResultThatStdoutCannotTakeKeepsTheProject) {
    struct Case {
        const char* what;
        const char* redirection;
    } const cases[] = {
        {"a full device", ">/dev/full"},
        {"stdout closed", ">&-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        const fs::path err = temp.Path() / "stderr.txt";
        const CliRun run = Shell("timeout 60 " + Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " " +
                                     c.redirection + " 2>" + Quote(err.string()),
                                 err);
        EXPECT_EQ(run.status, 3) << run.err;
        const fs::path project = parent / "Line1_QX_1";
        EXPECT_EQ(Names(parent), std::vector<std::string>{"Line1_QX_1"});
        EXPECT_TRUE(fs::is_regular_file(project / "ReportFile" / "Report.xml"));
        const std::string line =
            "mavo2qx-cli: The result cannot be written to the standard output: " + project.string() + "\n";
        EXPECT_TRUE(run.err.ends_with(line)) << run.err;
        EXPECT_EQ(run.err.find("mavo2qx-cli: "), run.err.size() - line.size()) << run.err;
        pugi::xml_document doc;
        const std::vector<pugi::xml_node> records = Records(doc);
        ASSERT_EQ(records.size(), 1U);
        EXPECT_STRNE(records[0].attribute("Result").value(), "failed");
        EXPECT_EQ(fs::path(records[0].attribute("DstPrjPath").value()), project);
    }
}

// The end of a pipe whose reader has gone: every write to it fails with EPIPE (and raises SIGPIPE).
class CClosedPipe {
public:
    CClosedPipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            ::close(fds[0]);
            m_write = fds[1];
        }
    }
    CClosedPipe(const CClosedPipe&) = delete;
    CClosedPipe& operator=(const CClosedPipe&) = delete;
    ~CClosedPipe() {
        if (m_write >= 0)
            ::close(m_write);
    }
    int Get() const { return m_write; }

private:
    int m_write = -1;
};

// Runs mavo2qx-cli with `args`, its stdout and stderr each either the file given or, when the file is empty,
// a pipe whose reader has closed; SIGPIPE has its default action in it, as under a shell. The exit status,
// or -1 when it did not exit by itself.
int RunWithPipes(const std::vector<std::string>& args, const fs::path& out, const fs::path& err) {
    const CClosedPipe pipe;
    if (pipe.Get() < 0)
        return -2;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    const auto connect = [&actions, &pipe](const fs::path& file, int fd) {
        if (file.empty())
            posix_spawn_file_actions_adddup2(&actions, pipe.Get(), fd);
        else
            posix_spawn_file_actions_addopen(&actions, fd, file.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    };
    connect(out, STDOUT_FILENO);
    connect(err, STDERR_FILENO);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<std::string> words = {"timeout", "60", MAVO2QX_CLI};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int spawned = posix_spawnp(&pid, "timeout", &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (spawned != 0)
        return -2;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// A stdout or stderr whose reader has gone (`| true`, `2>&1 | head -c 20`) ends no conversion: the project
// stands whole and is recorded. A result that stdout cannot take gives status 3 and the line that names the
// project on stderr (when stderr takes it); progress and log lines that stderr cannot take are dropped.
TEST_F(FaultsTest, APipeWhoseReaderHasGoneEndsNoConversion) {
    struct Case {
        const char* what;
        std::vector<std::string> extra;
        bool stdoutClosed;
        bool stderrClosed;
        int status;
    } const cases[] = {
        {"stdout closed", {}, true, false, 3},
        {"stdout closed, JSON", {"--json"}, true, false, 3},
        {"stderr closed", {}, false, true, 0},
        {"stderr closed, JSON", {"--json"}, false, true, 0},
        {"stderr closed, log lines on it", {"--verbose"}, false, true, 0},
        {"both closed", {}, true, true, 3},
        {"both closed, JSON", {"--json"}, true, true, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        const fs::path out = temp.Path() / "stdout.txt";
        const fs::path err = temp.Path() / "stderr.txt";
        fs::remove(out);
        fs::remove(err);
        std::vector<std::string> args = {"convert",    source.string(), "--out-dir", parent.string(),
                                         "--data-dir", data.string(),   "--lang",    "en"};
        args.insert(args.end(), c.extra.begin(), c.extra.end());
        EXPECT_EQ(RunWithPipes(args, c.stdoutClosed ? fs::path() : out, c.stderrClosed ? fs::path() : err),
                  c.status);
        const fs::path project = parent / "Line1_QX_1";
        EXPECT_EQ(Names(parent), std::vector<std::string>{"Line1_QX_1"});
        EXPECT_TRUE(fs::is_regular_file(project / "HMIProject.qx"));
        EXPECT_TRUE(fs::is_regular_file(project / "ReportFile" / "Report.xml"));
        EXPECT_TRUE(fs::is_regular_file(project / "ReportFile" / "data.js"));
        pugi::xml_document doc;
        const std::vector<pugi::xml_node> records = Records(doc);
        ASSERT_EQ(records.size(), 1U);
        EXPECT_STRNE(records[0].attribute("Result").value(), "failed");
        EXPECT_EQ(fs::path(records[0].attribute("DstPrjPath").value()), project);
        if (!c.stderrClosed) {
            const std::string text = convtest::ReadText(err);
            const std::string line =
                "mavo2qx-cli: The result cannot be written to the standard output: " + project.string() +
                "\n";
            EXPECT_TRUE(text.ends_with(line)) << text;
        }
        if (!c.stdoutClosed) {
            const std::string text = convtest::ReadText(out);
            const bool json = !c.extra.empty() && c.extra[0] == "--json";
            EXPECT_NE(text.find(json ? "\"project_dir\":\"" + project.string() + "\""
                                     : project.string() + "\n" +
                                           (project / "ReportFile" / "Report.xml").string() + "\n"),
                      std::string::npos)
                << text;
        }
    }
}

// A write of the result that is interrupted, or that a stdout in non-blocking mode cannot take yet, is tried
// again: the whole result reaches stdout and the run ends as converted.
TEST_F(FaultsTest, AResultWriteThatMustWaitIsTriedAgain) {
    for (const char* error : {"EINTR", "EAGAIN"}) {
        SCOPED_TRACE(error);
        Fresh();
        const fs::path out = temp.Path() / "stdout.txt";
        const fs::path err = temp.Path() / "stderr.txt";
        const CliRun run =
            Shell("timeout 60 " +
                      Traced("-o /dev/null -e trace=write -e inject=write:error=" + std::string(error) +
                             ":when=1 -P " + Quote(out.string())) +
                      Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >" + Quote(out.string()) + " 2>" +
                      Quote(err.string()) + "; status=$?; cat " + Quote(out.string()) + "; exit $status",
                  err);
        EXPECT_EQ(run.status, 0) << run.err;
        const fs::path project = parent / "Line1_QX_1";
        EXPECT_EQ(run.out, project.string() + "\n" + (project / "ReportFile" / "Report.xml").string() + "\n");
    }
}

// A source that cannot be converted says why, whichever way it fails: a project file that cannot be read or
// nests too deep is refused with the loader's reason after the file (and leaves no record, since nothing was
// begun); a panel without a model, or narrower or lower than 240, fails the conversion with its reason on
// stderr, in the log and in the history's failed record.
TEST_F(FaultsTest, ASourceThatCannotBeConvertedNamesItsReason) {
    const std::string refused =
        "mavo2qx-cli: The source project cannot be read or has no panel settings (HmiSet): ";
    const std::string failed = "mavo2qx-cli: The conversion failed: ";
    struct Case {
        const char* what;
        std::string hmiSet; // replaces the project's HmiSet element; empty: as it is
        int nesting;        // elements nested below the project element
        std::string traced; // a fault injected into the run by strace, on the project file
        std::string line;   // the run's line on stderr, before the paths it ends with
        bool recorded;      // a failed record with the line's reason
    };
    const std::string panel = "The source project's panel is ";
    const std::string sizes = "; its width and height must both be at least 240";
    const Case cases[] = {
        {"a project file that cannot be opened", "", 0, "-e trace=openat -e inject=openat:error=EACCES",
         refused + "%s: Permission denied", false},
        {"a project file that cannot be read", "", 0, "-e trace=read -e inject=read:error=EIO",
         refused + "%s: Input/output error", false},
        {"a project file nested 300 levels deep", "", 300, "",
         refused + "%s: Elements nested more than 256 levels deep, byte ", false},
        {"a panel 239 wide", R"(<HmiSet Type="MAVO 405" Width="239" Height="200" HmiTypeIndex="5"/>)", 0, "",
         failed + panel + "239 x 200" + sizes + " (", true},
        {"a panel 239 high", R"(<HmiSet Type="MAVO 405" Width="800" Height="239" HmiTypeIndex="5"/>)", 0, "",
         failed + panel + "800 x 239" + sizes + " (", true},
        {"a panel without its model", R"(<HmiSet Width="800" Height="480" HmiTypeIndex="5"/>)", 0, "",
         failed + "The source project's panel settings (HmiSet) name no model (Type) (", true},
    };
    const fs::path err = temp.Path() / "stderr.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        std::string text = convtest::ReadText(source);
        if (!c.hmiSet.empty()) {
            const std::size_t at = text.find("<HmiSet");
            ASSERT_NE(at, std::string::npos);
            text.replace(at, text.find("/>", at) + 2 - at, c.hmiSet);
        }
        if (c.nesting > 0) {
            const std::size_t at = text.find("</project>");
            ASSERT_NE(at, std::string::npos);
            std::string deep;
            for (int i = 0; i < c.nesting; ++i)
                deep += "<a>";
            for (int i = 0; i < c.nesting; ++i)
                deep += "</a>";
            text.insert(at, deep);
        }
        std::ofstream(source, std::ios::binary | std::ios::trunc) << text;
        const std::string prefix =
            c.traced.empty() ? "" : Traced("-o /dev/null " + c.traced + " -P " + Quote(source.string()));
        const CliRun run = Shell("timeout 60 " + prefix + Quote(MAVO2QX_CLI) + " " + Args(source, parent) +
                                     " 2>" + Quote(err.string()),
                                 err);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        std::string line = c.line;
        if (const std::size_t at = line.find("%s"); at != std::string::npos)
            line.replace(at, 2, source.string());
        EXPECT_TRUE(run.err.starts_with(line)) << run.err;
        EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
        ExpectNothingLeft(Names(parent), c.recorded, run.err);
        if (c.recorded) {
            // The record's reason is the line's, without the program's name and the paths after it.
            pugi::xml_document doc;
            const std::vector<pugi::xml_node> records = Records(doc);
            ASSERT_EQ(records.size(), 1U);
            const std::string reason = line.substr(std::string("mavo2qx-cli: ").size(), line.size() - 15);
            EXPECT_EQ(records[0].attribute("Reason").value(), reason);
            EXPECT_NE(convtest::ReadText(state / "mavo2qx" / "mavo2qx.log").find(reason), std::string::npos);
        }
    }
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
            "timeout 60 " + Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " 2>" + Quote(err.string());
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

// A drawing of the program's own data folder that cannot be read (an I/O error, unlike a drawing that is
// missing) means a damaged installation, not a damaged source: the run fails, naming the drawing and why,
// and leaves nothing but its failed record. Every read of the drawing fails, as on a damaged disk (the
// drawing library reads with pread).
TEST_F(FaultsTest, ADrawingOfTheDataFolderThatCannotBeReadFailsTheRun) {
    const fs::path sample = SampleWithOwnTmp();
    source = sample;
    const fs::path drawing = fs::canonical(fs::path(MAVO2QX_CLI).parent_path().parent_path() / "share" /
                                           "mavo2qx" / "zek" / "Switch" / "bs_001.zek");
    const fs::path err = temp.Path() / "stderr.txt";
    const CliRun run =
        Shell("timeout 120 " +
                  Traced("-o /dev/null -e trace=read,pread64 -e inject=read,pread64:error=EIO -P " +
                         Quote(drawing.string())) +
                  Quote(MAVO2QX_CLI) + " convert " + Quote(sample.string()) + " --out-dir " +
                  Quote(parent.string()) + " --lang en 2>" + Quote(err.string()),
              err);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_TRUE(run.out.empty()) << run.out;
    EXPECT_NE(
        run.err.find("mavo2qx-cli: A drawing of the data folder cannot be read, so the conversion cannot "
                     "be completed: " +
                     drawing.string() + ": Input/output error"),
        std::string::npos)
        << run.err;
    ExpectNothingLeft(Names(parent), true, run.err);
    unsetenv("TMPDIR");
}

// Memory that runs out while a conversion runs ends it as any failure does: one line that names the memory,
// status 1, no folder, a failed record; a file is never called damaged or unreadable for it. Here a source
// that needs more memory than there is: the picture of a part as large as a picture may be (127 MiB of
// pixels for one state), and a recipe of 31 MB (within the size limit) whose text alone does not fit. A build
// without a sanitizer runs under a limit on its data; in a sanitizer build, whose allocator ends the program
// where memory runs out, the allocations go through the failing allocator of the tests, and the
// sanitizer's limit on one allocation stands for the limit on the data.
TEST_F(FaultsTest, MemoryThatRunsOutFailsTheConversion) {
    struct Case {
        const char* what;
        void (*make)(const fs::path& sample);
    } const cases[] = {
        {"a picture that needs more than all of the limit",
         [](const fs::path& sample) {
             // 4600 x 5800 pixels, drawn on the new panel at 5750 x 5800: just within the picture limit.
             const fs::path screen = sample.parent_path() / "screens" / "1.hsc";
             std::string text = convtest::ReadText(screen);
             const std::string area = "Area=\"40 380 160 430\"";
             const std::size_t at = text.find(area);
             ASSERT_NE(at, std::string::npos);
             text.replace(at, area.size(), "Area=\"40 380 4640 6180\"");
             std::ofstream(screen, std::ios::binary | std::ios::trunc) << text;
         }},
        {"a recipe of 31 MB",
         [](const fs::path& sample) {
             // The sample's recipe with its last record repeated until the file has 31 MB.
             const fs::path recipe = sample.parent_path() / "Recipe" / "Rep0000.rcp";
             std::string text = convtest::ReadText(recipe);
             const std::size_t first = text.rfind("<Record");
             ASSERT_NE(first, std::string::npos);
             const std::size_t last = text.find("</Record>", first) + std::string("</Record>").size();
             const std::string record = text.substr(first, last - first) + "\n";
             std::string records;
             while (records.size() < 31u * 1024 * 1024)
                 records += record;
             text.insert(last, "\n" + records);
             std::ofstream(recipe, std::ios::binary | std::ios::trunc) << text;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(temp.Path() / "FillingLine");
        fs::remove_all(parent);
        fs::create_directory(parent);
        fs::remove_all(state);
        const fs::path sample = SampleWithOwnTmp();
        source = sample;
        c.make(sample);
        const fs::path err = temp.Path() / "stderr.txt";
        // The sample converts within 40 MiB of data and with no allocation above 16 MiB.
        const CliRun run = Shell(
            "sh -c " + Quote(UnderMemoryLimit(16, 98304) + "exec timeout 300 " + WithFailingAllocator() +
                             Quote(MAVO2QX_CLI) + " convert " + Quote(sample.string()) + " --out-dir " +
                             Quote(parent.string()) + " --lang en 2>" + Quote(err.string())),
            err);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("mavo2qx-cli: The conversion failed: Cannot allocate memory"),
                  std::string::npos)
            << run.err;
        ExpectNothingLeft(Names(parent), true, run.err);
        unsetenv("TMPDIR");
    }
}

// One allocation that fails, wherever the conversion stands, ends it whole or not at all: before the project
// has its name, status 1 with the memory named, nothing left, and a failed record that names it (no record
// when the start refused the conversion); once it has its name, status 0 and the whole project, its record
// missing at most, and then said to be. No file is called damaged or unreadable for it, and nothing aborts.
// The allocation to fail is picked by what the run does just before it, from the trace of a run that had
// memory: the first allocation after a file is opened or a name taken. A drawing of the data folder of 2 MB
// (34,000 rectangles) runs out inside the drawing library, which tells it by errno.
TEST_F(FaultsTest, OneAllocationThatFailsEndsTheConversionWholeOrNotAtAll) {
    const fs::path sample = SampleWithOwnTmp();
    source = sample;
    const fs::path installed =
        fs::canonical(fs::path(MAVO2QX_CLI).parent_path().parent_path() / "share" / "mavo2qx");
    const fs::path dataCopy = temp.Path() / "installed";
    fs::copy(installed, dataCopy, fs::copy_options::recursive);
    const fs::path drawing = dataCopy / "zek" / "Switch" / "bs_001.zek";
    {
        std::ofstream big(drawing, std::ios::binary | std::ios::trunc);
        big << "<?xml version=\"1.0\" encoding=\"gb2312\" ?>\n<zek id=\"bs_001\" width=\"120\" "
               "height=\"50\">\n";
        for (int i = 0; i < 34000; ++i)
            big << "<rect crd=\"" << i % 100 << " " << i % 40 << " " << i % 100 + 20 << " " << i % 40 + 10
                << "\" style=\"0x1\" dr=\"1\" fg=\"0xd8d8d8\"/>\n";
        big << "</zek>\n";
    }
    // Near the library's limit of 2 MiB for a drawing, within it.
    ASSERT_GT(fs::file_size(drawing), 1'800'000U);
    ASSERT_LT(fs::file_size(drawing), 2U << 20);
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path trace = temp.Path() / "trace.txt";
    const fs::path project = parent / "FillingLine_QX_1";
    const auto run = [&](const std::string& failAt) {
        fs::remove(trace);
        return Shell("timeout 300 env MAVO_ALLOCATION_TRACE=" + Quote(trace.string()) +
                         " MAVO_FAIL_ALLOCATION=" + failAt + " " + WithFailingAllocator() +
                         Quote(MAVO2QX_CLI) + " convert " + Quote(sample.string()) + " --out-dir " +
                         Quote(parent.string()) + " --data-dir " + Quote(dataCopy.string()) +
                         " --lang en 2>" + Quote(err.string()),
                     err);
    };
    const auto clean = [&] {
        fs::remove_all(parent);
        fs::create_directory(parent);
        fs::remove_all(state);
    };

    // The run with memory, whose project every run that stands must equal.
    clean();
    const CliRun whole = run("0");
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::vector<AllocationEvent> events = ReadAllocationTrace(trace);
    const std::vector<std::string> files = FilesBelow(project);
    ASSERT_FALSE(files.empty());

    const auto opened = [&](const std::function<bool(const fs::path&)>& picks) {
        return FirstEvent(events, "open", picks);
    };
    const auto below = [](const fs::path& folder) {
        return [folder](const fs::path& file) { return file.string().rfind(folder.string() + "/", 0) == 0; };
    };
    // Halfway between the drawing's open and what the run does next: the library is reading its elements.
    const unsigned long drawingOpened = opened([&](const fs::path& f) { return f == drawing; });
    const unsigned long afterDrawing = FirstEvent(
        events, "open", [&](const fs::path&) { return true; }, drawingOpened + 1);
    ASSERT_GT(afterDrawing, drawingOpened + 34000) << "the drawing's elements take an allocation each";
    const unsigned long amidDrawing = drawingOpened + (afterDrawing - drawingOpened) / 2;
    enum class End { Refused, Failed, Stands };
    struct Case {
        const char* what;
        unsigned long at; // the allocation's number before the one that fails; 0: the trace lacks it
        End end;
    };
    const Case cases[] = {
        {"the language file, at the start", opened([&](const fs::path& f) {
             return below(dataCopy / "Language")(f) && f.filename() != "Language.xml";
         }),
         End::Refused},
        {"the source project file, read by the start's checks",
         opened([&](const fs::path& f) { return f == sample; }), End::Refused},
        {"the project template, copied", opened(below(dataCopy / "Template")), End::Failed},
        {"a screen file", opened(below(sample.parent_path() / "screens")), End::Failed},
        {"the recipe", opened([&](const fs::path& f) { return f.filename() == "Rep0000.rcp"; }), End::Failed},
        {"the drawing, at its first element", opened([&](const fs::path& f) { return f == drawing; }),
         End::Failed},
        {"the drawing, amid its elements", amidDrawing, End::Failed},
        {"the report file, written in the project",
         FirstEvent(events, "rename",
                    [](const fs::path& f) {
                        return f.filename() == "Report.xml" && f.parent_path().filename() == "ReportFile";
                    }),
         End::Failed},
        {"the project, just named",
         FirstEvent(events, "rename", [&](const fs::path& f) { return f == project; }), End::Stands},
        {"the history, written after the name",
         LastEvent(events, "rename", [](const fs::path& f) { return f.filename() == "ConverHistory.xml"; }) -
             1,
         End::Stands},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_GT(c.at, 0U);
        clean();
        const CliRun failed = run(std::to_string(c.at + 1));
        for (const char* misread : {"cannot be read", "cannot read", "damaged", "could not be loaded"})
            EXPECT_EQ(failed.err.find(misread), std::string::npos) << failed.err;
        pugi::xml_document doc;
        const std::vector<pugi::xml_node> records = Records(doc);
        switch (c.end) {
        case End::Refused:
            EXPECT_EQ(failed.status, 1) << failed.err;
            EXPECT_NE(failed.err.find("Cannot allocate memory"), std::string::npos) << failed.err;
            ExpectNothingLeft(Names(parent), false, failed.err);
            break;
        case End::Failed:
            EXPECT_EQ(failed.status, 1) << failed.err;
            EXPECT_NE(failed.err.find("mavo2qx-cli: The conversion failed: Cannot allocate memory"),
                      std::string::npos)
                << failed.err;
            ExpectNothingLeft(Names(parent), true, failed.err);
            break;
        case End::Stands:
            EXPECT_EQ(failed.status, 0) << failed.err;
            EXPECT_EQ(Names(parent), std::vector<std::string>{"FillingLine_QX_1"});
            EXPECT_EQ(FilesBelow(project), files);
            EXPECT_EQ(failed.out, whole.out);
            // Its record, or the line that says it is missing.
            if (records.size() != 1U)
                EXPECT_NE(failed.err.find("Cannot allocate memory"), std::string::npos) << failed.err;
            else
                EXPECT_EQ(fs::path(records[0].attribute("DstPrjPath").value()), project);
            break;
        }
    }
    unsetenv("TMPDIR");
}

// A conversion that failed for a reason of its own (a screen file missing) and then runs out of memory while
// its failure is recorded keeps its reason: the line names it, the missing record is said, nothing is left.
TEST_F(FaultsTest, MemoryThatRunsOutWhileAFailureIsRecordedKeepsItsReason) {
    fs::remove(source.parent_path() / "screens" / "3.hsc");
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path trace = temp.Path() / "trace.txt";
    const auto run = [&](const std::string& failAt) {
        fs::remove(trace);
        fs::remove_all(state);
        return Shell("timeout 120 env MAVO_ALLOCATION_TRACE=" + Quote(trace.string()) +
                         " MAVO_FAIL_ALLOCATION=" + failAt + " " + WithFailingAllocator() +
                         Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " 2>" + Quote(err.string()),
                     err);
    };
    const CliRun plain = run("0");
    ASSERT_EQ(plain.status, 1) << plain.err;
    const std::string reason = "mavo2qx-cli: The Mavo source project could not be loaded";
    ASSERT_NE(plain.err.find(reason), std::string::npos) << plain.err;
    // The first allocation after the history is opened to take the failed record.
    const unsigned long at = FirstEvent(ReadAllocationTrace(trace), "open", [&](const fs::path& f) {
        return f == History() || f.filename().string().rfind(".ConverHistory.xml", 0) == 0;
    });
    ASSERT_GT(at, 0U);
    const CliRun failed = run(std::to_string(at + 1));
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_NE(failed.err.find(reason), std::string::npos) << failed.err;
    EXPECT_EQ(failed.err.find("The conversion failed: Cannot allocate memory"), std::string::npos)
        << failed.err;
    pugi::xml_document doc;
    const std::vector<pugi::xml_node> records = Records(doc);
    if (records.empty())
        EXPECT_NE(failed.err.find("Cannot allocate memory"), std::string::npos) << failed.err;
    else
        ExpectNothingLeft(Names(parent), true, failed.err);
    EXPECT_TRUE(Names(parent).empty()) << ::testing::PrintToString(Names(parent));
}

// A history too large for the memory the run may have (60 MB under a limit of 200 MB of address space) is
// no damaged history: the conversion ends as it would have, says that it is not recorded and why, and the
// history is left as it was. The address sanitizer reserves far more address space than that limit.
TEST_F(FaultsTest, AHistoryTooLargeForTheMemoryIsLeftAsItIs) {
#if defined(__SANITIZE_ADDRESS__)
    // The sanitizer reserves more address space than such a limit allows: no allocation above 32 MB, which
    // the history read whole needs, stands in for it.
    const std::string limited = UnderMemoryLimit(32, 0) + "exec timeout 120 " + WithFailingAllocator();
#else
    const std::string limited = "ulimit -v 204800; exec timeout 120 ";
#endif
    fs::create_directories(History().parent_path());
    {
        std::ofstream out(History(), std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n<historyTable filever=\"2.0\">\n";
        const std::string record = "\t<Prj DateTime=\"2024-01-02 03:04:05\" SrcPrjPath=\"/p/A/A.hmp\" "
                                   "DstPrjPath=\"/p/A_QX_1\" />\n";
        for (std::size_t size = 0; size < (std::size_t{60} << 20); size += record.size())
            out << record;
        out << "</historyTable>\n";
    }
    const std::string before = convtest::ReadText(History());
    const fs::path err = temp.Path() / "stderr.txt";
    const CliRun run = Shell("sh -c " + Quote(limited + Quote(MAVO2QX_CLI) + " " + Args(source, parent) +
                                              " 2>" + Quote(err.string())),
                             err);
    EXPECT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(Names(parent), std::vector<std::string>{"Line1_QX_1"});
    const std::string line =
        "mavo2qx-cli: The conversion is not recorded in the conversion history (" + History().string() + ": ";
    const std::size_t at = run.err.find(line);
    ASSERT_NE(at, std::string::npos) << run.err;
    EXPECT_NE(run.err.find("memory", at), std::string::npos) << run.err;
    EXPECT_TRUE(convtest::ReadText(History()) == before);
    EXPECT_FALSE(fs::exists(History().string() + ".bad"));
}

// A file size limit (ulimit -f) makes the write that passes it fail with "File too large", which the run
// names, instead of ending the run by SIGXFSZ with the hidden folder left; the attempt is recorded as
// failed. A template file past the limit is named by its place in the new project, not as the data file
// it was copied from.
TEST_F(FaultsTest, FileSizeLimitFailsTheWriteNotTheRun) {
    struct Case {
        const char* what;
        std::string templateFile; // below the data folder, made larger than the limit; or none
        std::string said;
    } const cases[] = {
        {"the project's own files", "", "File too large"},
        {"a template file past the limit", "Template/EN/Nomal/800_480/screens/1000.hsc",
         "could not be copied: screens/1000.hsc: File too large ("},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        if (!c.templateFile.empty())
            std::ofstream(FreshWithout(c.templateFile)) << std::string(64 * 1024, ' ');
        const fs::path err = temp.Path() / "stderr.txt";
        const CliRun run = Shell("sh -c " + Quote("ulimit -f 8; exec timeout 60 " + Quote(MAVO2QX_CLI) + " " +
                                                  Args(source, parent) + " 2>" + Quote(err.string())),
                                 err);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
        ExpectNothingLeft(Names(parent), true, run.err);
    }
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
    std::vector<char*> argv = {const_cast<char*>(program.c_str()), const_cast<char*>("convert"),
                               const_cast<char*>(src.c_str()),     const_cast<char*>("--out-dir"),
                               const_cast<char*>(out.c_str()),     nullptr};
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, program.c_str(), &actions, nullptr, argv.data(), environ), 0);
    posix_spawn_file_actions_destroy(&actions);

    // Stopped as soon as its hidden folder and its copy of the rescaled font library (the sample's panel is
    // smaller than the target's) are there, then killed: it is mid-run for certain, and both folders carry
    // the run's mark (a folder stopped before it is marked is never taken for a leftover).
    bool begun = false;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (!begun && std::chrono::steady_clock::now() < deadline) {
        bool folder = false;
        bool font = false;
        for (const std::string& name : Names(parent))
            folder |= name.rfind(".FillingLine_QX_converting.mavo2qx-", 0) == 0;
        for (const std::string& name : Names(tmp))
            font |= name.rfind("mavo2qx-font.mavo2qx-", 0) == 0 && fs::exists(tmp / name / "FontTemp.hft");
        begun = folder && font;
        if (!begun)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    ::kill(pid, SIGSTOP);
    ::kill(pid, SIGKILL);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(begun);
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << "the conversion ended before the kill";

    std::vector<std::string> names = Names(parent);
    EXPECT_TRUE(FinishedLooking(names).empty()) << ::testing::PrintToString(names);
    ASSERT_EQ(names.size(), 1U);
    EXPECT_EQ(names[0].rfind(".FillingLine_QX_converting.mavo2qx-", 0), 0U);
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
    const CliRun again = Shell("timeout 60 " + Quote(program) + " convert " + Quote(src) + " --out-dir " +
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

// A run of this machine that has ended.
RunOwner EndedRun() {
    RunOwner run = ThisRun();
    const pid_t pid = ::fork();
    if (pid == 0)
        ::_exit(0);
    ::waitpid(pid, nullptr, 0);
    run.Pid = pid;
    return run;
}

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
        const CliRun run = Shell("timeout 60 " + c.prefix + Quote(MAVO2QX_CLI) + " " +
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
// it, naming the project and removing what is left of the hidden folder (strace sends SIGKILL as the step's
// call is made, which is not made), or whose last steps of that removal fail: whatever it left is removed
// by the next conversion into the folder, which ends with only whole projects there and no mark in any of
// them. The user's folders named like the hidden folder stay as they were. Which call of its kind each step
// is, is counted in a traced conversion beforehand.
TEST_F(FaultsTest, WhatARunKilledAtAnyStepOfItsFolderLeftIsRemovedByALaterRun) {
    const std::string hidden = parent.string() + "/.Line1_QX_converting.mavo2qx-";
    const auto has = [](const std::string& args, std::initializer_list<std::string_view> parts) {
        return std::all_of(parts.begin(), parts.end(),
                           [&args](std::string_view part) { return args.find(part) != std::string::npos; });
    };
    struct Step {
        const char* what;
        const char* call;
        std::function<bool(const std::string& args)> picks;
        const char* fault;      // strace's -e inject= faults of the call
        bool named;             // the killed run's project had its name by then
        bool completed = false; // the hidden folder held the whole project
    } const steps[] = {
        {"the folder made, its mark not begun", "openat",
         [&](const std::string& a) {
             return has(a, {hidden, "\".mavo2qx-run.mavo2qx-", "O_CREAT"});
         },
         "error=EINTR:signal=KILL", false},
        {"the mark made, not locked", "flock",
         [&](const std::string& a) {
             return has(a, {hidden, "/.mavo2qx-run.mavo2qx-"});
         },
         "error=EINTR:signal=KILL", false},
        {"the mark locked, not written", "write",
         [&](const std::string& a) {
             return has(a, {hidden, "/.mavo2qx-run.mavo2qx-"});
         },
         "error=EINTR:signal=KILL", false},
        {"the mark written, not named", "renameat2",
         [&](const std::string& a) {
             return has(a, {hidden, "\".mavo2qx-run\", RENAME_NOREPLACE"});
         },
         "error=EINTR:signal=KILL", false},
        {"the folder marked, the project's folder not made", "mkdir",
         [&](const std::string& a) {
             return has(a, {hidden, "/project\""});
         },
         "error=EINTR:signal=KILL", false},
        {"the project complete, not named", "renameat2",
         [&](const std::string& a) { return has(a, {"\"" + parent.string() + "/Line1_QX_1\""}); },
         "error=EINTR:signal=KILL", false, true},
        {"the project named, the hidden folder not moved aside", "renameat2",
         [&](const std::string& a) {
             return has(a, {"\".Line1_QX_converting.mavo2qx-", "\".removing.mavo2qx-"});
         },
         "error=EINTR:signal=KILL", true},
        {"the hidden folder moved aside, its mark not removed", "unlinkat",
         [&](const std::string& a) {
             return has(a, {"/.removing.mavo2qx-", "\".mavo2qx-run\", 0"});
         },
         "error=EINTR:signal=KILL", true},
        {"the hidden folder emptied, not removed", "unlinkat",
         [&](const std::string& a) {
             return has(a, {"\".removing.mavo2qx-", "AT_REMOVEDIR"});
         },
         "error=EINTR:signal=KILL", true},
        {"the removal of the mark failing", "unlinkat",
         [&](const std::string& a) {
             return has(a, {"/.removing.mavo2qx-", "\".mavo2qx-run\", 0"});
         },
         "error=EIO", true},
        {"the last rmdir failing", "unlinkat",
         [&](const std::string& a) {
             return has(a, {"\".removing.mavo2qx-", "AT_REMOVEDIR"});
         },
         "error=EIO", true},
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

    // Runs that are counted alike see the same: no other process leaves anything in their temporary folder.
    const fs::path tmp = temp.Path() / "tmp";
    const auto freshTmp = [&tmp] {
        fs::remove_all(tmp);
        fs::create_directory(tmp);
    };
    setenv("TMPDIR", tmp.c_str(), 1);
    freshTmp();
    putUsersFolders();
    // A conversion into the parent under strace with `options`; without --seccomp-bpf, with which strace
    // does not deliver a signal that it injects.
    const auto tracedRun = [this](const std::string& options) {
        const fs::path err = temp.Path() / "stderr.txt";
        return Shell(
            "timeout 60 env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f -qq " +
                options + " " + Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " 2>" + Quote(err.string()),
            err);
    };
    const fs::path trace = temp.Path() / "trace.txt";
    const CliRun traced = tracedRun("-y -s 4096 -o " + Quote(trace.string()) +
                                    " -e trace=openat,flock,write,renameat2,mkdir,unlinkat");
    ASSERT_EQ(traced.status, 0) << traced.err;
    const std::string calls = convtest::ReadText(trace);

    for (const Step& step : steps) {
        SCOPED_TRACE(step.what);
        Fresh();
        freshTmp();
        putUsersFolders();
        const int nth = NthCall(calls, step.call, step.picks);
        ASSERT_GT(nth, 0) << "no such " << step.call << " in the traced run, of " << calls.size()
                          << " bytes:\n"
                          << calls.substr(0, 4000);
        const CliRun faulted =
            tracedRun("-o /dev/null -e trace=" + std::string(step.call) + " -e inject=" + step.call + ":" +
                      step.fault + ":when=" + std::to_string(nth));
        const bool killed = std::string_view(step.fault).find("KILL") != std::string_view::npos;
        if (killed)
            EXPECT_NE(faulted.status, 0);
        else
            EXPECT_EQ(faulted.status, 0) << faulted.err;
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
            command += "timeout 60 " + Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >/dev/null 2>>" +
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

// Sixteen conversions at once on a file system that refuses every lock: sixteen projects, each recorded
// once.
TEST_F(FaultsTest, ConversionsAtOnceWithoutFileLocksKeepEveryRecord) {
    const fs::path err = temp.Path() / "stderr.txt";
    std::string command;
    std::string waits = "s=0; ";
    for (int i = 0; i < 16; ++i) {
        command += "timeout 120 " + RefusingLocks("ENOLCK") + Quote(MAVO2QX_CLI) + " " +
                   Args(source, parent) + " >/dev/null 2>>" + Quote(err.string()) + " & p" +
                   std::to_string(i) + "=$!; ";
        waits += "wait $p" + std::to_string(i) + " || s=1; ";
    }
    const CliRun run = Shell(command + waits + "exit $s", err);
    ASSERT_EQ(run.status, 0) << run.err;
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
    EXPECT_FALSE(fs::exists(History().string() + ".lock"));
}

// Conversions at once where the flock of some runs is refused (a transient ENOLCK on a file system that
// locks) and that of the others is not: whichever kind of lock a run took, the others wait for it, and
// every record is kept; none says that it saved without the lock, and nothing of the lock or of a save is
// left in the state folder.
TEST_F(FaultsTest, RunsWhoseFlockIsRefusedBesideRunsThatLockKeepEveryRecord) {
    struct Case {
        const char* what;
        std::vector<bool> refused; // of the runs that start at once, those whose flock is refused
    } const cases[] = {
        {"one of four refused", {true, false, false, false}},
        {"three of four refused", {true, true, false, true}},
        {"every other refused", {false, true, false, true, false, true}},
    };
    constexpr int kRounds = 2;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        std::string command;
        std::string waits = "s=0; ";
        int started = 0;
        for (int round = 0; round < kRounds; ++round) {
            for (std::size_t i = 0; i < c.refused.size(); ++i, ++started) {
                const std::string n = std::to_string(started);
                command += "timeout 120 " + (c.refused[i] ? RefusingLocks("ENOLCK") : std::string()) +
                           Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >/dev/null 2>" +
                           Quote((temp.Path() / ("stderr." + n + ".txt")).string()) + " & p" + n + "=$!; ";
                waits += "wait $p" + n + " || s=1; ";
            }
            // The next round starts while this one is still saving.
            command += waits + "exit $s";
            const CliRun run = Shell(command, temp.Path() / "stderr.txt");
            ASSERT_EQ(run.status, 0);
            command.clear();
            waits = "s=0; ";
        }
        std::set<std::string> made;
        for (int n = 1; n <= started; ++n)
            made.insert((parent / ("Line1_QX_" + std::to_string(n))).string());
        pugi::xml_document doc;
        std::multiset<std::string> recorded;
        for (const pugi::xml_node& record : Records(doc))
            recorded.insert(record.attribute("DstPrjPath").value());
        EXPECT_EQ(std::set<std::string>(recorded.begin(), recorded.end()), made);
        EXPECT_EQ(recorded.size(), made.size());
        for (int n = 0; n < started; ++n) {
            const std::string said =
                convtest::ReadText(temp.Path() / ("stderr." + std::to_string(n) + ".txt"));
            EXPECT_EQ(said.find("without its lock"), std::string::npos) << said;
            EXPECT_EQ(said.find("not recorded"), std::string::npos) << said;
        }
        EXPECT_EQ(Names(History().parent_path()),
                  (std::vector<std::string>{"ConverHistory.xml", "Temp", "mavo2qx.log"}));
    }
}

// A run whose flock is refused saves the history while a run that locks sweeps the state folder for what
// killed runs left: the saving run's temporary file, which no flock holds, is its own all the same, and is
// not taken; both conversions are recorded. The saving run is held at the rename that saves the history
// until the other has run.
TEST_F(FaultsTest, ALiveRunsTemporaryFileIsNeverSwept) {
    const fs::path err = temp.Path() / "stderr.txt";
    // Which rename saves the history is counted in a traced run beforehand (a second save, after a record).
    Fresh();
    ASSERT_EQ(Cli(Args(source, parent) + ">/dev/null").status, 0);
    const int nth = HistorySavingRename("-e trace=rename,flock -e inject=flock:error=ENOLCK");
    ASSERT_GT(nth, 0);
    Fresh();
    ASSERT_EQ(Cli(Args(source, parent) + ">/dev/null").status, 0);
    const fs::path stateDir = History().parent_path();
    const fs::path errA = temp.Path() / "stderr.a.txt";
    const fs::path errB = temp.Path() / "stderr.b.txt";
    // The first run waits 5 s at the rename; the second starts once the first's temporary file of the
    // history is there (anywhere in the state folder), and sweeps the state folder as every run does.
    const std::string first = "timeout 120 " +
                              Traced("-o /dev/null -e trace=flock,rename -e inject=flock:error=ENOLCK "
                                     "-e inject=rename:delay_enter=5000000:when=" +
                                     std::to_string(nth)) +
                              Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >/dev/null 2>" +
                              Quote(errA.string());
    const std::string second = "timeout 60 " + Quote(MAVO2QX_CLI) + " " + Args(source, parent) +
                               " >/dev/null 2>" + Quote(errB.string());
    const std::string saving =
        "find " + Quote(stateDir.string()) + " -name '.ConverHistory.xml.mavo2qx-*' | grep -q .";
    const CliRun run = Shell(first + " & a=$!; i=0; until " + saving +
                                 " || [ $i -ge 1200 ]; do sleep 0.05; i=$((i+1)); done; " + second +
                                 "; b=$?; wait $a; a=$?; echo $a $b",
                             err);
    EXPECT_EQ(run.out, "0 0\n") << convtest::ReadText(errA) << convtest::ReadText(errB);
    EXPECT_EQ(convtest::ReadText(errA).find("not recorded"), std::string::npos) << convtest::ReadText(errA);
    pugi::xml_document doc;
    std::set<std::string> recorded;
    for (const pugi::xml_node& record : Records(doc))
        recorded.insert(record.attribute("DstPrjPath").value());
    EXPECT_EQ(recorded,
              (std::set<std::string>{(parent / "Line1_QX_1").string(), (parent / "Line1_QX_2").string(),
                                     (parent / "Line1_QX_3").string()}));
    EXPECT_EQ(Names(stateDir), (std::vector<std::string>{"ConverHistory.xml", "Temp", "mavo2qx.log"}));
}

// The line of a run whose record was saved without the history's lock, for `why`.
std::string WithoutLockLine(const std::string& why) {
    return "mavo2qx-cli: The conversion is recorded in the conversion history without its lock (" + why +
           "): a record that another conversion saved at the same moment may be lost\n";
}

// An I/O error on a read of the history's lock file, on each read in turn and on every read, where the file
// system locks and where it refuses locks, with the lock file of a run that has ended in the way and
// without: the run ends, and its conversion is recorded, or it says in one line that it had no lock; it
// never waits for itself, and leaves no lock of its own. Which reads there are is counted in a traced run of
// the same case beforehand.
TEST_F(FaultsTest, ReadErrorsOnTheHistoryLockNeverHoldARunUp) {
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path lock = History().string() + ".lock";
    const std::string ended = RunOwnerText(EndedRun()) + "lock=0123456789abcdef\n";
    for (const bool refused : {false, true})
        for (const bool left : {false, true}) {
            SCOPED_TRACE(std::string(refused ? "locks refused" : "locks") +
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
            const std::string strace = "-P " + Quote(lock.string()) + " -e trace=flock,read,pread64 " +
                                       (refused ? "-e inject=flock:error=ENOLCK " : "");
            prepare();
            const fs::path trace = temp.Path() / "trace.txt";
            const CliRun traced = Shell("timeout 60 " + Traced("-o " + Quote(trace.string()) + " " + strace) +
                                            Quote(MAVO2QX_CLI) + " " + Args(source, parent) +
                                            " >/dev/null 2>" + Quote(err.string()),
                                        err);
            ASSERT_EQ(traced.status, 0) << traced.err;
            // The reads on the lock file, by thread, as strace counts them for `when`.
            std::map<std::string, int> reads;
            std::istringstream lines(convtest::ReadText(trace));
            for (std::string line; std::getline(lines, line);) {
                const std::size_t at = line.find_first_not_of(' ', line.find(' '));
                if (at != std::string::npos &&
                    (line.compare(at, 5, "read(") == 0 || line.compare(at, 8, "pread64(") == 0))
                    ++reads[line.substr(0, line.find(' '))];
            }
            int most = 0;
            for (const auto& [thread, count] : reads)
                most = std::max(most, count);
            // The lock file of the ended run is read to judge it where the lock file alone is the lock.
            if (refused && left) {
                EXPECT_GT(most, 0);
            }
            std::vector<std::string> whens{""};
            for (int n = 1; n <= most; ++n)
                whens.push_back(":when=" + std::to_string(n));
            for (const std::string& when : whens) {
                SCOPED_TRACE(when.empty() ? "every read" : when);
                prepare();
                const CliRun run =
                    Shell("timeout 60 " +
                              Traced("-o /dev/null " + strace + "-e inject=read,pread64:error=EIO" + when) +
                              Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " 2>" + Quote(err.string()),
                          err);
                ASSERT_EQ(run.status, 0) << run.err;
                pugi::xml_document doc;
                const std::vector<pugi::xml_node> records = Records(doc);
                ASSERT_EQ(records.size(), 2U);
                EXPECT_EQ(fs::path(records[1].attribute("DstPrjPath").value()), parent / "Line1_QX_1");
                // Said at most once, and for the error that was injected.
                const std::string line = WithoutLockLine(lock.string() + ": Input/output error");
                const std::size_t said = run.err.find("without its lock");
                if (said != std::string::npos) {
                    EXPECT_NE(run.err.find(line), std::string::npos) << run.err;
                    EXPECT_EQ(run.err.find("without its lock", said + 1), std::string::npos) << run.err;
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
// had: of eight conversions at once, each says in one line that its record was saved without the lock and
// why, none records another's project, and what stands there stays as it was.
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
            command += "timeout 60 " + Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >/dev/null 2>" +
                       Quote(err.string()) + " & p" + std::to_string(i) + "=$!; ";
            waits += "wait $p" + std::to_string(i) + " || s=1; ";
        }
        const fs::path err = temp.Path() / "stderr.txt";
        const CliRun run = Shell(command + waits + "exit $s", err);
        EXPECT_EQ(run.status, 0);
        for (int i = 0; i < kRuns; ++i) {
            const std::string said =
                convtest::ReadText(temp.Path() / ("stderr." + std::to_string(i) + ".txt"));
            EXPECT_NE(said.find(WithoutLockLine(lock.string() + ": " + c.reason)), std::string::npos) << said;
        }
        std::set<std::string> made;
        for (int n = 1; n <= kRuns; ++n)
            made.insert((parent / ("Line1_QX_" + std::to_string(n))).string());
        EXPECT_EQ(Names(parent).size(), static_cast<std::size_t>(kRuns));
        pugi::xml_document doc;
        std::set<std::string> recorded;
        for (const pugi::xml_node& record : Records(doc))
            EXPECT_TRUE(recorded.insert(record.attribute("DstPrjPath").value()).second);
        EXPECT_TRUE(std::includes(made.begin(), made.end(), recorded.begin(), recorded.end()));
        EXPECT_FALSE(recorded.empty());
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
        {"a read-only state folder", false, true, "", false, History().string() + ": Read-only file system"},
        {"a history that is no history", false, false, "<other/>", false,
         History().string() + " is no conversion history"},
        {"a failed conversion and a history that is no history", false, false, "<other/>", true,
         History().string() + " is no conversion history"},
    };
    const fs::path err = temp.Path() / "stderr.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::string prefix = c.prefix;
        if (c.ioError) {
            // Which rename saves the history is counted in a traced run beforehand.
            Fresh();
            const int nth = HistorySavingRename("-e trace=rename");
            ASSERT_GT(nth, 0);
            prefix =
                Traced("-o /dev/null -e trace=rename -e inject=rename:error=EIO:when=" + std::to_string(nth));
        }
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
        const CliRun run = Shell("timeout 60 " + prefix + Quote(MAVO2QX_CLI) + " " + Args(source, parent) +
                                     " 2>" + Quote(err.string()),
                                 err);
        readOnly.reset();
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

// A file of the new project that cannot be written fails the conversion, whichever section writes it: an
// I/O error on the write, or the rename, of one file at a time, or on making one of its folders, ends the run
// with status 1, naming the file and why, and leaves no folder and a record of a failed conversion. So does
// the rescaled copy of the source's font library in the run's temporary folder, without which the fonts keep
// heights made for the old panel. Which call of its kind that is, is counted in a traced run of the same
// conversion beforehand.
TEST_F(FaultsTest, AFileOfTheProjectThatCannotBeWrittenFailsTheConversion) {
    // Runs that are counted alike see the same: no other process leaves anything in their temporary folder.
    const fs::path sample = SampleWithOwnTmp();
    const fs::path tmp = temp.Path() / "tmp";
    source = sample;
    const std::string args =
        "convert " + Quote(sample.string()) + " --out-dir " + Quote(parent.string()) + " --lang en";
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path trace = temp.Path() / "trace.txt";
    const CliRun traced = Shell(
        "timeout 120 " + Traced("-y -s 4096 -o " + Quote(trace.string()) + " -e trace=write,rename,mkdir") +
            Quote(MAVO2QX_CLI) + " " + args + " >/dev/null 2>" + Quote(err.string()),
        err);
    ASSERT_EQ(traced.status, 0) << traced.err;
    const std::string calls = convtest::ReadText(trace);

    struct Case {
        const char* call;
        const char* file;     // its name
        const char* named;    // as the failure names it, below the project
        bool scratch = false; // in the run's temporary folder, named there by its whole path
    } const cases[] = {
        {"write", "Font.hft", "Font.hft"},
        {"write", "ReportRecord.xml", "ReportRecord.xml"},
        {"write", "Rep0000.rcp", "Recipe/Rep0000.rcp"},
        {"write", "G_Picture.xml", "G_Picture/G_Picture.xml"},
        {"write", "Bmp101_0.dat", "G_Picture/G_bmplib/Bmp101_0.dat"},
        {"rename", "SourAddrToDestAddrInfo_UnBuild.xml", "SourAddrToDestAddrInfo_UnBuild.xml"},
        {"mkdir", "Recipe", "Recipe"},
        {"write", "FontTemp.hft", "FontTemp.hft", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.call) + " " + c.file);
        for (const fs::path& folder : {parent, tmp}) {
            fs::remove_all(folder);
            fs::create_directory(folder);
        }
        fs::remove_all(state);
        const int nth = NthCallOn(calls, c.call, c.scratch ? tmp : parent, c.file);
        ASSERT_GT(nth, 0) << "no " << c.call << " on " << c.file << " in the traced run, of " << calls.size()
                          << " bytes:\n"
                          << calls.substr(0, 4000) << "\nstderr: " << traced.err;
        const CliRun run =
            Shell("timeout 120 " +
                      Traced("-o /dev/null -e trace=" + std::string(c.call) + " -e inject=" + c.call +
                             ":error=EIO:when=" + std::to_string(nth)) +
                      Quote(MAVO2QX_CLI) + " " + args + " 2>" + Quote(err.string()),
                  err);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        if (c.scratch) {
            const std::size_t at = run.err.find("The conversion failed: " + tmp.string() + "/");
            EXPECT_NE(at, std::string::npos) << run.err;
            EXPECT_NE(run.err.find(std::string("/") + c.named + ": Input/output error", at),
                      std::string::npos)
                << run.err;
        } else {
            EXPECT_NE(
                run.err.find(std::string("The file ") + c.named + " cannot be written (Input/output error)"),
                std::string::npos)
                << run.err;
        }
        ExpectNothingLeft(Names(parent), true, run.err);
    }
    unsetenv("TMPDIR");
}

// The entries of `folder` whose names begin with `prefix`.
std::vector<fs::path> Named(const fs::path& folder, const std::string& prefix) {
    std::vector<fs::path> found;
    for (const std::string& name : Names(folder))
        if (name.rfind(prefix, 0) == 0)
            found.push_back(folder / name);
    return found;
}

// The state of process `pid` as /proc shows it ('T' stopped, ...); 0 when it cannot be read.
char ProcessStateOf(pid_t pid) {
    const std::string stat = convtest::ReadText("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close == std::string::npos || close + 2 >= stat.size() ? '\0' : stat[close + 2];
}

// A conversion of the sample started by the shell in the background under `prefix` (a tracer), and stopped
// (SIGSTOP) once its hidden folder and its font folder in TMPDIR are there and marked: a run mid-way for
// certain, whose mark names its process. Or, with `stopTrace`, the trace of strace written as the tracer
// stops the run by itself (a SIGSTOP that it injects), which the run is waited for to say.
struct StoppedRun {
    pid_t shell = -1;   // what was started, which ends with the run
    pid_t program = -1; // the run's own process
    fs::path hidden;
    fs::path font;
    fs::path err;

    StoppedRun(const FaultsTest& t, const fs::path& sample, const std::string& prefix,
               const fs::path& stopTrace = {}) {
        const fs::path tmp = t.temp.Path() / "tmp";
        err = t.temp.Path() / "stopped-stderr.txt";
        const std::string command = "exec " + prefix + Quote(MAVO2QX_CLI) + " convert " +
                                    Quote(sample.string()) + " --out-dir " + Quote(t.parent.string()) +
                                    " >/dev/null 2>" + Quote(err.string());
        const char* argv[] = {"sh", "-c", command.c_str(), nullptr};
        if (posix_spawn(&shell, "/bin/sh", nullptr, nullptr, const_cast<char**>(argv), environ) != 0)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (program < 0 && std::chrono::steady_clock::now() < deadline) {
            const std::vector<fs::path> hiddens = Named(t.parent, ".FillingLine_QX_converting.mavo2qx-");
            const std::vector<fs::path> fonts = Named(tmp, "mavo2qx-font.mavo2qx-");
            if (hiddens.size() == 1 && fonts.size() == 1 && fs::exists(fonts[0] / kRunMarkName) &&
                fs::exists(fonts[0] / "FontTemp.hft")) {
                const std::optional<RunMarkText> mark =
                    ParseRunMark(convtest::ReadText(hiddens[0] / kRunMarkName));
                const bool stopped = stopTrace.empty()
                                         ? mark && ::kill(static_cast<pid_t>(mark->Owner.Pid), SIGSTOP) == 0
                                         : convtest::ReadText(stopTrace).find("--- stopped by SIGSTOP ---") !=
                                               std::string::npos;
                if (mark && stopped) {
                    program = static_cast<pid_t>(mark->Owner.Pid);
                    hidden = hiddens[0];
                    font = fonts[0];
                }
            }
            if (program < 0)
                std::this_thread::sleep_for(std::chrono::microseconds(200));
        }
        while (program > 0 && ProcessStateOf(program) != 'T' && ProcessStateOf(program) != 't' &&
               std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::microseconds(200));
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
    // The openat of the run's own /proc/<pid>/stat, counted in a run under the same tracer.
    const std::string refused = "-e inject=flock:error=ENOLCK ";
    reset();
    const fs::path trace = temp.Path() / "trace.txt";
    const CliRun traced =
        Shell("timeout 120 " +
                  Traced("-y -s 4096 -o " + Quote(trace.string()) + " -e trace=openat,flock " + refused) +
                  Quote(MAVO2QX_CLI) + " convert " + Quote(sample.string()) + " --out-dir " +
                  Quote(parent.string()) + " 2>/dev/null",
              temp.Path() / "none");
    ASSERT_EQ(traced.status, 0);
    static const std::regex kProcStat(".*\"/proc/[0-9]+/stat\".*");
    const int ownRead = NthCall(convtest::ReadText(trace), "openat",
                                [](const std::string& args) { return std::regex_match(args, kProcStat); });
    ASSERT_GT(ownRead, 0);
    const std::string ownReadFails = Traced("-o /dev/null -e trace=openat,flock " + refused +
                                            "-e inject=openat:error=EIO:when=" + std::to_string(ownRead));

    struct Case {
        const char* what;
        std::string stopped; // what the stopped run runs under
        const char* error;   // of the later run's read of the stopped run's /proc/<pid>/stat (none: "")
        bool killed;         // the stopped run is killed, not let go on
    } const cases[] = {
        {"out of descriptors", RefusingLocks("ENOLCK"), "EMFILE", false},
        {"refused", RefusingLocks("ENOLCK"), "EACCES", false},
        {"an I/O error", RefusingLocks("ENOLCK"), "EIO", false},
        {"the run's own start unread", ownReadFails, "", false},
        {"the run's own start unread, the run killed", ownReadFails, "", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        reset();
        StoppedRun stopped(*this, sample, c.stopped);
        ASSERT_TRUE(stopped.Stopped())
            << "the conversion was not caught mid-way: " << convtest::ReadText(stopped.err);
        const std::optional<RunMarkText> mark =
            ParseRunMark(convtest::ReadText(stopped.hidden / kRunMarkName));
        ASSERT_TRUE(mark);
        // The mark of a run that could not read its start names none.
        EXPECT_EQ(mark->Owner.Start.has_value(), *c.error != '\0');
        const std::string later = *c.error == '\0'
                                      ? std::string()
                                      : Traced("-o /dev/null -P /proc/" + std::to_string(stopped.program) +
                                               "/stat -e trace=openat -e inject=openat:error=" + c.error);
        const fs::path err = temp.Path() / "stderr.txt";
        const CliRun run =
            Shell("timeout 120 " + later + Quote(MAVO2QX_CLI) + " convert " + Quote(sample.string()) +
                      " --out-dir " + Quote(parent.string()) + " 2>" + Quote(err.string()),
                  err);
        ASSERT_EQ(run.status, 0) << run.err;
        EXPECT_TRUE(fs::exists(stopped.hidden / kRunMarkName));
        EXPECT_TRUE(fs::exists(stopped.font / "FontTemp.hft"));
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

// A run whose hidden folder was removed while it ran (by hand here, as another run's sweep would) writes
// nothing into a folder of that name again: the conversion fails, is recorded as failed, and leaves nothing.
TEST_F(FaultsTest, ARunWhoseFolderWasTakenFailsAndMakesItNoMore) {
    const fs::path sample = SampleWithOwnTmp();
    // Stopped as it is about to make a folder of its project (the first look at Recipe, before it is made),
    // which call that is being counted in a traced run. Without --seccomp-bpf, with which strace does not
    // deliver a signal that it injects.
    const std::string strace = "env ASAN_OPTIONS=\"${ASAN_OPTIONS:+$ASAN_OPTIONS:}detect_leaks=0\" strace -f "
                               "-qq -e trace=newfstatat ";
    const fs::path trace = temp.Path() / "trace.txt";
    const CliRun traced = Shell("timeout 120 " + strace + "-o " + Quote(trace.string()) + " " +
                                    Quote(MAVO2QX_CLI) + " convert " + Quote(sample.string()) +
                                    " --out-dir " + Quote(parent.string()) + " 2>/dev/null",
                                temp.Path() / "none");
    ASSERT_EQ(traced.status, 0);
    const int nth = NthCall(convtest::ReadText(trace), "newfstatat", [](const std::string& args) {
        return args.find("/project/Recipe\"") != std::string::npos;
    });
    ASSERT_GT(nth, 0);
    fs::remove_all(parent);
    fs::create_directory(parent);
    fs::remove_all(state);
    fs::remove_all(temp.Path() / "tmp");
    fs::create_directory(temp.Path() / "tmp");
    StoppedRun stopped(*this, sample,
                       strace + "-o " + Quote(trace.string()) +
                           " -e inject=newfstatat:signal=STOP:when=" + std::to_string(nth) + " ",
                       trace);
    ASSERT_TRUE(stopped.Stopped()) << "the conversion was not caught mid-way: "
                                   << convtest::ReadText(stopped.err);
    fs::remove_all(stopped.hidden);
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
// a failed conversion in the folder of the new project. Which call it is, is counted in a traced run of the
// same case beforehand.
TEST_F(FaultsTest, ACleanUpThatCannotLookKeepsItsMark) {
    const fs::path sample = SampleWithOwnTmp();
    const fs::path tmp = temp.Path() / "tmp";
    struct Case {
        const char* what;
        bool failed;       // the conversion fails (a screen file of Line1 missing); else the sample converts
        const char* entry; // the entry of the folder being removed that cannot be looked at ("": the first)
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
        const fs::path trace = temp.Path() / "trace.txt";
        const fs::path err = temp.Path() / "stderr.txt";
        const CliRun traced =
            Shell("timeout 120 " + Traced("-y -s 4096 -o " + Quote(trace.string()) + " -e trace=newfstatat") +
                      Quote(MAVO2QX_CLI) + " " + args + " 2>" + Quote(err.string()),
                  err);
        ASSERT_EQ(traced.status, c.failed ? 1 : 0) << traced.err;
        const std::string aside = "<" + folder.string() + "/.removing.mavo2qx-";
        const int nth = NthCall(convtest::ReadText(trace), "newfstatat", [&](const std::string& args) {
            const std::size_t at = args.find(aside);
            const std::size_t name = args.find(">, \"");
            return at != std::string::npos && name != std::string::npos && args[name + 4] != '"' &&
                   (*c.entry == '\0' ||
                    args.compare(name + 4, std::strlen(c.entry) + 1, std::string(c.entry) + "\"") == 0);
        });
        ASSERT_GT(nth, 0);
        fs::remove_all(parent);
        fs::create_directory(parent);
        fs::remove_all(state);

        const CliRun run =
            Shell("timeout 120 " +
                      Traced("-o /dev/null -e trace=newfstatat -e inject=newfstatat:error=EIO:when=" +
                             std::to_string(nth)) +
                      Quote(MAVO2QX_CLI) + " " + args + " 2>" + Quote(err.string()),
                  err);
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
