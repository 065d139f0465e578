// The sample Mavo project of examples/ as the source project reader and the part conversion will meet it:
// complete (every listed screen file, the font library and the gallery are there), made of parts of every
// type the conversion knows, and consistent with the shipped parts mapping table.
#include <filesystem>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The example project is located from the source tree whose path the build gives as
// MAVO_SOURCE_DIR. Several source types share a target in kTargetOf, for example AlarmBar and
// BroadcastBar both map to RunBar.
const fs::path kProject = fs::path(MAVO_SOURCE_DIR) / "examples" / "FillingLine";

// Source part type -> target part type, as the part classification maps them.
// clang-format off
const std::map<std::string, std::string> kTargetOf = {
    {"BitSwitch", "BitSwitch"},       {"IndicatorLamp", "IndicatorLamp"}, {"WordSwitch", "WordSwitch"},
    {"WordShow", "WordShow"},         {"FunctionSwitch", "FunctionSwitch"}, {"Numeric", "Numeric"},
    {"String", "String"},             {"DateDisplay", "DateDisplay"},     {"TimeDisplay", "TimeDisplay"},
    {"keystoke", "keystoke"},         {"MeterGraph", "MeterGraph"},       {"ClockGraph", "Clock"},
    {"BarGraph", "Bar"},              {"AlarmBar", "RunBar"},             {"BroadcastBar", "RunBar"},
    {"Text", "Text"},                 {"AlLogDisp", "AlLogDisp"},         {"LogDisp", "LogDisp"},
    {"InShow", "InShow"},             {"DirShow", "InShow"},              {"ListFile", "FileList"},
    {"HisTrend", "HisTrend"},         {"TrendGraph", "LiveTrend"},        {"XYGraph", "XYGraph"},
    {"RtXYGraph", "HistoryXYPart"},   {"DownList", "DownList"},           {"Bitmap", "Bitmap"},
    {"CmpFuncFunc", "CmpFuncFunc"},   {"RotatePic", "RotatePic"},         {"PrintRect", "PrintRect"},
    {"Custom", "Custom_Part"},        {"Grid", "Grid"},                   {"Line", "Line"},
    {"Circle", "Circle"},             {"Rect", "Rect"},                   {"PolyLine", "PolyLine"},
    {"LineScale", "LineScale"},       {"ArcScale", "ArcScale"},           {"Polygon", "Polygon"},
    {"Arc", "Arc"},                   {"AlarmTable", "AlarmTable"},       {"AlarmHistory", "AlarmHistory"},
    {"RecipeTrans", "RecipeTrans"},   {"RecipeDisp", "RecipeDisp"},
    {"HisDiscRecordGraph", "HisDiscRecordGraph"},                         {"DiscRecordGraph", "DiscRecordGraph"}};
// clang-format on

struct Parts {
    // Group parts are not counted here. Only their members are.
    std::map<std::string, int> types; // source part type -> number of parts
    // Groups at the top level of a screen. nestedGroups counts groups found inside another group.
    int groups = 0;
    int nestedGroups = 0;
    // pugixml nodes are handles into their document, so these stay valid only while the documents
    // in screens_ live.
    std::vector<pugi::xml_node> all; // every part, group members included
};

// Recurses into group members with one more level of depth, so a group is counted as nested
// whenever it is not at depth 0.
void Collect(pugi::xml_node part, Parts& parts, int depth) {
    const std::string type = part.attribute("PartType").value();
    if (type == "GroupPart") {
        (depth == 0 ? parts.groups : parts.nestedGroups)++;
        for (pugi::xml_node member : part.children()) {
            Collect(member, parts, depth + 1);
        }
        return;
    }
    parts.types[type]++;
    parts.all.push_back(part);
}

class ExampleProject : public ::testing::Test {
protected:
    // Loads the project and its screens once for every test of the suite. A screen that fails to
    // load adds no parts, and IsCompleteForTheSourceReader reports it.
    static void SetUpTestSuite() {
        loaded_ = project_.load_file((kProject / "FillingLine.hmp").c_str());
        for (pugi::xpath_node entry : project_.select_nodes("/project/ScreenSet/ScreenInfo")) {
            const int no = entry.node().attribute("ScrnNo").as_int();
            if (no >= 1000 && no <= 1013 && no != 1002) {
                continue; // the editor's keyboards, which the conversion leaves out
            }
            // The document is kept in the map under its file name, which keeps the nodes collected
            // into parts_.all valid.
            auto& doc = screens_[entry.node().attribute("ScrnFile").value()];
            doc = std::make_unique<pugi::xml_document>();
            if (doc->load_file((kProject / "screens" / entry.node().attribute("ScrnFile").value()).c_str())) {
                for (pugi::xml_node part : doc->child("ScrInfo").children("PartInfo")) {
                    Collect(part, parts_, 0);
                }
            }
        }
    }
    static inline pugi::xml_document project_;
    static inline pugi::xml_parse_result loaded_;
    static inline std::map<std::string, std::unique_ptr<pugi::xml_document>> screens_;
    static inline Parts parts_;
};

