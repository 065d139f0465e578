// Labels and channels of converted parts, and the value rules every part attribute passes last.
#include "driver/converprj.h"
#include "foundation/format.h"
#include "foundation/language.h"
#include "foundation/reportitem.h"
#include "foundation/strconv.h"

#include <filesystem>
#include <fstream>
#include <gtest/gtest.h>
#include <initializer_list>
#include <vector>

namespace {

namespace fs = std::filesystem;

// The data folder CConverPrj is built from; SetUp loads the parts mapping table from it.
const fs::path kData = fs::path(MAVO_SOURCE_DIR) / "data";

// Keeps every report item raised during a conversion, so a test can count the items and check
// their fields; progress and the finish report are ignored.
class RecordingSink : public IReportSink {
public:
    void Item(const _ReportItemInfo& item, std::optional<int> /*option*/) override { items.push_back(item); }
    void Progress(int /*percent*/) override {}
    void Finished(bool /*succeeded*/, std::string_view /*failureText*/) override {}
    std::vector<_ReportItemInfo> items;
};

class PartAddrTest : public ::testing::Test {
protected:
    // Every test depends on the mapping table; a nonzero result stops the test before any
    // conversion runs.
    void SetUp() override { ASSERT_EQ(conv_.LoadPartsMappingTable(), 0); }

    // A source part whose nodes are the given names, each with one attribute.
    static _mavoPartInfo Source(const std::string& type, std::initializer_list<const char*> nodes) {
        // The part is always named "P", and each node's one attribute is Status with the value
        // "0".
        _mavoPartInfo src;
        src.PartType = type;
        src.PartName = "P";
        for (const char* node : nodes) {
            MavoAttrMap attrs;
            attrs.emplace("Status", "0");
            src.Nodes.emplace(node, std::move(attrs));
        }
        return src;
    }

    // Expects exactly one converted part; if the list is empty it returns a default part, so the
    // test can go on past the failed expectation.
    _qxPartInfo Converted(const _mavoPartInfo& src) {
        QxPartList list;
        conv_.ConverPartList(list, PartList{src});
        EXPECT_EQ(list.size(), 1u);
        return list.empty() ? _qxPartInfo{} : list.front();
    }

    // Names come in the iteration order of part.Nodes, and the expected vectors are compared in
    // that order.
    static std::vector<std::string> NodesStartingWith(const _qxPartInfo& part, std::string_view prefix) {
        std::vector<std::string> names;
        for (const auto& [name, attrs] : part.Nodes) {
            if (name.starts_with(prefix)) {
                names.push_back(name);
            }
        }
        return names;
    }

    // Also requires every value to be empty: the nodes added for further labels and channels carry
    // attribute names only.
    static std::vector<std::string> AttrNames(const AttrMap& attrs) {
        std::vector<std::string> names;
        for (const auto& [name, value] : attrs) {
            EXPECT_EQ(value, "") << name;
            names.push_back(name);
        }
        return names;
    }

