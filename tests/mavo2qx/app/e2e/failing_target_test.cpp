// The sample project converted by the conversion job while a file of the new project cannot be written, as
// on a failing disk: the observer that the job reports to damages the project at the moment a section
// begins. A section file that is not written is an error item of the report that names the file and the
// system's reason; a project file that is not written ends the conversion with that reason. A record-set
// file that one set could not write never gets a section twice from the sets after it.
#include "app/core/conversionjob.h"
#include "driver/converprj.h"
#include "e2e_support.h"
#include "foundation/language.h"
#include "support/filesizelimit.h"

#include <algorithm>
#include <functional>
#include <optional>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using e2e::ReportEntry;

// One moment of the conversion: the first item of a part name (or of any screen, for "screen"), and what
// is done to the project then.
struct Step {
    std::string part;
    std::function<void(const fs::path& project)> act;
    bool done = false;
};

// Passes everything on to the recording sink and acts at the steps' moments on the folder the converter
// writes into.
class DamagingObserver final : public IReportSink {
public:
    DamagingObserver(const CConverPrj& converter, std::vector<Step> steps)
        : m_converter(converter), m_steps(std::move(steps)) {}
    convtest::RecordingSink recorded;

    void Item(const _ReportItemInfo& item, std::optional<int> option) override {
        for (Step& step : m_steps)
            if (!step.done && (step.part == "screen" ? item.ScreenID > 0 : step.part == item.PartName)) {
                step.done = true;
                step.act(m_converter.TargetDir);
            }
        recorded.Item(item, option);
    }
    void Progress(int percent) override { recorded.Progress(percent); }
    void Finished(bool succeeded, std::string_view failureText) override {
        recorded.Finished(succeeded, failureText);
    }
    bool AllDone() const {
        return std::all_of(m_steps.begin(), m_steps.end(), [](const Step& s) { return s.done; });
    }

private:
    const CConverPrj& m_converter;
    std::vector<Step> m_steps;
};

// Puts a folder (not empty) where a file of the project goes: writing the file fails with "Is a directory".
void BlockWithFolder(const fs::path& file) {
    fs::remove(file);
    fs::create_directories(file / "in the way");
}

class FailingTargetTest : public ::testing::Test {
protected:
    convtest::TempFolder temp;
    fs::path data = fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx";
    CConverPrj converter{data};
    fs::path source;

    void SetUp() override {
        setenv("XDG_STATE_HOME", (temp.Path() / "state").c_str(), 1);
        ASSERT_EQ(converter.LoadPartsMappingTable(), 0);
        source = temp.Copy(e2e::kSample);
        fs::create_directory(OutFolder());
    }

    // The folder the new project is made in.
    std::string OutFolder() const { return (temp.Path() / "out").string(); }

    ConversionResult Convert(DamagingObserver& observer) {
        ConversionRequest request;
        request.SourcePrjFile = source / "FillingLine.hmp";
        request.TargetParent = OutFolder();
        request.DataDir = data;
        request.LanguageId = 1;
        CConversionJob job(converter, request, &observer);
        ConversionResult result = job.Execute();
        EXPECT_TRUE(observer.AllDone());
        return result;
    }
};

TEST_F(FailingTargetTest, SectionFilesThatCannotBeWrittenAreErrors) {
    // The user protocol of a project that has one.
    std::ofstream(source / "UserProtoInfo.xml")
        << R"(<protoset><Link LinkId="1"><Instructor PartAddr="d_w_5"/>
        </Link></protoset>)";
    struct Case {
        const char* name;
        const char* before; // the part name of the item after which the file is blocked
        const char* part;   // the part name of the error
        const char* file;   // in the project folder
    };
    const std::vector<Case> cases{
        {"recipe", "FormulaError", "FormulaError", "Recipe/Rep0000.rcp"},
        {"address mapping", "AddrMapping", "AddrMapping", "SourAddrToDestAddrInfo_UnBuild.xml"},
        // The PLC connection's item comes just before the protocol file.
        {"user protocol", "----", "UserProtoInfo", "UserProtoInfo.xml"},
        {"record sets", "EventError", "EventError", "ReportRecord.xml"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DamagingObserver observer(converter,
                                  {{c.before, [&](const fs::path& p) { BlockWithFolder(p / c.file); }}});
        const ConversionResult result = Convert(observer);
        ASSERT_TRUE(result.Succeeded) << result.FailureText;
        pugi::xml_document report;
        ASSERT_TRUE(report.load_file(result.ReportFile.c_str()));
        // The error names the file by its place in the project: the folder the conversion wrote into was
        // renamed when it finished.
        const std::vector<ReportEntry> errors = e2e::ErrorsNaming(report, c.part, std::string(" ") + c.file);
        ASSERT_EQ(errors.size(), 1U);
        EXPECT_NE(errors[0].caption.find("Is a directory"), std::string::npos) << errors[0].caption;
        EXPECT_EQ(errors[0].caption.find(OutFolder()), std::string::npos) << errors[0].caption;
        EXPECT_TRUE(fs::is_directory(result.ProjectDir / c.file));
        EXPECT_EQ(result.ItemCounts.ErrorItems, e2e::CountOfKinds(report, {2, 4, 5}));
    }
}

