// mavo2qx-cli against files that fail it from outside: a source, a data folder, a folder for the new project
// or a file of the project that cannot be read or written, a full disk, a file size limit, special files.
// Each ends in a clear result: a failed conversion leaves nothing and is recorded as failed.
#include "faultsfixture.h"

namespace faultstest {
namespace {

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
        std::string command = kHangLimit + Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " 2>" +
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
        const CliRun run = Shell(kHangLimit + prefix + Quote(MAVO2QX_CLI) + " " + Args(source, parent) +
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

// A drawing of the program's own data folder that cannot be read (an I/O error, no permission, no descriptor
// left, a read that cannot be made yet; unlike a drawing that is missing) means a damaged installation, not a
// damaged source: the run fails, naming the drawing and why, and leaves nothing but its failed record. One
// failed open or read of it is enough, as is every read of it failing (the drawing library reads with
// pread). The fault is picked by the drawing's path, and the trace shows it was injected there.
TEST_F(FaultsTest, ADrawingOfTheDataFolderThatCannotBeReadFailsTheRun) {
    const fs::path sample = SampleWithOwnTmp();
    source = sample;
    const fs::path drawing = fs::canonical(fs::path(MAVO2QX_CLI).parent_path().parent_path() / "share" /
                                           "mavo2qx" / "zek" / "Switch" / "key_001.zek");
    struct Case {
        const char* what;
        std::string inject; // strace's options, on the drawing alone
        const char* reason;
    } const cases[] = {
        {"its first open, an I/O error", "-e trace=openat -e inject=openat:error=EIO:when=1",
         "Input/output error"},
        {"its first open, no permission", "-e trace=openat -e inject=openat:error=EACCES:when=1",
         "Permission denied"},
        {"its first open, no descriptor left", "-e trace=openat -e inject=openat:error=EMFILE:when=1",
         "Too many open files"},
        {"its first read, not possible yet", "-e trace=pread64 -e inject=pread64:error=EAGAIN:when=1",
         "Resource temporarily unavailable"},
        {"every read", "-e trace=read,pread64 -e inject=read,pread64:error=EIO", "Input/output error"},
    };
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path trace = temp.Path() / "trace.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(parent);
        fs::create_directory(parent);
        fs::remove_all(state);
        const CliRun run = Shell(
            kHangLimit +
                Traced("-o " + Quote(trace.string()) + " " + c.inject + " -P " + Quote(drawing.string())) +
                Quote(MAVO2QX_CLI) + " convert " + Quote(sample.string()) + " --out-dir " +
                Quote(parent.string()) + " --lang en 2>" + Quote(err.string()),
            err);
        EXPECT_NE(convtest::ReadText(trace).find("(INJECTED)"), std::string::npos)
            << "the fault did not fire";
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        EXPECT_NE(
            run.err.find("mavo2qx-cli: A drawing of the data folder cannot be read, so the conversion cannot "
                         "be completed: " +
                         drawing.string() + ": " + c.reason),
            std::string::npos)
            << run.err;
        ExpectNothingLeft(Names(parent), true, run.err);
    }
    unsetenv("TMPDIR");
}

// A file the run wrote itself and then cannot read back is lost to it as surely as one it cannot write: the
// run fails, naming the file and why, and leaves nothing but its failed record. So for the font library of
// the new project (read to be converted, and read again for the font sizes of the screens), the record sets'
// file, the picture index, the listing of the screens folder (a screen file named over a template's would
// be written over it) and the rescaled copy of the source's font library in the run's temporary folder. The
// open that fails is picked by the file's path, which only the run knows (its folders are its own), counted
// from the start of main.
TEST_F(FaultsTest, AFileTheRunWroteAndCannotReadBackFailsIt) {
    const fs::path sample = SampleWithOwnTmp();
    source = sample;
    const fs::path tmp = temp.Path() / "tmp";
    const std::string project = "*/.FillingLine_QX_converting.mavo2qx-*/project/";
    struct Case {
        const char* what;
        unsigned long nth; // which open of it fails
        int error;
        std::string pattern;
        std::string named; // as the failure names it; empty: by its path in the temporary folder
        const char* reason;
    } const cases[] = {
        {"the font library, read to be converted", 1, EIO, project + "Font.hft", "Font.hft",
         "Input/output error"},
        {"the font library, read for the font sizes", 2, EIO, project + "Font.hft", "Font.hft",
         "Input/output error"},
        {"the record sets' file", 1, EIO, project + "ReportRecord.xml", "ReportRecord.xml",
         "Input/output error"},
        {"the picture index", 1, EIO, project + "G_Picture/G_Picture.xml", "G_Picture/G_Picture.xml",
         "Input/output error"},
        {"the screens folder, listed", 1, EMFILE, project + "screens", "screens", "Too many open files"},
        {"the rescaled font library", 1, EIO, tmp.string() + "/mavo2qx-font.mavo2qx-*/FontTemp.hft", "",
         "Input/output error"},
    };
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path trace = temp.Path() / "faults.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        for (const fs::path& folder : {parent, tmp}) {
            fs::remove_all(folder);
            fs::create_directory(folder);
        }
        fs::remove_all(state);
        fs::remove(trace);
        const CliRun run =
            Shell(kHangLimit + WithFailingCall({"main:*", "open", c.nth, c.pattern, c.error}, trace) +
                      Quote(MAVO2QX_CLI) + " convert " + Quote(sample.string()) + " --out-dir " +
                      Quote(parent.string()) + " --lang en 2>" + Quote(err.string()),
                  err);
        const FiredFault fired = ReadFiredFault(trace);
        EXPECT_EQ(fired.line.rfind("failed open " + std::to_string(c.nth) + " after main *: ", 0), 0U)
            << "the fault did not fire:\n"
            << convtest::ReadText(trace);
        EXPECT_TRUE(fired.file.ends_with(c.named.empty() ? "/FontTemp.hft" : "/project/" + c.named))
            << fired.file;
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_TRUE(run.out.empty()) << run.out;
        const std::string said =
            ", which the conversion wrote, cannot be read (" + std::string(c.reason) + ")";
        if (c.named.empty()) {
            EXPECT_NE(run.err.find("mavo2qx-cli: " + tmp.string() + "/mavo2qx-font.mavo2qx-"),
                      std::string::npos)
                << run.err;
        }
        EXPECT_NE(run.err.find((c.named.empty() ? "/FontTemp.hft" : "mavo2qx-cli: " + c.named) + said),
                  std::string::npos)
            << run.err;
        ExpectNothingLeft(Names(parent), true, run.err);
    }
    unsetenv("TMPDIR");
}