    CConverPrj conv_{kData};
};

TEST_F(PartAddrTest, EveryFurtherSourceLabelGetsALabelNode) {
    // The source's four WordShow labels each become a Label node in the converted part.
    const _qxPartInfo part =
        Converted(Source("WordShow", {"General", "Label001", "Label002", "Label003", "Label004"}));
    EXPECT_EQ(NodesStartingWith(part, "Label"),
              (std::vector<std::string>{"Label001", "Label002", "Label003", "Label004"}));
    const std::vector<std::string> labelAttrs{"BgColor",   "Bold",    "CharSize", "FrnColor", "LaFrnColor",
                                              "LaIndexID", "Pattern", "Status",   "keyValue"};
    for (const char* node : {"Label002", "Label003", "Label004"}) {
        EXPECT_EQ(AttrNames(part.Nodes.at(node)), labelAttrs) << node;
    }

    // A gap ends the copying; the combined-function part builds its steps itself.
    const _qxPartInfo gap = Converted(Source("BitSwitch", {"General", "Label001", "Label002", "Label004"}));
    // Label004 follows the gap left by Label003, so it is not copied.
    EXPECT_EQ(NodesStartingWith(gap, "Label"), (std::vector<std::string>{"Label001", "Label002"}));
    // For BitSwitch the copied Label002 has no keyValue attribute, unlike the WordShow labels
    // above.
    EXPECT_EQ(gap.Nodes.at("Label002").count("keyValue"), 0u);
    const _qxPartInfo steps = Converted(Source("CmpFuncFunc", {"General", "Label001", "Label002"}));
    EXPECT_EQ(steps.Nodes.count("Label002"), 0u);
}

TEST_F(PartAddrTest, EveryFurtherSourceChannelOfATrendGetsAChannelNode) {
    const _qxPartInfo trend =
        Converted(Source("TrendGraph", {"General", "Channel001", "Channel002", "Channel003"}));
    // TrendGraph is converted to LiveTrend, and only that type receives the further channel nodes.
    ASSERT_EQ(trend.PartType, "LiveTrend");
    EXPECT_EQ(NodesStartingWith(trend, "Channel"),
              (std::vector<std::string>{"Channel001", "Channel002", "Channel003"}));
    for (const char* node : {"Channel002", "Channel003"}) {
        EXPECT_EQ(AttrNames(trend.Nodes.at(node)),
                  (std::vector<std::string>{"LineColor", "LineType", "LineWidth", "Status", "Use"}))
            << node;
    }
    // Parts that are no trends get no further channels.
    const _qxPartInfo lamp = Converted(Source("IndicatorLamp", {"General", "Channel001", "Channel002"}));
    EXPECT_TRUE(NodesStartingWith(lamp, "Channel").empty());
}

TEST_F(PartAddrTest, FixedValueRules) {
    struct Case {
        std::string partType, attr, value, expected;
        int errors;
    };
    // Worked rules: a BitSwitch BmpIndex of 5 becomes 105 and 0 becomes 100, while -1 stays; a
    // Numeric KbdScreen of -1 becomes 1001 and -6 becomes 1000; a Numeric 1004 becomes 1000 and
    // raises one error item.
    const std::vector<Case> cases{
        {"BitSwitch", "BmpIndex", "5", "105", 0},      {"BitSwitch", "BmpIndex", "-1", "-1", 0},
        {"BitSwitch", "BmpIndex", "0", "100", 0},      {"BitSwitch", "DataFormatMZ", "0", "4", 0},
        {"Numeric", "KbdScreen", "-1", "1001", 0},     {"Numeric", "KbdScreen", "-6", "1000", 0},
        {"Numeric", "KbdScreen", "1002", "1002", 0},   {"Numeric", "KbdScreen", "1001", "1001", 0},
        {"String", "KbdScreen", "1004", "1003", 0},    {"String", "KbdScreen", "1005", "1005", 0},
        {"Numeric", "KbdScreen", "1004", "1000", 1},   {"String", "KbdScreen", "1013", "1000", 1},
        {"BitSwitch", "KbdScreen", "1004", "1004", 0}, {"Numeric", "KbdScreen", "1014", "1014", 0},
        {"BitSwitch", "Desc", "HDW100", "HDW100", 0}, // an attribute that is no address stays
    };
    for (const Case& c : cases) {
        RecordingSink sink;
        ConvertStatistics statistics;
        // The sink and statistics are new for each case, so the items counted are only those this
        // one conversion raised.
        ReportScope scope(&sink, statistics);
        // ConverAttrValue reads the part type and name from the converter's current fields, not
        // from its arguments.
        conv_.CurPartType = c.partType;
        conv_.CurPartName = "Part1";
        std::string value = c.value;
        conv_.ConverAttrValue(c.attr, value);
        EXPECT_EQ(value, c.expected) << c.partType << " " << c.attr << " " << c.value;
        ASSERT_EQ(static_cast<int>(sink.items.size()), c.errors)
            << c.partType << " " << c.attr << " " << c.value;
        if (c.errors != 0) {
            EXPECT_EQ(sink.items[0].caption, LangText("STR_4706"));
            EXPECT_EQ(sink.items[0].PartName, "Part1");
            EXPECT_EQ(sink.items[0].ErrorType, kErrorTypeError);
        }
    }
    // CurPartType is still BitSwitch from the last case; the BmpIndex conversion records the
    // source number 7 as CurGalleryIndex.
    std::string picture = "7";
    conv_.ConverAttrValue("BmpIndex", picture);
    EXPECT_EQ(conv_.CurGalleryIndex, 7);
}

TEST_F(PartAddrTest, AddressAttributesConvertThroughTheRegisterMap) {
    // A project on a register-table link and a letter-register link.
    const fs::path project = fs::path(::testing::TempDir()) / "partaddr_project.xml";
    std::ofstream(project)
        << "<?xml version=\"1.0\" encoding=\"utf-8\"?><project><PlcSet>"
           "<Connection><PLC Type=\"MODBUS RTU\" Driver=\"modbus_rtu.dll\"/></Connection>"
           "<Connection><PLC Type=\"HALDEN H-LINK\" Driver=\"halden_hlink.dll\"/></Connection>"
           "</PlcSet></project>";
    ASSERT_EQ(conv_.InitAddrLibTag(project), 0);
    conv_.CurScreenNo = 7;
    conv_.CurPartName = "Flow";
    // The format's %s becomes the message text, as the caption checked below shows.
    conv_.PartCaptionFormat = "Numeric display %s";

    RecordingSink sink;
    ConvertStatistics statistics;
    ReportScope scope(&sink, statistics);
    struct Case {
        std::string attr, value, expected;
    };
    // "1#4XD100" becomes "1#4X100_D" on the first link; an empty value and "HDW100" pass unchanged
    // without any report item.
    const std::vector<Case> converted{
        {"WordAddr", "1#4XD100", "1#4X100_D"}, {"WriteAddr", "2#TV5", "2#TN5"},
        {"BitAddr", "2#D100.5", "2#D100.5_B"}, {"TrigBitAddr", "1#0X7", "1#0X7"},
        {"WordAddr", "HDW100", "HDW100"},      {"WordAddr", "", ""},
    };
    for (const Case& c : converted) {
        std::string value = c.value;
        conv_.ConverAttrValue(c.attr, value);
        EXPECT_EQ(value, c.expected) << c.attr << " " << c.value;
    }
    // None of the conversions above raises a report item.
    EXPECT_TRUE(sink.items.empty());

    // A register the connected PLCs lack: the address stays as written, the part gets an error item.
    std::string value = "2#ZZ5";
    conv_.ConverAttrValue("WordAddr", value);
    EXPECT_EQ(value, "2#ZZ5");
    ASSERT_EQ(sink.items.size(), 1u);
    const _ReportItemInfo& item = sink.items[0];
    // The error item sits at level three under level two and carries the current screen number and
    // part name.
    EXPECT_EQ(item.parentTypeID, kReportLevel2);
    EXPECT_EQ(item.id, kReportLevel3);
    EXPECT_EQ(item.ErrorType, kErrorTypeError);
    EXPECT_EQ(item.ScreenID, 7);
    EXPECT_EQ(item.PartName, "Flow");
    EXPECT_EQ(item.caption,
              "Numeric display " + FormatLangText("STR_5001", conv_.GetAddrShowName("WordAddr"), "2#ZZ5"));

    // The caption of a part-level item holds at most 259 characters; the address itself is kept whole.
    sink.items.clear();
    // A 2000-character address is kept whole, while the caption built from it is cut.
    value = std::string(2000, 'Z');
    conv_.ConverAttrValue("WordAddr", value);
    EXPECT_EQ(value, std::string(2000, 'Z'));
    ASSERT_EQ(sink.items.size(), 1u);
    EXPECT_EQ(CountCodePoints(sink.items[0].caption), 259u);
}

TEST_F(PartAddrTest, AddressWrappers) {
    const fs::path project = fs::path(::testing::TempDir()) / "partaddr_vesko.xml";
    std::ofstream(project)
        << "<project><PlcSet><Connection><PLC Type=\"VESKO B-PPI\" Driver=\"vesko_ppi.dll\"/>"
           "</Connection></PlcSet></project>";
    ASSERT_EQ(conv_.InitAddrLibTag(project), 0);
    int code = -1;
    std::string text;
    // With type 1 the byte register VB10 becomes VW10_B, and code 0 marks success.
    EXPECT_EQ(conv_.ConverAddrByType("VB10", 1, code, text, "Trigger"), "VW10_B");
    EXPECT_EQ(code, 0);
    EXPECT_EQ(conv_.ConverAddrByType("AIW4", 0, code, text, "Trigger"),
              "AIW4"); // a word register has no bit row
    // Code 5 marks the failed conversion, and the address is returned unchanged.
    EXPECT_EQ(code, 5);
    EXPECT_TRUE(text.starts_with("Trigger")) << text; // the message names what the address is
    EXPECT_EQ(conv_.ConverAddrByName(code, text, "BitAddr", "I0.3"), "I0.3");
    EXPECT_EQ(code, 0);
    // Desc is no address attribute, so the value stays as it is and code stays 0.
    EXPECT_EQ(conv_.ConverAddrByName(code, text, "Desc", "VB10"), "VB10"); // no address attribute
    EXPECT_EQ(code, 0);
    EXPECT_FALSE(conv_.GetAddrShowName("WordAddr").empty());
    // Only address attributes have a display name; any other attribute gets an empty one.
    EXPECT_EQ(conv_.GetAddrShowName("Desc"), "");
}

} // namespace