TEST_F(FailingTargetTest, SetsAfterAFailedDataRecordSaveDoNotRepeatTheTemplatesSections) {
    // The data records cannot replace the template's record-set file; the file is back for the live trends.
    std::string templateText;
    DamagingObserver observer(converter, {{"EventError",
                                           [&](const fs::path& p) {
                                               templateText = convtest::ReadText(p / "ReportRecord.xml");
                                               BlockWithFolder(p / "ReportRecord.xml");
                                           }},
                                          {"TrendError", [&](const fs::path& p) {
                                               fs::remove_all(p / "ReportRecord.xml");
                                               std::ofstream(p / "ReportRecord.xml") << templateText;
                                           }}});
    const ConversionResult result = Convert(observer);
    ASSERT_TRUE(result.Succeeded) << result.FailureText;

    pugi::xml_document records;
    ASSERT_TRUE(records.load_file((result.ProjectDir / "ReportRecord.xml").c_str()));
    std::vector<std::string> sections;
    for (const pugi::xml_node& section : records.child("project").children())
        sections.emplace_back(std::string(section.name()) + ":" +
                              std::to_string(std::distance(section.begin(), section.end())));
    // The sample's sets (see its project file): the data records are lost; one live trend and the disc
    // record as the second; one XY trend; two word alarms; one bit alarm.
    EXPECT_EQ(sections, (std::vector<std::string>{"DataGrpSet:0", "LiveTrendSet:2", "HisXYTrendSet:1",
                                                  "WordAlarmSet:2", "BitAlarmSet:1"}));

    pugi::xml_document report;
    ASSERT_TRUE(report.load_file(result.ReportFile.c_str()));
    const std::vector<ReportEntry> errors = e2e::ErrorsNaming(report, "EventError", " ReportRecord.xml");
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_NE(errors[0].caption.find("Is a directory"), std::string::npos) << errors[0].caption;
    EXPECT_EQ(errors[0].caption.find(OutFolder()), std::string::npos) << errors[0].caption;
}

// The font library of the new project, which the template brings: when it cannot be read or written the
// fonts are not converted, which is an error naming the file and the reason; the template's file stays.
TEST_F(FailingTargetTest, AFontLibraryThatCannotBeReadOrWrittenIsAnError) {
    const std::string templateFonts =
        convtest::ReadText(fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx" / "Template" / "EN" / "Nomal" /
                           "800_480" / "Font.hft");
    struct Case {
        const char* what;
        const char* reason;
        bool diskFull; // else a FIFO takes the library's place once the section has begun
    };
    for (const Case& c : {Case{"the disk is full", "File too large", true},
                          Case{"the template's library is a FIFO", "not a regular file", false}}) {
        SCOPED_TRACE(c.what);
        std::optional<convtest::FileSizeLimit> full;
        DamagingObserver observer(converter, {{"FontLib",
                                               [&](const fs::path& p) {
                                                   if (c.diskFull) {
                                                       full.emplace(16);
                                                   } else {
                                                       fs::remove(p / "Font.hft");
                                                       ASSERT_EQ(mkfifo((p / "Font.hft").c_str(), 0644), 0);
                                                   }
                                               }},
                                              {"G_bmplib", [&](const fs::path&) { full.reset(); }}});
        const ConversionResult result = Convert(observer);
        ASSERT_TRUE(result.Succeeded) << result.FailureText;
        pugi::xml_document report;
        ASSERT_TRUE(report.load_file(result.ReportFile.c_str()));
        const std::vector<ReportEntry> errors = e2e::ErrorsNaming(report, "FontLib", "Font.hft");
        ASSERT_EQ(errors.size(), 1U);
        EXPECT_NE(errors[0].caption.find(c.reason), std::string::npos) << errors[0].caption;
        EXPECT_EQ(result.ItemCounts.ErrorItems, e2e::CountOfKinds(report, {2, 4, 5}));
        if (c.diskFull) {
            EXPECT_EQ(convtest::ReadText(result.ProjectDir / "Font.hft"), templateFonts);
        }
    }
}

TEST_F(FailingTargetTest, AProjectFileThatCannotBeWrittenEndsTheConversionWithItsReason) {
    DamagingObserver observer(converter,
                              {{"screen", [](const fs::path& p) { BlockWithFolder(p / "HMIProject.qx"); }}});
    const ConversionResult result = Convert(observer);
    EXPECT_FALSE(result.Succeeded);
    // Named by its place in the project: the folder it was built in is gone with the failure.
    EXPECT_NE(result.FailureText.find(" HMIProject.qx"), std::string::npos) << result.FailureText;
    EXPECT_EQ(result.FailureText.find(OutFolder()), std::string::npos) << result.FailureText;
    EXPECT_NE(result.FailureText.find("Is a directory"), std::string::npos) << result.FailureText;
    EXPECT_FALSE(observer.recorded.succeeded);
    EXPECT_EQ(observer.recorded.failureText, result.FailureText);
}

} // namespace
