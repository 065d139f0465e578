// Copies of the sample project with one side file damaged, converted by mavo2qx-cli as a user converts
// them: the conversion ends (exit status 0), the section that could not be converted is an error item of
// the report that names the damaged file, the report page shows it, the --json numbers count it, and the
// new project holds no file of that section made from nothing.
#include "e2e_support.h"

#include <functional>
#include <map>
#include <sys/stat.h>

namespace fs = std::filesystem;

namespace {

using e2e::ReportEntry;

// Replaces the first `from` in a file's text by `to` (the damage is written by hand into a real file).
void Edit(const fs::path& file, const std::string& from, const std::string& to) {
    std::string text = convtest::ReadText(file);
    const std::size_t at = text.find(from);
    ASSERT_NE(at, std::string::npos) << from << " in " << file;
    text.replace(at, from.size(), to);
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

void Write(const fs::path& file, const std::string& text) {
    std::ofstream(file, std::ios::binary | std::ios::trunc) << text;
}

struct Damage {
    const char* name;
    const char* file;    // below the source project folder
    const char* part;    // the part name of the section's items
    const char* written; // the file of the section in the new project
    std::function<void(const fs::path& file)> apply;
    const char* reason = nullptr; // what the error says was wrong, where the case pins it
};

// A FIFO in the place of the file: a read of it would wait for a writer for ever.
void MakeFifo(const fs::path& f) {
    fs::remove(f);
    ASSERT_EQ(mkfifo(f.c_str(), 0644), 0) << f;
}

const std::vector<Damage> kDamages{
    {"recipe cut off", "Recipe/Rep0000.rcp", "FormulaError", "Recipe/Rep0000.rcp",
     [](const fs::path& f) {
         const std::string text = convtest::ReadText(f);
         Write(f, text.substr(0, text.find("<Record RowNo=\"1\">")));
     }},
    {"recipe without General", "Recipe/Rep0000.rcp", "FormulaError", "Recipe/Rep0000.rcp",
     [](const fs::path& f) { Edit(f, "<General Name=\"灌装配方\" Version=\"1\" />", ""); }},
    {"recipe without DataStyle", "Recipe/Rep0000.rcp", "FormulaError", "Recipe/Rep0000.rcp",
     [](const fs::path& f) { Edit(f, "<DataStyle ", "<DataStile "); }},
    {"recipe whose address record is not row 1", "Recipe/Rep0000.rcp", "FormulaError", "Recipe/Rep0000.rcp",
     [](const fs::path& f) { Edit(f, "<Record RowNo=\"1\">", "<Record RowNo=\"4\">"); }},
    {"recipe with two columns", "Recipe/Rep0000.rcp", "FormulaError", "Recipe/Rep0000.rcp",
     [](const fs::path& f) {
         Edit(f, "\t\t<Col ColText=\"HDW410\" />\n\t\t<Col ColText=\"HDW411\" />\n", "");
     }},
    {"address mapping cut off", "SourAddrToDestAddrInfo_UnBuild.xml", "AddrMapping",
     "SourAddrToDestAddrInfo_UnBuild.xml",
     [](const fs::path& f) { Write(f, convtest::ReadText(f).substr(0, 150)); }},
    {"user protocol cut off", "UserProtoInfo.xml", "UserProtoInfo", "UserProtoInfo.xml",
     [](const fs::path& f) { Write(f, "<protoset><Link LinkId=\"1\"><Instructor PartAddr=\"d_w_5\""); }},
    {"user protocol without LinkId", "UserProtoInfo.xml", "UserProtoInfo", "UserProtoInfo.xml",
     [](const fs::path& f) {
         Write(f, "<protoset><Link><Instructor PartAddr=\"d_w_5\"/></Link></protoset>");
     }},
    {"recipe that is a FIFO", "Recipe/Rep0000.rcp", "FormulaError", "Recipe/Rep0000.rcp", MakeFifo,
     "not a regular file"},
    {"address mapping that is a FIFO", "SourAddrToDestAddrInfo_UnBuild.xml", "AddrMapping",
     "SourAddrToDestAddrInfo_UnBuild.xml", MakeFifo, "not a regular file"},
    {"user protocol that is a FIFO", "UserProtoInfo.xml", "UserProtoInfo", "UserProtoInfo.xml", MakeFifo,
     "not a regular file"},
};

class DamagedSampleTest : public ::testing::Test {
protected:
    convtest::TempFolder temp;

    void SetUp() override {
        setenv("XDG_STATE_HOME", (temp.Path() / "state").c_str(), 1);
        unsetenv("MAVO2QX_DATA_DIR");
    }

    // Converts a fresh copy of the sample, damaged by `damage` (none for the clean one), into its own
    // folder. Returns the run and, when it converted, the report.
    e2e::CliRun Convert(const std::string& name, const std::function<void(const fs::path& copy)>& damage,
                        pugi::xml_document& report, fs::path& project) {
        const fs::path root = temp.Path() / name;
        fs::create_directories(root / "out");
        fs::copy(e2e::kSample, root / "FillingLine", fs::copy_options::recursive);
        if (damage)
            damage(root / "FillingLine");
        e2e::CliRun run =
            e2e::ConvertWithCli(root / "FillingLine" / "FillingLine.hmp", root / "out", root / "err");
        project = run.json["project_dir"].asString();
        EXPECT_TRUE(report.load_file((project / "ReportFile" / "Report.xml").c_str())) << name << run.err;
        return run;
    }
};

TEST_F(DamagedSampleTest, EveryDamagedSectionIsAnErrorOfTheReport) {
    pugi::xml_document clean;
    fs::path cleanProject;
    const e2e::CliRun baseline = Convert("clean", nullptr, clean, cleanProject);
    ASSERT_EQ(baseline.status, 0) << baseline.err;
    const pugi::xml_node cleanSummary = clean.child("Report").child("Summary");

    for (const Damage& d : kDamages) {
        SCOPED_TRACE(d.name);
        // The clean sample converts the section without an error.
        EXPECT_TRUE(e2e::ErrorsNaming(clean, d.part, "").empty());

        pugi::xml_document report;
        fs::path project;
        fs::path damaged;
        const e2e::CliRun run = Convert(
            d.name,
            [&](const fs::path& copy) {
                damaged = copy / d.file;
                if (!fs::exists(damaged))
                    std::ofstream(damaged) << "";
                d.apply(damaged);
            },
            report, project);
        ASSERT_EQ(run.status, 0) << run.err;

        // One error of the section, naming the damaged file by its place in the project, as the rest of
        // the report names files.
        const std::vector<ReportEntry> errors = e2e::ErrorsNaming(report, d.part, d.file);
        ASSERT_EQ(errors.size(), 1U);
        EXPECT_EQ(errors[0].caption.find(damaged.string()), std::string::npos) << errors[0].caption;
        EXPECT_EQ(errors[0].screenId, -1);
        if (d.reason != nullptr) {
            EXPECT_NE(errors[0].caption.find(d.reason), std::string::npos) << errors[0].caption;
        }
        // The section wrote nothing of its own: no file, or the template's as it was.
        const fs::path written = project / d.written;
        const fs::path templateFile = fs::path(MAVO_BINARY_DIR) / "share" / "mavo2qx" / "Template" / "EN" /
                                      "Nomal" / "800_480" / d.written;
        if (fs::exists(templateFile))
            EXPECT_EQ(convtest::ReadText(written), convtest::ReadText(templateFile));
        else
            EXPECT_FALSE(fs::exists(written));

        // The --json numbers and the report page take it in.
        EXPECT_EQ(run.json["error_items"].asInt(), e2e::CountOfKinds(report, {2, 4, 5}));
        EXPECT_EQ(run.json["warning_items"].asInt(), e2e::CountOfKinds(report, {1, 3}));
        EXPECT_NE(convtest::ReadText(project / "ReportFile" / "data.js").find(errors[0].caption),
                  std::string::npos);
        // The statistics count the error at the step after it: the recipe and the address mapping are
        // followed by a step of their own, which the clean sample passes without an error.
        if (std::string_view(d.part) != "UserProtoInfo") {
            EXPECT_EQ(report.child("Report").child("Summary").attribute("Error").as_int(),
                      cleanSummary.attribute("Error").as_int() + 1);
        }
    }
}

} // namespace