// Screen 1002, the common window, may be missing, as any project without one: the project converts as it
// is. One that is there and does not load (cut short, malformed, nested too deep, a FIFO, a read that fails)
// is a damaged file of the source like any other: the project converts, and an error item names the file
// and why.
TEST_F(FaultsTest, AScreen1002ThatDoesNotLoadIsAnErrorItem) {
    const fs::path sample = SampleWithOwnTmp();
    source = sample;
    const fs::path screen = sample.parent_path() / "screens" / "1002.hsc";
    const std::string text = convtest::ReadText(screen);
    const auto rewrite = [&screen](const std::string& bytes) {
        fs::remove(screen);
        std::ofstream(screen, std::ios::binary) << bytes;
    };
    // What the XML parser says of a text, in its own words (as the English report gives them).
    const auto Parsed = [](const std::string& bytes) -> std::string {
        pugi::xml_document doc;
        return doc.load_buffer(bytes.data(), bytes.size()).description();
    };
    const std::string cut = text.substr(0, text.size() / 2);
    const std::string malformed = "<ScrInfo><PartInfo></General></ScrInfo>";
    std::string deep = "<ScrInfo>";
    for (int i = 0; i < 300; ++i)
        deep += "<a>";
    for (int i = 0; i < 300; ++i)
        deep += "</a>";
    deep += "</ScrInfo>";
    struct Case {
        const char* what;
        std::function<void()> damage;
        std::string traced; // a fault injected into the run by strace, on the screen file
        std::string reason; // after the file's path; empty: no item at all
    } const cases[] = {
        {"missing", [&] { fs::remove(screen); }, "", ""},
        {"cut short", [&] { rewrite(cut); }, "", Parsed(cut)},
        {"malformed", [&] { rewrite(malformed); }, "", Parsed(malformed)},
        {"nested too deep", [&] { rewrite(deep); }, "", "Elements nested more than 256 levels deep"},
        {"a FIFO",
         [&] {
             fs::remove(screen);
             ASSERT_EQ(::mkfifo(screen.c_str(), 0600), 0);
         },
         "", "not a regular file"},
        {"a read that fails", [&] { rewrite(text); }, "-e trace=openat -e inject=openat:error=EIO:when=1",
         "Input/output error"},
    };
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path trace = temp.Path() / "trace.txt";
    const std::string item =
        "Screen 1002 was not converted, as its file does not load: " + screen.string() + ": ";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(parent);
        fs::create_directory(parent);
        fs::remove_all(state);
        c.damage();
        const std::string prefix =
            c.traced.empty()
                ? ""
                : Traced("-o " + Quote(trace.string()) + " " + c.traced + " -P " + Quote(screen.string()));
        const CliRun run =
            Shell(kHangLimit + prefix + Quote(MAVO2QX_CLI) + " convert " + Quote(sample.string()) +
                      " --out-dir " + Quote(parent.string()) + " --lang en 2>" + Quote(err.string()),
                  err);
        if (!c.traced.empty()) {
            EXPECT_NE(convtest::ReadText(trace).find("(INJECTED)"), std::string::npos)
                << "the fault did not fire";
        }
        ASSERT_EQ(run.status, 0) << run.err;
        pugi::xml_document report;
        ASSERT_TRUE(report.load_file((parent / "FillingLine_QX_1" / "ReportFile" / "Report.xml").c_str()));
        std::vector<std::string> said;
        for (const pugi::xpath_node& node : report.select_nodes("//*[@caption]")) {
            const std::string caption = node.node().attribute("caption").value();
            if (caption.find("1002") != std::string::npos && node.node().attribute("ErrorType").as_int() == 2)
                said.push_back(caption);
        }
        if (c.reason.empty()) {
            EXPECT_TRUE(said.empty()) << ::testing::PrintToString(said);
            continue;
        }
        ASSERT_EQ(said.size(), 1U) << ::testing::PrintToString(said);
        EXPECT_TRUE(said[0].starts_with(item)) << said[0];
        EXPECT_NE(said[0].find(c.reason, item.size()), std::string::npos) << said[0];
    }
    unsetenv("TMPDIR");
}

