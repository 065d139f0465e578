#include "app/core/conversionjob.h"
#include "app/core/history.h"
#include "app/core/reportpage.h"
#include "driver/converprj.h"
#include "foundation/language.h"
#include "foundation/systemreason.h"
#include "support/convtest.h"
#include "support/opencount.h"

#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <map>
#include <new>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class JobTest : public ::testing::Test {
public:
    convtest::TempFolder temp;
    fs::path source;
    fs::path parent;
    CConverPrj converter{convtest::FixtureData()};
    convtest::RecordingSink observer;

    void SetUp() override {
        source = temp.Copy(convtest::Fixtures() / "projects" / "Line1");
        parent = temp.Path() / "out";
        fs::create_directory(parent);
        // The history goes into the test's own state folder.
        setenv("XDG_STATE_HOME", (temp.Path() / "state").c_str(), 1);
        ASSERT_EQ(converter.LoadPartsMappingTable(), 0);
    }

    ConversionRequest Request(fs::path dataDir = convtest::FixtureData()) const {
        ConversionRequest request;
        request.SourcePrjFile = source / "Line1.hmp";
        request.TargetParent = parent;
        request.DataDir = std::move(dataDir);
        return request;
    }
};

TEST_F(JobTest, ConvertsAProjectIntoANewFolder) {
    const std::map<std::string, std::string> before = convtest::Snapshot(source);
    CConversionJob job(converter, Request(), &observer);
    const ConversionResult& result = job.Execute();
    ASSERT_TRUE(result.Succeeded) << result.FailureText;
    EXPECT_EQ(result.ProjectDir, parent / "Line1_QX_1");
    EXPECT_EQ(result.ReportFile, parent / "Line1_QX_1" / "ReportFile" / "Report.xml");
    EXPECT_EQ(observer.finished, 1);
    EXPECT_TRUE(observer.succeeded);
    ASSERT_FALSE(observer.progress.empty());
    EXPECT_EQ(observer.progress.back(), 100);

    // The panel of the new project.
    pugi::xml_document project;
    ASSERT_TRUE(project.load_file((result.ProjectDir / "HMIProject.qx").c_str()));
    const pugi::xml_node hmiSet = project.child("project").child("HmiSet");
    EXPECT_STREQ(hmiSet.attribute("ConvByMAVO").value(), "1");
    EXPECT_STREQ(hmiSet.attribute("Type").value(), "QX4090");
    EXPECT_STREQ(hmiSet.attribute("HmiTypeIndex").value(), "40");
    EXPECT_STREQ(hmiSet.attribute("Width").value(), "800");
    EXPECT_STREQ(hmiSet.attribute("RotateAngle").value(), "0");

    // Screen files: the parts of converted types, the groups (the dropped member leaves a group of one).
    pugi::xml_document screen;
    ASSERT_TRUE(screen.load_file((result.ProjectDir / "screens" / "1.hsc").c_str()));
    std::vector<std::string> names;
    for (const pugi::xml_node& part : screen.child("ScrInfo").children("PartInfo"))
        names.emplace_back(part.attribute("PartName").value());
    EXPECT_EQ(names, (std::vector<std::string>{"启动", "Speed", "Frame", "Lonely"}));
    pugi::xml_document scriptScreen;
    ASSERT_TRUE(scriptScreen.load_file((result.ProjectDir / "screens" / "3.hsc").c_str()));
    EXPECT_STREQ(scriptScreen.child("ScrInfo")
                     .child("Script")
                     .child("TimerAction")
                     .child("Timer")
                     .attribute("Interval")
                     .value(),
                 "1");

    // The report: every item the observer saw, the summary and the closing items.
    pugi::xml_document report;
    ASSERT_TRUE(report.load_file(result.ReportFile.c_str()));
    const pugi::xml_node root = report.child("Report");
    EXPECT_EQ(result.ItemCounts.Items, static_cast<int>(observer.entries.size()));
    int warnings = 0;
    int errors = 0;
    for (const auto& entry : observer.entries) {
        warnings += entry.item.ErrorType == kErrorTypeWarning ? 1 : 0;
        errors += entry.item.ErrorType == kErrorTypeError ? 1 : 0;
    }
    EXPECT_EQ(result.ItemCounts.WarningItems, warnings);
    EXPECT_EQ(result.ItemCounts.ErrorItems, errors);
    const auto summary = report.select_nodes("/Report/Summary/Info");
    ASSERT_GE(summary.size(), 2U);
    EXPECT_EQ(std::string(summary[0].node().text().get()), FormatLangText("STR_4055", "MAVO 405"));
    EXPECT_EQ(std::string(summary[1].node().text().get()), FormatLangText("STR_4056", "QX4090"));
    EXPECT_TRUE(root.child("Register"));

    // The report page's data came with the project, made by the conversion from the items it held: the
    // same as the page's data made again from the Report.xml it saved.
    const fs::path page = result.ProjectDir / "ReportFile";
    const std::string data = convtest::ReadText(page / "data.js");
    EXPECT_NE(data.find(LangText("STR_1028")), std::string::npos);
    const std::string lang = convtest::ReadText(page / "lang.js");
    EXPECT_EQ(lang.rfind("var reportLang = \"", 0), 0U) << lang;
    const fs::path again = temp.Path() / "again";
    fs::create_directories(again / "ReportFile");
    fs::copy_file(result.ReportFile, again / "ReportFile" / "Report.xml");
    EXPECT_TRUE(ExportReportPage(again).DataWritten);
    EXPECT_EQ(convtest::ReadText(again / "ReportFile" / "data.js"), data);
    EXPECT_EQ(convtest::ReadText(again / "ReportFile" / "lang.js"), lang);

    const auto closing = observer.WithCaption(LangText("STR_1028"));
    ASSERT_EQ(closing.size(), 1U);
    EXPECT_EQ(observer.entries.back().option, 100);
    // Screen 1005 is a system screen whose file is not named after it: noted as an error for the full view.
    bool skippedNote = false;
    for (const auto& entry : observer.entries)
        skippedNote |= entry.item.ErrorType == kErrorTypeError && entry.option == 0;
    EXPECT_TRUE(skippedNote);

    // Nothing of the source project changed, and nothing was added to its folder.
    EXPECT_EQ(convtest::Snapshot(source), before);

    pugi::xml_document history;
    ASSERT_TRUE(history.load_file((temp.Path() / "state" / "mavo2qx" / "ConverHistory.xml").c_str()));
    EXPECT_EQ(std::string(history.child("historyTable").child("Prj").attribute("DstPrjPath").value()),
              result.ProjectDir.string());
}

