#include "app/cli/cliargs.h"
#include "buildversion.h"
#include "support/clirun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <json/json.h>
#include <pugixml.hpp>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

using clitest::CliRun;
using clitest::Quote;

class CliTest : public ::testing::Test {
protected:
    convtest::TempFolder temp;
    fs::path data;
    fs::path source;
    fs::path parent;

    void SetUp() override {
        const clitest::Line1Folders folders(temp);
        data = folders.data;
        source = folders.source;
        parent = folders.parent;
    }

    fs::path ErrFile() const { return temp.Path() / "stderr.txt"; }

    // Runs the program with `args` in the working folder `cwd` (the test's own when empty), with the
    // environment's assignments `env` ("NAME=value ...") when given.
    CliRun Cli(const std::string& args, const fs::path& cwd = {}, const std::string& env = {}) const {
        return Shell((cwd.empty() ? std::string() : "cd " + Quote(cwd.string()) + " && ") +
                     (env.empty() ? std::string() : env + " ") + Quote(MAVO2QX_CLI) + " " + args + " 2>" +
                     Quote(ErrFile().string()));
    }

    // Runs a shell command that sends the program's stderr to ErrFile().
    CliRun Shell(const std::string& command) const { return clitest::Shell(command, ErrFile()); }

    std::string Convert(const std::string& extra) const {
        return "convert " + Quote(source.string()) + " --out-dir " + Quote(parent.string()) + " --data-dir " +
               Quote(data.string()) + " " + extra;
    }
};

// What the command line answers before any conversion: the usage where it is asked for, wherever it is
// asked, the version, and for a wrong command line one line that says what is wrong, naming the argument,
// and where the usage is.
TEST_F(CliTest, CommandLineMessages) {
    const std::string usage = kCliUsage;
    const std::string see = " (mavo2qx-cli --help shows the usage)\n";
    struct Case {
        std::string args;
        int status;
        std::string out;
        std::string err;
    };
    const Case cases[] = {
        {"--help", 0, usage, ""},
        {"-h", 0, usage, ""},
        {"convert --help", 0, usage, ""},
        {"convert a.hmp --out-dir /tmp -h", 0, usage, ""},
        {"--help extra", 0, usage, ""},
        {"--version", 0, std::string("mavo2qx-cli ") + MAVO2QX_VERSION + "\n", ""},
        {"--version extra", 2, "", "mavo2qx-cli: Nothing may follow --version: extra" + see},
        {"", 2, "", "mavo2qx-cli: No command given" + see},
        {"bad", 2, "", "mavo2qx-cli: Unknown command: bad" + see},
        {"--bad", 2, "", "mavo2qx-cli: Unknown option: --bad" + see},
        {"convert", 2, "", "mavo2qx-cli: No source project given" + see},
        {"convert a.txt --out-dir /tmp", 2, "",
         "mavo2qx-cli: The source project must be a .hmp or .ump file: a.txt" + see},
        {"convert a.hmp", 2, "", "mavo2qx-cli: No folder for the new project given (--out-dir PARENT)" + see},
        {"convert a.hmp --out-dir", 2, "", "mavo2qx-cli: The option --out-dir needs a value" + see},
        {"convert a.hmp --out-dir /tmp --lang fr", 2, "",
         "mavo2qx-cli: The option --lang takes zh or en, not fr" + see},
        {"convert a.hmp b.hmp --out-dir /tmp", 2, "",
         "mavo2qx-cli: More than one source project given: a.hmp, b.hmp" + see},
        {"convert a.hmp --out-dir /tmp --nope", 2, "", "mavo2qx-cli: Unknown option: --nope" + see},
        {"convert a.hmp --out-dir /tmp --json=1", 2, "",
         "mavo2qx-cli: The option --json takes no value: --json=1" + see},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const CliRun run = Cli(c.args);
        EXPECT_EQ(run.status, c.status);
        EXPECT_EQ(run.out, c.out);
        EXPECT_EQ(run.err, c.err);
    }
}

