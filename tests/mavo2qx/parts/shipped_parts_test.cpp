// Parts converted whole with the shipped tables (data/PartsMapping.xml and the rules of each part type), as a
// project's screens are: what a converted part holds, worked out by hand from the mapping file and the rules.
#include "driver/converprj.h"
#include "foundation/language.h"
#include "parts/partvalue.h"
#include "support/convtest.h"

#include <fstream>
#include <gtest/gtest.h>
#include <optional>
#include <string>
#include <vector>

namespace {

class ShippedParts : public ::testing::Test {
protected:
    CConverPrj converter{std::filesystem::path(MAVO_SOURCE_DIR) / "data"};
    convtest::TempFolder temp;
    convtest::RecordingSink sink;
    ConvertStatistics statistics;
    std::optional<ReportScope> scope;

    void SetUp() override {
        ASSERT_EQ(converter.LoadPartsMappingTable(), 0);
        // The project's links: a MODBUS RTU link, whose double register "4XD" becomes the target's "4X" with
        // the double-word suffix; "ZZ" is a register it does not have.
        const std::filesystem::path project = temp.Path() / "source.hmp";
        std::ofstream(project)
            << R"(<project><PlcSet><Connection><PLC Type="MODBUS RTU" Driver="modbus_rtu.dll"/>)"
            << "</Connection></PlcSet></project>";
        ASSERT_EQ(converter.InitAddrLibTag(project), 0);
        scope.emplace(&sink, statistics);
        converter.CurScreenNo = 4;
        converter.PanelWidth = 800;
        converter.PanelHeight = 480;
    }

    // The part as the driver converts it: its record built by the part list, then converted.
    _qxPartInfo Convert(const _mavoPartInfo& src) {
        _qxPartInfo part;
        converter.BuildPartRecord(src, part);
        converter.CurPartType = part.PartType;
        EXPECT_EQ(converter.ConverPart(src, part), 0) << src.PartType << " " << src.PartName;
        return part;
    }