// A file of a section of the source (the recipe, the address mapping) that is a link out of the project, to
// a file or to a device, is not read, and the report says so, as it does for a picture or a screen that
// links out. The font library, which the reader cannot do without, refuses the project, named as the link
// out it is, not as a missing file. A screen that is a link to itself is a screen that cannot be read, with
// that reason: the conversion fails, and the link is not called one that leads out.
TEST_F(FaultsTest, ALinkOutOfTheSourceIsNamedAsWhatItIs) {
    const fs::path sample = SampleWithOwnTmp();
    source = sample;
    const fs::path folder = sample.parent_path();
    const fs::path outside = temp.Path() / "outside.xml";
    std::ofstream(outside) << "<project/>";
    const auto link = [&folder](const char* name, const fs::path& to) {
        fs::remove(folder / name);
        fs::create_symlink(to, folder / name);
    };
    const std::string refused =
        "The Mavo source project could not be loaded; check the project file and its "
        "screen files (Font.hft: the file lies outside the project folder and was not read)";
    struct Case {
        const char* what;
        const char* file;
        fs::path to;
        int status;
        std::string said; // in an error item (status 0) or on stderr (status 1)
    } const cases[] = {
        {"a recipe linked to a file outside", "Recipe/Rep0000.rcp", outside, 0,
         "The file Recipe/Rep0000.rcp of the source project leads out of the project folder and was not "
         "read"},
        {"an address mapping linked to /dev/zero", "SourAddrToDestAddrInfo_UnBuild.xml", "/dev/zero", 0,
         "The file SourAddrToDestAddrInfo_UnBuild.xml of the source project leads out of the project folder "
         "and was not read"},
        {"a font library linked to a file outside", "Font.hft", outside, 1, refused},
        {"a font library linked to /dev/zero", "Font.hft", "/dev/zero", 1, refused},
        {"a screen linked to itself", "screens/3.hsc", "3.hsc", 1,
         "screens/3.hsc: Too many levels of symbolic links)"},
    };
    const fs::path backup = temp.Path() / "backup";
    fs::copy(folder, backup, fs::copy_options::recursive);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove_all(folder);
        fs::copy(backup, folder, fs::copy_options::recursive);
        fs::remove_all(parent);
        fs::create_directory(parent);
        fs::remove_all(state);
        link(c.file, c.to);
        const CliRun run =
            Cli("convert " + Quote(sample.string()) + " --out-dir " + Quote(parent.string()) + " --lang en");
        ASSERT_EQ(run.status, c.status) << run.err;
        if (c.status == 1) {
            EXPECT_NE(run.err.find(c.said), std::string::npos) << run.err;
            EXPECT_EQ(run.err.find("points outside"), std::string::npos) << run.err;
            ExpectNothingLeft(Names(parent), true, run.err);
            continue;
        }
        pugi::xml_document report;
        ASSERT_TRUE(report.load_file((parent / "FillingLine_QX_1" / "ReportFile" / "Report.xml").c_str()));
        bool found = false;
        for (const pugi::xpath_node& node : report.select_nodes("//*[@caption]"))
            found = found || (node.node().attribute("ErrorType").as_int() == 2 &&
                              std::string(node.node().attribute("caption").value()) == c.said);
        EXPECT_TRUE(found) << c.said;
    }
    unsetenv("TMPDIR");
}