// --help says what --json prints and what --lang changes, and the README's table of the counts, to which it
// sends the reader, names the same counts.
TEST(CliHelpTest, AgreesWithTheReadme) {
    const std::string usage = kCliUsage;
    const std::string readme = convtest::ReadText(fs::path(MAVO_SOURCE_DIR) / "README.md");
    const std::string section = "What a conversion leaves, and its counts";
    EXPECT_NE(usage.find("README.md, \"" + section + "\""), std::string::npos);
    const std::size_t at = readme.find("## " + section + "\n");
    ASSERT_NE(at, std::string::npos);
    const std::string text = readme.substr(at, readme.find("\n## ", at + 1) - at);
    EXPECT_NE(text.find("`mavo2qx-cli --json`, whose `--help`"), std::string::npos) << text;
    // Each key of the JSON object, one a line in the usage with what it holds.
    for (const char* key : {"project_dir", "report", "items", "warning_items", "error_items",
                            "summary_warnings", "summary_errors"})
        EXPECT_NE(usage.find(std::string("\n                      ") + key + " "), std::string::npos) << key;
    // Each count of the README's table.
    for (const char* row :
         {"| `items` |", "| `warning_items`, `error_items` |", "| `summary_warnings`, `summary_errors` |"})
        EXPECT_NE(text.find(row), std::string::npos) << row;
    EXPECT_NE(usage.find("from the start value 1\n"), std::string::npos);
    EXPECT_NE(text.find("from the start values 1 and -1"), std::string::npos);
    EXPECT_NE(usage.find("of this program's\n                    messages about the conversion"),
              std::string::npos);
}

