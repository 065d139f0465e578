#include "driver/converprj.h"
#include "foundation/convhelpers.h"
#include "foundation/language.h"
#include "support/convtest.h"

#include <fstream>
#include <gtest/gtest.h>
#include <memory>
#include <sstream>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

class DriverTest : public ::testing::Test {
public:
    convtest::TempFolder temp;
    fs::path source;
    fs::path target;
    CConverPrj converter{convtest::FixtureData()};
    convtest::RecordingSink sink;
    ConvertStatistics statistics;
    std::unique_ptr<CMavo> mavo;
    std::unique_ptr<CQxProject> qx;

    void SetUp() override {
        source = temp.Copy(convtest::Fixtures() / "projects" / "Line1");
        target = temp.Path() / "Line1_QX_1";
        fs::copy(convtest::FixtureData() / "Template" / "CH" / "Nomal" / "800_480", target,
                 fs::copy_options::recursive);
        ASSERT_EQ(converter.LoadPartsMappingTable(), 0);
    }

    // Loads the source project and the target model, then runs the driver with the test's sink bound.
    int Convert(bool portrait = false, void (*beforeDriver)(DriverTest&) = nullptr) {
        mavo = std::make_unique<CMavo>(source);
        EXPECT_EQ(mavo->LoadPrjFile(source / "Line1.hmp"), 0);
        qx = std::make_unique<CQxProject>(target);
        if (beforeDriver != nullptr)
            beforeDriver(*this);
        const ReportScope scope(&sink, statistics);
        return converter.ConverMavo(*mavo, *qx, target.string(), {800, 480}, portrait);
    }

    // The written screen file's root.
    pugi::xml_node WrittenScreen(pugi::xml_document& doc, const char* screenFile) const {
        EXPECT_TRUE(doc.load_file((target / "screens" / screenFile).c_str())) << screenFile;
        return doc.child("ScrInfo");
    }
};

TEST_F(DriverTest, ConvertsInTheFixedOrderWithItsProgress) {
    ASSERT_EQ(Convert(), 0);
    // Three screens kept, the second one sharing the file of the first: it adds no share of the 70.
    const std::vector<int> expected = {10, 11, 12, 13, 14, 15, 16, 17, 22, 23, 28, 51, 74};
    EXPECT_EQ(sink.progress, expected);

    EXPECT_EQ(converter.SimulatorConnections, std::set<int32_t>{2});
    EXPECT_EQ(converter.PanelWidth, 800);
    EXPECT_EQ(converter.PanelHeight, 480);
    EXPECT_EQ(converter.XScale, 1.0F);
    EXPECT_EQ(converter.YScale, 1.0F);
    EXPECT_EQ(converter.TargetPrjFile, (target / "HMIProject.qx").string());
    // The font numbers of the six default fonts appended after the source's two fonts (numbered 0 and 1).
    EXPECT_EQ(FontSizeList(), (std::vector<std::string>{"2", "3", "4", "5", "6", "7"}));
}

TEST_F(DriverTest, ReportsScreensAndTheirParts) {
    ASSERT_EQ(Convert(), 0);
    const auto headers = sink.WithCaption(LangText("STR_4661") + "主画面");
    ASSERT_EQ(headers.size(), 1U);
    EXPECT_EQ(headers[0].id, kReportLevel1);
    EXPECT_EQ(headers[0].ScreenID, 1);

    const auto shared = sink.WithCaption(LangText("STR_4666"));
    ASSERT_EQ(shared.size(), 1U);
    EXPECT_EQ(shared[0].ScreenID, 2);
    EXPECT_EQ(shared[0].id, kReportLevel2);

    const auto script = sink.WithCaption(LangText("STR_4500"));
    ASSERT_EQ(script.size(), 1U);
    EXPECT_EQ(script[0].ScreenID, 3);
    EXPECT_EQ(script[0].PartName, "Script");

    // Every top-level part of a screen is one statistics step (four on screen 1), and so are the picture
    // library, the record sets, the functions and scripts, the address library, the string library, the
    // recipe file and the address-mapping file.
    EXPECT_EQ(statistics.itemCount, 11.0F);
}

TEST_F(DriverTest, WritesEachScreenWithoutPartsOfUnconvertedTypes) {
    ASSERT_EQ(Convert(), 0);
    pugi::xml_document doc;
    const pugi::xml_node screen = WrittenScreen(doc, "1.hsc");
    // The unknown type is left out, and so is the group member of it: its group of one is written as
    // a part of its own.
    std::vector<std::string> parts;
    for (const pugi::xml_node part : screen.children("PartInfo"))
        parts.push_back(std::string(part.attribute("PartType").value()) + ":" +
                        part.attribute("PartName").value());
    EXPECT_EQ(parts,
              (std::vector<std::string>{"BitSwitch:启动", "Numeric:Speed", "Rect:Frame", "Polygon:Lonely"}));
    // Group members are converted with their own source part.
    EXPECT_STREQ(screen.find_child_by_attribute("PartInfo", "PartName", "Frame")
                     .child("General")
                     .attribute("Area")
                     .value(),
                 "0 0 100 100");
    pugi::xml_document scriptOnly;
    EXPECT_TRUE(WrittenScreen(scriptOnly, "3.hsc").child("Script"));
}

TEST_F(DriverTest, ScreenFileThatCannotBeWrittenEndsTheConversion) {
    EXPECT_EQ(
        Convert(false, [](DriverTest& t) { fs::create_directories(t.target / "screens" / "1.hsc" / "x"); }),
        -4);
}