// A refusal names what it is about, as data beside its text (FailureSubject) where the text does not.
TEST_F(JobTest, RefusesToStartWithoutCreatingAnything) {
    enum class Subject { None, Source, Parent };
    using Refusal = ConversionRefusal;
    struct Case {
        const char* text;
        void (*change)(JobTest&, ConversionRequest&);
        Subject subject;
        Refusal refusal;
    };
    const Case cases[] = {
        {"STR_1053", [](JobTest&, ConversionRequest& r) { r.SourcePrjFile.clear(); }, Subject::None,
         Refusal::NoSource},
        {"STR_1048",
         [](JobTest&, ConversionRequest& r) { r.SourcePrjFile = r.SourcePrjFile.parent_path() / "x.hmp"; },
         Subject::Source, Refusal::Source},
        {"STR_1096",
         [](JobTest&, ConversionRequest& r) {
             r.SourcePrjFile = r.SourcePrjFile.parent_path() / "fifo.hmp";
             ASSERT_EQ(::mkfifo(r.SourcePrjFile.c_str(), 0600), 0);
         },
         Subject::Source, Refusal::Source},
        {"STR_1096", [](JobTest&, ConversionRequest& r) { r.SourcePrjFile = r.SourcePrjFile.parent_path(); },
         Subject::Source, Refusal::Source},
        {"STR_1057", [](JobTest& t, ConversionRequest& r) { r.TargetParent = t.temp.Path() / "missing"; },
         Subject::Parent, Refusal::TargetMissing},
        {"STR_9900",
         [](JobTest& t, ConversionRequest& r) {
             r.TargetParent = t.temp.Path() / "a-file";
             std::ofstream(r.TargetParent) << "not a folder";
         },
         Subject::Parent, Refusal::TargetNotFolder},
        // The source project is only read: not its folder, nor one in it, however it is named.
        {"STR_9902", [](JobTest& t, ConversionRequest& r) { r.TargetParent = t.source; }, Subject::Parent,
         Refusal::TargetInSource},
        {"STR_9902",
         [](JobTest& t, ConversionRequest& r) {
             r.TargetParent = t.temp.Path() / "link";
             fs::create_directory_symlink(t.source / "screens", r.TargetParent);
         },
         Subject::Parent, Refusal::TargetInSource},
        {"STR_1016",
         [](JobTest& t, ConversionRequest&) { std::ofstream(t.source / "Line1.hmp") << "<project/>"; },
         Subject::Source, Refusal::Source},
    };
    for (const Case& c : cases) {
        ConversionRequest request = Request();
        c.change(*this, request);
        CConversionJob job(converter, request, &observer);
        const ConversionResult& result = job.Execute();
        EXPECT_FALSE(result.Succeeded) << c.text;
        EXPECT_EQ(result.FailureText, LangText(c.text)) << c.text;
        EXPECT_EQ(result.Refusal, c.refusal) << c.text;
        EXPECT_EQ(result.FailureSubject, c.subject == Subject::Source   ? request.SourcePrjFile
                                         : c.subject == Subject::Parent ? request.TargetParent
                                                                        : fs::path())
            << c.text;
        EXPECT_TRUE(fs::is_empty(parent)) << c.text;
    }
    CConverPrj withoutTables(convtest::FixtureData());
    CConversionJob job(withoutTables, Request(), &observer);
    EXPECT_EQ(job.Execute().FailureText, LangText("STR_1047"));
    EXPECT_EQ(job.Result().Refusal, ConversionRefusal::DataFolder);
    EXPECT_TRUE(job.Result().FailureSubject.empty());
    EXPECT_TRUE(fs::is_empty(parent));
}