// Checks that the project parses and that its HmiSet has a type and at least 240 by 240 pixels.
// The font library and gallery must exist, and screen numbers must be unique. Every listed screen
// must parse, keyboards included, and each part must have a type and a name. There must be at
// least six screens.
TEST_F(ExampleProject, IsCompleteForTheSourceReader) {
    ASSERT_TRUE(loaded_) << loaded_.description();
    pugi::xml_node hmi = project_.select_node("/project/HmiSet").node();
    ASSERT_TRUE(hmi);
    EXPECT_FALSE(std::string(hmi.attribute("Type").value()).empty());
    EXPECT_GE(hmi.attribute("Width").as_int(), 240);
    EXPECT_GE(hmi.attribute("Height").as_int(), 240);
    EXPECT_TRUE(fs::is_regular_file(kProject / "Font.hft"));
    EXPECT_TRUE(fs::is_regular_file(kProject / "G_Picture" / "G_Picture.xml"));
    std::set<int> numbers;
    for (pugi::xpath_node entry : project_.select_nodes("/project/ScreenSet/ScreenInfo")) {
        const int no = entry.node().attribute("ScrnNo").as_int();
        const std::string file = entry.node().attribute("ScrnFile").value();
        EXPECT_TRUE(numbers.insert(no).second) << no;
        pugi::xml_document screen;
        EXPECT_TRUE(screen.load_file((kProject / "screens" / file).c_str())) << file;
        if (no >= 1000 && no <= 1013) {
            EXPECT_EQ(file, std::to_string(no) + ".hsc"); // named by its number: no skipped-screen note
        }
        for (pugi::xml_node part : screen.child("ScrInfo").children("PartInfo")) {
            EXPECT_STRNE(part.attribute("PartType").value(), "") << file;
            EXPECT_STRNE(part.attribute("PartName").value(), "") << file;
        }
    }
    EXPECT_GE(numbers.size(), 6u);
}

// Every source type in kTargetOf must appear at least once, at least one part must have an
// unmapped type, and there must be two top-level groups and one nested group.
TEST_F(ExampleProject, ShowsEveryConvertedPartTypeGroupsAndUnconvertedParts) {
    ASSERT_TRUE(loaded_);
    for (const auto& [source, target] : kTargetOf) {
        EXPECT_TRUE(parts_.types.count(source)) << "no " << source << " part";
    }
    int unconverted = 0;
    for (const auto& [type, count] : parts_.types) {
        unconverted += kTargetOf.count(type) == 0 ? count : 0;
    }
    EXPECT_GE(unconverted, 1);
    EXPECT_GE(parts_.groups, 2);
    EXPECT_GE(parts_.nestedGroups, 1);
}

// Every further label or channel of a part gets the label or channel rule of its target type; a part whose
// type has none would stop the conversion. Every part must also have the main source nodes that its rules
// read.
TEST_F(ExampleProject, AgreesWithTheShippedPartsMapping) {
    ASSERT_TRUE(loaded_);
    pugi::xml_document mapping;
    ASSERT_TRUE(mapping.load_file((fs::path(MAVO_SOURCE_DIR) / "data" / "PartsMapping.xml").c_str()));
    // Parts with unmapped types and CmpFuncFunc parts are skipped. A target with no entry in the
    // mapping leaves rules empty, so a part with two or more labels or channels then fails.
    for (pugi::xml_node part : parts_.all) {
        auto target = kTargetOf.find(part.attribute("PartType").value());
        if (target == kTargetOf.end() || target->second == "CmpFuncFunc") {
            continue;
        }
        const std::string name = part.attribute("PartName").value();
        pugi::xml_node rules = mapping.child("Part").child(target->second.c_str());
        int labels = 0, channels = 0;
        std::set<std::string> nodes;
        for (pugi::xml_node node : part.children()) {
            const std::string n = node.name();
            labels += n == "Label";
            channels += n == "Channel";
            nodes.insert(n);
        }
        if (labels >= 2) {
            EXPECT_TRUE(rules.child("Label")) << name << ": " << labels << " labels but no label rule";
        }
        if (channels >= 2) {
            EXPECT_TRUE(rules.child("Channel"))
                << name << ": " << channels << " channels but no channel rule";
        }
        for (pugi::xml_node rule : rules.children()) {
            // The main settings nodes; the optional ones (Extension, DispFormat, MoveZoom, ...) may be
            // absent.
            const std::string source = rule.attribute("MavoNode").value();
            if (source == "General" || source == "Graphics") {
                EXPECT_TRUE(nodes.count(source))
                    << name << " has no " << source << " node for its " << rule.name() << " rule";
            }
        }
    }
}

// A picture with more than one state names one file in each state child, and any other picture
// names its file on itself. The second Record must be row 1 with at least three columns. If there
// is no second Record, the empty node's RowNo reads 0 and the test fails.
TEST_F(ExampleProject, GalleryFilesAndRecipeAreThere) {
    pugi::xml_document gallery;
    ASSERT_TRUE(gallery.load_file((kProject / "G_Picture" / "G_Picture.xml").c_str()));
    int pictures = 0;
    for (pugi::xpath_node bmp : gallery.select_nodes("/G_Picture/G_bmplib/G_bmp")) {
        ++pictures;
        if (bmp.node().attribute("nTotalStatus").as_int() > 1) {
            for (pugi::xml_node state : bmp.node().children()) {
                EXPECT_TRUE(fs::is_regular_file(kProject / "G_Picture" / "G_bmplib" /
                                                state.attribute("szFilename").value()));
            }
        } else {
            EXPECT_TRUE(fs::is_regular_file(kProject / "G_Picture" / "G_bmplib" /
                                            bmp.node().attribute("szFilename").value()));
        }
    }
    EXPECT_GE(pictures, 2);

    pugi::xml_document recipe;
    ASSERT_TRUE(recipe.load_file((kProject / "Recipe" / "Rep0000.rcp").c_str()));
    pugi::xml_node root = recipe.document_element();
    ASSERT_TRUE(root.child("General") && root.child("DataStyle"));
    pugi::xml_node second = root.child("Record").next_sibling("Record");
    EXPECT_EQ(second.attribute("RowNo").as_int(), 1);
    EXPECT_GE(second.select_nodes("./Col").size(), 3u);
}

} // namespace
