// The sample project converted by the conversion job while a file of the new project cannot be written, as
// on a failing disk: the observer that the job reports to damages the project at the moment a section
// begins. A file of the new project that is not written, a section's or the project file, ends the
// conversion with the file and the system's reason, and no project is left; a later write of the same file
// does not make up for it. A file the template brings that cannot be read is an error item of the report.
#include "app/core/conversionjob.h"
#include "driver/converprj.h"
#include "e2e_support.h"
#include "foundation/language.h"
#include "foundation/systemreason.h"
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

// The failure names the file by its place in the project (the folder the conversion wrote into is gone),
// and the section reported it as it went.
void ExpectFailedOn(const ConversionResult& result, const DamagingObserver& observer, const std::string& part,
                    const std::string& file, const std::string& reason, const std::string& outFolder) {
    EXPECT_FALSE(result.Succeeded);
    EXPECT_EQ(result.FailureText, FormatLangText("STR_9414", file, reason));
    EXPECT_EQ(result.FailureText.find(outFolder), std::string::npos) << result.FailureText;
    EXPECT_TRUE(result.ProjectDir.empty());
    EXPECT_TRUE(fs::is_empty(outFolder));
    EXPECT_FALSE(observer.recorded.succeeded);
    EXPECT_EQ(observer.recorded.failureText, result.FailureText);
    const auto named = std::count_if(observer.recorded.entries.begin(), observer.recorded.entries.end(),
                                     [&](const convtest::RecordingSink::Entry& entry) {
                                         return entry.item.PartName == part &&
                                                entry.item.caption.find(file) != std::string::npos &&
                                                entry.item.caption.find(reason) != std::string::npos;
                                     });
    EXPECT_GE(named, 1) << part;
}

TEST_F(FailingTargetTest, SectionFilesThatCannotBeWrittenFailTheConversion) {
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
        ExpectFailedOn(result, observer, c.part, c.file, "Is a directory", OutFolder());
    }
}

// The data records cannot replace the template's record-set file, and the sets after them write it again:
// the conversion still fails, since the data records are lost.
TEST_F(FailingTargetTest, AFailedDataRecordSaveFailsTheConversionThoughLaterSetsWriteTheFile) {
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
    ExpectFailedOn(result, observer, "EventError", "ReportRecord.xml", "Is a directory", OutFolder());
}

// The font library of the new project, which the template brings: when it cannot be read the fonts are not
// converted, which is an error naming the file and the reason, and the template's file stays; when it
// cannot be written (a full disk) the conversion fails, naming it.
TEST_F(FailingTargetTest, AFontLibraryThatCannotBeReadIsAnErrorAndOneThatCannotBeWrittenAFailure) {
    {
        SCOPED_TRACE("the template's library is a FIFO");
        DamagingObserver observer(converter, {{"FontLib", [&](const fs::path& p) {
                                                   fs::remove(p / "Font.hft");
                                                   ASSERT_EQ(mkfifo((p / "Font.hft").c_str(), 0644), 0);
                                               }}});
        const ConversionResult result = Convert(observer);
        ASSERT_TRUE(result.Succeeded) << result.FailureText;
        pugi::xml_document report;
        ASSERT_TRUE(report.load_file(result.ReportFile.c_str()));
        const std::vector<ReportEntry> errors = e2e::ErrorsNaming(report, "FontLib", "Font.hft");
        ASSERT_EQ(errors.size(), 1U);
        EXPECT_NE(errors[0].caption.find("not a regular file"), std::string::npos) << errors[0].caption;
        EXPECT_EQ(result.ItemCounts.ErrorItems, e2e::CountOfKinds(report, {2, 4, 5}));
    }
    fs::remove_all(OutFolder());
    fs::create_directory(OutFolder());
    {
        SCOPED_TRACE("the disk is full");
        std::optional<convtest::FileSizeLimit> full;
        DamagingObserver observer(converter, {{"FontLib", [&](const fs::path&) { full.emplace(16); }}});
        const ConversionResult result = Convert(observer);
        full.reset();
        // The reason in the interface language, as every failure gives it.
        ExpectFailedOn(result, observer, "FontLib", "Font.hft",
                       SystemReason(std::make_error_code(std::errc::file_too_large)), OutFolder());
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