// A conversion that fails after its folder was filled leaves no folder, and a history record of a failed
// attempt that names no project.
TEST_F(JobTest, SmallSourcePanelFailsAndLeavesNothing) {
    std::string text = convtest::ReadText(source / "Line1.hmp");
    text.replace(text.find("Width=\"800\""), 11, "Width=\"239\"");
    std::ofstream(source / "Line1.hmp") << text;
    CConversionJob job(converter, Request(), &observer);
    const ConversionResult& result = job.Execute();
    EXPECT_FALSE(result.Succeeded);
    // The general text, followed by why: the panel's size.
    const std::string failure = LangText("STR_1050") + ": " + FormatLangText("STR_9940", 239, 480);
    EXPECT_EQ(result.FailureText, failure);
    EXPECT_FALSE(observer.succeeded);
    EXPECT_TRUE(result.ProjectDir.empty());
    EXPECT_TRUE(fs::is_empty(parent));
    std::vector<_tagHistoryRecord> records;
    ASSERT_TRUE(LoadHistoryRecord(records, temp.Path() / "state" / "mavo2qx" / "ConverHistory.xml"));
    ASSERT_EQ(records.size(), 1U);
    EXPECT_TRUE(records[0].Failed);
    EXPECT_EQ(records[0].Reason, failure);
    EXPECT_TRUE(records[0].DstPrjPath.empty());
    EXPECT_EQ(records[0].SrcPrjPath, (source / "Line1.hmp").string());
}