// A refusal is one line that names what it is about; log lines stay in the log file, and log4cplus has
// nothing to say on the console, not even without a state folder for the log: the program's own line that
// there is none comes first, and nothing else.
TEST_F(CliTest, FailuresAreOneLineNamingThePath) {
    const fs::path noTemplates = temp.Path() / "data-without-templates";
    fs::copy(data, noTemplates, fs::copy_options::recursive);
    fs::remove_all(noTemplates / "Template");
    const fs::path missingSource = temp.Path() / "Line1" / "Missing.hmp";
    const fs::path missingParent = temp.Path() / "nowhere";
    const fs::path missingData = temp.Path() / "nodata";
    // Special files given as the source are named for what they are, and never opened.
    const fs::path fifoSource = temp.Path() / "Line1" / "Fifo.hmp";
    ASSERT_EQ(::mkfifo(fifoSource.c_str(), 0600), 0);
    const fs::path folderSource = temp.Path() / "Line1" / "Folder.hmp";
    fs::create_directory(folderSource);
    // A file where a folder belongs is named for what it is.
    const fs::path fileParent = temp.Path() / "out.txt";
    std::ofstream(fileParent) << "a file\n";
    // A project file that is no project: the message names it, though its text holds no path.
    const fs::path notAProject = temp.Path() / "Line1" / "Empty.hmp";
    std::ofstream(notAProject) << "<project/>";
    struct Case {
        std::string args;
        std::string line;
    };
    const Case cases[] = {
        {"convert " + Quote(missingSource.string()) + " --out-dir " + Quote(parent.string()) +
             " --data-dir " + Quote(data.string()) + " --lang en",
         "mavo2qx-cli: The source project file does not exist: " + missingSource.string() + "\n"},
        {"convert " + Quote(fifoSource.string()) + " --out-dir " + Quote(parent.string()) + " --data-dir " +
             Quote(data.string()) + " --lang en",
         "mavo2qx-cli: The source project file is not a regular file: " + fifoSource.string() + "\n"},
        {"convert " + Quote(folderSource.string()) + " --out-dir " + Quote(parent.string()) + " --data-dir " +
             Quote(data.string()) + " --lang zh",
         "mavo2qx-cli: 源工程文件不是普通文件: " + folderSource.string() + "\n"},
        {"convert " + Quote(source.string()) + " --out-dir " + Quote(missingParent.string()) +
             " --data-dir " + Quote(data.string()) + " --lang en",
         "mavo2qx-cli: The folder for the new project does not exist: " + missingParent.string() + "\n"},
        {"convert " + Quote(source.string()) + " --out-dir " + Quote(fileParent.string()) + " --data-dir " +
             Quote(data.string()) + " --lang en",
         "mavo2qx-cli: The folder for the new project is not a folder: " + fileParent.string() + "\n"},
        {"convert " + Quote(source.string()) + " --out-dir " + Quote(fileParent.string()) + " --data-dir " +
             Quote(data.string()) + " --lang zh",
         "mavo2qx-cli: 新工程的存放路径不是文件夹: " + fileParent.string() + "\n"},
        {"convert " + Quote(notAProject.string()) + " --out-dir " + Quote(parent.string()) + " --data-dir " +
             Quote(data.string()) + " --lang en",
         "mavo2qx-cli: The source project cannot be read or has no panel settings (HmiSet): " +
             notAProject.string() + "\n"},
        {"convert " + Quote(source.string()) + " --out-dir " + Quote(parent.string()) + " --data-dir " +
             Quote(missingData.string()),
         "mavo2qx-cli: The data folder does not exist: " + missingData.string() + "\n"},
        {"convert " + Quote(source.string()) + " --out-dir " + Quote(parent.string()) + " --data-dir " +
             Quote(fileParent.string()),
         "mavo2qx-cli: The data folder is not a folder: " + fileParent.string() + "\n"},
        {"convert " + Quote(source.string()) + " --out-dir " + Quote(parent.string()) + " --data-dir " +
             Quote(noTemplates.string()) + " --lang en",
         "mavo2qx-cli: No project template for 800x480 in " + (noTemplates / "Template/EN/Nomal").string() +
             "\n"},
    };
    for (const char* state : {"state", "/proc/no-state-here"}) {
        const std::string stateHome = *state == '/' ? std::string(state) : (temp.Path() / state).string();
        setenv("XDG_STATE_HOME", stateHome.c_str(), 1);
        const std::string noState = *state == '/'
                                        ? "mavo2qx-cli: no state folder (/proc/no-state-here/mavo2qx: No "
                                          "such file or directory); running without a log file and "
                                          "without the history of conversions\n"
                                        : "";
        for (const Case& c : cases) {
            SCOPED_TRACE(stateHome + ": " + c.args);
            const CliRun run = Cli(c.args);
            EXPECT_EQ(run.status, 1);
            EXPECT_TRUE(run.out.empty());
            EXPECT_EQ(run.err, noState + c.line);
        }
    }
    EXPECT_TRUE(fs::is_empty(parent));

    // A conversion that fails on its way: after the progress lines, one line that names both ends.
    setenv("XDG_STATE_HOME", (temp.Path() / "state").c_str(), 1);
    fs::remove(source.parent_path() / "screens" / "3.hsc");
    const CliRun broken = Cli(Convert("--lang en"));
    EXPECT_EQ(broken.status, 1);
    std::string rest = broken.err;
    while (rest.rfind("progress ", 0) == 0)
        rest.erase(0, rest.find('\n') + 1);
    EXPECT_EQ(rest,
              "mavo2qx-cli: The Mavo source project could not be loaded; check the project file and its "
              "screen files (" +
                  (source.parent_path() / "screens" / "3.hsc").string() + ": No such file or directory) (" +
                  source.string() + " -> " + parent.string() + ")\n");
    EXPECT_TRUE(fs::is_empty(parent));
    // What was logged meanwhile is in the log file.
    EXPECT_NE(
        convtest::ReadText(temp.Path() / "state" / "mavo2qx" / "mavo2qx.log").find(missingData.string()),
        std::string::npos);
}

