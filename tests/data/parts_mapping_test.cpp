// Checks the shipped parts mapping table with pugixml alone, against what the part conversion expects of it:
// every target part type, a source node for every target node, and a source attribute or a default for every
// target attribute, so that no shipped rule can stop a conversion.
#include <algorithm>
#include <gtest/gtest.h>
#include <map>
#include <pugixml.hpp>
#include <set>
#include <string>
#include <vector>

namespace {

// clang-format off
const std::vector<std::string> kTargetTypes = {
    "BitSwitch",   "IndicatorLamp", "WordSwitch",    "WordShow",           "FunctionSwitch",  "Numeric",
    "String",      "DateDisplay",   "TimeDisplay",   "keystoke",           "MeterGraph",      "Clock",
    "Bar",         "RunBar",        "Text",          "AlLogDisp",          "LogDisp",         "InShow",
    "FileList",    "HisTrend",      "LiveTrend",     "XYGraph",            "HistoryXYPart",   "DownList",
    "Bitmap",      "CmpFuncFunc",   "RotatePic",     "PrintRect",          "Custom_Part",     "Grid",
    "Line",        "Circle",        "Rect",          "PolyLine",           "LineScale",       "ArcScale",
    "Polygon",     "Arc",           "AlarmTable",    "AlarmHistory",       "RecipeTrans",     "RecipeDisp",
    "HisDiscRecordGraph", "DiscRecordGraph"};
// clang-format on

// One target node as the converter builds it: attribute name -> source attribute name, and the defaults.
struct NodeRule {
    std::string mavoNode;
    std::map<std::string, std::string> source;
    std::map<std::string, std::string> defaults;
};
using TypeRules = std::map<std::string, NodeRule>;

class PartsMapping : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        const std::string path = std::string(MAVO_SOURCE_DIR) + "/data/PartsMapping.xml";
        loaded_ = doc_.load_file(path.c_str());
        if (!loaded_) {
            return;
        }
        for (pugi::xml_node type : doc_.document_element().children()) {
            TypeRules& rules = types_[type.name()];
            for (pugi::xml_node node : type.children()) {
                NodeRule& rule = rules[node.name()];
                rule.mavoNode = node.attribute("MavoNode").value();
                for (pugi::xml_attribute a : node.child("Attribute").attributes()) {
                    rule.source[a.name()] = a.value();
                }
                for (pugi::xml_attribute a : node.child("DefaultValue").attributes()) {
                    rule.defaults[a.name()] = a.value();
                }
            }
        }
    }

    static const NodeRule* Node(const std::string& type, const std::string& node) {
        auto t = types_.find(type);
        if (t == types_.end()) {
            return nullptr;
        }
        auto n = t->second.find(node);
        return n == t->second.end() ? nullptr : &n->second;
    }

    static inline pugi::xml_document doc_;
    static inline pugi::xml_parse_result loaded_;
    static inline std::map<std::string, TypeRules> types_;
};

TEST_F(PartsMapping, FileIsUtf8WithDeclarationAndPartRoot) {
    ASSERT_TRUE(loaded_) << loaded_.description();
    pugi::xml_document withDecl;
    const std::string path = std::string(MAVO_SOURCE_DIR) + "/data/PartsMapping.xml";
    ASSERT_TRUE(withDecl.load_file(path.c_str(), pugi::parse_default | pugi::parse_declaration));
    pugi::xml_node decl = withDecl.first_child();
    ASSERT_EQ(decl.type(), pugi::node_declaration);
    EXPECT_STREQ(decl.attribute("version").value(), "1.0");
    EXPECT_STREQ(decl.attribute("encoding").value(), "utf-8");
    EXPECT_STREQ(doc_.document_element().name(), "Part");
    // The root is reached as the document's first child when the rule maps are built.
    EXPECT_EQ(doc_.first_child(), doc_.document_element());
}

