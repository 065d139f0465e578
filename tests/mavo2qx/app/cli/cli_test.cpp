#include "app/cli/cliargs.h"
#include "support/convtest.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <gtest/gtest.h>
#include <json/json.h>
#include <pugixml.hpp>
#include <sstream>
#include <sys/wait.h>

namespace fs = std::filesystem;

namespace {

std::string Quote(const std::string& text) {
    std::string quoted = "'";
    for (char c : text)
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return quoted + "'";
}

struct CliRun {
    int status = -1;
    std::string out;
    std::string err;
};

class CliTest : public ::testing::Test {
protected:
    convtest::TempFolder temp;
    fs::path data;
    fs::path source;
    fs::path parent;

    void SetUp() override {
        // The test tables with the program's language files.
        data = temp.Path() / "data";
        fs::copy(convtest::FixtureData(), data, fs::copy_options::recursive);
        fs::copy(fs::path(MAVO_SOURCE_DIR) / "data" / "Language", data / "Language",
                 fs::copy_options::recursive);
        source = temp.Copy(convtest::Fixtures() / "projects" / "Line1") / "Line1.hmp";
        parent = temp.Path() / "out";
        fs::create_directory(parent);
        setenv("XDG_STATE_HOME", (temp.Path() / "state").c_str(), 1);
    }

    CliRun Cli(const std::string& args) const {
        const fs::path err = temp.Path() / "stderr.txt";
        const std::string command = Quote(MAVO2QX_CLI) + " " + args + " 2>" + Quote(err.string());
        CliRun run;
        FILE* pipe = popen(command.c_str(), "r");
        if (pipe == nullptr)
            return run;
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0)
            run.out.append(buffer, n);
        const int status = pclose(pipe);
        run.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        run.err = convtest::ReadText(err);
        return run;
    }

    std::string Convert(const std::string& extra) const {
        return "convert " + Quote(source.string()) + " --out-dir " + Quote(parent.string()) + " --data-dir " +
               Quote(data.string()) + " " + extra;
    }
};

TEST_F(CliTest, UsageErrorsExitWithTwo) {
    for (const std::string args :
         {"", "bad", "convert", "convert a.txt --out-dir /tmp", "convert a.hmp", "convert a.hmp --out-dir",
          "convert a.hmp --out-dir /tmp --lang fr", "convert a.hmp b.hmp --out-dir /tmp",
          "convert a.hmp --out-dir /tmp --nope"}) {
        const CliRun run = Cli(args);
        EXPECT_EQ(run.status, 2) << args;
        EXPECT_TRUE(run.out.empty()) << args;
        EXPECT_NE(run.err.find("Usage: mavo2qx-cli convert"), std::string::npos) << args;
    }
}

TEST_F(CliTest, HelpAndVersion) {
    const CliRun help = Cli("--help");
    EXPECT_EQ(help.status, 0);
    EXPECT_NE(help.out.find("--out-dir PARENT"), std::string::npos);
    const CliRun version = Cli("--version");
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, std::string("mavo2qx-cli ") + MAVO2QX_VERSION + "\n");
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
    EXPECT_EQ(result.size(), 5U);
    EXPECT_EQ(result["project_dir"].asString(), (parent / "Line1_QX_1").string());
    const fs::path report = result["report"].asString();
    ASSERT_TRUE(fs::exists(report));
    for (const char* key : {"items", "warnings", "errors"})
        EXPECT_TRUE(result[key].isInt()) << key;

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
    EXPECT_EQ(result["warnings"].asInt(), warnings);
    EXPECT_EQ(result["errors"].asInt(), errors);
    EXPECT_TRUE(finished);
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
    EXPECT_FALSE(ParseCliArgs({"--help", "x"}, error));
}

} // namespace