// --verbose prints the log lines on stderr as well; they go to the log file either way.
TEST_F(CliTest, VerbosePrintsTheLogLines) {
    const fs::path log = temp.Path() / "state" / "mavo2qx" / "mavo2qx.log";
    const CliRun quiet = Cli(Convert("--lang en"));
    ASSERT_EQ(quiet.status, 0) << quiet.err;
    EXPECT_EQ(quiet.err.find("INFO"), std::string::npos) << quiet.err;
    const std::string dataLine = "data folder: " + data.string();
    EXPECT_NE(convtest::ReadText(log).find(dataLine), std::string::npos);

    const CliRun verbose = Cli(Convert("--lang en --verbose"));
    ASSERT_EQ(verbose.status, 0) << verbose.err;
    EXPECT_NE(verbose.err.find(dataLine), std::string::npos) << verbose.err;
    EXPECT_EQ(verbose.out, (parent / "Line1_QX_2").string() + "\n" +
                               (parent / "Line1_QX_2" / "ReportFile" / "Report.xml").string() + "\n");
}

TEST_F(CliTest, PrintsTheNewFolderAndTheReport) {
    const CliRun run = Cli(Convert(""));
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path dir = parent / "Line1_QX_1";
    EXPECT_EQ(run.out, dir.string() + "\n" + (dir / "ReportFile" / "Report.xml").string() + "\n");
    // Not a terminal: progress comes as plain lines, ending at 100.
    EXPECT_NE(run.err.find("progress 10%\n"), std::string::npos);
    EXPECT_NE(run.err.find("progress 100%\n"), std::string::npos);
    EXPECT_EQ(run.err.find('\r'), std::string::npos);
}

TEST_F(CliTest, JsonResultInTheChosenLanguage) {
    const CliRun run = Cli(Convert("--json --lang en"));
    ASSERT_EQ(run.status, 0) << run.err;
    Json::Value result;
    std::istringstream in(run.out);
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), in, &result, nullptr)) << run.out;
    ASSERT_TRUE(result.isObject());
    EXPECT_EQ(result.size(), 7U);
    EXPECT_EQ(result["project_dir"].asString(), (parent / "Line1_QX_1").string());
    const fs::path report = result["report"].asString();
    ASSERT_TRUE(fs::exists(report));
    for (const char* key : {"items", "warning_items", "error_items", "summary_warnings", "summary_errors"})
        EXPECT_TRUE(result[key].isInt()) << key;

    // The items of the report and its warnings and errors, counted here from the file; the Summary's own
    // counts as its attributes give them.
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(report.c_str()));
    int items = 0;
    int warnings = 0;
    int errors = 0;
    bool finished = false;
    for (const pugi::xpath_node& node : doc.select_nodes("//pLevel[@id!='true'] | //nLevel1 | //nLevel2")) {
        ++items;
        warnings += node.node().attribute("ErrorType").as_int() == 1 ? 1 : 0;
        errors += node.node().attribute("ErrorType").as_int() == 2 ? 1 : 0;
        finished |= std::string(node.node().attribute("caption").value()) == "Conversion finished";
    }
    EXPECT_EQ(result["items"].asInt(), items);
    EXPECT_EQ(result["warning_items"].asInt(), warnings);
    EXPECT_EQ(result["error_items"].asInt(), errors);
    EXPECT_TRUE(finished);
    const pugi::xml_node summary = doc.child("Report").child("Summary");
    EXPECT_EQ(result["summary_warnings"].asInt(), summary.attribute("Alarm").as_int(-100));
    EXPECT_EQ(result["summary_errors"].asInt(), summary.attribute("Error").as_int(-100));
}