// A look that fails is named by its own reason, never as the absence it is not: the data folder's template
// for the panel that cannot be looked at (an I/O error) is no missing template, and the hidden folder of the
// project that cannot be looked at just before it takes its name is no folder that is gone.
TEST_F(FaultsTest, ALookThatFailsIsNamedByItsOwnReason) {
    const fs::path templateDir = data / "Template" / "EN" / "Nomal" / "800_480";
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path trace = temp.Path() / "trace.txt";
    {
        SCOPED_TRACE("the template");
        const CliRun run =
            Shell(kHangLimit +
                      Traced("-o " + Quote(trace.string()) +
                             " -e trace=%%stat -e inject=%%stat:error=EIO:when=1 -P " +
                             Quote(templateDir.string())) +
                      Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " 2>" + Quote(err.string()),
                  err);
        EXPECT_NE(convtest::ReadText(trace).find("(INJECTED)"), std::string::npos)
            << "the fault did not fire";
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_EQ(run.err,
                  "mavo2qx-cli: Part of the data folder cannot be read, so nothing can be converted: " +
                      templateDir.string() + ": Input/output error\n");
        ExpectNothingLeft(Names(parent), false, run.err);
    }
    {
        SCOPED_TRACE("the hidden folder, before it takes its name");
        Fresh();
        // The first look at it after the open that syncs the finished project, which it is named after.
        const std::string hidden = parent.string() + "/.Line1_QX_converting.mavo2qx-";
        const fs::path faults = temp.Path() / "faults.txt";
        const CliRun run = Shell(
            kHangLimit +
                WithFailingCall({"open:" + hidden + "*/project", "lstat", 1, hidden + "*", EIO}, faults) +
                Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " 2>" + Quote(err.string()),
            err);
        const FiredFault fired = ReadFiredFault(faults);
        EXPECT_EQ(fired.line.rfind("failed lstat 1 after open " + hidden, 0), 0U)
            << "the fault did not fire:\n"
            << convtest::ReadText(faults);
        EXPECT_EQ(fired.file.rfind(hidden, 0), 0U) << fired.file;
        EXPECT_EQ(fired.file.find('/', hidden.size()), std::string::npos) << fired.file;
        EXPECT_TRUE(fired.between.empty()) << ::testing::PrintToString(fired.between);
        EXPECT_EQ(run.status, 1) << run.err;
        EXPECT_NE(run.err.find("mavo2qx-cli: The conversion failed: Input/output error"), std::string::npos)
            << run.err;
        EXPECT_EQ(run.err.find("No such file"), std::string::npos) << run.err;
        ExpectNothingLeft(Names(parent), true, run.err);
    }
}