// Memory that runs out while the project is built fails the conversion as any other failure does: its
// folder removed and the attempt recorded as failed; once the project has its name it stands. The memory runs
// out where the conversion hands an item or its progress on, as it may in any allocation of the job's.
TEST_F(JobTest, MemoryThatRunsOutWhileConvertingFailsIt) {
    class CExhaustingSink final : public IReportSink {
    public:
        explicit CExhaustingSink(int itemAt, int progressAt) : m_itemAt(itemAt), m_progressAt(progressAt) {}
        void Item(const _ReportItemInfo&, std::optional<int>) override {
            if (++m_items == m_itemAt)
                throw std::bad_alloc();
        }
        void Progress(int percent) override {
            if (percent == m_progressAt)
                throw std::bad_alloc();
        }
        void Finished(bool ok, std::string_view) override { succeeded = ok, ++finished; }
        bool succeeded = false;
        int finished = 0;

    private:
        int m_itemAt;
        int m_progressAt;
        int m_items = 0;
    };
    struct Case {
        const char* name;
        int itemAt;     // the item whose hand-over runs out of memory (0: none)
        int progressAt; // the progress whose hand-over does (-1: none)
        bool projectStands;
    };
    const Case cases[] = {
        {"first item, the report's preamble", 1, -1, false},
        {"an item among the parts", 40, -1, false},
        {"the progress after the project has its name", 0, 100, true},
    };
    const fs::path history = temp.Path() / "state" / "mavo2qx" / "ConverHistory.xml";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(history);
        CExhaustingSink sink(c.itemAt, c.progressAt);
        CConversionJob job(converter, Request(), &sink);
        const ConversionResult& result = job.Execute();
        EXPECT_EQ(result.Succeeded, c.projectStands);
        EXPECT_EQ(sink.finished, 1);
        EXPECT_EQ(sink.succeeded, c.projectStands);
        std::vector<_tagHistoryRecord> records;
        ASSERT_TRUE(LoadHistoryRecord(records, history));
        ASSERT_EQ(records.size(), 1U);
        EXPECT_EQ(records[0].Failed, !c.projectStands);
        if (c.projectStands) {
            EXPECT_TRUE(fs::is_directory(result.ProjectDir));
            EXPECT_EQ(records[0].DstPrjPath, result.ProjectDir.string());
            EXPECT_TRUE(result.HistoryFailureText.empty()) << result.HistoryFailureText;
            fs::remove_all(result.ProjectDir);
        } else {
            const std::string expected = LangText("STR_1050") + ": " +
                                         SystemReason(std::make_error_code(std::errc::not_enough_memory));
            EXPECT_EQ(result.FailureText, expected);
            EXPECT_EQ(records[0].Reason, expected);
            EXPECT_TRUE(result.ProjectDir.empty());
        }
        EXPECT_TRUE(fs::is_empty(parent));
    }
}

// An allocation that failed without a word while the project is built (a library that went on with an
// empty XML node or a text converted to nothing, which the record of failed allocations is told of by the
// allocator) fails the conversion as memory that ran out, whatever else the conversion did or was asked:
// its folder is removed, the attempt recorded as failed, and the working copy of the last report stays as
// it was. Once the project has its name it stands. The allocation fails where the conversion hands an item
// or its progress on; a stop asked for at the same moment is memory's failure all the same.
TEST_F(JobTest, AnAllocationThatFailedWithoutAWordFailsTheConversion) {
    class CUnsaidFailureSink final : public IReportSink {
    public:
        CUnsaidFailureSink(int itemAt, int progressAt, bool stop)
            : m_itemAt(itemAt), m_progressAt(progressAt), m_stop(stop) {}
        void Item(const _ReportItemInfo&, std::optional<int>) override {
            if (++m_items == m_itemAt)
                Fail();
        }
        void Progress(int percent) override {
            if (percent == m_progressAt)
                Fail();
        }
        void Finished(bool ok, std::string_view) override { succeeded = ok, ++finished; }
        bool succeeded = false;
        int finished = 0;
        CConversionJob* job = nullptr;

    private:
        void Fail() {
            MavoNoteFailedAllocation();
            if (m_stop)
                job->RequestStop();
        }
        int m_itemAt;
        int m_progressAt;
        bool m_stop;
        int m_items = 0;
    };
    struct Case {
        const char* name;
        int itemAt;     // the item at whose hand-over the allocation fails (0: none)
        int progressAt; // the progress at whose hand-over it does (-1: none)
        bool stop;      // a stop is asked for there too
        bool projectStands;
    };
    const Case cases[] = {
        {"first item, the report's preamble", 1, -1, false, false},
        {"an item among the parts", 40, -1, false, false},
        {"an item among the parts, with a stop", 40, -1, true, false},
        {"the progress after the project has its name", 0, 100, false, true},
    };
    const fs::path history = temp.Path() / "state" / "mavo2qx" / "ConverHistory.xml";
    const fs::path copy = temp.Path() / "state" / "mavo2qx" / "Temp" / "Report.xml";
    const std::string memory = SystemReason(std::make_error_code(std::errc::not_enough_memory));
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(history);
        fs::create_directories(copy.parent_path());
        std::ofstream(copy) << "<Report>the last conversion's</Report>";
        CUnsaidFailureSink sink(c.itemAt, c.progressAt, c.stop);
        CConversionJob job(converter, Request(), &sink);
        sink.job = &job;
        const ConversionResult& result = job.Execute();
        EXPECT_EQ(result.Succeeded, c.projectStands);
        EXPECT_EQ(sink.finished, 1);
        EXPECT_EQ(sink.succeeded, c.projectStands);
        std::vector<_tagHistoryRecord> records;
        ASSERT_TRUE(LoadHistoryRecord(records, history));
        ASSERT_EQ(records.size(), 1U);
        EXPECT_EQ(records[0].Failed, !c.projectStands);
        if (c.projectStands) {
            EXPECT_TRUE(fs::is_directory(result.ProjectDir));
            EXPECT_NE(convtest::ReadText(copy).find("<Report"), std::string::npos);
            fs::remove_all(result.ProjectDir);
        } else {
            EXPECT_EQ(result.FailureText, LangText("STR_1050") + ": " + memory);
            EXPECT_EQ(result.FailureReason, memory);
            EXPECT_EQ(records[0].Reason, result.FailureText);
            EXPECT_TRUE(result.ProjectDir.empty());
            EXPECT_EQ(convtest::ReadText(copy), "<Report>the last conversion's</Report>");
        }
        EXPECT_TRUE(fs::is_empty(parent));
    }
}

