// One set of counts for a conversion of the sample project: what mavo2qx-cli --json says, what data.js of
// the report page holds and what Report.xml holds agree. The report's items and its warning and error
// items are counted here from Report.xml by XPath; the summary's counts are the Summary's attributes and
// the numerators of its rate lines.
#include "e2e_support.h"

#include <gtest/gtest.h>
#include <json/json.h>
#include <pugixml.hpp>
#include <regex>
#include <sstream>

namespace fs = std::filesystem;

namespace {

TEST(CountsTest, JsonDataFileAndReportAgreeForTheSample) {
    convtest::TempFolder temp;
    const fs::path source = temp.Copy(e2e::kSample);
    const fs::path out = temp.Path() / "out";
    fs::create_directory(out);
    setenv("XDG_STATE_HOME", (temp.Path() / "state").c_str(), 1);
    unsetenv("MAVO2QX_DATA_DIR");
    const e2e::CliRun run = e2e::ConvertWithCli(source / "FillingLine.hmp", out, temp.Path() / "stderr.txt");
    ASSERT_EQ(run.status, 0) << run.err;
    const Json::Value& json = run.json;
    const fs::path project = json["project_dir"].asString();

    // The report's items, counted from the file: every item element but the two headers, by ErrorType.
    pugi::xml_document report;
    ASSERT_TRUE(report.load_file((project / "ReportFile" / "Report.xml").c_str()));
    const char* const kItems =
        "/Report/pLevel[@id='1100001'] | /Report/pLevel/nLevel1 | /Report/pLevel/nLevel1/nLevel2";
    int items = 0;
    int warnings = 0;
    int errors = 0;
    for (const pugi::xpath_node& item : report.select_nodes(kItems)) {
        const int type = item.node().attribute("ErrorType").as_int(-1);
        ++items;
        warnings += type == 1 || type == 3 ? 1 : 0;
        errors += type == 2 || type == 4 || type == 5 ? 1 : 0;
    }
    ASSERT_GT(items, 100);
    ASSERT_GT(warnings, 0);
    ASSERT_GT(errors, 0);
    const pugi::xml_node summary = report.child("Report").child("Summary");
    const int alarm = summary.attribute("Alarm").as_int(-100);
    const int error = summary.attribute("Error").as_int(-100);
    // "Warning rate: 14 / 81 = 17.2840%": the summary's lines count the same as its attributes.
    std::vector<int> numerators;
    static const std::regex kRate(".*: (-?[0-9]+) / [0-9]+ = -?[0-9.]+%");
    for (const pugi::xml_node& line : summary.children("Info")) {
        std::cmatch match;
        if (std::regex_match(line.text().get(), match, kRate))
            numerators.push_back(std::stoi(match[1].str()));
    }
    ASSERT_EQ(numerators.size(), 3U);
    EXPECT_EQ(numerators[0], alarm);
    EXPECT_EQ(numerators[1], error);

    const std::map<std::string, int> expected = {{"items", items},
                                                 {"warning_items", warnings},
                                                 {"error_items", errors},
                                                 {"summary_warnings", alarm},
                                                 {"summary_errors", error}};
    for (const auto& [name, value] : expected)
        EXPECT_EQ(json[name].asInt(), value) << "--json " << name;

    // data.js, as the command line leaves it for the page.
    const std::string data = convtest::ReadText(project / "ReportFile" / "data.js");
    const std::string marker = "\nvar counts = ";
    const std::size_t at = data.find(marker);
    ASSERT_NE(at, std::string::npos);
    Json::Value counts;
    std::istringstream countsText(data.substr(at + marker.size()));
    ASSERT_TRUE(Json::parseFromStream(Json::CharReaderBuilder(), countsText, &counts, nullptr));
    EXPECT_EQ(counts.size(), expected.size());
    for (const auto& [name, value] : expected)
        EXPECT_EQ(counts[name].asInt(), value) << "data.js " << name;
}

} // namespace