// A user's logging set-up that logs everything to the console's stdout must not reach the result.
TEST_F(CliTest, StdoutHoldsOnlyTheResultWhateverTheLoggingSays) {
    const fs::path state = temp.Path() / "state" / "mavo2qx";
    fs::create_directories(state);
    std::ofstream(state / "log4cplus.cfg") << "log4cplus.rootLogger=INFO, OUT\n"
                                              "log4cplus.appender.OUT=log4cplus::ConsoleAppender\n"
                                              "log4cplus.appender.OUT.layout=log4cplus::SimpleLayout\n";

    const CliRun json = Cli(Convert("--json"));
    ASSERT_EQ(json.status, 0) << json.err;
    // One line, one object, nothing before or after it.
    ASSERT_FALSE(json.out.empty());
    EXPECT_EQ(json.out.find('\n'), json.out.size() - 1) << json.out;
    Json::CharReaderBuilder strict;
    Json::CharReaderBuilder::strictMode(&strict.settings_);
    strict["failIfExtra"] = true;
    Json::Value result;
    std::string errors;
    std::istringstream in(json.out);
    ASSERT_TRUE(Json::parseFromStream(strict, in, &result, &errors)) << errors << json.out;
    EXPECT_TRUE(fs::is_directory(result["project_dir"].asString()));
    // The log lines went to stderr instead.
    EXPECT_NE(json.err.find("logging configured from"), std::string::npos) << json.err;

    const CliRun plain = Cli(Convert(""));
    ASSERT_EQ(plain.status, 0) << plain.err;
    const fs::path dir = parent / "Line1_QX_2";
    EXPECT_EQ(plain.out, dir.string() + "\n" + (dir / "ReportFile" / "Report.xml").string() + "\n");
}

// Relative paths on the command line are printed and named in the report as absolute paths.
TEST_F(CliTest, PathsAreAbsoluteWhateverTheWorkingFolder) {
    const fs::path cwd = temp.Path() / "out";
    const CliRun run = Cli("convert ../Line1/./Line1.hmp --out-dir . --data-dir ../data --lang en", cwd);
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path dir = parent / "Line1_QX_1";
    const fs::path report = dir / "ReportFile" / "Report.xml";
    EXPECT_EQ(run.out, dir.string() + "\n" + report.string() + "\n");

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(report.c_str()));
    const pugi::xml_node header = doc.document_element().child("pLevel");
    EXPECT_STREQ(header.attribute("caption").value(), ("Source project: " + source.string()).c_str());
    EXPECT_STREQ(header.next_sibling("pLevel").attribute("caption").value(),
                 ("QX project: " + (dir / "HMIProject.qx").string()).c_str());
}

// The paths the user gives are the system's own, where a backslash is an ordinary character of a name (only
// names read from project files are Windows names): the source's folder, the folder for the new project, the
// data folder, the state folder and the temporary folder may all hold one.
TEST_F(CliTest, ABackslashIsAnOrdinaryCharacterOfAPath) {
    const fs::path root = temp.Path();
    fs::rename(source.parent_path(), root / "sr\\c");
    const fs::path named = root / "sr\\c" / source.filename();
    const fs::path outDir = root / "plant\\line";
    fs::create_directory(outDir);
    fs::rename(data, root / "da\\ta");
    fs::create_directory(root / "st\\ate");
    fs::create_directory(root / "tm\\p");
    setenv("XDG_STATE_HOME", (root / "st\\ate").c_str(), 1);
    const CliRun run = Cli("convert " + Quote(named.string()) + " --out-dir " + Quote(outDir.string()) +
                               " --data-dir " + Quote((root / "da\\ta").string()) + " --lang en",
                           {}, "TMPDIR=" + Quote((root / "tm\\p").string()));
    ASSERT_EQ(run.status, 0) << run.err;
    const fs::path dir = outDir / "sr\\c_QX_1";
    const fs::path report = dir / "ReportFile" / "Report.xml";
    EXPECT_EQ(run.out, dir.string() + "\n" + report.string() + "\n");
    EXPECT_TRUE(fs::is_regular_file(dir / "HMIProject.qx"));
    // Nothing was made where the backslashes would have been separators.
    for (const char* folder : {"sr", "plant", "da", "st", "tm"})
        EXPECT_FALSE(fs::exists(root / folder)) << folder;

    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_file(report.c_str()));
    const pugi::xml_node header = doc.document_element().child("pLevel");
    EXPECT_STREQ(header.attribute("caption").value(), ("Source project: " + named.string()).c_str());
    pugi::xml_document history;
    ASSERT_TRUE(history.load_file((root / "st\\ate" / "mavo2qx" / "ConverHistory.xml").c_str()));
    EXPECT_STREQ(history.child("historyTable").last_child().attribute("DstPrjPath").value(), dir.c_str());
}