// The project file as the caller read it, to ask about its panel: an allocation that failed without a word
// while it was read refuses the start as memory that ran out, as the start's own read would, and nothing is
// made.
TEST_F(JobTest, AnAllocationThatFailedWithoutAWordWhileTheCallerReadTheSourceRefusesTheStart) {
    for (const bool failed : {false, true}) {
        SCOPED_TRACE(failed);
        const mavo::memory::CAllocationWatch readSince;
        pugi::xml_document doc;
        _HmiPrepInfo hmi;
        ASSERT_EQ(PrepareHmiInfo(converter, source / "Line1.hmp", hmi, doc), PrepareResult::Ok);
        if (failed)
            MavoNoteFailedAllocation();
        CConversionJob job(converter, Request(), &observer);
        job.UseSourceDocument(std::move(doc), hmi, readSince);
        EXPECT_EQ(job.Prepare(), !failed);
        EXPECT_EQ(job.Result().Refusal, failed ? ConversionRefusal::Memory : ConversionRefusal::None);
        if (failed) {
            EXPECT_EQ(FailureMessage(job.Result()),
                      LangText("STR_9437") + ": " +
                          SystemReason(std::make_error_code(std::errc::not_enough_memory)));
        }
        EXPECT_TRUE(fs::is_empty(parent));
    }
}

TEST_F(JobTest, SourceThatDoesNotLoadFailsWithItsText) {
    struct Case {
        const char* what;
        void (*breakSource)(const fs::path& source);
        const char* text;   // string id of the failure
        std::string reason; // what the text names after it: the file and what is wrong, or nothing
    };
    const std::string noSuchFile = SystemReason(std::make_error_code(std::errc::no_such_file_or_directory));
    const Case cases[] = {
        {"a screen file missing", [](const fs::path& dir) { fs::remove(dir / "screens" / "3.hsc"); },
         "STR_1070", "screens/3.hsc: " + noSuchFile + ")"},
        {"the screens folder missing", [](const fs::path& dir) { fs::remove_all(dir / "screens"); },
         "STR_1070", "screens/1.hsc: " + noSuchFile + ")"},
        {"a screen file that is not XML",
         [](const fs::path& dir) { std::ofstream(dir / "screens" / "3.hsc") << "<ScrInfo><PartInfo"; },
         "STR_1070", "screens/3.hsc: "},
        {"a project file that is not XML",
         [](const fs::path& dir) { std::ofstream(dir / "Line1.hmp") << "<project><HmiSet"; }, "STR_1016", ""},
    };
    for (const Case& c : cases) {
        fs::remove_all(source);
        source = temp.Copy(convtest::Fixtures() / "projects" / "Line1");
        c.breakSource(source);
        const std::map<std::string, std::string> before = convtest::Snapshot(source);
        CConversionJob job(converter, Request(), &observer);
        const ConversionResult& result = job.Execute();
        EXPECT_FALSE(result.Succeeded) << c.what;
        if (c.reason.empty()) {
            EXPECT_EQ(result.FailureText, LangText(c.text)) << c.what;
        } else {
            EXPECT_TRUE(result.FailureText.starts_with(LangText(c.text) + " (" + source.string() + "/"))
                << c.what << ": " << result.FailureText;
            EXPECT_NE(result.FailureText.find(c.reason), std::string::npos)
                << c.what << ": " << result.FailureText;
        }
        EXPECT_EQ(convtest::Snapshot(source), before) << c.what;
    }
}

