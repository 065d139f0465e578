// mavo2qx-cli when memory runs out: under a limit, or one allocation failing at a chosen point of the run
// (the test's failing allocator). The run ends whole, or as a failure with nothing left and a failed record
// that names the memory.
#include "faultsfixture.h"

namespace faultstest {
namespace {

// The picture fixtures, one of each format the converter decodes.
const fs::path kPictures =
    fs::path(MAVO_SOURCE_DIR) / "tests" / "mavo2qx" / "parts" / "fixtures" / "pictures";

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
        ExpectFailedForWantOfMemory(run);
        unsetenv("TMPDIR");
    }
}

// One allocation that fails, wherever the conversion stands, ends it whole or not at all: before the project
// has its name, status 1 with the memory named, nothing left (in the folder for the new project and in
// $TMPDIR), and a failed record that names it (no record when the start refused the conversion); once it has
// its name, status 0 and the whole project, with its record, or without it (memory that runs out as the
// history is written) and then said to be. No file is called damaged or unreadable for it, and nothing
// aborts. Each allocation to fail is picked by what the run does just before it (a file opened, a name taken,
// a folder made, main begun), or is each of a stretch of the run up to what it does next, and the failing
// allocator's trace shows that it failed there. A drawing of the data folder of 2 MB (34,000 rectangles) runs
// out inside the drawing library, whose failure is memory's since an allocation failed within it.
TEST_F(FaultsTest, OneAllocationThatFailsEndsTheConversionWholeOrNotAtAll) {
    const fs::path sample = SampleWithOwnTmp();
    source = sample;
    const fs::path sampleDir = sample.parent_path();
    const fs::path tmp = temp.Path() / "tmp";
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
    const fs::path trace = temp.Path() / "trace.txt";
    const fs::path project = parent / "FillingLine_QX_1";
    const std::string hidden = (parent / ".FillingLine_QX_converting.mavo2qx-*").string();
    const auto run = [&](const AllocationFault& fault) {
        fs::remove(trace);
        return ConvertAfresh(sample, kHangLimit + WithFailingAllocation(fault, trace),
                             "--data-dir " + Quote(dataCopy.string()));
    };

    // The run with memory, whose project every run that stands must equal.
    const CliRun whole = run({"main:*", 0});
    ASSERT_EQ(whole.status, 0) << whole.err;
    const std::vector<std::string> files = FilesBelow(project);
    ASSERT_FALSE(files.empty());

    enum class End { Refused, Failed, Stands, StandsUnrecorded };
    struct Case {
        const char* what;
        AllocationFault fault; // its nth left out: each of `nths`
        std::vector<unsigned long> nths;
        End end;
    };
    const Case cases[] = {
        {"the arguments, as main copies and parses them", {"main:*"}, {1, 2, 3}, End::Refused},
        {"the logging, as it is set up",
         {"mkdir:" + History().parent_path().string()},
         {1, 2, 3, 4, 5, 6, 7, 8},
         End::Refused},
        // The appender that the configuration makes has opened its file (after the check that it can be).
        {"the log file's appender, as the logging's configuration makes it",
         {"open:" + (History().parent_path() / "mavo2qx.log").string(), 0, "", 2},
         {1, 2, 3, 4, 5},
         End::Refused},
        {"the language file, at the start",
         {"open:" + (dataCopy / "Language" / "English.xml").string()},
         {1},
         End::Refused},
        {"the source project file, read by the start's checks",
         {"open:" + sample.string()},
         {1},
         End::Refused},
        {"the hidden folder's mark, in the making",
         {"open:" + hidden + "/.mavo2qx-run.mavo2qx-*"},
         {1, 2},
         End::Failed},
        {"the project template, copied",
         {"open:" + (dataCopy / "Template").string() + "/*"},
         {1},
         End::Failed},
        {"a screen file", {"open:" + (sampleDir / "screens").string() + "/*"}, {1}, End::Failed},
        {"the recipe", {"open:" + (sampleDir / "Recipe" / "Rep0000.rcp").string()}, {1}, End::Failed},
        {"the font library's folder in $TMPDIR, just made",
         {"mkdir:" + (tmp / "mavo2qx-font").string() + "*"},
         {1, 3},
         End::Failed},
        {"the drawing, at its first element", {"open:" + drawing.string()}, {1}, End::Failed},
        {"the report file, written in the project",
         {"rename:" + hidden + "/project/ReportFile/Report.xml"},
         {1},
         End::Failed},
        {"the project, just named", {"rename:" + project.string()}, {1}, End::Stands},
        {"the history, written after the name",
         {"open:" + (History().parent_path() / ".ConverHistory.xml.mavo2qx-*").string()},
         {1},
         End::StandsUnrecorded},
    };
    for (const Case& c : cases) {
        for (const unsigned long nth : c.nths) {
            SCOPED_TRACE(std::string(c.what) + ", allocation " + std::to_string(nth));
            AllocationFault fault = c.fault;
            fault.nth = nth;
            const CliRun failed = run(fault);
            // It failed where it was meant to, among the allocations meant.
            const FiredFault fired = ReadFiredFault(trace);
            ASSERT_EQ(fired.line.rfind("failed allocation " + std::to_string(nth) + " after ", 0), 0U)
                << convtest::ReadText(trace);
            EXPECT_NE(fired.line.find(fault.in.empty() ? std::string(" new")
                                                       : fault.in.substr(fault.in.find(':') + 1)),
                      std::string::npos)
                << fired.line;
            for (const char* misread : {"cannot be read", "cannot read", "damaged", "could not be loaded"})
                EXPECT_EQ(failed.err.find(misread), std::string::npos) << failed.err;
            EXPECT_TRUE(Names(tmp).empty()) << ::testing::PrintToString(Names(tmp));
            pugi::xml_document doc;
            const std::vector<pugi::xml_node> records = Records(doc);
            switch (c.end) {
            case End::Refused:
                EXPECT_EQ(failed.status, 1) << failed.err;
                EXPECT_NE(failed.err.find("Cannot allocate memory"), std::string::npos) << failed.err;
                ExpectNothingLeft(Names(parent), false, failed.err);
                break;
            case End::Failed:
                ExpectFailedForWantOfMemory(failed);
                break;
            case End::Stands:
            case End::StandsUnrecorded:
                EXPECT_EQ(failed.status, 0) << failed.err;
                EXPECT_EQ(Names(parent), std::vector<std::string>{"FillingLine_QX_1"});
                EXPECT_EQ(FilesBelow(project), files);
                EXPECT_EQ(failed.out, whole.out);
                if (c.end == End::Stands) {
                    ASSERT_EQ(records.size(), 1U);
                    EXPECT_EQ(fs::path(records[0].attribute("DstPrjPath").value()), project);
                } else {
                    EXPECT_TRUE(records.empty());
                    EXPECT_NE(failed.err.find("mavo2qx-cli: The conversion is not recorded in the conversion "
                                              "history (Cannot allocate memory)"),
                              std::string::npos)
                        << failed.err;
                }
                break;
            }
        }
    }

    // Each allocation from the making of the hidden folder up to the first after the run began its mark in
    // the making, each in a run of its own.
    const std::vector<SweepRun> madeHidden = Sweep(
        sample,
        [](unsigned long nth, const fs::path& sweepTrace) {
            return kHangLimit +
                   WithFailingAllocation({"mkdir:*/.FillingLine_QX_converting.mavo2qx-*", nth}, sweepTrace);
        },
        "--data-dir " + Quote(dataCopy.string()),
        [](const FiredFault& fired) {
            return std::any_of(fired.between.begin(), fired.between.end(), [](const std::string& event) {
                return event.find("/.mavo2qx-run.mavo2qx-") != std::string::npos;
            });
        });
    ASSERT_FALSE(madeHidden.empty());
    for (const SweepRun& r : madeHidden) {
        EXPECT_EQ(r.fired.line.rfind("failed allocation " + std::to_string(r.nth) + " after mkdir ", 0), 0U)
            << r.fired.line;
        EXPECT_TRUE(r.fired.line.ends_with(" new")) << r.fired.line;
        EXPECT_EQ(r.run.status, 1) << r.run.err;
        ExpectWholeOrNothing(r, {});
        EXPECT_NE(r.run.err.find("mavo2qx-cli: The conversion failed: Cannot allocate memory"),
                  std::string::npos)
            << r.run.err;
        ASSERT_EQ(r.records.size(), 1U);
    }

    // Amid the drawing's 34,000 elements, each an allocation of the drawing library: its allocations after
    // its open, 1, 4, 16, ..., each in a run of its own, up to the first the run makes after it opened
    // another file.
    const std::vector<SweepRun> amid = Sweep(
        sample,
        [&](unsigned long nth, const fs::path& sweepTrace) {
            return kHangLimit + WithFailingAllocation({"open:" + drawing.string(), nth}, sweepTrace);
        },
        "--data-dir " + Quote(dataCopy.string()), OpensAFileFirst, [](unsigned long n) { return 4 * n; });
    ASSERT_FALSE(amid.empty());
    EXPECT_GE(amid.back().nth, 16384U);
    for (const SweepRun& r : amid) {
        EXPECT_EQ(r.run.status, 1) << r.run.err;
        ExpectWholeOrNothing(r, {});
        EXPECT_NE(r.run.err.find("mavo2qx-cli: The conversion failed: Cannot allocate memory"),
                  std::string::npos)
            << r.run.err;
    }
    unsetenv("TMPDIR");
}

