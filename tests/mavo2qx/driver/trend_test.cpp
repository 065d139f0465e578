// Live and XY trends into ReportRecord.xml.
#include "recordset_fixture.h"

namespace {

using namespace recordtest;
using namespace std::string_literals;

class TrendTest : public RecordSetTest {
protected:
    // The source trends and the data records before them, which create the file the trends append to.
    void Convert(const std::string& sections) {
        WriteSource(sections);
        ASSERT_EQ(conv.ConverDataRecord(source), 0);
        ASSERT_EQ(conv.ConverTrend(source), 0);
        ASSERT_EQ(conv.ConverXYTrend(source), 0);
    }
};

// The first trend checks splitting: base "1#4XD100" with stCount 3 gives three curves at
// consecutive addresses, each written as "1#4Xn_D". Its DigitCount "3 1" becomes "3.1" and its
// DataFormat 6 becomes 104. The other four trends cover a cap, a zero count, separate addresses
// and a bad base.
TEST_F(TrendTest, CurvesOfLiveTrends) {
    Convert(R"(<TrendSet>
        <Trend Timer="5" Trigger="1" TriggAddr="1#0X7" IsTrigClr="1" IsContinue="1" stCount="3" Count="5000"
               WordAddr="1#4XD100" DataFormat="6" DigitCount="3 1"/>
        <Trend IsContinue="1" stCount="12" WordAddr="1#4X10" DataFormat="5"/>
        <Trend IsContinue="1" stCount="0" WordAddr="1#4X10"/>
        <Trend IsContinue="0" stCount="5" WordAddr1="1#4XD1" WordAddr2="1#4XD2" WordAddr8="1#4XD8"/>
        <Trend IsContinue="1" stCount="2" WordAddr="1#ZZ5" TriggAddr="2#ZZ6"/>
    </TrendSet>)");
    const pugi::xml_document doc = Written();
    // Every trend read is counted, including the fifth, whose addresses do not convert.
    EXPECT_EQ(conv.LiveTrendCount, 5);

    const char* trends = "/project/LiveTrendSet/LiveTrend";
    EXPECT_EQ(Values(doc, trends, "ID"), (std::vector<std::string>{"1", "2", "3", "4", "5"}));
    EXPECT_EQ(Values(doc, trends, "Name"),
              (std::vector<std::string>{"Trend1", "Trend2", "Trend3", "Trend4", "Trend5"}));
    // MaxCurve is stCount capped at eight: 12 gives 8, and stCount 0 stays 0 even though one curve
    // is still written. A trend with its own curve addresses (IsContinue 0) always gives 8.
    EXPECT_EQ(Values(doc, trends, "MaxCurve"), (std::vector<std::string>{"3", "8", "0", "8", "2"}));
    // Only a trend with a Count attribute gets a MaxRecord from it; the rest get "0".
    EXPECT_EQ(Values(doc, trends, "MaxRecord"), (std::vector<std::string>{"5000", "0", "0", "0", "0"}));
    // TriggAddr is copied as written even when it does not convert, as the fifth trend shows, and
    // it is empty where the source has none.
    EXPECT_EQ(Values(doc, trends, "TriggAddr"), (std::vector<std::string>{"1#0X7", "", "", "", "2#ZZ6"}));

    const pugi::xml_node first = doc.select_node(trends).node();
    // AttributeNames lists attributes in document order, so this pins the order in which they are
    // written.
    EXPECT_EQ(AttributeNames(first), (std::vector<std::string>{"ID", "Name", "Timer", "Trigger", "TriggAddr",
                                                               "MaxCurve", "MaxRecord"}));
    EXPECT_STREQ(first.attribute("Timer").value(), "5");
    EXPECT_STREQ(first.attribute("Trigger").value(), "1");
    EXPECT_EQ(AttributeNames(first.child("Curve")),
              (std::vector<std::string>{"CurveID", "WordAddr", "DataFormat", "DigitCount"}));
    const char* firstCurves = "/project/LiveTrendSet/LiveTrend[1]/Curve";
    EXPECT_EQ(Values(doc, firstCurves, "WordAddr"),
              (std::vector<std::string>{"1#4X100_D", "1#4X101_D", "1#4X102_D"}));
    EXPECT_EQ(Values(doc, firstCurves, "DataFormat"), (std::vector<std::string>{"104", "104", "104"}));
    EXPECT_EQ(Values(doc, firstCurves, "DigitCount"), (std::vector<std::string>{"3.1", "3.1", "3.1"}));
    // Each CurveID is an eight-language text built from the curve's label and the default
    // "CurveN".
    EXPECT_EQ(Values(doc, firstCurves, "CurveID"),
              (std::vector<std::string>{EightLangText(CurveLabel(1), "Curve1"),
                                        EightLangText(CurveLabel(2), "Curve2"),
                                        EightLangText(CurveLabel(3), "Curve3")}));

    // Twelve consecutive curves are cut to eight; none still gives one.
    EXPECT_EQ(Values(doc, "/project/LiveTrendSet/LiveTrend[2]/Curve", "WordAddr"),
              (std::vector<std::string>{"1#4X10", "1#4X11", "1#4X12", "1#4X13", "1#4X14", "1#4X15", "1#4X16",
                                        "1#4X17"}));
    EXPECT_EQ(Values(doc, "/project/LiveTrendSet/LiveTrend[3]/Curve", "WordAddr"),
              (std::vector<std::string>{"1#4X10"}));
    // Curves with addresses of their own: always eight, a missing address left empty.
    EXPECT_EQ(Values(doc, "/project/LiveTrendSet/LiveTrend[4]/Curve", "WordAddr"),
              (std::vector<std::string>{"1#4X1_D", "1#4X2_D", "", "", "", "", "", "1#4X8_D"}));
    // A base that does not split gives every curve the same address, as written.
    EXPECT_EQ(Values(doc, "/project/LiveTrendSet/LiveTrend[5]/Curve", "WordAddr"),
              (std::vector<std::string>{"1#ZZ5", "1#ZZ5"}));

    // Items are expected in order: one top-level info, then for each trend an info naming it,
    // followed by that trend's warnings or errors. The first argument of Info, Warning or Error
    // sets the item's level.
    const std::string part = "TrendError";
    const std::string top = LangText("STR_3507");
    const std::string trend = LangText("STR_3508");
    // Both curves of the fifth trend carry "1#ZZ5", so the same error text is expected twice, once
    // per curve.
    const std::string curveError = top + AddrError(conv, "1#ZZ5", 1);
    EXPECT_EQ(Items(), (std::vector<Item>{
                           Info(1, part, top),
                           Info(2, part, trend + "Trend1"),
                           Warning(2, part, LangText("STR_3509")),
                           Info(2, part, trend + "Trend2"),
                           Warning(3, part, LangText("STR_3512")),
                           Info(2, part, trend + "Trend3"),
                           Info(2, part, trend + "Trend4"),
                           Error(3, part, LangText("STR_3511")),
                           Info(2, part, trend + "Trend5"),
                           Error(2, part, top + AddrError(conv, "2#ZZ6", 0)),
                           Error(3, part, curveError),
                           Error(3, part, curveError),
                       }));
}

// The XY trends get their own IDs and names starting at 1, even though two live trends come first
// in the same file.
TEST_F(TrendTest, XYTrendsAreNumberedOnTheirOwn) {
    Convert(R"(<TrendSet><Trend IsContinue="1" stCount="1" WordAddr="1#4X1" Count="5000"/>
                         <Trend IsContinue="1" stCount="1" WordAddr="1#4X2"/></TrendSet>
               <XYSet><XY Timer="3" IsTrigClr="1" IsContinue="1" stCount="2" Count="5000" WordAddr="1#4XD7"
                          DataFormat="11" DigitCount="2 0"/>
                      <XY IsContinue="1" stCount="1" Count="0" WordAddr="1#4X3" TriggAddr="2#ZZ6"/></XYSet>)");
    const pugi::xml_document doc = Written();
    EXPECT_EQ(conv.LiveTrendCount, 2);
    EXPECT_EQ(Values(doc, "/project/LiveTrendSet/LiveTrend", "Name"),
              (std::vector<std::string>{"Trend1", "Trend2"}));
    EXPECT_EQ(Values(doc, "/project/LiveTrendSet/LiveTrend", "MaxRecord"),
              (std::vector<std::string>{"5000", "0"}));

    const char* xy = "/project/HisXYTrendSet/HisXYTrend";
    EXPECT_EQ(Values(doc, xy, "ID"), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Values(doc, xy, "Name"), (std::vector<std::string>{"Trend1", "Trend2"}));
    // The XY MaxRecord does not copy Count as the live trend does: Count 5000 gives 800 and Count
    // 0 gives 1.
    EXPECT_EQ(Values(doc, xy, "MaxRecord"), (std::vector<std::string>{"800", "1"}));
    // A missing Timer is written as "0".
    EXPECT_EQ(Values(doc, xy, "Timer"), (std::vector<std::string>{"3", "0"}));
    const char* curves = "/project/HisXYTrendSet/HisXYTrend[1]/Curve";
    EXPECT_EQ(AttributeNames(doc.select_node(curves).node()),
              (std::vector<std::string>{"CurveID", "XAddr", "DataFormat", "DigitCount"}));
    // XY curves use XAddr instead of WordAddr. Base "1#4XD7" with stCount 2 splits into addresses
    // 7 and 8, both with the "_D" form.
    EXPECT_EQ(Values(doc, curves, "XAddr"), (std::vector<std::string>{"1#4X7_D", "1#4X8_D"}));
    // DataFormat 11 is expected to become 1000, and DigitCount "2 0" to become "2.0".
    EXPECT_EQ(Values(doc, curves, "DataFormat"), (std::vector<std::string>{"1000", "1000"}));
    EXPECT_EQ(Values(doc, curves, "DigitCount"), (std::vector<std::string>{"2.0", "2.0"}));
    // XY curves are labelled as live curves are: "Curve 2", never the format text followed by the number.
    EXPECT_EQ(Values(doc, curves, "CurveID"),
              (std::vector<std::string>{EightLangText(CurveLabel(1), "Curve1"),
                                        EightLangText(CurveLabel(2), "Curve2")}));

    const std::string part = "XYLogError";
    const std::string top = LangText("STR_3513");
    // Items() holds the messages of all three conversions, so only the XY part's items are kept
    // for comparison.
    std::vector<Item> xyItems;
    for (const Item& item : Items())
        if (item.part == part)
            xyItems.push_back(item);
    EXPECT_EQ(xyItems, (std::vector<Item>{
                           Info(1, part, top),
                           Error(2, part, LangText("STR_3531")),
                           Info(2, part, LangText("STR_3514") + "Trend1"),
                           Warning(3, part, LangText("STR_3509")),
                           Info(2, part, LangText("STR_3514") + "Trend2"),
                           Error(2, part, top + AddrError(conv, "2#ZZ6", 0)),
                       }));
}

// With an empty source, ConverRecordSets writes the whole file with no messages. The file has one
// declaration, a project with filever 1.0, and the five sets empty in a fixed order with tab
// indentation.
TEST_F(TrendTest, SectionsFollowInOrderWithOneDeclaration) {
    WriteSource("");
    ASSERT_EQ(conv.ConverRecordSets(source), 0);
    EXPECT_EQ(convtest::ReadText(RecordFile()), "<?xml version=\"1.0\" encoding=\"utf-8\"?>\n"
                                                "<project filever=\"1.0\">\n"
                                                "\t<DataGrpSet />\n"
                                                "\t<LiveTrendSet />\n"
                                                "\t<HisXYTrendSet />\n"
                                                "\t<WordAlarmSet />\n"
                                                "\t<BitAlarmSet />\n"
                                                "</project>\n");
    EXPECT_TRUE(Items().empty());
}

TEST_F(TrendTest, TrendFailures) {
    // No conversion has created ReportRecord.xml before this, so both trend conversions hit the
    // missing file.
    WriteSource(R"(<TrendSet><Trend IsContinue="1" stCount="1"/></TrendSet>)");
    // No ReportRecord.xml yet: the trend is read and reported, nothing is written, and each set says it
    // was not converted.
    EXPECT_EQ(conv.ConverTrend(source), -2);
    EXPECT_EQ(conv.ConverXYTrend(source), -2);
    EXPECT_FALSE(std::filesystem::exists(RecordFile()));
    // Only the last two of the four items are checked: one error per set, each under its own part.
    std::vector<Item> items = Items();
    ASSERT_EQ(items.size(), 4U);
    EXPECT_EQ(std::make_pair(items[2].kind, items[2].part),
              std::make_pair(int{kErrorTypeError}, "TrendError"s));
    EXPECT_EQ(std::make_pair(items[3].kind, items[3].part),
              std::make_pair(int{kErrorTypeError}, "XYLogError"s));
    // A source file that does not exist gives -1, and each call adds one more error item.
    EXPECT_EQ(conv.ConverTrend((temp.Path() / "missing.hmp").string()), -1);
    EXPECT_EQ(conv.ConverXYTrend((temp.Path() / "missing.hmp").string()), -1);
    items = Items();
    ASSERT_EQ(items.size(), 6U);
    EXPECT_EQ(std::make_pair(items[4].kind, items[4].part),
              std::make_pair(int{kErrorTypeError}, "TrendError"s));
    EXPECT_EQ(std::make_pair(items[5].kind, items[5].part),
              std::make_pair(int{kErrorTypeError}, "XYLogError"s));
}

} // namespace