// A reason the system gives reads as the system says it, in Chinese as in English.
TEST_F(CliTest, AReasonOfTheSystemReadsTheSameInEitherLanguage) {
    const fs::path screen = source.parent_path() / "screens" / "3.hsc";
    fs::remove(screen);
    for (const char* language : {"en", "zh"}) {
        SCOPED_TRACE(language);
        const CliRun run = Cli(Convert(std::string("--lang ") + language));
        EXPECT_EQ(run.status, 1);
        EXPECT_NE(run.err.find(screen.string() + ": No such file or directory"), std::string::npos)
            << run.err;
    }
}

TEST_F(CliTest, FailureExitsWithOneAndTheReason) {
    const CliRun run =
        Cli("convert " + Quote(source.string()) + " --out-dir " + Quote((temp.Path() / "nowhere").string()) +
            " --data-dir " + Quote(data.string()) + " --lang en --json");
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(run.out.empty());
    EXPECT_NE(run.err.find("The folder for the new project does not exist"), std::string::npos) << run.err;

    // A folder that exists but cannot take the new project folder.
    const CliRun readOnly = Cli("convert " + Quote(source.string()) + " --out-dir /proc --data-dir " +
                                Quote(data.string()) + " --lang en");
    EXPECT_EQ(readOnly.status, 1);
    EXPECT_NE(readOnly.err.find("The new project folder cannot be created in /proc"), std::string::npos)
        << readOnly.err;

    const CliRun noData = Cli("convert " + Quote(source.string()) + " --out-dir " + Quote(parent.string()) +
                              " --data-dir " + Quote((temp.Path() / "nodata").string()));
    EXPECT_EQ(noData.status, 1);
    EXPECT_TRUE(fs::is_empty(parent));
}