// Memory that runs out inside a picture library is no picture that cannot be decoded or written: the
// conversion fails as it does for memory that runs out anywhere else. Each library's first allocation for a
// picture of its format fails, the picture put into the sample's picture library; libpng also writes a
// drawing's picture, and every allocation of libpng (zlib's within it among them) from the open of a PNG to
// the next file the run opens fails in a run of its own. libmng allocates through the decoder's own
// allocator, in the program.
TEST_F(FaultsTest, MemoryThatRunsOutInAPictureLibraryFailsTheConversion) {
    const fs::path sample = SampleWithOwnTmp();
    source = sample;
    const fs::path library = sample.parent_path() / "G_Picture" / "G_bmplib";
    const fs::path installed =
        fs::canonical(fs::path(MAVO2QX_CLI).parent_path().parent_path() / "share" / "mavo2qx");
    // Each fixture as a picture of the library of its own.
    const std::vector<std::string> files = {"flat.jpg",   "colors.tif", "colors_zip.tif",
                                            "colors.mng", "colors.jp2", "colors.gif"};
    for (const std::string& file : files)
        fs::copy_file(kPictures / file, library / file);
    ASSERT_NO_FATAL_FAILURE(AddToPictureLibrary(sample, files));
    const fs::path trace = temp.Path() / "trace.txt";
    const auto opened = [&](const char* file) { return "open:" + (library / file).string(); };
    const struct Case {
        const char* what;
        AllocationFault fault;
    } cases[] = {
        {"libpng, writing a drawing's picture",
         {"open:" + (installed / "zek" / "Switch" / "bs_001.zek").string(), 1, "object:libpng16"}},
        {"libjpeg", {opened("flat.jpg"), 1, "object:libjpeg"}},
        {"libtiff", {opened("colors.tif"), 1, "object:libtiff"}},
        {"zlib within libtiff", {opened("colors_zip.tif"), 1, "object:libz"}},
        {"libmng", {opened("colors.mng"), 1, "object:mavo2qx-cli"}},
        {"OpenJPEG", {opened("colors.jp2"), 1, "object:libopenjp2"}},
        {"giflib", {opened("colors.gif"), 1, "object:libgif"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(trace);
        const CliRun run = ConvertAfresh(sample, kHangLimit + WithFailingAllocation(c.fault, trace));
        const FiredFault fired = ReadFiredFault(trace);
        ASSERT_FALSE(fired.line.empty()) << convtest::ReadText(trace);
        EXPECT_NE(fired.line.find(c.fault.in.substr(7)), std::string::npos) << fired.line;
        ExpectFailedForWantOfMemory(run);
    }
    const std::vector<SweepRun> runs = Sweep(
        sample,
        [&](unsigned long nth, const fs::path& sweepTrace) {
            return kHangLimit +
                   WithFailingAllocation({opened("tank.png"), nth, "object:libpng16"}, sweepTrace);
        },
        "", OpensAFileFirst);
    // libpng's own structures, zlib's state and window, the rows.
    EXPECT_GT(runs.size(), 3U);
    for (const SweepRun& r : runs) {
        EXPECT_NE(r.fired.line.find("libpng16"), std::string::npos) << r.fired.line;
        EXPECT_EQ(r.run.status, 1) << r.run.err;
        ExpectWholeOrNothing(r, {});
    }
    unsetenv("TMPDIR");
}

// errno is unspecified after calls that succeed: the C library's malloc leaves ENOMEM when its heap cannot
// grow and it maps the memory instead. A picture library that fails on a damaged picture after such an
// allocation has failed on the picture, not for want of memory: the conversion goes on, and the report says
// that the picture cannot be decoded. Here the first allocation made for the damaged picture leaves ENOMEM;
// each picture has a byte of its first image data chunk changed, which its checksum no longer matches.
TEST_F(FaultsTest, ErrnoLeftByAnAllocationThatWasMadeIsNoMemoryThatRanOut) {
    const fs::path sample = SampleWithOwnTmp();
    source = sample;
    const fs::path library = sample.parent_path() / "G_Picture" / "G_bmplib";
    const std::vector<std::string> files = {"damaged.png", "damaged.mng"};
    for (const auto& [from, to] : {std::pair{"colors.png", "damaged.png"}, {"colors.mng", "damaged.mng"}}) {
        std::string bytes = convtest::ReadText(kPictures / from);
        const std::size_t data = bytes.find("IDAT");
        ASSERT_NE(data, std::string::npos) << from;
        bytes[data + 4] = static_cast<char>(bytes[data + 4] ^ 0x01);
        std::ofstream(library / to, std::ios::binary) << bytes;
    }
    ASSERT_NO_FATAL_FAILURE(AddToPictureLibrary(sample, files));
    const fs::path trace = temp.Path() / "trace.txt";
    for (const std::string& file : files) {
        SCOPED_TRACE(file);
        fs::remove(trace);
        const AllocationFault fault{"open:" + (library / file).string(), 1, "object:*"};
        const CliRun run = ConvertAfresh(sample, kHangLimit + "env MAVO_FAIL_STALE_ERRNO=1 " +
                                                     WithFailingAllocation(fault, trace));
        const FiredFault fired = ReadFiredFault(trace);
        EXPECT_EQ(fired.line.rfind("ENOMEM left by allocation 1 after open " + (library / file).string(), 0),
                  0U)
            << convtest::ReadText(trace);
        ASSERT_EQ(run.status, 0) << run.err;
        pugi::xml_document report;
        ASSERT_TRUE(report.load_file((parent / "FillingLine_QX_1" / "ReportFile" / "Report.xml").c_str()));
        int said = 0;
        for (const pugi::xpath_node& node : report.select_nodes("//*[@caption]")) {
            const std::string caption = node.node().attribute("caption").value();
            said += caption.find(file) != std::string::npos &&
                    caption.find("the picture cannot be decoded") != std::string::npos;
        }
        EXPECT_EQ(said, 1) << convtest::ReadText(parent / "FillingLine_QX_1" / "ReportFile" / "Report.xml");
    }
    unsetenv("TMPDIR");
}

// Where memory that runs out can only end the program, a conversion allocates nothing: no thread_local needs
// its destructor registered with the C library, which ends the process when that registration finds no
// memory ("failed to register TLS destructor"), and nothing allocates once main has returned (the
// destructors of static objects, the logging library's among them, cannot fail a conversion). Such an
// allocation would fail here: the run makes its whole project, and the failing allocator saw the event and
// no allocation to fail after it.
TEST_F(FaultsTest, NothingAllocatesWhereMemoryThatRunsOutCanOnlyEndTheProgram) {
    const fs::path sample = SampleWithOwnTmp();
    source = sample;
    const fs::path trace = temp.Path() / "trace.txt";
    const struct Case {
        const char* what;
        AllocationFault fault;
        const char* event;
    } cases[] = {
        {"a thread_local's destructor registered",
         {"main:*", 1, "call:__cxa_thread_atexit_impl"},
         "armed by main"},
        {"after main", {"exit:*", 1}, "armed by exit"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fs::remove(trace);
        const CliRun run = ConvertAfresh(sample, kHangLimit + WithFailingAllocation(c.fault, trace));
        EXPECT_EQ(run.status, 0) << run.err;
        EXPECT_EQ(Names(parent), std::vector<std::string>{"FillingLine_QX_1"});
        EXPECT_NE(convtest::ReadText(trace).find(c.event), std::string::npos);
        EXPECT_EQ(ReadFiredFault(trace).line, "");
    }
    unsetenv("TMPDIR");
}

// A conversion that failed for a reason of its own (a screen file missing) and then runs out of memory while
// its failure is recorded (the first allocation after the history file, which holds no record yet, is opened
// to be read) keeps its reason: the line names it, the record is missing and that is said, with the memory,
// and nothing is left.
TEST_F(FaultsTest, MemoryThatRunsOutWhileAFailureIsRecordedKeepsItsReason) {
    fs::remove(source.parent_path() / "screens" / "3.hsc");
    const fs::path err = temp.Path() / "stderr.txt";
    const fs::path trace = temp.Path() / "trace.txt";
    const auto run = [&](unsigned long nth) {
        fs::remove(trace);
        fs::remove_all(state);
        fs::create_directories(History().parent_path());
        std::ofstream(History()) << "<historyTable filever=\"2.0\"></historyTable>";
        return Shell(kHangLimit + WithFailingAllocation({"open:" + History().string(), nth}, trace) +
                         Quote(MAVO2QX_CLI) + " " + Args(source, parent) + " 2>" + Quote(err.string()),
                     err);
    };
    const CliRun plain = run(0);
    ASSERT_EQ(plain.status, 1) << plain.err;
    const std::string reason = "mavo2qx-cli: The Mavo source project could not be loaded";
    ASSERT_NE(plain.err.find(reason), std::string::npos) << plain.err;
    const CliRun failed = run(1);
    ASSERT_EQ(ReadFiredFault(trace).line.rfind("failed allocation 1 after open " + History().string(), 0), 0U)
        << convtest::ReadText(trace);
    EXPECT_EQ(failed.status, 1) << failed.err;
    EXPECT_NE(failed.err.find(reason), std::string::npos) << failed.err;
    EXPECT_EQ(failed.err.find("The conversion failed: Cannot allocate memory"), std::string::npos)
        << failed.err;
    pugi::xml_document doc;
    EXPECT_TRUE(Records(doc).empty());
    EXPECT_NE(failed.err.find("mavo2qx-cli: The conversion is not recorded in the conversion history (" +
                              History().string() + ": Cannot allocate memory"),
              std::string::npos)
        << failed.err;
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

} // namespace
} // namespace faultstest