// The project's folder, finished, that cannot be looked at just before it takes its name fails the run, and
// the log says it cannot be looked at, and why; only one that is gone is said to be no longer the folder the
// conversion made.
TEST_F(FaultsTest, AProjectFolderThatCannotBeLookedAtIsNotSaidToBeAnother) {
    struct Case {
        const char* what;
        int error;
        const char* logged; // after the folder's path
    } const cases[] = {
        {"no permission", EACCES, " cannot be looked at: Permission denied"},
        {"an I/O error", EIO, " cannot be looked at: Input/output error"},
        {"gone", ENOENT, " is no longer the folder this conversion made"},
    };
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path faults = temp.Path() / "faults.txt";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Fresh();
        fs::remove(faults);
        // The first look at it after the open that syncs it.
        const std::string project = parent.string() + "/.Line1_QX_converting.mavo2qx-*/project";
        const CliRun run =
            Shell(kHangLimit + WithFailingCall({"open:" + project, "lstat", 1, project, c.error}, faults) +
                      Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " 2>" + Quote(err.string()),
                  err);
        const FiredFault fired = ReadFiredFault(faults);
        EXPECT_EQ(fired.line.rfind("failed lstat 1 after open " + parent.string(), 0), 0U)
            << "the fault did not fire:\n"
            << convtest::ReadText(faults);
        EXPECT_TRUE(fired.file.ends_with("/project")) << fired.file;
        EXPECT_EQ(run.status, 1) << run.err;
        const std::string log = convtest::ReadText(History().parent_path() / "mavo2qx.log");
        EXPECT_NE(log.find(fired.file + c.logged + "\n"), std::string::npos) << log;
        ExpectNothingLeft(Names(parent), true, run.err);
    }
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

// A file of the new project that cannot be written fails the conversion, whichever section writes it: an
// I/O error on the write, or the rename, of one file at a time, or on making one of its folders, ends the run
// with status 1, naming the file and why, and leaves no folder and a record of a failed conversion. So does
// the rescaled copy of the source's font library in the run's temporary folder, without which the fonts keep
// heights made for the old panel. The call is picked by the file's path, which only the run knows (its
// folders are its own): the first of its kind on the file after main begins.
TEST_F(FaultsTest, AFileOfTheProjectThatCannotBeWrittenFailsTheConversion) {
    const fs::path sample = SampleWithOwnTmp();
    const fs::path tmp = temp.Path() / "tmp";
    source = sample;
    const std::string args =
        "convert " + Quote(sample.string()) + " --out-dir " + Quote(parent.string()) + " --lang en";
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path faults = temp.Path() / "faults.txt";
    struct Case {
        const char* call;
        const char* file;     // its name; a file is written under a temporary name that holds it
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
        fs::remove(faults);
        const fs::path folder = c.scratch ? tmp : parent;
        const std::string pattern = std::string(c.call) == "write" ? folder.string() + "/*" + c.file + "*"
                                                                   : folder.string() + "/*/" + c.file;
        const CliRun run = Shell(kHangLimit + WithFailingCall({"main:*", c.call, 1, pattern, EIO}, faults) +
                                     Quote(MAVO2QX_CLI) + " " + args + " 2>" + Quote(err.string()),
                                 err);
        const FiredFault fired = ReadFiredFault(faults);
        EXPECT_EQ(
            fired.line.rfind("failed " + std::string(c.call) + " 1 after main *: " + folder.string(), 0), 0U)
            << "the fault did not fire:\n"
            << convtest::ReadText(faults);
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

} // namespace
} // namespace faultstest
