// The names that announce each kind of part and the checks of source settings the target cannot show.
#include "foundation/format.h"
#include "partrules_fixture.h"

namespace {

using Checks = PartRulesTest;

// SetPartTypeName sets two fields at once. SupportFlag is 1 for converted types and 0 otherwise.
// PartCaptionFormat is a format text that FormatWString fills with the part name.
TEST_F(Checks, PartTypesTakeTheirNameAndSayWhetherTheyAreConverted) {
    // Types with supported 0, such as FlowPart, still get a caption string of their own, so the
    // caption does not follow the flag.
    const struct {
        const char* type;
        const char* strId;
        int supported;
    } cases[] = {
        {"Numeric", "STR_4532", 1},       {"BitSwitch", "STR_4501", 1},       {"keystoke", "STR_4546", 1},
        {"ListFile", "STR_4631", 1},      {"DiscRecordGraph", "STR_4720", 1}, {"FlowPart", "STR_4638", 0},
        {"FourStateLamp", "STR_4653", 0}, {"Point", "STR_4658", 0},
    };
    // One converter serves every row, and FlowPart follows a supported type, so each call must
    // overwrite SupportFlag and not only set it when it applies.
    for (const auto& c : cases) {
        converter.SetPartTypeName(c.type);
        EXPECT_EQ(converter.SupportFlag, c.supported) << c.type;
        // The caption must be exactly the language string of the type's id.
        EXPECT_EQ(converter.PartCaptionFormat, LangText(c.strId)) << c.type;
        // Every name takes the part's name.
        EXPECT_NE(FormatWString(converter.PartCaptionFormat, "Pump 7").find("Pump 7"), std::string::npos)
            << c.type;
    }
}

TEST_F(Checks, UnknownPartTypeIsNotConvertedAndNamedByItsOwnType) {
    converter.SetPartTypeName("Numeric");
    // Setting Numeric first shows that an unknown name brings SupportFlag back to 0 instead of
    // keeping the earlier 1.
    converter.SetPartTypeName("numeric"); // the names compare with their case
    EXPECT_EQ(converter.SupportFlag, 0);
    // The fallback caption carries both the raw type name and the part name, and it differs from
    // the Numeric caption.
    const std::string caption = FormatWString(converter.PartCaptionFormat, "Pump");
    EXPECT_NE(caption.find("numeric"), std::string::npos);
    EXPECT_NE(caption.find("Pump"), std::string::npos);
    EXPECT_NE(converter.PartCaptionFormat, LangText("STR_4532"));

    // A type name is text, never a template: its conversions are not filled with the part name.
    converter.SetPartTypeName("Gauge%s%d");
    // Had the type name become part of the format, %s and %d would be consumed when Pump is filled
    // in. Finding the literal text shows it stays plain text.
    EXPECT_NE(FormatWString(converter.PartCaptionFormat, "Pump").find("Gauge%s%d"), std::string::npos);
}

// One check row: the source part's nodes, the findings expected in order, and whether
// CheckPartAttrs must set IsTransparent.
struct CheckCase {
    const char* type;
    MavoNodeMap nodes;
    // Each finding is a letter and a string id, compared through the fixture's Findings.
    std::vector<std::string> findings;
    bool transparent = false;
};

TEST_F(Checks, SettingsInUseAreReportedInListOrder) {
    // Traced rows: a TrendGraph with no nodes still gives W STR_4573, and IsuseTrd adds two
    // findings after it. A MeterGraph with only Graphics skips the General checks but keeps the
    // closing E STR_4612. Rect, Polygon and Arc with Pattern 2 or 7 give E STR_4549, while 1, 0
    // and -1 give nothing. Numeric with DispFormat IsInputDefault warns only when General is
    // present. Numeric and DateDisplay with Transparent 1 report nothing but set IsTransparent.
    const CheckCase cases[] = {
        {"TrendGraph", {}, {"W STR_4573"}},
        {"TrendGraph", {{"General", {{"IsuseTrd", "1"}}}}, {"W STR_4573", "W STR_4570", "W STR_4675"}},
        {"TrendGraph", {{"General", {{"ShowAlarm", "1"}}}}, {"W STR_4573", "W STR_4567", "W STR_4572"}},
        {"TrendGraph",
         {{"General", {{"IsVar", "2"}, {"SliderCurTimeAddr", "LW4"}, {"SliderCurStartAddr", ""}}}},
         {"W STR_4573", "W STR_4591", "E STR_4704"}},
        {"HisTrend", {{"General", {}}}, {"E STR_4705", "E STR_4672"}},
        {"HisTrend",
         {{"General", {{"IsVar", "1"}, {"YMaxAddr", ""}, {"YMinAddr", "LW2"}, {"OpenModeStartAddr", "LW9"}}}},
         {"E STR_4704", "E STR_4708", "E STR_4672"}},
        {"HisTrend",
         {{"General", {{"IsVar", "0"}, {"YMaxAddr", ""}, {"YMinAddr", ""}, {"OpenModeStartAddr", "LW9"}}}},
         {"E STR_4672"}},
        {"MeterGraph",
         {{"General", {{"UseShowHide", "1"}, {"IsHideAllTime", "1"}}}},
         {"W STR_4629", "E STR_4612"}},
        {"MeterGraph", {{"General", {{"IsHideAllTime", "1"}}}}, {"W STR_4629", "E STR_4612"}},
        // Without General the rest of the list is skipped, the closing error is not.
        {"MeterGraph", {{"Graphics", {{"ShowScope", "1"}}}}, {"E STR_4612"}},
        {"Numeric", {{"General", {{"Transparent", "1"}}}}, {}, true},
        {"Numeric", {{"General", {}}, {"DispFormat", {{"IsInputDefault", "1"}}}}, {"W STR_4539"}},
        {"Numeric", {{"DispFormat", {{"IsInputDefault", "1"}}}}, {}},
        {"String",
         {{"General", {{"DispDirect", "1"}, {"IsInputDefault", "1"}, {"UseGlint", "1"}}},
          {"Extension", {{"IsCheck", "1"}}}},
         {"W STR_4503", "W STR_4539", "W STR_4534", "W STR_4505"}},
        {"DateDisplay", {{"General", {{"Transparent", "1"}}}}, {}, true},
        {"BarGraph",
         {{"General", {{"Transparent", "1"}}}, {"Graphics", {{"ShowMark", "1"}}}},
         {"W STR_4607", "W STR_4533", "W STR_4605"}},
        {"Rect", {{"General", {{"Pattern", "2"}}}}, {"E STR_4549"}},
        {"Polygon", {{"General", {{"Pattern", "2"}}}}, {"E STR_4549"}},
        {"Arc", {{"General", {{"Pattern", "7"}}}}, {"E STR_4549"}},
        {"Circle", {{"General", {{"AutoCircle", "1"}, {"Pattern", "2"}}}}, {"W STR_4551", "E STR_4549"}},
        {"Rect", {{"General", {{"Pattern", "1"}}}}, {}},
        {"Rect", {{"General", {{"Pattern", "0"}}}}, {}},
        {"Rect", {{"General", {{"Pattern", "-1"}}}}, {}},
        {"WordShow", {{"Extension", {{"TriggMode", "0"}}}}, {"W STR_4701"}},
        // A missing Extension leaves out only the first check of a word lamp.
        {"WordShow", {{"General", {{"DispDirect", "1"}}}}, {"W STR_4503"}},
        {"WordShow", {{"General", {}}, {"Extension", {{"Lockmate", "1"}}}}, {"W STR_4516"}},
        {"BitSwitch", {{"General", {{"DispDirect", "3"}}}}, {"W STR_4503"}},
        {"BroadcastBar", {}, {"E STR_4563"}},
        {"ClockGraph", {{"General", {}}}, {"E STR_4614"}},
        {"ListFile", {}, {"E STR_4632"}},
        {"Custom", {}, {"E STR_4636"}},
        {"LogDisp",
         {{"General", {{"AutoRefresh", "5"}, {"IsColor2", "0"}}}},
         {"W STR_4596", "E STR_4672", "E STR_4710"}},
        {"XYGraph",
         {{"General", {{"Transparent", "1"}, {"IsXScaleFix", "1"}}}, {"Guard", {{"UseGuard", "1"}}}},
         {"W STR_4575", "W STR_4577", "W STR_4676", "W STR_4677", "W STR_4578", "W STR_4580"}},
        {"RtXYGraph",
         {{"General", {{"Transparent", "1"}, {"IsTrigClr", "1"}}}},
         {"W STR_4575", "W STR_4577", "W STR_4676", "W STR_4582"}},
        {"DownList",
         {{"General", {{"IsUseUserAuthority", "1"}, {"LineSpace", "4"}}}},
         {"W STR_4625", "E STR_4685"}},
        {"Grid", {{"GridHead", {{"HasRowHead", "1"}, {"HasColHead", "0"}}}}, {"W STR_4680", "W STR_4681"}},
        {"DirShow", {{"General", {{"IsTop", "1"}, {"DataFormat", "1"}}}}, {"W STR_4618"}},
        {"InShow", {{"General", {{"IsTop", "1"}, {"DataFormat", "1"}}}}, {"W STR_4621"}},
        {"AlarmTable", {{"General", {{"IsShowRect", "1"}}}}, {"W STR_4671"}},
        {"AlLogDisp", {{"General", {{"UseOpenMode", "1"}}}}, {"E STR_4672"}},
        {"Bitmap", {{"General", {{"DispDirect", "1"}, {"Transparent", "1"}}}}, {}},
        {"Line", {{"General", {{"Pattern", "5"}}}}, {}},
    };
    for (const CheckCase& c : cases) {
        // The nodes are copied because CheckPartAttrs can write into the map, as the trend scale
        // test shows.
        MavoNodeMap nodes = c.nodes;
        // Rows share the converter, so the flag is cleared before each row.
        converter.IsTransparent = false;
        converter.CheckPartAttrs(c.type, nodes);
        // Findings must match in content and in order.
        EXPECT_EQ(Posted(), Findings(c.findings)) << c.type;
        EXPECT_EQ(converter.IsTransparent, c.transparent) << c.type;
    }
}

// Every report carries the part name and screen that the fixture puts on the converter, here Tank
// on screen 12. Each is filed at kReportLevel3 under kReportLevel2.
TEST_F(Checks, FindingsNameThePartAndItsScreen) {
    MavoNodeMap nodes{{"General", {{"Transparent", "1"}}}};
    converter.CheckPartAttrs("BarGraph", nodes);
    // A BarGraph with only General Transparent posts two warnings. The list test posts three when
    // Graphics ShowMark is set as well.
    ASSERT_EQ(sink.entries.size(), 2U);
    for (const auto& entry : sink.entries) {
        EXPECT_EQ(entry.item.ErrorType, kErrorTypeWarning);
        EXPECT_EQ(entry.item.parentTypeID, kReportLevel2);
        EXPECT_EQ(entry.item.id, kReportLevel3);
        EXPECT_EQ(entry.item.ScreenID, 12);
        EXPECT_EQ(entry.item.PartName, "Tank");
    }
}

TEST_F(Checks, TrendScalesAboveTenAreCappedInTheSource) {
    MavoNodeMap nodes{{"General", {{"XScale", "15"}, {"YScale", "11"}}}};
    // CheckPartAttrs writes into the source map: XScale 15 and YScale 11 are both lowered to 10,
    // and each adds its own error after the usual TrendGraph warning.
    converter.CheckPartAttrs("TrendGraph", nodes);
    EXPECT_EQ(ValueOf(nodes, "General", "XScale"), "10");
    EXPECT_EQ(ValueOf(nodes, "General", "YScale"), "10");
    EXPECT_EQ(Posted(), Findings({"W STR_4573", "E STR_4576", "E STR_4668"}));

    // 10 is at the cap and is kept. A non-numeric YScale is left as it is with no error, so only
    // the plain RtXYGraph warnings remain.
    MavoNodeMap kept{{"General", {{"XScale", "10"}, {"YScale", "abc"}}}};
    converter.CheckPartAttrs("RtXYGraph", kept);
    EXPECT_EQ(ValueOf(kept, "General", "XScale"), "10");
    EXPECT_EQ(ValueOf(kept, "General", "YScale"), "abc");
    // This second comparison lists only the new findings, so Posted yields what was posted since
    // its previous call.
    EXPECT_EQ(Posted(), Findings({"W STR_4575", "W STR_4577", "W STR_4676"}));
}

} // namespace