    // The language ids of the third-level findings posted since the last call, as "W id" or "E id".
    std::vector<std::string> Findings(const std::vector<std::string>& shortForm) const {
        std::vector<std::string> texts;
        for (const std::string& finding : shortForm)
            texts.push_back(finding.substr(0, 2) + LangText(finding.substr(2)));
        return texts;
    }
    std::vector<std::string> Posted() {
        std::vector<std::string> posted;
        for (const auto& entry : sink.entries)
            if (entry.item.id == kReportLevel3)
                posted.push_back((entry.item.ErrorType == kErrorTypeError ? "E " : "W ") +
                                 entry.item.caption);
        sink.entries.clear();
        return posted;
    }
};

// A history disc record graph's span is a count of days, weeks or months: 0 one day, 1 one week, 2 one
// month (seven of the target's units), anything else one month.
TEST_F(ShippedParts, HistoryDiscRecordGraphSpan) {
    const struct {
        const char* timeSpan;
        const char* expected;
    } cases[] = {{"0", "1/0"}, {"1", "1/1"}, {"2", "7/2"}, {"3", "1/2"}, {"-1", "1/2"}};
    for (const auto& c : cases) {
        const _qxPartInfo part = Convert({"HisDiscRecordGraph",
                                          "历史圆盘",
                                          {{"General", {{"Area", "0 0 70 65"}, {"TimeSpan", c.timeSpan}}}}});
        EXPECT_EQ(part.PartType, "DiscRecord");
        EXPECT_EQ(part.Nodes.at("General").at("TimeSpan"), c.expected) << c.timeSpan;
    }
}

// A rotating picture takes the size of its own picture of the library, and a hundred square without one,
// whatever part came before it.
TEST_F(ShippedParts, RotatingPictureSizeIsItsOwn) {
    converter.PictureSizeMap[2] = {64, 64};
    converter.PictureSizeMap[3] = {48, 30};
    const struct {
        const char* name;
        MavoAttrMap general; // literals: the source record holds handles to its texts
        const char* width;
        const char* height;
        const char* center;
        const char* bmpIndex;
    } cases[] = {
        {"fan", {{"BmpIndex", "2"}, {"StartPt", "10 20"}}, "64", "64", "42 52", "102"},
        {"no picture", {{"StartPt", "10 20"}}, "100", "100", "60 70", "-1"},
        {"tank", {{"BmpIndex", "3"}, {"StartPt", "100 100"}}, "48", "30", "124 115", "103"},
        {"picture -1", {{"BmpIndex", "-1"}, {"StartPt", "0 0"}}, "100", "100", "50 50", "-1"},
        {"no start point", {}, "100", "100", "50 50", "-1"},
    };
    for (const auto& c : cases) {
        const _qxPartInfo part = Convert({"RotatePic", c.name, {{"General", c.general}}});
        const AttrMap& converted = part.Nodes.at("General");
        EXPECT_EQ(converted.at("Width"), c.width) << c.name;
        EXPECT_EQ(converted.at("Height"), c.height) << c.name;
        EXPECT_EQ(converted.at("CenterPt"), c.center) << c.name;
        EXPECT_EQ(converted.at("BmpIndex"), c.bmpIndex) << c.name;
    }
    EXPECT_TRUE(Posted().empty());
}

// A display part without a drawing gets the flat look: its light is its background colour (the colour of the
// BgColor text, then " -1" for a colour other than white and black, else " 0"); its shadow copies the light.
// A part that sets no colour has the start values, whatever the part before it set.
TEST_F(ShippedParts, FlatLookOfADisplayIsItsOwn) {
    const struct {
        const char* type;
        const char* bgColor; // nullptr: none
        const char* light;
        const char* shadow;
    } cases[] = {
        {"Numeric", "0xff0000 0", "0xff0000 -1", "0xff0000 -1"},
        {"DateDisplay", nullptr, "0xff00 -1", "0xff00 -1"},
        {"String", "0xffffff 0", "0xffffff 0", "0xffffff 0"},
        {"TimeDisplay", "0x0 0", "0x0 0", "0x0 0"},
        {"Numeric", nullptr, "0xff00 -1", "0xff00 -1"},
    };
    for (const auto& c : cases) {
        MavoAttrMap general{{"Area", "0 0 80 20"}};
        if (c.bgColor != nullptr)
            general.emplace("BgColor", c.bgColor);
        const _qxPartInfo part = Convert({c.type, "display", {{"General", general}}});
        ASSERT_TRUE(part.Nodes.contains("SVGColor")) << c.type;
        EXPECT_EQ(
            part.Nodes.at("SVGColor"),
            (AttrMap{{"light", c.light}, {"shadow", c.shadow}, {"svgfile", "Rectangle\\Rectangle0001.svg"}}))
            << c.type << " " << (c.bgColor != nullptr ? c.bgColor : "no colour");
    }
}

// The green and blue addresses of a coloured rectangle are the two source registers after the red one, each
// converted as the red one is: with its station, the target's register name and its access suffix.
TEST_F(ShippedParts, RectangleColourRegistersAfterTheRedOne) {
    const struct {
        const char* red;
        std::vector<std::string> converted; // red, green, blue
        int errors;
    } cases[] = {
        {"HDW150", {"HDW150", "HDW151", "HDW152"}, 0},
        {"1#4XD100", {"1#4X100_D", "1#4X101_D", "1#4X102_D"}, 0},
        {"2#4X19", {"2#4X19", "2#4X20", "2#4X21"}, 0},
        {"4XD998", {"4X998_D", "4X999_D", "4X1000_D"}, 0},
        // A register the link lacks: all three as written, each reported.
        {"2#ZZ5", {"2#ZZ5", "2#ZZ6", "2#ZZ7"}, 3},
        // No register number: green and blue stay empty, and that is reported too.
        {"2#ZZ", {"2#ZZ", "", ""}, 2},
    };
    for (const auto& c : cases) {
        const _qxPartInfo part =
            Convert({"Rect",
                     "colour",
                     {{"General", {{"Area", "0 0 9 9"}, {"IsCorlorAddr", "1"}, {"ColorAddrR", c.red}}}}});
        const AttrMap& general = part.Nodes.at("General");
        EXPECT_EQ((std::vector<std::string>{general.at("ColorAddrR"), general.at("ColorAddrG"),
                                            general.at("ColorAddrB")}),
                  c.converted)
            << c.red;
        int errors = 0;
        for (const auto& entry : sink.entries)
            errors += entry.item.ErrorType == kErrorTypeError ? 1 : 0;
        EXPECT_EQ(errors, c.errors) << c.red;
        sink.entries.clear();
    }
}

// Rules that add to a source number (picture numbers +100, trend and record ids +1, a date type +1, a grid's
// head row +1, bounding areas of a centre and a radius, a list's closed height +30) keep the result within
// the int range that the target reads, here for source numbers at its end.
TEST_F(ShippedParts, NumbersAtTheEndOfTheIntRangeStayInIt) {
    const struct {
        const char* type;
        MavoNodeMap nodes;
        const char* attr;
        const char* expected;
    } cases[] = {
        {"Bitmap", {{"General", {{"Area", "0 0 9 9"}, {"BmpIndex", "5"}}}}, "BmpIndex", "105"},
        {"Bitmap",
         {{"General", {{"Area", "0 0 9 9"}, {"BmpIndex", "2147483547"}}}},
         "BmpIndex",
         "2147483647"},
        {"Bitmap",
         {{"General", {{"Area", "0 0 9 9"}, {"BmpIndex", "2147483600"}}}},
         "BmpIndex",
         "2147483647"},
        {"TrendGraph", {{"General", {{"TrendID", "0"}}}}, "TrendID", "1"},
        {"TrendGraph", {{"General", {{"TrendID", "2147483647"}}}}, "TrendID", "2147483647"},
        {"HisTrend", {{"General", {{"LogID", "2147483646"}}}}, "LogID", "2147483647"},
        {"HisTrend", {{"General", {{"LogID", "2147483647"}}}}, "LogID", "2147483647"},
        {"AlarmBar", {{"General", {{"DateType", "2"}, {"ShowDate", "1"}}}}, "DateType", "3"},
        {"AlarmBar",
         {{"General", {{"DateType", "2147483647"}, {"ShowDate", "1"}}}},
         "DateType",
         "2147483647"},
        {"Grid",
         {{"General", {{"RowCount", "2147483647"}}}, {"GridHead", {{"HasRowHead", "1"}}}},
         "RowCount",
         "2147483647"},
        {"Circle",
         {{"General", {{"Center", "100 80"}, {"Rx", "30"}, {"Ry", "20"}}}},
         "Area",
         "70 60 130 100"},
        {"Circle",
         {{"General", {{"Center", "10 0"}, {"Rx", "2147483647"}, {"Ry", "5"}}}},
         "Area",
         "-2147483637 -5 2147483647 5"},
        {"ArcScale",
         {{"General", {{"Center", "-10 0"}, {"Ro", "2147483647"}}}},
         "Area",
         "-2147483648 -2147483647 2147483637 2147483647"},
        {"DownList", {{"General", {{"Area", "10 20 110"}}}}, "Area", "10 20 110 50"},
        {"DownList", {{"General", {{"Area", "0 2147483640 10"}}}}, "Area", "0 2147483640 10 2147483647"},
    };
    for (const auto& c : cases) {
        const _qxPartInfo part = Convert({c.type, "limit", c.nodes});
        const std::string* value = FindAttr(part.Nodes, "General", c.attr);
        ASSERT_NE(value, nullptr) << c.type << " " << c.attr;
        EXPECT_EQ(*value, c.expected) << c.type << " " << c.attr;
    }
}

} // namespace