// The source project is only read: a folder for the new project that is the source project's folder or lies
// inside it, by whatever name (a link to it or into it, ".."), is refused with one line naming it, and
// nothing is made there; a folder beside it whose name begins alike is no part of it.
TEST_F(CliTest, AFolderForTheNewProjectInsideTheSourceIsRefused) {
    const fs::path folder = source.parent_path();
    fs::create_directories(folder / "out" / "deeper");
    fs::create_directory_symlink(folder / "screens", temp.Path() / "into-source");
    fs::create_directory_symlink(folder, temp.Path() / "source-link");
    fs::create_directory(temp.Path() / (folder.filename().string() + "x"));
    const auto contents = [&folder] {
        std::vector<std::string> names;
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(folder))
            names.push_back(entry.path().string());
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::string> before = contents();
    struct Case {
        const char* what;
        fs::path source;
        fs::path outDir;
        bool refused;
    };
    const Case cases[] = {
        {"the source project's folder", source, folder, true},
        {"a folder in it", source, folder / "screens", true},
        {"a folder deeper in it", source, folder / "out" / "deeper", true},
        {"a folder in it named with '..'", source, folder / "screens" / ".." / "out", true},
        {"a link into it", source, temp.Path() / "into-source", true},
        {"the source named through a link to its folder", temp.Path() / "source-link" / source.filename(),
         folder / "screens", true},
        {"a folder beside it whose name begins alike", source,
         temp.Path() / (folder.filename().string() + "x"), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const CliRun run =
            Cli("convert " + Quote(c.source.string()) + " --out-dir " + Quote(c.outDir.string()) +
                " --data-dir " + Quote(data.string()) + " --lang en");
        if (!c.refused) {
            EXPECT_EQ(run.status, 0) << run.err;
            EXPECT_TRUE(fs::is_directory(c.outDir / (folder.filename().string() + "_QX_1")));
            continue;
        }
        EXPECT_EQ(run.status, 1);
        EXPECT_TRUE(run.out.empty());
        EXPECT_EQ(run.err,
                  "mavo2qx-cli: The folder for the new project is the source project's folder or lies "
                  "inside it, and the source project is only read: choose a folder outside it: " +
                      c.outDir.lexically_normal().string() + "\n");
    }
    EXPECT_EQ(contents(), before);
}

// A disk that fills up, as the limit on the size of a file a process may write makes it: at each limit the
// conversion either finishes or fails with status 1 and its reason; it never crashes, never leaves a file
// in the new folder that is cut short (every XML file there parses) or a temporary file, and never touches
// the source project.
TEST_F(CliTest, DiskFullFailsWithoutHalfWrittenFiles) {
    const std::map<std::string, std::string> sourceBefore = convtest::Snapshot(source.parent_path());
    int failed = 0;
    for (const int blocks : {1, 4, 16, 64, 256}) { // of 512 bytes
        const fs::path out = temp.Path() / ("out-" + std::to_string(blocks));
        fs::create_directory(out);
        const std::string args = "convert " + Quote(source.string()) + " --out-dir " + Quote(out.string()) +
                                 " --data-dir " + Quote(data.string()) + " --lang en";
        // Only the program runs under the limit, and a write beyond it fails with EFBIG instead of stopping
        // the program; its stderr passes through a pipe, its exit status through a file of a few bytes.
        const fs::path status = temp.Path() / "status";
        const CliRun run =
            Shell("{ ( trap '' XFSZ; ulimit -f " + std::to_string(blocks) + "; " + Quote(MAVO2QX_CLI) + " " +
                  args + "; echo $? >" + Quote(status.string()) + " ) 2>&1 1>&3 | cat >" +
                  Quote(ErrFile().string()) + "; } 3>&1; exit $(cat " + Quote(status.string()) + ")");
        ASSERT_TRUE(run.status == 0 || run.status == 1) << blocks << ": status " << run.status << "\n"
                                                        << run.err;
        if (run.status == 1) {
            ++failed;
            EXPECT_TRUE(run.out.empty()) << blocks;
            EXPECT_NE(run.err.find("mavo2qx-cli: "), std::string::npos) << blocks << run.err;
        }
        for (const fs::directory_entry& entry : fs::recursive_directory_iterator(out)) {
            const std::string name = entry.path().filename().string();
            if (!entry.is_regular_file())
                continue;
            EXPECT_FALSE(name.starts_with(".")) << blocks << ": temporary file left: " << entry.path();
            const std::string extension = entry.path().extension().string();
            if (extension == ".xml" || extension == ".qx" || extension == ".hsc") {
                pugi::xml_document doc;
                EXPECT_TRUE(doc.load_file(entry.path().c_str())) << blocks << ": cut short: " << entry.path();
            }
        }
        EXPECT_EQ(convtest::Snapshot(source.parent_path()), sourceBefore) << blocks;
    }
    EXPECT_GT(failed, 0);
}

TEST(CliArgsTest, ParsesTheConvertCommand) {
    std::string error;
    const auto options = ParseCliArgs(
        {"convert", "--out-dir=/o", "P/x.UMP", "--data-dir", "/d", "--lang", "en", "--json"}, error);
    ASSERT_TRUE(options) << error;
    EXPECT_EQ(options->command, CliOptions::Command::Convert);
    EXPECT_EQ(options->source, fs::path("P/x.UMP"));
    EXPECT_EQ(options->outDir, fs::path("/o"));
    EXPECT_EQ(options->dataDir, fs::path("/d"));
    EXPECT_EQ(options->languageId, 1);
    EXPECT_TRUE(options->json);
    EXPECT_FALSE(ParseCliArgs({"convert", "a.hmp", "--out-dir", "/o", "--json=1"}, error));
}

} // namespace
