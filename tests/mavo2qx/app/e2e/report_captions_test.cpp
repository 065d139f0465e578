// The report's texts as a user reads them, in both languages: the captions that join a section's or a
// setting's name with what is wrong with its address, the header lines that name the projects, and the
// failure items that name a source file by its place in the project. The expected texts are written out
// here from what the language files mean, in the punctuation of each language.
#include "support/clirun.h"

#include <algorithm>
#include <fstream>
#include <gtest/gtest.h>
#include <pugixml.hpp>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

const fs::path kSample = fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine";

// Replaces the one occurrence of `from` in a file of the project.
void Replace(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = convtest::ReadText(file);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary) << text;
}

// Converts `project` with mavo2qx-cli in `language` ("zh", "en") and returns the captions of its report's
// items, the two headers first.
std::vector<std::string> ConvertedCaptions(const convtest::TempFolder& temp, const fs::path& project,
                                           const std::string& language) {
    // Each copy of the sample lies in a folder named for what it shows.
    const fs::path out =
        temp.Path() / ("out-" + language + "-" + project.parent_path().parent_path().filename().string());
    fs::create_directories(out);
    const fs::path err = temp.Path() / "err.txt";
    const std::string command = "XDG_STATE_HOME=" + clitest::Quote((temp.Path() / "state").string()) + " " +
                                clitest::Quote(MAVO2QX_CLI) + " convert " + clitest::Quote(project.string()) +
                                " --out-dir " + clitest::Quote(out.string()) + " --lang " + language + " 2>" +
                                clitest::Quote(err.string());
    const clitest::CliRun run = clitest::Shell(command, err);
    EXPECT_EQ(run.status, 0) << run.err;
    std::vector<std::string> captions;
    pugi::xml_document report;
    const fs::path reportFile = out / (kSample.filename().string() + "_QX_1") / "ReportFile" / "Report.xml";
    EXPECT_TRUE(report.load_file(reportFile.c_str())) << reportFile;
    for (const pugi::xpath_node& hit : report.select_nodes("/Report//*[@caption]"))
        captions.emplace_back(hit.node().attribute("caption").value());
    return captions;
}

bool HasCaption(const std::vector<std::string>& captions, const std::string& expected) {
    return std::find(captions.begin(), captions.end(), expected) != captions.end();
}

bool HasCaptionStarting(const std::vector<std::string>& captions, const std::string& start) {
    return std::any_of(captions.begin(), captions.end(),
                       [&](const std::string& caption) { return caption.starts_with(start); });
}

struct LanguageCase {
    std::string language;
    std::string sourceHeader; // followed by the source project file
    std::string newHeader;    // followed by the new project's HMIProject.qx
    std::vector<std::string> addressCaptions;
    std::vector<std::string> failureStarts; // followed by the reason
};

TEST(ReportCaptions, ReadWholeInEachLanguage) {
    const LanguageCase cases[] = {
        {"en",
         "Source project: ",
         "QX project: ",
         {"Recipe write trigger address: address RPW5 has no matching register in the target PLC",
          "Recipe column 1: the register type of address ZZ7 is not recognised",
          "Data records: address HDX8000 has no matching register in the target PLC",
          "Bit mapping address: system register address HPW5 has no automatic conversion; set it by hand"},
         {"The recipe was not converted: Recipe/Rep0000.rcp cannot be read (",
          "The user-defined protocol was not converted: UserProtoInfo.xml cannot be read (",
          "The address mapping was not converted: SourAddrToDestAddrInfo_UnBuild.xml cannot be read ("}},
        {"zh",
         "源工程：",
         "QX 工程：",
         {"配方写入触发地址：地址 RPW5 在目标 PLC 中没有对应的寄存器",
          "配方第 1 列：地址 ZZ7 的寄存器类型无法识别",
          "数据记录：地址 HDX8000 在目标 PLC 中没有对应的寄存器",
          "位映射地址：系统寄存器地址 HPW5 无法自动转换，请手动设置"},
         {"配方未转换：无法读取 Recipe/Rep0000.rcp（", "用户自定义协议未转换：无法读取 UserProtoInfo.xml（",
          "地址映射未转换：无法读取 SourAddrToDestAddrInfo_UnBuild.xml（"}},
    };

    convtest::TempFolder temp;
    // One copy whose addresses do not convert: a recipe trigger and column, a data record channel and the
    // control address of the bit mapping.
    const fs::path addresses = temp.Path() / "addresses";
    fs::create_directories(addresses);
    fs::copy(kSample, addresses / kSample.filename(), fs::copy_options::recursive);
    const fs::path addressProject = addresses / kSample.filename() / "FillingLine.hmp";
    const fs::path recipe = addresses / kSample.filename() / "Recipe" / "Rep0000.rcp";
    Replace(recipe, "WrTigAddr=\"HDX30.0\"", "WrTigAddr=\"RPW5\"");
    Replace(recipe, "ColText=\"HDW410\"", "ColText=\"ZZ7\"");
    Replace(addressProject, "WordAddr=\"2#D200\"", "WordAddr=\"HDX8000\"");
    Replace(addresses / kSample.filename() / "SourAddrToDestAddrInfo_UnBuild.xml",
            "<BitAddr ContralAddr=\"HDX40.0\"", "<BitAddr ContralAddr=\"HPW5\"");
    // One copy whose recipe, user-defined protocol and address mapping cannot be read.
    const fs::path unreadable = temp.Path() / "unreadable";
    fs::create_directories(unreadable);
    fs::copy(kSample, unreadable / kSample.filename(), fs::copy_options::recursive);
    const fs::path unreadableProject = unreadable / kSample.filename() / "FillingLine.hmp";
    for (const char* file : {"Recipe/Rep0000.rcp", "UserProtoInfo.xml", "SourAddrToDestAddrInfo_UnBuild.xml"})
        std::ofstream(unreadable / kSample.filename() / file, std::ios::binary) << "<not xml";

    for (const LanguageCase& c : cases) {
        SCOPED_TRACE(c.language);
        const std::vector<std::string> captions = ConvertedCaptions(temp, addressProject, c.language);
        ASSERT_GE(captions.size(), 2U);
        EXPECT_EQ(captions[0], c.sourceHeader + addressProject.string());
        EXPECT_TRUE(captions[1].starts_with(c.newHeader + temp.Path().string() + "/")) << captions[1];
        EXPECT_TRUE(captions[1].ends_with("/FillingLine_QX_1/HMIProject.qx")) << captions[1];
        for (const std::string& expected : c.addressCaptions)
            EXPECT_TRUE(HasCaption(captions, expected)) << expected;

        const std::vector<std::string> failures = ConvertedCaptions(temp, unreadableProject, c.language);
        for (const std::string& start : c.failureStarts)
            EXPECT_TRUE(HasCaptionStarting(failures, start)) << start;
        // No item names a file of the source project by its whole path; only the header names the project.
        for (std::size_t i = 1; i < failures.size(); ++i)
            EXPECT_EQ(failures[i].find(unreadable.string()), std::string::npos) << failures[i];
    }
}

} // namespace