TEST_F(DriverTest, SavesTheProjectFileWithDeclarationAndScreenList) {
    ASSERT_EQ(Convert(), 0);
    const std::string text = convtest::ReadText(target / "HMIProject.qx");
    EXPECT_EQ(text.rfind("<?xml version=\"1.0\" encoding=\"utf-8\"?>", 0), 0U);
    EXPECT_EQ(text.find("<!--"), std::string::npos);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(text.c_str()));
    std::vector<std::string> numbers;
    for (const pugi::xpath_node& entry : doc.select_nodes("/project/ScreenSet/ScreenInfo/@ScrnNo"))
        numbers.emplace_back(entry.attribute().value());
    EXPECT_EQ(numbers, (std::vector<std::string>{"1", "2", "3", "1000"}));
}

TEST_F(DriverTest, PortraitSourceSwapsThePanelSize) {
    ASSERT_EQ(Convert(true), 0);
    EXPECT_EQ(converter.PanelWidth, 480);
    EXPECT_EQ(converter.PanelHeight, 800);
}

TEST_F(DriverTest, SecondConversionKeepsNothingOfTheFirst) {
    converter.UnmappedRegisters.insert("HSW99");
    converter.PictureQueue["old.zek"].push_back({});
    converter.QueuedMessages.push_back("old message");
    ASSERT_EQ(Convert(), 0);
    EXPECT_TRUE(converter.UnmappedRegisters.empty());
    EXPECT_TRUE(converter.PictureQueue.empty());
    EXPECT_TRUE(sink.WithCaption("old message").empty());
}

// The project file is parsed once, by the reader: the driver and the record sets convert the reader's
// document, whatever the file holds by then; without one the driver stops.
TEST_F(DriverTest, ConvertsTheProjectDocumentTheReaderParsed) {
    ASSERT_EQ(Convert(false, [](DriverTest& t) { std::ofstream(t.source / "Line1.hmp") << "<project"; }), 0);
    EXPECT_EQ(converter.SimulatorConnections, std::set<int32_t>{2});
    EXPECT_TRUE(fs::exists(target / "ReportRecord.xml"));

    std::ofstream(source / "Line1.hmp") << "<project";
    mavo = std::make_unique<CMavo>(source);
    EXPECT_EQ(mavo->LoadPrjFile(source / "Line1.hmp"), -2);
    const ReportScope scope(&sink, statistics);
    EXPECT_EQ(converter.ConverMavo(*mavo, *qx, target.string(), {800, 480}, false), -1);
    EXPECT_NE(converter.FailureText.find("Line1.hmp"), std::string::npos) << converter.FailureText;
}

// The new project's file gone, or a FIFO in its place: the failure says so in the read's own words.
TEST_F(DriverTest, FailsWhenTheTargetProjectFileDoesNotLoad) {
    EXPECT_EQ(Convert(false, [](DriverTest& t) { fs::remove(t.target / "HMIProject.qx"); }), -2);
    EXPECT_NE(converter.FailureText.find("No such file or directory"), std::string::npos)
        << converter.FailureText;
    EXPECT_EQ(Convert(false,
                      [](DriverTest& t) {
                          fs::remove(t.target / "HMIProject.qx");
                          ASSERT_EQ(mkfifo((t.target / "HMIProject.qx").c_str(), 0644), 0);
                      }),
              -2);
    EXPECT_NE(converter.FailureText.find("HMIProject.qx"), std::string::npos) << converter.FailureText;
    EXPECT_NE(converter.FailureText.find("not a regular file"), std::string::npos) << converter.FailureText;
}

TEST_F(DriverTest, ASectionTheNewProjectFileLacksIsAnError) {
    // The source has a PLC section; a template without one would lose it without a word.
    const auto errorsOfPlcSet = [this] {
        std::vector<std::string> captions;
        for (const auto& entry : sink.entries)
            if (entry.item.ErrorType == kErrorTypeError && std::string(entry.item.PartName) == "PlcSet")
                captions.emplace_back(entry.item.caption);
        return captions;
    };
    ASSERT_EQ(Convert(), 0);
    EXPECT_TRUE(errorsOfPlcSet().empty());

    sink = {};
    ASSERT_EQ(Convert(false,
                      [](DriverTest& t) {
                          std::ofstream(t.target / "HMIProject.qx")
                              << R"(<project><HmiSet Type="t" Width="0" Height="0"/><ScreenSet/></project>)";
                      }),
              0);
    const std::vector<std::string> errors = errorsOfPlcSet();
    ASSERT_EQ(errors.size(), 1U);
    EXPECT_NE(errors[0].find(" HMIProject.qx"), std::string::npos) << errors[0];
    EXPECT_EQ(errors[0].find(target.string()), std::string::npos) << errors[0];
}

TEST_F(DriverTest, PartWithoutMappingEndsTheConversion) {
    // The test table gives Text parts no source node.
    std::ofstream(source / "screens" / "3.hsc") << R"(<ScrInfo><PartInfo PartType="Text" PartName="T">)"
                                                   R"(<General Area="1 1 2 2"/></PartInfo></ScrInfo>)";
    EXPECT_EQ(Convert(), -4);

    std::ofstream(source / "screens" / "3.hsc")
        << R"(<ScrInfo><PartInfo PartType="GroupPart" PartName="G"><PartInfo PartType="Text" PartName="T">)"
           R"(<General Area="1 1 2 2"/></PartInfo></PartInfo></ScrInfo>)";
    sink = {};
    EXPECT_EQ(Convert(), -5);
}

} // namespace
