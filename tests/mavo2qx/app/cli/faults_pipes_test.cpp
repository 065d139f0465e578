// mavo2qx-cli against its standard descriptors: a stdout or stderr that takes nothing, a pipe whose reader
// has gone, a write that must wait. No conversion ends for them, and the result is told where it can be.
#include "faultsfixture.h"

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

} // namespace
} // namespace faultstest
