// mavo2qx-cli when memory runs out: under a limit, or one allocation failing at a chosen point of the run
// (the test's failing allocator). The run ends whole, or as a failure with nothing left and a failed record
// that names the memory.
#include "faultsfixture.h"

namespace faultstest {
namespace {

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

} // namespace
} // namespace faultstest