TEST_F(PartsMapping, HoldsExactlyTheTargetPartTypesOnce) {
    ASSERT_TRUE(loaded_);
    std::vector<std::string> found;
    for (pugi::xml_node type : doc_.document_element().children()) {
        EXPECT_EQ(type.type(), pugi::node_element);
        found.emplace_back(type.name());
    }
    std::vector<std::string> expected = kTargetTypes;
    std::sort(found.begin(), found.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(found, expected);
}

TEST_F(PartsMapping, EveryNodeHasASourceNodeAndOneAttributeList) {
    ASSERT_TRUE(loaded_);
    for (pugi::xml_node type : doc_.document_element().children()) {
        std::set<std::string> names;
        EXPECT_TRUE(type.first_child()) << type.name() << " has no node";
        for (pugi::xml_node node : type.children()) {
            SCOPED_TRACE(std::string(type.name()) + "/" + node.name());
            EXPECT_TRUE(names.insert(node.name()).second) << "node named twice";
            EXPECT_STRNE(node.attribute("MavoNode").value(), "");
            int attributeLists = 0;
            int defaultLists = 0;
            for (pugi::xml_node child : node.children()) {
                const std::string name = child.name();
                attributeLists += name == "Attribute";
                defaultLists += name == "DefaultValue";
                EXPECT_TRUE(name == "Attribute" || name == "DefaultValue") << "unexpected child " << name;
            }
            // Only the first Attribute and DefaultValue child is read: a second one would be silently
            // ignored.
            EXPECT_EQ(attributeLists, 1);
            EXPECT_LE(defaultLists, 1);
            EXPECT_TRUE(node.child("Attribute").first_attribute());
        }
    }
}

// A target attribute that has neither a source attribute nor a default ends the whole project conversion.
TEST_F(PartsMapping, EveryTargetAttributeHasASourceOrADefault) {
    ASSERT_TRUE(loaded_);
    for (const auto& [type, rules] : types_) {
        for (const auto& [node, rule] : rules) {
            for (const auto& [attr, source] : rule.source) {
                if (source.empty()) {
                    EXPECT_TRUE(rule.defaults.count(attr))
                        << type << "/" << node << "/" << attr << " has no source attribute and no default";
                }
            }
            for (const auto& [attr, value] : rule.defaults) {
                EXPECT_TRUE(rule.source.count(attr)) << type << "/" << node << "/" << attr
                                                     << " has a default but is not listed under Attribute";
            }
        }
    }
}

// Every further source label or channel gets a copy of the label or channel template, whose attributes are
// then resolved through the type's Label or Channel rule: each template attribute must be there.
TEST_F(PartsMapping, LabelAndChannelRulesCoverTheirTemplates) {
    ASSERT_TRUE(loaded_);
    const std::vector<std::string> label = {"Bold",    "Status",    "Pattern",  "FrnColor",
                                            "BgColor", "LaIndexID", "CharSize", "LaFrnColor"};
    for (const auto& [type, rules] : types_) {
        auto it = rules.find("Label");
        if (it == rules.end()) {
            // Any source part may carry several labels: only the combined-function part, which builds its
            // step nodes itself, goes without a label rule.
            EXPECT_EQ(type, "CmpFuncFunc") << type << " has no label rule";
            continue;
        }
        for (const std::string& attr : label) {
            EXPECT_TRUE(it->second.source.count(attr)) << type << "/Label lacks " << attr;
        }
    }
    const NodeRule* wordShowLabel = Node("WordShow", "Label");
    ASSERT_NE(wordShowLabel, nullptr);
    EXPECT_TRUE(wordShowLabel->source.count("keyValue"));
    // The combined-function part builds its step nodes itself.
    EXPECT_EQ(Node("CmpFuncFunc", "Label"), nullptr);
    EXPECT_EQ(Node("CmpFuncFunc", "Channel"), nullptr);

    const std::map<std::string, std::vector<std::string>> channel = {
        {"HisTrend", {"Use", "Status", "LineColor", "LineType", "LineWidth", "SubID"}},
        {"LiveTrend", {"Use", "Status", "LineColor", "LineType", "LineWidth"}},
        {"XYGraph",
         {"Use", "Status", "LineColor", "LineType", "LineWidth", "WordAddr", "DataFormat", "Count"}},
        {"HistoryXYPart", {"Use", "Status", "LineColor", "LineType", "LineWidth", "XYID"}},
        {"HisDiscRecordGraph",
         {"Use", "Status", "LineColor", "LineType", "ShowScale", "ScaleColor", "DataLimit", "SubID"}},
        {"DiscRecordGraph",
         {"Use", "Status", "LineColor", "LineType", "ShowScale", "ScaleColor", "DataLimit"}},
    };
    for (const auto& [type, rules] : types_) {
        const NodeRule* rule = Node(type, "Channel");
        auto expected = channel.find(type);
        if (expected == channel.end()) {
            EXPECT_EQ(rule, nullptr) << type << " has channels but no channel template";
            continue;
        }
        ASSERT_NE(rule, nullptr) << type;
        for (const std::string& attr : expected->second) {
            EXPECT_TRUE(rule->source.count(attr)) << type << "/Channel lacks " << attr;
        }
    }
}

// Attributes that the part converters read or write after the mapping: they act only on attributes that the
// converted part already holds, so the mapping must create them.
TEST_F(PartsMapping, NodesHoldTheAttributesTheirConvertersUse) {
    ASSERT_TRUE(loaded_);
    struct Need {
        const char* type;
        const char* node;
        std::vector<std::string> attrs;
    };
    const std::vector<Need> needs = {
        {"FunctionSwitch", "General", {"FuncFunc", "ScreenNo", "PointPos", "FileSrcDir", "FileDstDir"}},
        {"WordSwitch", "General", {"ClickTime", "UseClickTime"}},
        {"WordShow", "General", {"ClickTime", "UseClickTime"}},
        {"WordShow", "Extension", {"Buzzer", "TouchState"}},
        {"Numeric", "General", {"WriteAddr"}},
        {"Numeric", "DispFormat", {"DigitCount", "DispType", "DataLimit"}},
        {"Numeric", "Extension", {"Buzzer", "TouchState"}},
        {"AlLogDisp", "General", {"Table_AdvancedSet", "Table_CellType", "ShowFeild"}},
        {"LogDisp", "General", {"Table_AdvancedSet", "Table_CellType"}},
        {"AlarmTable", "General", {"AlLogType", "ShowFeild"}},
        {"AlarmHistory", "General", {"ShowFeild"}},
        {"InShow", "General", {"IsFixedScr", "IsShowCtrlByAddr"}},
        {"HisTrend", "Channel", {"Use", "LineWidth"}},
        {"LiveTrend", "General", {"TrendID"}},
        {"RotatePic", "General", {"StartPt", "Width", "Height", "CenterPt", "DataLimit"}},
        {"Grid",
         "General",
         {"Pattern", "Transparent", "RowCount", "ColCount", "LineWidth", "BorderLineWidth"}},
        {"Grid", "GridHead", {"HasRowHead", "HasColHead"}},
        {"Arc", "General", {"Area", "StartPt", "EndPt", "StAngle", "EdAngle", "IsOnlyArc"}},
        {"Bar", "General", {"IsWaringAddr", "MarkRange"}},
        {"Polygon", "General", {"PtArray", "PointNum", "MedianEndPoint", "Area", "PatternNew"}},
        {"PolyLine", "General", {"PtArray", "PointNum", "MedianEndPoint", "Area"}},
        {"Circle", "General", {"Rx", "Ry", "Center", "Area"}},
        {"ArcScale", "General", {"Ro", "Center", "Area", "StAngle", "EdAngle", "StAngleNew", "EdAngleNew"}},
        {"Rect", "General", {"IsCorlorAddr", "ColorAddrR", "ColorAddrG", "ColorAddrB"}},
        {"RecipeTrans", "General", {"Const"}},
        {"BitSwitch", "Glint", {"UseGlint", "Glintfrq"}},
        {"XYGraph", "General", {"Timer1", "IsSampleVar", "IsTrigSample", "TriggAddr"}},
        {"CmpFuncFunc", "General", {"TotalStep", "Timer", "TriggAddr", "Trigger", "IsLoop", "Advanced"}},
        {"MeterGraph", "General", {"ShowMeBg", "BackType", "MarkRange"}},
        {"HisDiscRecordGraph", "General", {"MeridianNum", "LatitudeNum", "InnerCirclePercent", "TimeSpan"}},
        {"DiscRecordGraph",
         "General",
         {"MeridianNum", "LatitudeNum", "InnerCirclePercent", "LogID", "TrendTime"}},
    };
    for (const Need& need : needs) {
        const NodeRule* rule = Node(need.type, need.node);
        ASSERT_NE(rule, nullptr) << need.type << "/" << need.node;
        for (const std::string& attr : need.attrs) {
            EXPECT_TRUE(rule->source.count(attr)) << need.type << "/" << need.node << " lacks " << attr;
        }
    }
    // Parts whose trigger and hide settings are converted need the node those settings live in.
    for (const char* type : {"BitSwitch", "DownList", "WordSwitch", "FunctionSwitch", "IndicatorLamp",
                             "WordShow", "Numeric", "String", "CmpFuncFunc", "RecipeTrans"}) {
        const NodeRule* rule = Node(type, "TrigHide");
        ASSERT_NE(rule, nullptr) << type;
        EXPECT_TRUE(rule->source.count("IsHideAllTime") && rule->source.count("UseShowHide")) << type;
    }
}

// Values the converter forces into the templates are still resolved through the file while the part's
// attributes are mapped; those that the mapping does not skip must be named, or the part fails.
TEST_F(PartsMapping, ForcedTemplateValuesAreNamed) {
    ASSERT_TRUE(loaded_);
    const std::vector<std::vector<std::string>> forced = {
        {"Numeric", "Extension", "Buzzer"},     {"Numeric", "Extension", "TouchState"},
        {"MeterGraph", "General", "ShowMeBg"},  {"MeterGraph", "General", "BackType"},
        {"AlLogDisp", "General", "ShowFeild"},  {"AlarmHistory", "General", "ShowFeild"},
        {"AlarmTable", "General", "AlLogType"}, {"AlarmTable", "General", "ShowFeild"},
        {"Polygon", "General", "PatternNew"},
    };
    for (const auto& f : forced) {
        const NodeRule* rule = Node(f[0], f[1]);
        ASSERT_NE(rule, nullptr) << f[0] << "/" << f[1];
        EXPECT_TRUE(rule->source.count(f[2])) << f[0] << "/" << f[1] << "/" << f[2];
    }
}

// The table converters of alarm and log displays and of rotating pictures work on the node that sorts first
// by name; that must be the node that holds their attributes.
TEST_F(PartsMapping, TableAndRotatingPicturePartsStartWithGeneral) {
    ASSERT_TRUE(loaded_);
    for (const char* type : {"AlLogDisp", "LogDisp", "AlarmTable", "AlarmHistory", "RotatePic"}) {
        auto it = types_.find(type);
        ASSERT_NE(it, types_.end()) << type;
        ASSERT_FALSE(it->second.empty());
        EXPECT_EQ(it->second.begin()->first, "General") << type;
    }
}

// Shape parts keep the template line width (the line type sets it later): it needs a default.
TEST_F(PartsMapping, ShapePartsHaveADefaultLineWidth) {
    ASSERT_TRUE(loaded_);
    for (const char* type :
         {"Polygon", "ArcScale", "LineScale", "PolyLine", "Rect", "Arc", "Circle", "Line", "Grid"}) {
        const NodeRule* rule = Node(type, "General");
        ASSERT_NE(rule, nullptr) << type;
        EXPECT_TRUE(rule->defaults.count("LineWidth")) << type;
        EXPECT_TRUE(rule->source.count("LineType")) << type;
    }
}

} // namespace