// A font library that cannot be read for a lasting cause (past the size limit) in a conversion to a panel of
// another size is named once, as a library whose fonts were not converted: never also as one whose fonts
// keep the heights of the old panel, which only a library converted without its rescaling is.
TEST_F(JobTest, FontLibraryThatCannotBeReadIsNamedOnceAsNotConverted) {
    {
        const fs::path project = source / "Line1.hmp";
        std::string text = convtest::ReadText(project);
        const std::size_t width = text.find("Width=\"800\"");
        ASSERT_NE(width, std::string::npos);
        text.replace(width, 11, "Width=\"640\"");
        std::ofstream(project, std::ios::binary | std::ios::trunc) << text;
    }
    const fs::path fonts = source / "Font.hft";
    fs::resize_file(fonts, std::uintmax_t{17} << 20);
    CConversionJob job(converter, Request(), &observer);
    const ConversionResult& result = job.Execute();
    ASSERT_TRUE(result.Succeeded) << result.FailureText;
    std::vector<std::string> said;
    for (const auto& entry : observer.entries)
        if (entry.item.caption.find("Font.hft") != std::string::npos)
            said.push_back(entry.item.caption);
    const std::string tooLarge = SystemReason(std::make_error_code(std::errc::file_too_large));
    EXPECT_EQ(said, std::vector<std::string>{FormatLangText("STR_3002", fonts.string(), tooLarge)});
}

// A data folder without the template of the target panel (as the source tree's data/, which lacks the
// generated templates) is refused before anything is made, naming the panel size and where the template was
// looked for.
TEST_F(JobTest, MissingTemplateIsNamedAndNothingIsMade) {
    const fs::path data = temp.Path() / "data";
    fs::copy(convtest::FixtureData(), data, fs::copy_options::recursive);
    fs::remove_all(data / "Template" / "CH" / "Nomal" / "800_480");
    CConversionJob job(converter, Request(data), &observer);
    const ConversionResult& result = job.Execute();
    EXPECT_FALSE(result.Succeeded);
    EXPECT_NE(result.FailureText.find("800x480"), std::string::npos) << result.FailureText;
    EXPECT_NE(result.FailureText.find((data / "Template" / "CH" / "Nomal").string()), std::string::npos)
        << result.FailureText;
    EXPECT_EQ(result.Refusal, ConversionRefusal::DataFolder);
    EXPECT_TRUE(result.ProjectDir.empty());
    EXPECT_TRUE(fs::is_empty(parent));
}

TEST_F(JobTest, ReportFileOfTheSourceFolderIsLeftAlone) {
    // A report left there by an earlier program stays as it is.
    fs::create_directory(source / "ReportFile");
    std::ofstream(source / "ReportFile" / "Report.xml") << "earlier";
    CConversionJob job(converter, Request(), &observer);
    const ConversionResult& result = job.Execute();
    ASSERT_TRUE(result.Succeeded) << result.FailureText;
    EXPECT_EQ(convtest::ReadText(source / "ReportFile" / "Report.xml"), "earlier");
}

