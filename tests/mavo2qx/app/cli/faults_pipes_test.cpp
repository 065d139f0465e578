// mavo2qx-cli against its standard descriptors: a stdout or stderr that takes nothing, a pipe whose reader
// has gone, a write that must wait. No conversion ends for them, and the result is told where it can be.
#include "faultsfixture.h"

#include <json/json.h>
#include <poll.h>
#include <string_view>
#include <sys/syscall.h>

namespace faultstest {
namespace {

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
        const CliRun run = Shell(kHangLimit + Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " " +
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

// A standard descriptor closed at the start (`2>&-`, `<&-`) takes nothing of the run, and nothing the run
// opens takes its number: stdout carries the result alone, JSON that parses whole, or the folder and the
// report; the progress, the log lines of --verbose and a failure's line reach no file of the run's.
TEST_F(FaultsTest, AStandardDescriptorClosedAtTheStartTakesNothing) {
    struct Case {
        const char* what;
        std::string extra;
        const char* redirection;
        bool fails; // the source project is missing
    } const cases[] = {
        {"stderr closed, JSON", "--json", "2>&-", false},
        {"stderr closed", "", "2>&-", false},
        {"stderr closed, log lines on it", "--verbose", "2>&-", false},
        {"stdin and stderr closed, log lines on it", "--verbose", "<&- 2>&-", false},
        {"stdin closed", "--verbose", "<&- 2>/dev/null", false},
        {"stderr closed, a failure", "", "2>&-", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        const fs::path src = c.fails ? source.parent_path() / "Missing.hmp" : source;
        const CliRun run = Shell(
            kHangLimit + Quote(MAVO2QX_CLI) + " " + Args(src, parent, c.extra) + " " + c.redirection, {});
        const fs::path project = parent / "Line1_QX_1";
        if (c.fails) {
            EXPECT_EQ(run.status, 1);
            EXPECT_EQ(run.out, "");
            EXPECT_TRUE(Names(parent).empty());
        } else if (c.extra == "--json") {
            EXPECT_EQ(run.status, 0);
            Json::Value result;
            std::istringstream in(run.out);
            EXPECT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &result, nullptr) &&
                        result["project_dir"].asString() == project.string())
                << run.out;
        } else {
            EXPECT_EQ(run.status, 0);
            EXPECT_EQ(run.out,
                      project.string() + "\n" + (project / "ReportFile" / "Report.xml").string() + "\n");
        }
        // The log file holds log lines alone.
        const std::string log = convtest::ReadText(state / "mavo2qx" / "mavo2qx.log");
        EXPECT_EQ(log.find("progress "), std::string::npos) << log;
        EXPECT_EQ(log.find("mavo2qx-cli: "), std::string::npos) << log;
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

// A write of the result that is interrupted is tried again: the whole result reaches stdout and the run ends
// as converted.
TEST_F(FaultsTest, AnInterruptedResultWriteIsTriedAgain) {
    const fs::path out = temp.Path() / "stdout.txt";
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path trace = temp.Path() / "trace.txt";
    const CliRun run =
        Shell(kHangLimit +
                  Traced("-o " + Quote(trace.string()) +
                         " -e trace=write -e inject=write:error=EINTR:when=1 -P " + Quote(out.string())) +
                  Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " >" + Quote(out.string()) + " 2>" +
                  Quote(err.string()) + "; status=$?; cat " + Quote(out.string()) + "; exit $status",
              err);
    EXPECT_EQ(run.status, 0) << run.err;
    const fs::path project = parent / "Line1_QX_1";
    EXPECT_EQ(run.out, project.string() + "\n" + (project / "ReportFile" / "Report.xml").string() + "\n");
    const std::string traced = convtest::ReadText(trace);
    EXPECT_NE(traced.find("= -1 EINTR"), std::string::npos) << traced;
    EXPECT_NE(traced.find("(INJECTED)"), std::string::npos) << traced;
}

// Both ends of a pipe, closed when it goes.
struct COwnedPipe {
    int read = -1;
    int write = -1;
    COwnedPipe() {
        int fds[2];
        if (::pipe2(fds, O_CLOEXEC) == 0) {
            read = fds[0];
            write = fds[1];
        }
    }
    COwnedPipe(const COwnedPipe&) = delete;
    COwnedPipe& operator=(const COwnedPipe&) = delete;
    ~COwnedPipe() {
        Close(read);
        Close(write);
    }
    static void Close(int& fd) {
        if (fd >= 0)
            ::close(fd);
        fd = -1;
    }
};

// Whether the process `pid` waits in poll or ppoll for a descriptor to be ready, or has ended (its syscall
// file gone): the first word of /proc/PID/syscall is the number of the call it is blocked in.
bool WaitsInPollOrEnded(const std::string& pid, bool& ended) {
    std::ifstream in("/proc/" + pid + "/syscall");
    long number = -1;
    ended = !in;
    return ended || ((in >> number) && (number == SYS_poll || number == SYS_ppoll));
}

// A stdout in non-blocking mode that cannot take the result yet (a pipe its reader has filled and not read)
// is waited for: the reader reads only once the result's write has found it full and the run waits in poll,
// and then gets the whole result after what filled it; the run ends as converted.
TEST_F(FaultsTest, AResultWriteThatMustWaitIsTriedAgain) {
    COwnedPipe stdoutPipe;
    COwnedPipe tracePipe;
    ASSERT_GE(stdoutPipe.write, 0);
    ASSERT_GE(tracePipe.write, 0);
    ASSERT_EQ(::fcntl(stdoutPipe.write, F_SETFL, O_NONBLOCK), 0);
    std::string filled;
    const std::string page(4096, 'x');
    for (ssize_t n; (n = ::write(stdoutPipe.write, page.data(), page.size())) > 0;)
        filled.append(page, 0, static_cast<std::size_t>(n));
    while (::write(stdoutPipe.write, "x", 1) == 1)
        filled += 'x';
    ASSERT_EQ(errno, EAGAIN);
    struct stat pipeStat {};
    ASSERT_EQ(::fstat(stdoutPipe.read, &pipeStat), 0);
    // As strace -y names a descriptor of that pipe.
    const std::string pipeName = "<pipe:[" + std::to_string(pipeStat.st_ino) + "]>";

    // The trace goes to descriptor 9, the write end of the trace pipe; `timeout` ends a run that would wait
    // for ever, and with it the trace.
    const fs::path err = temp.Path() / "stderr.txt";
    std::string command = Traced("-y -e trace=write -o /proc/self/fd/9") + kHangLimit + Quote(MAVO2QX_CLI) +
                          " " + Args(source, parent) + " 2>" + Quote(err.string());
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, stdoutPipe.write, STDOUT_FILENO);
    posix_spawn_file_actions_adddup2(&actions, tracePipe.write, 9);
    std::string shell = "/bin/sh";
    std::string dashC = "-c";
    char* argv[] = {shell.data(), dashC.data(), command.data(), nullptr};
    pid_t pid = -1;
    const int spawned = posix_spawn(&pid, "/bin/sh", &actions, nullptr, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    ASSERT_EQ(spawned, 0);
    COwnedPipe::Close(stdoutPipe.write);
    COwnedPipe::Close(tracePipe.write);

    // The trace is read as it comes; stdout only once the trace shows the write that found it full (or the
    // trace has ended).
    std::string traced;
    std::string written;
    std::size_t scanned = 0; // the trace's lines before this are looked at
    bool foundFull = false;
    bool waited = false;
    while (tracePipe.read >= 0 || stdoutPipe.read >= 0) {
        const bool readStdout = foundFull || tracePipe.read < 0;
        pollfd fds[2] = {{tracePipe.read, POLLIN, 0}, {readStdout ? stdoutPipe.read : -1, POLLIN, 0}};
        ASSERT_GE(::poll(fds, 2, -1), 0);
        for (int i = 0; i < 2; ++i) {
            if (fds[i].fd < 0 || fds[i].revents == 0)
                continue;
            char buffer[4096];
            const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
            if (n <= 0) {
                COwnedPipe::Close(i == 0 ? tracePipe.read : stdoutPipe.read);
                continue;
            }
            (i == 0 ? traced : written).append(buffer, static_cast<std::size_t>(n));
        }
        for (std::size_t end; !foundFull && (end = traced.find('\n', scanned)) != std::string::npos;
             scanned = end + 1) {
            const std::string_view line = std::string_view(traced).substr(scanned, end - scanned);
            foundFull = line.find(pipeName) != std::string_view::npos &&
                        line.find("= -1 EAGAIN") != std::string_view::npos;
            // "<pid> write(...": the run that found stdout full waits for it before the reader reads.
            const std::string writer(line.substr(0, line.find(' ')));
            for (bool ended = false; foundFull && !WaitsInPollOrEnded(writer, ended);)
                std::this_thread::yield();
            bool ended = false;
            waited = foundFull && WaitsInPollOrEnded(writer, ended) && !ended;
        }
    }
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(foundFull) << traced;
    EXPECT_TRUE(waited);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << convtest::ReadText(err);
    const fs::path project = parent / "Line1_QX_1";
    EXPECT_TRUE(written.starts_with(filled));
    EXPECT_EQ(written.substr(std::min(filled.size(), written.size())),
              project.string() + "\n" + (project / "ReportFile" / "Report.xml").string() + "\n");
}

} // namespace
} // namespace faultstest