// A project made on Windows names its files in any case, and one from Chinese Windows keeps their names in
// CP936 bytes once unpacked here: its screens and pictures are found however they are named. The whole
// conversion reads the project file once and each folder of the project once, however many names it looks
// up there.
TEST_F(JobTest, FilesNamedInAnyCaseOrInCp936AreFoundReadingEachFolderAndTheProjectFileOnce) {
    const fs::path screens = source / "screens";
    fs::rename(screens / "1.hsc", screens / "1.HSC");
    fs::rename(screens / "3.hsc", screens / "3.Hsc");
    fs::copy_file(screens / "3.Hsc", screens / "\xC9\xFA\xB2\xFA\xBC\xE0\xBF\xD8.hsc"); // 生产监控.hsc
    std::string project = convtest::ReadText(source / "Line1.hmp");
    project.insert(project.find("\t</ScreenSet>"),
                   "\t\t<ScreenInfo ScrnNo=\"4\" ScrnFile=\"生产监控.HSC\" ScrnName=\"CP936\"/>\n");
    std::ofstream(source / "Line1.hmp") << project;
    const fs::path pictures = source / "G_Picture" / "G_bmplib";
    fs::create_directories(pictures);
    const fs::path fixtures =
        fs::path(MAVO_SOURCE_DIR) / "tests" / "mavo2qx" / "parts" / "fixtures" / "pictures";
    fs::copy_file(fixtures / "colors.png", pictures / "A.PNG");
    fs::copy_file(fixtures / "colors_24.bmp", pictures / "\xB1\xEA\xD6\xBE.bmp"); // 标志.bmp
    std::ofstream(source / "G_Picture" / "G_Picture.xml")
        << R"(<G_Picture><G_bmplib CurBmpTotal="3" AllBmpTotal="3">
        <G_bmp nId="1" nTotalStatus="1" szFilename="a.png"/>
        <G_bmp nId="2" nTotalStatus="1" szFilename="标志.BMP"/>
        <G_bmp nId="3" nTotalStatus="1" szFilename="A.png"/></G_bmplib></G_Picture>)";

    // A template with a picture library, which the pictures join.
    const fs::path data = temp.Path() / "data";
    fs::copy(convtest::FixtureData(), data, fs::copy_options::recursive);
    const fs::path templateLibrary = data / "Template" / "CH" / "Nomal" / "800_480" / "G_Picture";
    fs::create_directories(templateLibrary / "G_bmplib");
    std::ofstream(templateLibrary / "G_Picture.xml")
        << R"(<G_Picture><G_bmplib CurBmpTotal="0" AllBmpTotal="0"/></G_Picture>)";

    convtest::OpenCounter projectOpens(source);
    convtest::OpenCounter screenOpens(screens);
    convtest::OpenCounter pictureOpens(pictures);
    ASSERT_TRUE(projectOpens.Watching() && screenOpens.Watching() && pictureOpens.Watching());
    CConversionJob job(converter, Request(data), &observer);
    const ConversionResult& result = job.Execute();
    ASSERT_TRUE(result.Succeeded) << result.FailureText;

    const std::map<std::string, int> projectRead = projectOpens.Take();
    EXPECT_EQ(projectRead.at("Line1.hmp"), 1);
    EXPECT_EQ(projectRead.at(""), 1);
    EXPECT_EQ(screenOpens.Take(),
              (std::map<std::string, int>{
                  {"", 1}, {"1.HSC", 1}, {"3.Hsc", 1}, {"\xC9\xFA\xB2\xFA\xBC\xE0\xBF\xD8.hsc", 1}}));
    EXPECT_EQ(pictureOpens.Take(),
              (std::map<std::string, int>{{"", 1}, {"A.PNG", 1}, {"\xB1\xEA\xD6\xBE.bmp", 1}}));
    for (const char* picture : {"Bmp101_0.dat", "Bmp102_0.dat", "Bmp103_0.dat"})
        EXPECT_TRUE(fs::is_regular_file(result.ProjectDir / "G_Picture" / "G_bmplib" / picture)) << picture;
    for (const auto& entry : observer.entries)
        EXPECT_TRUE(entry.item.PartName != "G_bmplib" || entry.item.ErrorType == kErrorTypeInfo)
            << entry.item.caption;
}

} // namespace
